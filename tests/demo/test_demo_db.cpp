/*
 * Drives the generator in two ways, by calling demo::writeDemoScript into a memory buffer and by
 * starting the command-line program, and checks the script, the exit code and the messages. SQLite
 * scripts go through load(), which feeds them to the external sqlite3 shell, and the loaded data
 * is then judged by SQL statements sent through query(). initTestCase has to succeed first,
 * because it finds the shell and builds the default database that the table-driven tests share.
 * Those tests just read it; tests needing other sizes load databases under their own names in the
 * same temporary directory. The _data methods hold the cases, so a new check on the default demo
 * is usually one more row with its SQL.
 */
#include "DemoGenerator.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

// The demo database generator: same options give the same script, the script loads into
// SQLite, and the loaded data hangs together the way the export's queries expect.
class TestDemoDb : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test function and runs none of the others if
    // it fails, so they may rely on sqlite3_ and database_ being set.
    void initTestCase();

    void scriptIdentity_data();
    void scriptIdentity();
    void standardOutputAndFileAgree();
    void scriptIsValidUtf8();

    void tableSet();
    void exportQueriesFindTheirColumns_data();
    void exportQueriesFindTheirColumns();
    void referentialSanity_data();
    void referentialSanity();
    void demoHoldsTheAwkwardCases_data();
    void demoHoldsTheAwkwardCases();
    void sizeFollowsOptions_data();
    void sizeFollowsOptions();
    void rowsOnlyScriptFitsTheSchemaFile();

    void commandLineRejectsBadOptions_data();
    void commandLineRejectsBadOptions();
    void failedWriteLeavesNoFile();

private:
    static QByteArray script(const demo::DemoOptions& options);
    // Loads a script into a new SQLite file through the sqlite3 shell; fails the test on error.
    QString load(const QByteArray& script, const QString& name);
    // Runs one statement through the sqlite3 shell and returns its output, fields joined by
    // '|', lines by '\n'. Fails the test on error.
    QString query(const QString& database, const QString& sql, bool header = false);
    // Leaves the judgement to the caller, unlike load() and query(), because some tests expect the
    // program to fail. The exit code means something only when the returned status is NormalExit,
    // so callers compare the status first.
    static QProcess::ExitStatus runGenerator(const QStringList& arguments, int& exitCode,
                                             QByteArray& out, QByteArray& err);

    // Holds the scripts, the databases and the files written by the command-line program, and
    // deletes them all when the test object is destroyed.
    QTemporaryDir dir_;
    // Path of the sqlite3 shell, empty until initTestCase has looked it up; load() and query()
    // both start it.
    QString sqlite3_;
    QString database_; // the default demo: 300 students in 2 schools
};

namespace {

// Sets the five options that the tests vary. The defaults give a SQLite script with its schema,
// which can be passed straight to load() with a new database.
demo::DemoOptions options(int students, int schools, quint64 seed,
                          demo::Dialect dialect = demo::Dialect::Sqlite, bool withSchema = true) {
    demo::DemoOptions result;
    result.students = students;
    result.schools = schools;
    result.seed = seed;
    result.dialect = dialect;
    result.withSchema = withSchema;
    return result;
}

} // namespace

QByteArray TestDemoDb::script(const demo::DemoOptions& options) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // QVERIFY returns without a value on failure, which a function returning QByteArray cannot do.
    // qFatal ends the whole test run instead, so callers never receive a partial script. The same
    // holds for load() and query().
    if (!demo::writeDemoScript(options, buffer))
        qFatal("writing the demo script into memory failed");
    return buffer.data();
}

QString TestDemoDb::load(const QByteArray& script, const QString& name) {
    const QString scriptPath = dir_.filePath(name + QStringLiteral(".sql"));
    const QString databasePath = dir_.filePath(name + QStringLiteral(".db"));
    QFile file(scriptPath);
    // Comparing the written count with the size catches a short write as well as an error, which
    // gives -1.
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        qFatal("cannot write %s", qPrintable(scriptPath));
    // Closing flushes QFile's buffer. The shell opens the same path on its own and could otherwise
    // read a script that stops early.
    file.close();
    // The shell opens an existing database instead of replacing it, so tables from an earlier load
    // under the same name would collide with the script's CREATE statements. When no such file
    // exists, remove() just returns false.
    QFile::remove(databasePath);

    QProcess shell;
    // The script goes in as standard input, so its size is not bound by the limit on command-line
    // arguments. With -bail the shell stops at the first failing statement instead of carrying on
    // with the rest.
    shell.setStandardInputFile(scriptPath);
    shell.start(sqlite3_, {QStringLiteral("-bail"), databasePath});
    // False covers a shell that could not be started as well as one still running after two
    // minutes.
    if (!shell.waitForFinished(120000))
        qFatal("sqlite3 did not finish loading %s", qPrintable(scriptPath));
    const QByteArray errors = shell.readAllStandardError();
    // Any text on standard error counts as a failure, even when the exit code is 0, so a warning
    // from the shell stops the run too.
    if (shell.exitCode() != 0 || !errors.isEmpty())
        qFatal("sqlite3 failed to load %s: %s", qPrintable(scriptPath), errors.constData());
    return databasePath;
}

// Passing the statement as an argument makes the shell run it and exit, and -batch keeps it from
// acting interactively. Trimming removes the final line break, so a count printed as "0\n" comes
// back as "0" and can be compared directly. A statement without rows gives an empty string, also
// with the header switched on.
QString TestDemoDb::query(const QString& database, const QString& sql, bool header) {
    QProcess shell;
    QStringList arguments{QStringLiteral("-batch")};
    if (header)
        arguments << QStringLiteral("-header");
    arguments << database << sql;
    shell.start(sqlite3_, arguments);
    shell.waitForFinished(60000);
    const QByteArray errors = shell.readAllStandardError();
    if (shell.exitCode() != 0 || !errors.isEmpty())
        qFatal("sqlite3 failed on \"%s\": %s", qPrintable(sql), errors.constData());
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

QProcess::ExitStatus TestDemoDb::runGenerator(const QStringList& arguments, int& exitCode,
                                              QByteArray& out, QByteArray& err) {
    QProcess process;
    // ORVANDIS_DEMO_DB must be defined by the build as a string literal, because QStringLiteral
    // accepts nothing else.
    process.start(QStringLiteral(ORVANDIS_DEMO_DB), arguments);
    process.waitForFinished(60000);
    exitCode = process.exitCode();
    out = process.readAllStandardOutput();
    err = process.readAllStandardError();
    return process.exitStatus();
}

void TestDemoDb::initTestCase() {
    QVERIFY(dir_.isValid());
    sqlite3_ = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QVERIFY2(!sqlite3_.isEmpty(), "the sqlite3 shell is needed to load the demo scripts");
    // Default-constructed options are used on purpose of coverage: the shared database shows what
    // the generator makes when nobody sets an option. A change to those defaults therefore reaches
    // every test that queries database_.
    database_ = load(script(demo::DemoOptions()), QStringLiteral("default"));
}

void TestDemoDb::scriptIdentity_data() {
    QTest::addColumn<int>("studentsA");
    QTest::addColumn<quint64>("seedA");
    QTest::addColumn<int>("studentsB");
    QTest::addColumn<quint64>("seedB");
    QTest::addColumn<bool>("same");

    QTest::newRow("same options") << 80 << quint64(7) << 80 << quint64(7) << true;
    // All 64 bits are set, which is 18446744073709551615. The value does not fit a signed 64-bit
    // integer, so this row covers seeds beyond that range.
    QTest::newRow("largest seed") << 20 << ~quint64(0) << 20 << ~quint64(0) << true;
    // The two rows expecting a difference matter as much as the equal ones: a generator that
    // ignored its seed or its student count would pass the first two rows but fail here.
    QTest::newRow("other seed") << 80 << quint64(7) << 80 << quint64(8) << false;
    QTest::newRow("one student more") << 80 << quint64(7) << 81 << quint64(7) << false;
}

void TestDemoDb::scriptIdentity() {
    QFETCH(int, studentsA);
    QFETCH(quint64, seedA);
    QFETCH(int, studentsB);
    QFETCH(quint64, seedB);
    QFETCH(bool, same);

    // Both scripts of a pair use the same dialect, so a difference can come only from the student
    // count or the seed. With seeds 7 and 8, for example, the scripts have to differ in each of
    // the three dialects.
    for (const demo::Dialect dialect :
         {demo::Dialect::Sqlite, demo::Dialect::PostgreSql, demo::Dialect::MariaDb}) {
        const QByteArray a = script(options(studentsA, 2, seedA, dialect));
        const QByteArray b = script(options(studentsB, 2, seedB, dialect));
        // Comparing the result of == with the expected flag lets one line serve both the equal and
        // the unequal rows.
        QCOMPARE(a == b, same);
    }
}

// Compares three routes to one script: standard output, the file named by --out, and a direct call
// of the generator function. PostgreSQL is used here because nothing is loaded, so the sqlite3
// shell does not have to understand the text.
void TestDemoDb::standardOutputAndFileAgree() {
    const QStringList arguments{QStringLiteral("--students"), QStringLiteral("40"),
                                QStringLiteral("--seed"),     QStringLiteral("3"),
                                QStringLiteral("--dialect"),  QStringLiteral("postgresql")};
    int exitCode = -1;
    QByteArray out, err;
    QCOMPARE(runGenerator(arguments, exitCode, out, err), QProcess::NormalExit);
    QCOMPARE(exitCode, 0);
    QVERIFY(err.isEmpty());

    const QString path = dir_.filePath(QStringLiteral("cli.sql"));
    QByteArray fileOut;
    QCOMPARE(runGenerator(arguments + QStringList{QStringLiteral("--out"), path}, exitCode, fileOut,
                          err),
             QProcess::NormalExit);
    QCOMPARE(exitCode, 0);
    // With --out the script must go to the file alone; anything on standard output would mix with
    // the output of a calling script.
    QVERIFY(fileOut.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The sizes are compared first because a failing QCOMPARE prints both numbers, while the byte
    // comparison after it says only that the contents differ.
    QCOMPARE(written.size(), out.size());
    QVERIFY(written == out);
    // The command line sets no --schools, yet the direct call asks for 2. This line therefore also
    // pins the program's default number of schools and fails if that default changes.
    QVERIFY(out == script(options(40, 2, 3, demo::Dialect::PostgreSql)));
}

void TestDemoDb::scriptIsValidUtf8() {
    // Names are cut for abbreviations and initials; a cut through a multi-byte character
    // would make the script unreadable for PostgreSQL and garble the export.
    for (const quint64 seed : {1, 2, 3}) {
        // A large number of students brings many name combinations into the script, and three
        // seeds vary them further.
        const QByteArray bytes = script(options(1500, 2, seed));
        // QString::fromUtf8 would replace invalid bytes without telling. The decoder remembers
        // that it met an error, but it decodes only when its result is turned into a QString, so
        // hasError() has to be asked after the next line.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        QVERIFY2(!decoder.hasError(), qPrintable(QStringLiteral("seed %1").arg(seed)));
        // ß takes two bytes in UTF-8. Finding it shows that the script does contain multi-byte
        // characters; a plain ASCII script would pass the decoding check without testing anything.
        QVERIFY(text.contains(u'ß'));
    }
}

void TestDemoDb::tableSet() {
    const QString tables =
        query(database_, QStringLiteral("select name from sqlite_master where type = 'table' "
                                        "order by name"));
    // The match is exact, so a table added to the schema must be added here at its sorted place.
    // SQLite sorts by byte value, where '_' (95) comes before 'a' (97): kl_ls stands before
    // klasse, and schue_sj before schueler.
    QCOMPARE(tables.split(u'\n'),
             QStringList({"adresse", "artikel", "artikel_info", "betrieb", "kl_ls", "klasse",
                          "lehr_sc", "lehrer", "pj_bt", "schluessel", "schue_sc", "schue_sj",
                          "schueler", "schueler_info", "schule", "unterricht"}));
}

// Each row pairs a query with the column names its result must offer. The queries must end without
// a semicolon or a limit of their own, because the test appends " limit 1" to them.
void TestDemoDb::exportQueriesFindTheirColumns_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("columns");

    // Students and related persons keep their contacts in the same adresse columns, so both rows
    // append this list.
    const QStringList contactColumns{"s_typ_tel_1", "tel_1", "s_typ_tel_2", "tel_2"};
    // The result joins the columns of both tables, and the check looks at names alone: a column
    // may come from either table. Removing one that both tables have would go unnoticed if the
    // other still supplies it.
    QTest::newRow("students with main address")
        << "select * from schueler,adresse where (schueler.id_hauptadresse = adresse.ad_id )"
        << QStringList{"akt_klasse",      "akt_pj_id",    "akt_sc_id",
                       "pu_id",           "s_anrede",     "name_1",
                       "name_3",          "name_2",       "s_geschl",
                       "strasse",         "lkz",          "ort",
                       "orts_teil",       "plz",          "s_staat",
                       "s_bekennt",       "gebort_lkrs",  "s_muttersprache",
                       "s_famstand",      "gebname",      "s_geburts_land",
                       "id_hauptadresse", "s_erzb_1_art", "telefax",
                       "dat_geburt"} +
               contactColumns;
    QTest::newRow("related persons")
        << "select * from adresse where pu_id is not null"
        << QStringList{"ad_id", "pu_id",     "name_1",   "name_2",      "strasse", "plz",
                       "ort",   "orts_teil", "s_anrede", "s_staat_adr", "email"} +
               contactColumns;
    QTest::newRow("pupil-career records")
        << "select * from schue_sj" << QStringList{"pj_id",
                                                   "vorgang_akt_satz_jn",
                                                   "s_fremdsprache_1",
                                                   "s_fremdsprache_2",
                                                   "s_fremdsprache_3",
                                                   "s_berufs_nr",
                                                   "s_berufsfeld",
                                                   "vorgang_schuljahr",
                                                   "vorgang_lfd"};
    QTest::newRow("school careers")
        << "select * from schue_sc"
        << QStringList{"pu_id", "s_aussiedler", "dat_eintritt", "dat_austritt", "s_schulabschluss"};
    QTest::newRow("student information")
        << "select * from schueler_info where info_gruppe = 'STAAT'"
        << QStringList{"pu_id", "info_gruppe", "s_typ_puin"};
    QTest::newRow("training companies")
        << "select * from pj_bt" << QStringList{"pj_id", "bt_id", "dat_von", "dat_bis"};
    QTest::newRow("keys") << "select * from schluessel"
                          << QStringList{"wert", "kennzeichen", "aufloesung", "km_kuerzel"};
    QTest::newRow("teachers with address")
        << "select * from lehrer,adresse where lehrer.id_hauptadresse = adresse.ad_id and "
           "lehrer.id_stammschule = 1"
        << QStringList{"le_id",
                       "le_kuerzel",
                       "s_geschl",
                       "s_anrede",
                       "name_1",
                       "name_2",
                       "strasse",
                       "lkz",
                       "ort",
                       "s_gem_kz",
                       "plz",
                       "s_staat",
                       "tel_1",
                       "telefax",
                       "tel_2",
                       "email",
                       "gebort_lkrs",
                       "dienstbezeichnung",
                       "personalnr",
                       "personenkennzahl_kumi",
                       "s_bekennt",
                       "s_famstand",
                       "s_rechtsverhaeltnis",
                       "dat_geburt",
                       "gebname"};
    QTest::newRow("teachers at school") << "select * from lehr_sc"
                                        << QStringList{"le_id", "dat_eintritt", "s_eintritts_art",
                                                       "dat_austritt", "s_austritts_art"};
    // The extra klasse after the star puts that name into the header twice, which does not disturb
    // the check. The substr condition drops classes whose name starts with an underscore.
    QTest::newRow("classes") << "select *, klasse from klasse where sc_id = 1 and "
                                "substr(klasse, 1, 1) <> '_'"
                             << QStringList{"kl_id", "klasse", "jahrgang", "schul_jahr"};
    // The path from a class to its teacher runs through two link tables: kl_ls gives the ls_id for
    // a kl_id, and lehr_sc turns that ls_id into the le_id of lehrer. A kl_ls row cannot be joined
    // to lehrer directly.
    QTest::newRow("class teachers")
        << "select lehrer.le_kuerzel, lehrer.name_1, lehrer.name_2, lehrer.name_3, "
           "klasse.kl_id, kl_ls.ls_id, lehr_sc.le_id, kl_ls.s_typ_kl_ls from klasse "
           "inner join kl_ls on klasse.kl_id = kl_ls.kl_id inner join lehr_sc on kl_ls.ls_id = "
           "lehr_sc.ls_id inner join lehrer on lehr_sc.le_id = lehrer.le_id where "
           "kl_ls.s_typ_kl_ls = 1"
        << QStringList{"le_id", "le_kuerzel"};
    // Reaches the teacher through unterricht instead of lehr_sc, so it finds rows only if class
    // teachers also have lessons. GROUP BY reduces several lessons of one teacher to a single row
    // per class.
    QTest::newRow("class overview")
        << "SELECT klasse.kl_id, klasse.klasse, lehrer.name_1, lehrer.name_2 FROM ((kl_ls INNER "
           "JOIN klasse ON kl_ls.kl_id = klasse.kl_id) INNER JOIN unterricht ON kl_ls.ls_id = "
           "unterricht.ls_id) INNER JOIN lehrer ON unterricht.le_id = lehrer.le_id GROUP BY "
           "klasse.kl_id, klasse.klasse, lehrer.name_1, lehrer.name_2"
        << QStringList{"kl_id", "klasse", "name_1", "name_2"};
    QTest::newRow("companies with address")
        << "select * from betrieb,adresse where betrieb.id_hauptadresse =adresse.ad_id"
        << QStringList{"bt_id", "name_1", "name_2",  "strasse", "plz",      "ort", "s_gem_kz",
                       "lkz",   "tel_1",  "telefax", "email",   "s_kammer", "www"};
    QTest::newRow("publishers") << "select * from betrieb where s_betriebsart = 'V'"
                                << QStringList{"bt_id", "name_1", "id_hauptadresse"};
    QTest::newRow("media") << "select * from artikel"
                           << QStringList{
                                  "artikelnummer", "titel",          "unter_titel",
                                  "s_typ_medien",  "s_art_gruppe_1", "id_verlag",
                                  "ar_id",         "signatur",       "copyright",
                                  "isbn_nummer",   "issn_nummer",    "jahr_erstauflage",
                                  "seitenzahl",    "serie",          "band",
                                  "heft",          "ausgabe",        "buch_kurzbeschreibung",
                                  "buch_inhalt",   "s_leihstatus"};
    QTest::newRow("authors") << "select * from artikel_info where info_gruppe = 'AUTOR'"
                             << QStringList{"ar_id", "info_gruppe", "s_typ_arin"};
    QTest::newRow("neighbouring schools")
        << "select * from schule,adresse where schule.id_hauptadresse = adresse.ad_id "
        << QStringList{"schul_nr", "amtl_bez_1", "amtl_bez_2", "strasse", "lkz",  "plz",
                       "ort",      "s_gem_kz",   "tel_1",      "telefax", "email"};
    QTest::newRow("careers") << "select akt_sc_id,pu_id,akt_klasse,akt_kl_id  from schueler"
                             << QStringList{"pu_id", "akt_klasse", "akt_kl_id"};
}

void TestDemoDb::exportQueriesFindTheirColumns() {
    QFETCH(QString, sql);
    QFETCH(QStringList, columns);

    // The first line is the header; a query that finds no row in the demo prints none.
    const QString output = query(database_, sql + QStringLiteral(" limit 1"), true);
    QVERIFY2(output.contains(u'\n'), "the demo has no row for this query");
    // Only the first line is split, so line breaks inside values cannot disturb the header. The
    // list is searched for whole names: s_typ_tel_1 in the header does not satisfy a search for
    // tel_1.
    const QStringList header = output.section(u'\n', 0, 0).split(u'|');
    for (const QString& column : columns)
        QVERIFY2(header.contains(column), qPrintable(column));
}

// Each statement counts the rows that break a rule, so the expected answer is 0 throughout. A new
// rule has to be phrased the same way round, counting violations rather than good rows.
void TestDemoDb::referentialSanity_data() {
    QTest::addColumn<QString>("violations");

    // Two conditions in one: the address must exist, and it must carry the student's own pu_id. An
    // address that exists but belongs to someone else is counted as a violation.
    QTest::newRow("main address exists and belongs to the student")
        << "select count(*) from schueler s where not exists (select 1 from adresse a where "
           "a.ad_id = s.id_hauptadresse and a.pu_id = s.pu_id)";
    QTest::newRow("related persons belong to students")
        << "select count(*) from adresse a where a.pu_id is not null and not exists (select 1 "
           "from schueler s where s.pu_id = a.pu_id)";
    QTest::newRow("current record is the student's own")
        << "select count(*) from schueler s where s.akt_pj_id is not null and not exists "
           "(select 1 from schue_sj j where j.pj_id = s.akt_pj_id and j.pu_id = s.pu_id)";
    // Students without a current school are left out by the last condition. A comparison with null
    // is not true in SQL, so k.sc_id = s.akt_sc_id could find no class for them and each would be
    // counted as a violation.
    QTest::newRow("current class id names the current class of the school")
        << "select count(*) from schueler s where s.akt_kl_id is not null and not exists "
           "(select 1 from klasse k where k.kl_id = s.akt_kl_id and k.klasse = s.akt_klasse "
           "and k.sc_id = s.akt_sc_id) and s.akt_sc_id is not null";
    QTest::newRow("records name existing classes")
        << "select count(*) from schue_sj j where j.kl_id is not null and not exists (select 1 "
           "from klasse k where k.kl_id = j.kl_id and k.klasse = j.klasse)";
    QTest::newRow("training periods name records and companies")
        << "select count(*) from pj_bt p where not exists (select 1 from schue_sj j where "
           "j.pj_id = p.pj_id) or not exists (select 1 from betrieb b where b.bt_id = p.bt_id)";
    // Dates stored as year-month-day text sort in time order, so <= works on them directly. A
    // period starting and ending on the same day is a violation, while one with a null date is not
    // counted because the comparison gives null.
    QTest::newRow("training period ends after it begins")
        << "select count(*) from pj_bt where dat_bis <= dat_von";
    // The class teacher's ls_id must belong to a lehr_sc record of the class's own school. It is
    // not enough that the same person has a record at another school.
    QTest::newRow("class teachers teach at the class's school")
        << "select count(*) from kl_ls l where not exists (select 1 from lehr_sc x join klasse k "
           "on k.kl_id = l.kl_id where x.ls_id = l.ls_id and x.sc_id = k.sc_id)";
    QTest::newRow("lessons agree with the teacher's school record")
        << "select count(*) from unterricht u where not exists (select 1 from lehr_sc x where "
           "x.ls_id = u.ls_id and x.le_id = u.le_id)";
    QTest::newRow("school records name teachers")
        << "select count(*) from lehr_sc x where not exists (select 1 from lehrer l where "
           "l.le_id = x.le_id)";
    QTest::newRow("teacher addresses exist")
        << "select count(*) from lehrer l where not exists (select 1 from adresse a where "
           "a.ad_id = l.id_hauptadresse)";
    QTest::newRow("company and school addresses exist where named")
        << "select (select count(*) from betrieb b where b.id_hauptadresse is not null and not "
           "exists (select 1 from adresse a where a.ad_id = b.id_hauptadresse)) + (select "
           "count(*) from schule s where s.id_hauptadresse is not null and not exists (select 1 "
           "from adresse a where a.ad_id = s.id_hauptadresse))";
    QTest::newRow("author entries name media")
        << "select count(*) from artikel_info i where not exists (select 1 from artikel a "
           "where a.ar_id = i.ar_id)";
    // count(*) counts rows and count(distinct) counts different non-null ids, so their difference
    // reveals duplicates and nulls alike: the ids 1, 2, 2 and null give 4 - 2 = 2. No difference
    // can be negative, so the terms of the sum cannot cancel each other out.
    QTest::newRow("ids are unique")
        << "select (select count(*) - count(distinct pu_id) from schueler) + (select count(*) - "
           "count(distinct ad_id) from adresse) + (select count(*) - count(distinct pj_id) from "
           "schue_sj) + (select count(*) - count(distinct le_id) from lehrer) + (select count(*) "
           "- count(distinct ls_id) from lehr_sc) + (select count(*) - count(distinct kl_id) "
           "from klasse) + (select count(*) - count(distinct bt_id) from betrieb) + (select "
           "count(*) - count(distinct ar_id) from artikel) + (select count(*) - count(distinct "
           "sc_id) from schule)";
    // Three pairs of tables are compared as samples. While their ids are disjoint, a join over the
    // wrong column finds no row instead of a plausible wrong one. Null ids are not counted, as IN
    // yields null for them.
    QTest::newRow("ids of different tables never meet")
        << "select count(*) from schueler s where s.pu_id in (select ad_id from adresse) or "
           "s.akt_pj_id in (select pu_id from schueler) or s.akt_kl_id in (select le_id from "
           "lehrer)";
    QTest::newRow("students, classes and teachers name the same schools")
        << "select count(*) from (select akt_sc_id from schueler where akt_sc_id is not null "
           "union select sc_id from klasse union select id_stammschule from lehrer) where "
           "akt_sc_id not in (select akt_sc_id from schueler) or akt_sc_id not in (select sc_id "
           "from klasse) or akt_sc_id not in (select id_stammschule from lehrer)";
    QTest::newRow("dates are ISO dates")
        << "select count(*) from (select dat_geburt d from schueler union all select dat_geburt "
           "from lehrer union all select dat_eintritt from schue_sc union all select "
           "dat_austritt from schue_sc union all select dat_eintritt from lehr_sc union all "
           "select dat_austritt from lehr_sc union all select dat_von from pj_bt union all "
           "select dat_bis from pj_bt) where d is not null and (typeof(d) <> 'text' or d <> "
           "date(d))";
}

void TestDemoDb::referentialSanity() {
    QFETCH(QString, violations);
    // The text is compared instead of a number because toInt() turns empty or unreadable output
    // into 0, which would look like success.
    QCOMPARE(query(database_, violations), QStringLiteral("0"));
}

// The reverse of the referential checks: each statement must give more than 0, which shows that
// the demo contains the case. Some rows end in a comparison such as "= 4", which SQLite answers
// with 1 or 0, so they fit the same test.
void TestDemoDb::demoHoldsTheAwkwardCases_data() {
    QTest::addColumn<QString>("count");

    QTest::newRow("names with umlauts and ß")
        << "select count(*) from schueler where name_1 like '%ß%' or name_1 like '%ü%'";
    // SQLite's unicode() gives the code point of the first character. The range 1024 to 1279 is
    // the Cyrillic block, U+0400 to U+04FF; a name starting with И gives 1048.
    QTest::newRow("Cyrillic names")
        << "select count(*) from schueler where unicode(name_1) between 1024 and 1279";
    QTest::newRow("Turkish letters") << "select count(*) from schueler where name_1 like '%ı%' "
                                        "or name_1 like '%ş%' or name_2 like '%ş%'";
    // The pattern wants a space, a digit, anything, and a final letter from a to d, so "Ringstraße
    // 12a" matches. GLOB is case-sensitive, so "12A" does not.
    QTest::newRow("house numbers with letters")
        << "select count(*) from adresse where strasse glob '* [0-9]*[a-d]'";
    // The student's main address carries the same pu_id as the related persons' addresses, so it
    // has to be excluded by its ad_id. Without that condition no student would seem to be without
    // relatives.
    QTest::newRow("student without related persons")
        << "select count(*) from schueler s where not exists (select 1 from adresse a where "
           "a.pu_id = s.pu_id and a.ad_id <> s.id_hauptadresse)";
    QTest::newRow("student with three related persons")
        << "select count(*) from schueler s where (select count(*) from adresse a where "
           "a.pu_id = s.pu_id and a.ad_id <> s.id_hauptadresse) = 3";
    // The WHERE clause admits just the four codes, so the distinct count reaches 4 only if each of
    // them occurs. With one code absent it is 3, the comparison gives 0 and the row fails.
    QTest::newRow("related persons as HF, ZF, ZH, FA")
        << "select count(distinct s_anrede) = 4 from adresse where s_anrede in ('HF', 'ZF', "
           "'ZH', 'FA')";
    QTest::newRow("contact slot without type but with number")
        << "select count(*) from adresse where (s_typ_tel_1 is null or s_typ_tel_1 = '') and "
           "tel_1 is not null";
    QTest::newRow("e-mail in a contact slot")
        << "select count(*) from adresse where s_typ_tel_2 = 'EMAIL' and tel_2 like '%@%'";
    QTest::newRow("inactive current records")
        << "select count(*) from schueler s join schue_sj j on j.pj_id = s.akt_pj_id where "
           "j.vorgang_akt_satz_jn = 'N'";
    QTest::newRow("internal class lists")
        << "select count(*) from klasse where substr(klasse, 1, 1) = '_'";
    // instr() counts from 1 and gives 0 when nothing is found. "AB_1" gives 3 and matches, while
    // "_AB" gives 1 and belongs to the internal lists of the row above.
    QTest::newRow("underscore inside a class name")
        << "select count(*) from klasse where instr(klasse, '_') > 1";
    // count(distinct) skips nulls, so coalesce turns a missing year group into an empty string
    // that counts as the third value. The WHERE clause lets no stored empty string through that
    // could stand in for it.
    QTest::newRow("year groups E1, 13 and none")
        << "select count(distinct coalesce(jahrgang, '')) = 3 from klasse where jahrgang in "
           "('E1', '13') or jahrgang is null";
    QTest::newRow("class teachers and deputies")
        << "select count(distinct s_typ_kl_ls) = 2 from kl_ls";
    QTest::newRow("class teacher without abbreviation")
        << "select count(*) from kl_ls l join lehr_sc x on x.ls_id = l.ls_id join lehrer t on "
           "t.le_id = x.le_id where t.le_kuerzel is null or t.le_kuerzel = ''";
    QTest::newRow("resettlers and asylum seekers")
        << "select count(distinct s_aussiedler) = 2 from schue_sc where s_aussiedler in ('AS', "
           "'AB')";
    QTest::newRow("second nationality")
        << "select count(*) from schueler_info where info_gruppe = 'STAAT'";
    QTest::newRow("occupations with keys")
        << "select count(*) from schue_sj j join schluessel k on k.wert = j.s_berufs_nr and "
           "k.kennzeichen = 'BERUFS-NR'";
    // Every chamber starting with a digit is folded into '9', so any number of different ones
    // counts once. IHK, HWK, 12 and 15, for instance, give three distinct values.
    QTest::newRow("chambers IHK, HWK and digits")
        << "select count(distinct case when s_kammer glob '[0-9]*' then '9' else s_kammer end) "
           "= 3 from betrieb where s_kammer in ('IHK', 'HWK') or s_kammer glob '[0-9]*'";
    QTest::newRow("duplicate titles")
        << "select count(*) from (select titel from artikel group by titel having count(*) > 1)";
    // Carriage returns and line feeds are removed without putting a space in their place, so
    // "Foo", a line break and "Bar" must equal another medium's title "FooBar". The last condition
    // keeps to titles that contain a line feed; ordinary duplicates would match otherwise.
    QTest::newRow("title with line break equal to another title once cleaned")
        << "select count(*) from artikel a join artikel b on b.titel = "
           "replace(replace(a.titel, char(13), ''), char(10), '') and b.ar_id <> a.ar_id where "
           "a.titel like '%' || char(10) || '%'";
    // A doubled quote inside an SQL string stands for one apostrophe, so the pattern searches for
    // a single one.
    QTest::newRow("title with apostrophe")
        << "select count(*) from artikel where titel like '%''%'";
    QTest::newRow("media with publisher and author key")
        << "select count(*) from artikel a join betrieb b on b.bt_id = a.id_verlag join "
           "artikel_info i on i.ar_id = a.ar_id and i.info_gruppe = 'AUTOR' join schluessel k "
           "on k.wert = i.s_typ_arin and k.kennzeichen = 'AUTOR'";
    QTest::newRow("legal relationships with keys")
        << "select count(*) from lehrer l join schluessel k on k.wert = l.s_rechtsverhaeltnis "
           "and k.kennzeichen = 'RECHTS-VER'";
    QTest::newRow("official titles with short keys")
        << "select count(*) from lehrer l join schluessel k on k.wert = l.dienstbezeichnung "
           "where k.km_kuerzel is not null";
    QTest::newRow("school without address data")
        << "select count(*) from schule where id_hauptadresse is null";
}

void TestDemoDb::demoHoldsTheAwkwardCases() {
    QFETCH(QString, count);
    QVERIFY2(query(database_, count).toInt() > 0, "the default demo lacks this case");
}

void TestDemoDb::sizeFollowsOptions_data() {
    QTest::addColumn<int>("students");
    QTest::addColumn<int>("schools");

    QTest::newRow("no students") << 0 << 1;
    // With more schools than students, some schools have no student at all, yet the test still
    // expects classes and teachers at each of them.
    QTest::newRow("one student, three schools") << 1 << 3;
    // 45 students cannot be split evenly over two schools, so this row would show a rounding error
    // as 44 or 46 students.
    QTest::newRow("odd count over two schools") << 45 << 2;
    QTest::newRow("five schools") << 60 << 5;
}

void TestDemoDb::sizeFollowsOptions() {
    QFETCH(int, students);
    QFETCH(int, schools);

    // The sizes are part of the name, so each row gets a database of its own, such as
    // size-45-2.db. The fixed seed keeps the runs repeatable.
    const QString database = load(script(options(students, schools, 11)),
                                  QStringLiteral("size-%1-%2").arg(students).arg(schools));
    QCOMPARE(query(database, QStringLiteral("select count(*) from schueler")).toInt(), students);
    // Schools are counted by the distinct ids found in the classes, and below in the teachers, so
    // a school that received neither lowers the count and fails the test.
    QCOMPARE(query(database, QStringLiteral("select count(distinct sc_id) from klasse")).toInt(),
             schools);
    QCOMPARE(query(database, QStringLiteral("select count(distinct id_stammschule) from lehrer"))
                 .toInt(),
             schools);
    // Every school's classes have class teachers from its own staff.
    QCOMPARE(query(database, QStringLiteral("select count(distinct k.sc_id) from kl_ls l join "
                                            "klasse k on k.kl_id = l.kl_id"))
                 .toInt(),
             schools);
}

void TestDemoDb::rowsOnlyScriptFitsTheSchemaFile() {
    // The test fixtures build their databases from the schema file; the rows-only script must
    // load into such a database unchanged.
    QFile schema(QStringLiteral(ORVANDIS_DEMO_SCHEMA));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    const QByteArray rows = script(options(50, 2, 5, demo::Dialect::Sqlite, false));
    // The search covers the whole script, including the data, and is case-sensitive.
    QVERIFY(!rows.contains("CREATE"));
    // The schema has to come first, because the inserts need their tables. Both parts are joined
    // into one script, so a column that the generator writes but the schema file lacks makes the
    // load fail.
    const QString database = load(schema.readAll() + rows, QStringLiteral("rows-only"));
    QCOMPARE(query(database, QStringLiteral("select count(*) from schueler")),
             QStringLiteral("50"));
    // Compares the indexes made by the schema file with those made by the generator's own schema
    // in the default database. An index added to one of them alone changes one count; a different
    // index under the same count would not show.
    QCOMPARE(query(database, QStringLiteral("select count(*) from sqlite_master where type = "
                                            "'index'")),
             query(database_, QStringLiteral("select count(*) from sqlite_master where type = "
                                             "'index'")));
}

// The second column is text that the error message must contain, so the user learns which argument
// was refused. The rows cover unreadable numbers, values outside the accepted range, unknown names
// and arguments that belong to no option.
void TestDemoDb::commandLineRejectsBadOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("students not a number") << QStringList{"--students", "viele"} << "--students";
    QTest::newRow("negative students") << QStringList{"--students", "-5"} << "--students";
    QTest::newRow("too many students") << QStringList{"--students", "1000001"} << "--students";
    QTest::newRow("no schools") << QStringList{"--schools", "0"} << "--schools";
    QTest::newRow("too many schools") << QStringList{"--schools", "100"} << "--schools";
    QTest::newRow("negative seed") << QStringList{"--seed", "-1"} << "--seed";
    QTest::newRow("unknown dialect") << QStringList{"--dialect", "oracle"} << "--dialect";
    QTest::newRow("unknown option") << QStringList{"--pupils", "5"} << "pupils";
    QTest::newRow("stray argument") << QStringList{"demo.sql"} << "demo.sql";
}

void TestDemoDb::commandLineRejectsBadOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    int exitCode = -1;
    QByteArray out, err;
    QCOMPARE(runGenerator(arguments, exitCode, out, err), QProcess::NormalExit);
    // Exit code 2 stands for a command line that was refused, as opposed to 1 for a script that
    // could not be written. Standard output must stay empty, so a refused call cannot leave part
    // of a script in a redirected file.
    QCOMPARE(exitCode, 2);
    QVERIFY(out.isEmpty());
    QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
}

void TestDemoDb::failedWriteLeavesNoFile() {
    const QString missing = dir_.filePath(QStringLiteral("no/such/folder/demo.sql"));
    int exitCode = -1;
    QByteArray out, err;
    // The parent folders do not exist, and the program is expected to report that with a message
    // and exit code 1.
    QCOMPARE(runGenerator({QStringLiteral("--out"), missing}, exitCode, out, err),
             QProcess::NormalExit);
    QCOMPARE(exitCode, 1);
    QVERIFY(!err.isEmpty());
    QVERIFY(!QFile::exists(missing));

    // A full device fails midway; the previous file stays as it was.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full to fail a write");
    // The process is set up here instead of through runGenerator because its standard output has
    // to be redirected. On Linux, writing to /dev/full fails with "no space left on device", so
    // this reaches the error path for output that opens normally but cannot take the data.
    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(ORVANDIS_DEMO_DB),
                  {QStringLiteral("--students"), QStringLiteral("2000")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
}

// Creates a QCoreApplication, so the tests run without a display. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDemoDb)
#include "test_demo_db.moc"
