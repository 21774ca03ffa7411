// The export report and what the frame tells its observer: the rows to do of every source query
// on both backends, the problem lines of each file with the row's key and grouped by what to
// mend, what a file changed against the one it replaced, the report after a failure and a
// cancel, and export files that stay byte for byte what they were without an observer.
#include "ExportCommands.h"
#include "ExportFiles.h"
#include "ExportReport.h"
#include "ExportRun.h"
#include "ExportTables.h"
#include "FileComparison.h"
#include "OIWriteExport.h"
#include "RecordingMessenger.h"
#include "TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using Backend = TestDatabase::Backend;
using namespace Qt::StringLiterals;

// Lets shownValues_data() keep a LineNote in a test data column and QFETCH read it back through
// the metatype system. The macro belongs at global scope, so it stands before the anonymous
// namespace.
Q_DECLARE_METATYPE(LineNote)

namespace {

// The report's file name in the export folder. The tests read the report under it, and
// reportThatCannotBeWritten() puts a folder of this name in its way.
const QString ReportName = QStringLiteral("Exportprotokoll.log");
// The exact text of the student file's substitute line. Its second field, where pu_id stands, is
// empty just as in a row without pu_id, so the tests that look for a row by that field have to
// exclude this line by its whole text.
const QString StudentSubstitute = QStringLiteral("~~~Fehler") + QString(125, u'~');

// What the frame told, in order.
class Events : public ExportObserver {
public:
    void fileStarted(const ExportFileStart& file) override {
        started.append(file);
        // The row count goes into the log with the event, so that one list comparison checks both
        // the order of the calls and the numbers they carried.
        log << QStringLiteral("started %1").arg(file.rowsToDo);
    }
    // The writer reports a running total, not an increment, so keeping the last value is enough.
    // It is left out of the log, which would otherwise get entries for mere progress.
    void rowsDone(int rows) override { lastRows = rows; }
    void lineProblem(const LineProblem& problem) override { problems.append(problem); }
    void fileCompared(const FileChanges&) override { log << QStringLiteral("compared"); }
    void fileFinished(int lines) override { log << QStringLiteral("finished %1").arg(lines); }
    void fileDiscarded(int lines) override { log << QStringLiteral("discarded %1").arg(lines); }
    void fileNotCreated(const QString&) override { log << QStringLiteral("not created"); }
    // A negative cancelAfter never cancels. With 2, the answer turns true once two rows are
    // reported and stays true from then on, because a new file does not set lastRows back.
    bool cancelRequested() override { return cancelAfter >= 0 && lastRows >= cancelAfter; }

    QList<ExportFileStart> started;
    QList<LineProblem> problems;
    QStringList log;
    int lastRows = 0;
    int cancelAfter = -1;
};

// Two own schools (1 and 2) with students, teachers and classes, companies, media and
// neighbouring schools; an internal class list and a school without address that no export
// file shows. Plain values, the same on both backends.
QStringList allTables() {
    QStringList rows;
    // Pairs of pu_id and school: students 1 to 3 are in school 1, student 4 in school 2. The
    // counts in rowsToDoIsTheSourceQueryCount_data() (4 in all, 3 for school 1) come from here, so
    // a student added here changes them.
    const QList<QPair<int, int>> students = {{1, 1}, {2, 1}, {3, 1}, {4, 2}};
    // Address ids are offset by the kind of owner so that they cannot meet: students have 101 to
    // 104, teachers 211 to 213, companies 331 and 332. A new owner needs an id outside these
    // ranges.
    for (const auto& [pu, sc] : students)
        rows << QStringLiteral("insert into schueler (pu_id, akt_sc_id, id_hauptadresse, name_1) "
                               "values (%1, %2, %3, 'Schüler')")
                    .arg(pu)
                    .arg(sc)
                    .arg(100 + pu)
             << QStringLiteral("insert into adresse (ad_id, pu_id, strasse) values (%1, %2, "
                               "'Weg 1')")
                    .arg(100 + pu)
                    .arg(pu);
    for (const auto& [le, sc] : QList<QPair<int, int>>{{11, 1}, {12, 1}, {13, 2}})
        rows << QStringLiteral("insert into lehrer (le_id, id_stammschule, id_hauptadresse, "
                               "name_1) values (%1, %2, %3, 'Lehrer')")
                    .arg(le)
                    .arg(sc)
                    .arg(200 + le)
             << QStringLiteral("insert into adresse (ad_id, strasse) values (%1, 'Weg 2')")
                    .arg(200 + le);
    // School 1 has three class rows, but the export counts two: '_Liste' is the internal list that
    // is left out. Class 24 belongs to school 2 and is its only one.
    rows << QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (21, 1, '10a')")
         << QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (22, 1, '10b')")
         << QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (23, 1, '_Liste')")
         << QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (24, 2, '11a')");
    for (int bt : {31, 32})
        rows << QStringLiteral("insert into betrieb (bt_id, id_hauptadresse, name_1) values "
                               "(%1, %2, 'Firma')")
                    .arg(bt)
                    .arg(300 + bt)
             << QStringLiteral("insert into adresse (ad_id, strasse) values (%1, 'Weg 3')")
                    .arg(300 + bt);
    for (int ar : {41, 42, 43})
        rows
            << QStringLiteral("insert into artikel (ar_id, titel) values (%1, 'Titel %1')").arg(ar);
    // School 51 has its address 551. School 52 points to address 999, which is never inserted, so
    // only one of the two neighbouring schools is a row to do.
    rows << QStringLiteral("insert into schule (sc_id, schul_nr, id_hauptadresse) values (51, "
                           "'04100123', 551)")
         << QStringLiteral("insert into adresse (ad_id, strasse) values (551, 'Weg 5')")
         << QStringLiteral("insert into schule (sc_id, schul_nr, id_hauptadresse) values (52, "
                           "'04100456', 999)");
    return rows;
}

QString studentRow(const QString& puId, int n, const QString& name, const QString& land,
                   const QString& mutter) {
    // The number n ties a student's rows together: akt_pj_id 100 + n is the pj_id that careerRow()
    // writes, and id_hauptadresse 1000 + n the ad_id of addressRow(). The text arguments go into
    // the statement as SQL, so callers pass quoted literals or NULL.
    return QStringLiteral("insert into schueler (pu_id, akt_sc_id, akt_pj_id, akt_klasse, "
                          "id_hauptadresse, name_1, name_2, s_geburts_land, s_muttersprache) "
                          "values (%1, 1, %2, '10a', %3, %4, 'Eva', %5, %6)")
        .arg(puId)
        .arg(100 + n)
        .arg(1000 + n)
        .arg(name, land, mutter);
}

QString addressRow(const QString& puId, int n, const QString& ort) {
    // The town is an SQL expression as well, not a plain value. That is how studentTrouble() gets
    // a CR LF into it, by joining 'Frei', char(13), char(10) and 'burg' in the database.
    return QStringLiteral("insert into adresse (ad_id, pu_id, strasse, plz, ort) values "
                          "(%1, %2, 'Weg 1', '79100', %3)")
        .arg(1000 + n)
        .arg(puId, ort);
}

QString careerRow(const QString& puId, int n, const QString& fs1, const QString& fs2,
                  const QString& berufsNr) {
    // Must get the same n as studentRow(), since the student finds this career row by pj_id 100 +
    // n. For student 4 that is akt_pj_id 104 and pj_id 104.
    return QStringLiteral("insert into schue_sj (pj_id, pu_id, vorgang_schuljahr, vorgang_lfd, "
                          "vorgang_akt_satz_jn, s_fremdsprache_1, s_fremdsprache_2, "
                          "s_berufs_nr) values (%1, %2, '2023/24', '1', 'J', %3, %4, %5)")
        .arg(100 + n)
        .arg(puId, fs1, fs2, berufsNr);
}

// Five students of one school, each with one kind of trouble but the first:
// 1 clean (Germany by a key the table knows, "SOF", English);
// 2 a "~" in the name and a CR LF in the town;
// 3 a country, a foreign language and a mother tongue that no key table knows;
// 4 an occupation whose name cannot be looked up (substitute line), with a "~" in the name
//   that must not be reported, since the substitute line does not hold it;
// 5 no pu_id.
QStringList studentTrouble() {
    const QString null = QStringLiteral("NULL");
    // The last statement renames the column that the occupation lookup needs. Only student 4 has
    // an s_berufs_nr, so only that row ends as a substitute line; an occupation given to another
    // student here would turn that row into one too.
    return {
        studentRow(u"1"_s, 1, u"'Adler'"_s, u"'Deutschland'"_s, u"'SOF'"_s),
        addressRow(u"1"_s, 1, u"'Freiburg'"_s),
        careerRow(u"1"_s, 1, u"'E'"_s, null, null),
        studentRow(u"2"_s, 2, u"'Müller~Lüdenscheidt'"_s, u"'D'"_s, null),
        addressRow(u"2"_s, 2, u"'Frei' || char(13) || char(10) || 'burg'"_s),
        careerRow(u"2"_s, 2, null, null, null),
        studentRow(u"3"_s, 3, u"'Cruz'"_s, u"'Atlantis'"_s, u"'XYZ'"_s),
        addressRow(u"3"_s, 3, u"'Freiburg'"_s),
        careerRow(u"3"_s, 3, u"'QQ'"_s, u"'E'"_s, null),
        studentRow(u"4"_s, 4, u"'Bach~Weg'"_s, u"'Türkei'"_s, null),
        addressRow(u"4"_s, 4, u"'Freiburg'"_s),
        careerRow(u"4"_s, 4, null, null, u"'1234'"_s),
        studentRow(null, 5, u"'Ohne'"_s, null, null),
        addressRow(null, 5, u"'Freiburg'"_s),
        QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (1, 1, '10a')"),
        QStringLiteral("insert into lehrer (le_id, id_stammschule) values (1, 1)"),
        QStringLiteral("alter table schluessel rename column aufloesung to text"),
    };
}

// Keeps the problem lines that are listed one by one, known by their two blanks and "Zeile". The
// grouped lines are indented alike but go on with the kind of problem, so they are not counted
// here.
QStringList reportRows(const QString& report) {
    QStringList rows;
    for (const QString& line : report.split(u'\n')) {
        if (line.startsWith(QStringLiteral("  Zeile ")))
            rows << line;
    }
    return rows;
}

// Decodes the file as UTF-8, which the umlauts and the marks "↵" and "…" in the expected texts
// depend on.
QString readText(const QString& path) {
    return QString::fromUtf8(readBytes(path));
}

// Fourteen students whose problems repeat: a mother tongue four times, an occupation that
// cannot be looked up three times (substitute lines), a country, another mother tongue and "~"
// twice each (the "~" of pu_id 18 in two values), one row without pu_id, and pu_id 10 clean.
QStringList repeatedTrouble() {
    const QString null = QStringLiteral("NULL");
    QStringList rows;
    int n = 0;
    // Counts n up on each call, so the address and career ids differ even where pu_id is NULL.
    // Student 10 gets n = 1 and with it address 1001 and career row 101.
    const auto student = [&](const QString& puId, const QString& name, const QString& land,
                             const QString& mutter, const QString& ort, const QString& berufsNr) {
        ++n;
        rows << studentRow(puId, n, name, land, mutter) << addressRow(puId, n, ort)
             << careerRow(puId, n, null, null, berufsNr);
    };
    const QString plain = u"'Name'"_s;
    const QString town = u"'Freiburg'"_s;
    student(u"10"_s, plain, null, null, town, null);
    // These four rows share one unknown mother tongue and form the largest group. Four is also one
    // more than the three keys that a group names, so the report has to shorten the list.
    for (const QString& puId : {u"11"_s, u"12"_s, u"13"_s, u"14"_s})
        student(puId, plain, null, u"'XYZ'"_s, town, null);
    // Has two problems of different kinds, so the row appears in two groups (Atlantis with 16, QRS
    // with 17) and in two single lines, yet counts as one row with problems.
    student(u"15"_s, plain, u"'Atlantis'"_s, u"'QRS'"_s, town, null);
    student(u"16"_s, plain, u"'Atlantis'"_s, null, town, null);
    student(u"17"_s, plain, null, u"'QRS'"_s, town, null);
    // The "~" stands in the name and in the town. That gives two single lines but one row in the
    // "~" group, which therefore shows 2 rows (18 and 19) and not 3.
    student(u"18"_s, u"'A~B'"_s, null, null, u"'Frei~burg'"_s, null);
    student(u"19"_s, u"'C~D'"_s, null, null, town, null);
    // With the column renamed below, the lookup of the occupation fails for these three, and each
    // becomes a substitute line.
    for (const QString& puId : {u"21"_s, u"22"_s, u"23"_s})
        student(puId, plain, null, null, town, u"'1234'"_s);
    student(null, plain, null, null, town, null);
    return rows + QStringList{
                      u"insert into klasse (kl_id, sc_id, klasse) values (1, 1, '10a')"_s,
                      u"insert into lehrer (le_id, id_stammschule) values (1, 1)"_s,
                      u"alter table schluessel rename column aufloesung to text"_s,
                  };
}

// The lines of a report between two lines that start with these texts (the first excluded).
QStringList linesBetween(const QString& report, const QString& from, const QString& to) {
    // The end text counts only after the start text was seen, and the flag is set after the line
    // was handled, which keeps the start line out of the result. Without an end line the result
    // runs to the end of the report; without a start line it is empty.
    QStringList lines;
    bool in = false;
    for (const QString& line : report.split(u'\n')) {
        if (in && line.startsWith(to))
            break;
        if (in)
            lines << line;
        in = in || line.startsWith(from);
    }
    return lines;
}

// The change lines of each file in a report: the line "Gegenüber der vorigen Fassung: ..." and
// the key lines below it.
QStringList changeLines(const QString& report) {
    // A block begins at its heading and lasts as long as the lines are indented by two blanks. The
    // first line that is not, an empty one included, ends it, so indented problem lines further
    // down are not taken for changes.
    QStringList lines;
    bool in = false;
    for (const QString& line : report.split(u'\n')) {
        if (line.startsWith(u"Gegenüber der vorigen Fassung: "_s))
            in = true;
        else if (!line.startsWith(u"  "_s))
            in = false;
        if (in)
            lines << line;
    }
    return lines;
}

// For each file of a report, its heading's file name and school, and its first change line.
QStringList fileChanges(const QString& report, const QString& folder) {
    // The folder is cut off before the text is split at the first colon, so a colon in the path,
    // as after a drive letter, does no harm. The result reads like "Schueler.txt (Tabelle
    // schueler, Schule 1 von 2) | Gegenüber der vorigen Fassung: ...".
    QStringList files;
    const QStringList lines = report.split(u'\n');
    // Stops one line before the end, because the line after each heading is read too.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].startsWith(folder))
            files << lines[i].mid(folder.size()).section(u':', 0, 0) + u" | "_s + lines[i + 1];
    }
    return files;
}

// Two statements joined by a semicolon, which students() splits apart again, so a name must not
// hold one. No career row is written: the akt_pj_id of these students leads to nothing.
QString student(const QString& puId, int n, const QString& name) {
    return studentRow(puId, n, u"'%1'"_s.arg(name), u"NULL"_s, u"NULL"_s) + u";"_s +
           addressRow(puId, n, u"'Freiburg'"_s);
}

// Students as statements: each entry "pu_id name" (pu_id NULL for none).
QStringList students(const QStringList& entries, int first = 1) {
    // The parameter first sets the number for the row ids, which is separate from pu_id. A call
    // that adds students to an existing database must start above the numbers in use: after three
    // students, 4 gives address 1004 instead of 1001 again.
    QStringList rows;
    int n = first;
    for (const QString& entry : entries) {
        // The pu_id is the text before the first blank and the name is all the rest, so a name may
        // contain blanks itself.
        rows << student(entry.section(u' ', 0, 0), n, entry.section(u' ', 1)).split(u';');
        ++n;
    }
    return rows;
}

// The report of one command, which can ask to stop after some lines.
class CancellingReport : public ExportReport {
public:
    // Keeps the running total for cancelRequested(). The other events go to ExportReport
    // unchanged, so text() gives the report of a cancelled file as well.
    void rowsDone(int rows) override { rows_ = rows; }
    bool cancelRequested() override { return cancelAfter >= 0 && rows_ >= cancelAfter; }

    // Negative means never cancel, which is how most data rows of changesAgainstTheEarlierFile()
    // use it.
    int cancelAfter = -1;

private:
    int rows_ = 0;
};

} // namespace

// The two databases are built once in initTestCase() and shared by the tests that only export from
// them. A test that needs other rows or a changed table creates a database under a name of its
// own, and exports go to a fresh temporary folder, so the tests do not depend on their order.
class TestReport : public QObject {
    Q_OBJECT

    QHash<Backend, TestDatabase> all_;
    // Holds studentTrouble() on SQLite only, since its statements build the line break with
    // char().
    TestDatabase trouble_;

private slots:
    void initTestCase();

    void rowsToDoIsTheSourceQueryCount_data();
    void rowsToDoIsTheSourceQueryCount();
    void studentFileReport();
    void problemLineNamesTheKey_data();
    void problemLineNamesTheKey();
    void shownValues_data();
    void shownValues();
    void cancelDiscardsTheFile();
    void reportOfFailedCommands_data();
    void reportOfFailedCommands();
    void commandsOfOneSessionShareTheReport();
    void reportThatCannotBeWritten_data();
    void reportThatCannotBeWritten();
    void problemsGroupedByWhatToMend();
    void changesAgainstTheEarlierFile_data();
    void changesAgainstTheEarlierFile();
    void fullExportComparesEveryFile();
    void copiedFileListsItsProblemsOnce();
    void comparisonInRuns_data();
    void comparisonInRuns();
};

// Only backends that can be reached get a database in all_. A missing entry is what makes
// rowsToDoIsTheSourceQueryCount() skip the rows of that backend.
void TestReport::initTestCase() {
    for (Backend backend : TestDatabase::AllBackends) {
        if (TestDatabase::available(backend))
            all_.insert(backend, TestDatabase::create(backend,
                                                      QStringLiteral("reportAll_") +
                                                          TestDatabase::backendName(backend),
                                                      allTables()));
    }
    trouble_ = TestDatabase::sqlite(QStringLiteral("reportTrouble"), studentTrouble());
}

void TestReport::rowsToDoIsTheSourceQueryCount_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("schoolId");
    QTest::addColumn<bool>("severalSchools");
    QTest::addColumn<int>("rows");
    // The rows are added for unavailable backends too. They then show up as skipped with the
    // reason, instead of silently being absent from the result.
    for (Backend backend : TestDatabase::AllBackends) {
        const QByteArray b = TestDatabase::backendName(backend).toLatin1();
        // Puts the backend's name before the row's name, so the same case can be told apart on the
        // two backends.
        auto row = [&](const char* name, const char* table, const char* school, bool several,
                       int rows) {
            QTest::addRow("%s, %s", b.constData(), name)
                << backend << QString::fromLatin1(table) << QString::fromLatin1(school) << several
                << rows;
        };
        // The school is given as 1 but the flag for several schools is off, so the students of
        // both schools count: 4. The next row differs only in the flag and gets the 3 of school 1.
        row("students, all schools", "schueler", "1", false, 4);
        row("students of school 1", "schueler", "1", true, 3);
        row("teachers of school 1", "lehrer", "1", false, 2);
        row("classes of school 1 without lists", "klasse", "1", false, 2);
        row("classes of school 2", "klasse", "2", false, 1);
        row("companies", "betrieb", "1", false, 2);
        row("media", "artikel", "1", false, 3);
        row("neighbouring schools with address", "schule", "1", false, 1);
        // The career file is asked for by a name of its own, not by a database table. It has one
        // line per schueler row, hence the 4 of both schools.
        row("careers", "Laufbahn", "1", false, 4);
        row("no class of an unknown school", "klasse", "", false, 0);
    }
}

void TestReport::rowsToDoIsTheSourceQueryCount() {
    QFETCH(Backend, backend);
    QFETCH(QString, table);
    QFETCH(QString, schoolId);
    QFETCH(bool, severalSchools);
    QFETCH(int, rows);
    // Has to come before all_[backend], because operator[] of a QHash would insert an empty
    // database for a missing key.
    if (!all_.contains(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    Connected db(all_[backend]);
    QTemporaryDir out;
    RecordingMessenger messenger;
    Events events;
    OIWriteExport writer(messenger, &events);
    QVERIFY(writer.WriteExportFile(db.work, db.rows, out.path() + u'/', table, schoolId, 1,
                                   severalSchools));
    // The number announced at the start must be the number of lines written at the end. The
    // comparison is reported before the file counts as finished, and it is reported even though
    // this folder holds no earlier file.
    QCOMPARE(events.log,
             QStringList({QStringLiteral("started %1").arg(rows), QStringLiteral("compared"),
                          QStringLiteral("finished %1").arg(rows)}));
    // value(0) gives a default entry when the list is empty, so a missing start event fails the
    // comparison instead of stopping the program.
    QCOMPARE(events.started.value(0).tableName, table);
    QCOMPARE(events.started.value(0).school, 1);
    QCOMPARE(events.lastRows, rows);
    // The writer itself says nothing on success. The message that files were created comes from
    // ExportCommands, as studentFileReport() checks.
    QVERIFY(messenger.messages.isEmpty());
}

void TestReport::studentFileReport() {
    QTemporaryDir out;
    const QString path = out.path() + u'/';
    const QString file = path + QStringLiteral("Schueler.txt");
    Connected db(trouble_);
    // Without an observer first: the report must not change a byte of the file.
    RecordingMessenger quiet;
    // The writer takes its observer as an optional second argument; here it gets none. The command
    // below writes the same file again, so these bytes have to be read before it runs.
    QVERIFY(OIWriteExport(quiet).WriteExportFile(db.work, db.rows, path, QStringLiteral("schueler"),
                                                 u"1"_s, 1, false));
    const QByteArray unobserved = readBytes(file);

    RecordingMessenger messenger;
    ExportCommands commands(db.work, db.rows, messenger);
    QVERIFY(commands.exportSelected(path, QStringLiteral("schueler"), false));
    QCOMPARE(readBytes(file), unobserved);
    const QString reportPath = path + ReportName;
    QCOMPARE(commands.reportPath(), reportPath);
    // Counts rows, not notes: student 2 has two notes, student 3 three, student 4 and the one
    // without pu_id one each. That makes 7 lines in the report but 4 rows with problems.
    QCOMPARE(commands.problemLines(), 4);
    QCOMPARE(messenger.messages, QStringList({QStringLiteral("Datei(en) wurde erzeugt.(1/1)"),
                                              ExportCommands::problemsMessage(4, reportPath)}));
    QVERIFY(messenger.messages.last().contains(reportPath));

    // The report's line numbers are those of the file, whatever order the rows came in.
    const QStringList lines = readLines(file);
    // One header line and five students; the substitute line takes the place of student 4 and is
    // not an extra line.
    QCOMPARE(lines.size(), 6);
    auto lineOf = [&](const QString& puId) {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i] != StudentSubstitute && lines[i].section(u'~', 1, 1) == puId)
                return QString::number(i + 1);
        }
        return QStringLiteral("?");
    };
    // If the file had no substitute line, indexOf() would give -1 and the expected text "Zeile 0",
    // which matches no report line.
    const QString substituteLine = QString::number(lines.indexOf(StudentSubstitute) + 1);
    const QString report = readText(reportPath);
    QStringList expected = {
        u"  Zeile %1, pu_id 2: \"~\" als \"-\" geschrieben in \"Müller~Lüdenscheidt\""_s.arg(
            lineOf(u"2"_s)),
        u"  Zeile %1, pu_id 2: Zeilenumbruch gelöscht in \"Frei↵burg\""_s.arg(lineOf(u"2"_s)),
        // Read twice for two groups of fields, reported once.
        u"  Zeile %1, pu_id 3: Fremdsprache \"QQ\" steht in keiner Schlüsseltabelle, Feld leer "
        "gelassen"_s.arg(lineOf(u"3"_s)),
        u"  Zeile %1, pu_id 3: Muttersprache \"XYZ\" steht in keiner Schlüsseltabelle, "
        "geschrieben als \"sonstige Sprache\""_s.arg(lineOf(u"3"_s)),
        u"  Zeile %1, pu_id 3: Geburtsland \"Atlantis\" steht in keiner Schlüsseltabelle, "
        "geschrieben als \"000\""_s.arg(lineOf(u"3"_s)),
        // The database's own text, whatever its driver words it like.
        u"  Zeile %1, pu_id 4: Ersatzzeile geschrieben: …aufloesung…"_s.arg(substituteLine),
        u"  Zeile %1, pu_id (leer): Datensatz ohne pu_id"_s.arg(lineOf(QString())),
    };
    QStringList actual = reportRows(report);
    // Replaces the database's error text by a fixed one, but only where it names the renamed
    // column. A substitute line with another cause keeps its text and so fails the comparison,
    // with that text in the output.
    for (QString& row : actual) {
        const qsizetype reason = row.indexOf(u"Ersatzzeile geschrieben: "_s);
        if (reason >= 0 && row.contains(u"aufloesung"_s) && !row.contains(u'\n'))
            row = row.left(reason) + u"Ersatzzeile geschrieben: …aufloesung…"_s;
    }
    // Rows in file order, the notes of one row in the order of its fields.
    QCOMPARE(actual.size(), expected.size());
    // Sorts by line number: the part before the first comma is "  Zeile 3", and mid(8) leaves the
    // 3. The sort must be stable, because the notes of one row have the same number and would
    // otherwise lose their field order.
    std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return a.section(u',', 0, 0).mid(8).toInt() < b.section(u',', 0, 0).mid(8).toInt();
    });
    QCOMPARE(actual, expected);
    QVERIFY2(report.contains(u"%1 (Tabelle schueler, Schule 1 von 1): 5 Zeilen geschrieben, 4 mit "
                             "Problemen\n"_s.arg(file)),
             qPrintable(report));
    QVERIFY(report.contains(u"== Auswahl exportieren (Tabelle schueler), begonnen "_s));
    QVERIFY(report.contains(u"Exportpfad: %1\n"_s.arg(path)));
    QVERIFY(report.contains(
        u"Ergebnis: Export abgeschlossen.\nGeschriebene Dateien: 1, Zeilen mit Problemen darin: "
        "4\n"_s));
}

void TestReport::problemLineNamesTheKey_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("problem");
    const QString address =
        QStringLiteral("insert into adresse (ad_id, strasse) values (9, 'Weg 9')");
    QTest::newRow("teachers") << "lehrer"
                              << QStringList{"insert into lehrer (le_id, id_stammschule, "
                                             "id_hauptadresse, name_1) values (5, 1, 9, 'A~B')",
                                             address}
                              << "Zeile 2, le_id 5: \"~\" als \"-\" geschrieben in \"A~B\"";
    QTest::newRow("classes") << "klasse"
                             << QStringList{"insert into klasse (kl_id, sc_id, klasse) values (7, "
                                            "1, 'K~1')"}
                             << "Zeile 2, kl_id 7: \"~\" als \"-\" geschrieben in \"K~1\"";
    QTest::newRow("companies")
        << "betrieb"
        << QStringList{"insert into betrieb (bt_id, id_hauptadresse, name_1) values (8, 9, "
                       "'X~Y')",
                       address}
        << "Zeile 2, bt_id 8: \"~\" als \"-\" geschrieben in \"X~Y\"";
    QTest::newRow("media") << "artikel"
                           << QStringList{"insert into artikel (ar_id, titel) values (3, 'T~T')"}
                           << "Zeile 2, ar_id 3: \"~\" als \"-\" geschrieben in \"T~T\"";
    // A neighbouring school is named by its schul_nr, not by its sc_id, so the expected key is
    // 0410 although the row's sc_id is 1.
    QTest::newRow("neighbouring schools")
        << "schule"
        << QStringList{"insert into schule (sc_id, schul_nr, amtl_bez_1, id_hauptadresse) values "
                       "(1, '0410', 'S~S', 9)",
                       address}
        << "Zeile 2, schul_nr 0410: \"~\" als \"-\" geschrieben in \"S~S\"";
    // The renamed column makes reading the address fail after the row itself was found, so the
    // problem line can still name the school by its schul_nr.
    QTest::newRow("neighbouring school, substitute line")
        << "schule"
        << QStringList{"insert into schule (sc_id, schul_nr, id_hauptadresse) values (1, '0410', "
                       "9)",
                       address, "alter table adresse rename column s_gem_kz to gemeinde"}
        << "Zeile 2, schul_nr 0410: Ersatzzeile geschrieben: Spalte \"s_gem_kz\" nicht gefunden";
    QTest::newRow("careers") << "Laufbahn"
                             << QStringList{"insert into schueler (pu_id, akt_klasse) values (6, "
                                            "'10~a')"}
                             << "Zeile 2, pu_id 6: \"~\" als \"-\" geschrieben in \"10~a\"";
    // The career file's substitute line for a student without id.
    QTest::newRow("career without pu_id")
        << "Laufbahn" << QStringList{"insert into schueler (akt_klasse) values ('10a')"}
        << "Zeile 2, pu_id (leer): Datensatz ohne pu_id";
}

void TestReport::problemLineNamesTheKey() {
    QFETCH(QString, table);
    QFETCH(QStringList, statements);
    QFETCH(QString, problem);
    // Static, so that it counts on over the data rows and each of them gets a database name of its
    // own.
    static int n = 0;
    const TestDatabase db =
        TestDatabase::sqlite(QStringLiteral("reportKey%1").arg(++n), statements);
    Connected connected(db);
    QTemporaryDir out;
    RecordingMessenger messenger;
    // The report is handed to the writer directly as its observer. Its text() can be checked
    // without ExportCommands and without a report file on disk.
    ExportReport report;
    OIWriteExport writer(messenger, &report);
    QVERIFY(writer.WriteExportFile(connected.work, connected.rows, out.path() + u'/', table, u"1"_s,
                                   1, false));
    // Compares the whole list, so a second problem line for the row would fail the test as well.
    // The heading below has to use the singular "1 Zeile".
    QCOMPARE(reportRows(report.text()), QStringList{u"  "_s + problem});
    QVERIFY2(report.text().contains(u": 1 Zeile geschrieben, 1 mit Problemen\n"_s),
             qPrintable(report.text()));
}

void TestReport::shownValues_data() {
    QTest::addColumn<LineNote>("note");
    QTest::addColumn<QString>("text");
    using K = LineNote::Kind;
    // Two runs of 60 different letters make the cut visible: with the "~" or line break the text
    // has 121 characters, of which the expected texts keep 80. The different letters show which
    // part was kept.
    const QString a60(60, u'a');
    const QString b60(60, u'b');
    // A CR LF pair is one line break and gets one mark. Replacing CR and LF separately would give
    // "a↵↵b".
    QTest::newRow("CR LF, CR and LF each one mark")
        << LineNote{K::LineBreaksDeleted, {}, u"a\r\nb\rc\nd"_s, {}}
        << u"Zeilenumbruch gelöscht in \"a↵b↵c↵d\""_s;
    // One note covers both corrections. The value is shown as it was in the database, so the "~"
    // is still there and only the line break is replaced by a visible mark.
    QTest::newRow("both corrections") << LineNote{K::TildeAndLineBreaks, {}, u"a~b\nc"_s, {}}
                                      << u"\"~\" als \"-\" geschrieben und Zeilenumbruch "
                                         "gelöscht in \"a~b↵c\""_s;
    // A long text is cut down to where the correction happened.
    QTest::newRow("long, tilde in the middle")
        << LineNote{K::TildeReplaced, {}, a60 + u'~' + b60, {}}
        << u"\"~\" als \"-\" geschrieben in \"…"_s + QString(30, u'a') + u'~' + QString(49, u'b') +
               u"…\""_s;
    // At the end of the text the window of 80 moves back instead of getting shorter: 19 "a", 60
    // "b" and the "~". The ellipsis stands only on the side where something was cut off.
    QTest::newRow("long, tilde at the end")
        << LineNote{K::TildeReplaced, {}, a60 + b60 + u'~', {}}
        << u"\"~\" als \"-\" geschrieben in \"…"_s + QString(19, u'a') + b60 + u"~\""_s;
    // The mirror case: the window starts with the mark, followed by 60 "a" and 19 "b", and only
    // its end has an ellipsis.
    QTest::newRow("long, line break at the start")
        << LineNote{K::LineBreaksDeleted, {}, u'\n' + a60 + b60, {}}
        << u"Zeilenumbruch gelöscht in \"↵"_s + a60 + QString(19, u'b') + u"…\""_s;
    // The fields of a LineNote are the kind, the field's label, the value found and what was
    // written instead. The other kinds here leave the label and the replacement empty.
    QTest::newRow("unknown code written as a default")
        << LineNote{K::UnknownCode, u"Geburtsland"_s, u"Atlantis"_s, u"000"_s}
        << u"Geburtsland \"Atlantis\" steht in keiner Schlüsseltabelle, geschrieben als "
           "\"000\""_s;
}

void TestReport::shownValues() {
    QFETCH(LineNote, note);
    QFETCH(QString, text);
    QCOMPARE(ExportReport::describe(note), text);
}

void TestReport::cancelDiscardsTheFile() {
    // Asked to stop after the second line: the file is dropped, the previous one stays, and no
    // temporary file is left behind.
    Connected db(all_[Backend::Sqlite]);
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("Schueler.txt"));
    // Puts a file with the content "alt" and a line break in place, which has to be there
    // unchanged after the cancel.
    QVERIFY(writePrevious(file));
    RecordingMessenger messenger;
    Events events;
    // Also serves the second export below: lastRows keeps its 2 after the first one, so the writer
    // gets a yes before it has created the teacher file.
    events.cancelAfter = 2;
    OIWriteExport writer(messenger, &events);
    QVERIFY_THROWS_EXCEPTION(ExportCancelled,
                             writer.WriteExportFile(db.work, db.rows, out.path() + u'/',
                                                    QStringLiteral("schueler"), u"1"_s, 1, false));
    // After a cancel the file is neither compared nor finished. The 2 in the last entry is the
    // number of lines written before it was dropped.
    QCOMPARE(events.log, QStringList({u"started 4"_s, u"discarded 2"_s}));
    QCOMPARE(readBytes(file), QByteArray("alt\r\n"));
    // Hidden files are listed too, so that a temporary file with a leading dot would be noticed.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Schueler.txt"});
    // A cancel that comes before the file does not create it.
    QVERIFY_THROWS_EXCEPTION(ExportCancelled,
                             writer.WriteExportFile(db.work, db.rows, out.path() + u'/',
                                                    QStringLiteral("lehrer"), u"1"_s, 1, false));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Schueler.txt"});
    QVERIFY(messenger.messages.isEmpty());
}

void TestReport::reportOfFailedCommands_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("blockTeacherFile");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("reportHas");
    // The reason for the failure is the database's own text, so only the name of the dropped table
    // is looked for in it. The teacher file had already been started when the query failed, which
    // is why it is reported as discarded after 0 lines.
    QTest::newRow("query fails")
        << QStringList{"drop table adresse"} << false
        << QStringList{"Fehler beim erzeugen der Daten!"}
        << QStringList{"/Lehrer.txt (Tabelle lehrer, Schule 1 von 2): nach 0 Zeilen verworfen, "
                       "die vorherige Fassung der Datei bleibt\n",
                       "Ergebnis: Export fehlgeschlagen: ", "adresse",
                       "Geschriebene Dateien: 0, Zeilen mit Problemen darin: 0\n"};
    // Here the file was never started, so the report has no heading with table and school for it,
    // only the line that it could not be created. The count of 0 files shows that the export ended
    // there.
    QTest::newRow("teacher file cannot be created")
        << QStringList{} << true
        << QStringList{ExportCommands::SeveralSchoolsMessage, OIWriteExport::CannotCreateMessage}
        << QStringList{"/Lehrer.txt: konnte nicht angelegt werden.\n",
                       "Ergebnis: Nicht jede Datei konnte angelegt werden.\n"
                       "Geschriebene Dateien: 0, Zeilen mit Problemen darin: 0\n"};
}

void TestReport::reportOfFailedCommands() {
    QFETCH(QStringList, statements);
    QFETCH(bool, blockTeacherFile);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, reportHas);
    static int n = 0;
    // The extra statements run after allTables(), so they act on tables that are already filled.
    const TestDatabase broken =
        TestDatabase::sqlite(QStringLiteral("reportFailed%1").arg(++n), allTables() + statements);
    Connected db(broken);
    QTemporaryDir out;
    // A folder with the file's name keeps the file from being created, whatever rights the user
    // has.
    if (blockTeacherFile)
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("Lehrer.txt")));
    RecordingMessenger messenger;
    ExportCommands commands(db.work, db.rows, messenger);
    QVERIFY(!commands.exportAll(out.path() + u'/', false));
    // allTables() has two own schools, so a full export announces that first in both cases. The
    // data row for the failing query leaves this message out, and it is added here.
    if (!blockTeacherFile)
        messages.prepend(ExportCommands::SeveralSchoolsMessage);
    QCOMPARE(messenger.messages, messages);
    const QString report = readText(out.filePath(ReportName));
    // Looks for the parts one by one and not for the whole report, which also holds texts that
    // change from run to run, such as the time of the start.
    for (const QString& part : reportHas)
        QVERIFY2(report.contains(part), qPrintable(part + u"\nnot in\n"_s + report));
}

void TestReport::commandsOfOneSessionShareTheReport() {
    // The command line runs one command per table: the report keeps them all.
    Connected db(trouble_);
    QTemporaryDir out;
    RecordingMessenger messenger;
    ExportCommands commands(db.work, db.rows, messenger);
    QVERIFY(commands.exportSelected(out.path() + u'/', QStringLiteral("klasse"), false));
    // problemLines() belongs to the last command and not to the session: it goes from 0 to 4 and
    // back to 0, while the report keeps what the earlier commands wrote.
    QCOMPARE(commands.problemLines(), 0);
    QVERIFY(commands.exportSelected(out.path() + u'/', QStringLiteral("schueler"), false));
    QCOMPARE(commands.problemLines(), 4);
    QVERIFY(commands.exportSelected(out.path() + u'/', QStringLiteral("lehrer"), false));
    QCOMPARE(commands.problemLines(), 0);
    const QString report = readText(out.filePath(ReportName));
    QCOMPARE(report.count(u"== Auswahl exportieren (Tabelle "_s), 3);
    // The seven problem lines of the student export are still there after the teacher export, so
    // the later command did not write over the earlier one's part.
    QCOMPARE(reportRows(report).size(), 7);
    // Only the command with problem lines says so.
    QCOMPARE(messenger.messages.filter(ReportName).size(), 1);
}

void TestReport::reportThatCannotBeWritten_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("problemLines");
    QTest::newRow("clean file") << "klasse" << 0;
    QTest::newRow("file with problem lines") << "schueler" << 4;
}

void TestReport::reportThatCannotBeWritten() {
    // A folder in the report's way: the files are written all the same, and the user learns
    // that the report is missing.
    QFETCH(QString, table);
    QFETCH(int, problemLines);
    Connected db(trouble_);
    QTemporaryDir out;
    // A folder of the same name makes opening the report for writing fail, while the export files
    // beside it can be written as usual.
    QVERIFY(QDir(out.path()).mkdir(ReportName));
    const QString reportPath = out.filePath(ReportName);
    RecordingMessenger messenger;
    ExportCommands commands(db.work, db.rows, messenger);
    // The command still succeeds: a missing report does not make the export fail.
    QVERIFY(commands.exportSelected(out.path() + u'/', table, false));
    QCOMPARE(messenger.messages.size(), 2);
    // Two messages in both cases, the first for the written files. With problem lines, the count
    // and the missing report share one message, chosen by the last argument false; without them
    // the message is only about the report.
    QCOMPARE(messenger.messages.last(),
             problemLines > 0 ? ExportCommands::problemsMessage(problemLines, reportPath, false)
                              : ExportCommands::reportFailedMessage(reportPath));
    QVERIFY(messenger.messages.last().contains(u"konnte nicht geschrieben werden"_s));
}

void TestReport::problemsGroupedByWhatToMend() {
    const TestDatabase db = TestDatabase::sqlite(u"reportGroups"_s, repeatedTrouble());
    Connected connected(db);
    QTemporaryDir out;
    const QString path = out.path() + u'/';
    RecordingMessenger messenger;
    ExportCommands commands(connected.work, connected.rows, messenger);
    QVERIFY(commands.exportSelected(path, u"schueler"_s, false));
    // Thirteen of the fourteen rows, all but pu_id 10. Rows 15 and 18 have two notes each and
    // count once.
    QCOMPARE(commands.problemLines(), 13);
    const QString report = readText(path + ReportName);
    const QStringList lines = readLines(path + u"Schueler.txt"_s);
    // The line number of the row without pu_id, which the report has to give in place of a key.
    // The substitute lines have an empty second field too and are passed over.
    qsizetype keyless = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i] != StudentSubstitute && lines[i].section(u'~', 1, 1).isEmpty())
            keyless = i + 1;
    }
    QVERIFY(keyless > 0);

    // Most frequent first, groups of as many rows by their text; a row counts once per group.
    const QStringList expected = {
        u"  Muttersprache \"XYZ\" steht in keiner Schlüsseltabelle: 4 Zeilen (pu_id 11, 12, 13, "
        "…)"_s,
        u"  Ersatzzeile geschrieben: …aufloesung…: 3 Zeilen (pu_id 21, 22, 23)"_s,
        u"  \"~\" als \"-\" geschrieben: 2 Zeilen (pu_id 18, 19)"_s,
        u"  Geburtsland \"Atlantis\" steht in keiner Schlüsseltabelle: 2 Zeilen (pu_id 15, 16)"_s,
        u"  Muttersprache \"QRS\" steht in keiner Schlüsseltabelle: 2 Zeilen (pu_id 15, 17)"_s,
        u"  Datensatz ohne pu_id: 1 Zeile (Zeile %1)"_s.arg(keyless),
    };
    // A group names up to three keys: the four rows with "XYZ" show 11, 12, 13 and an ellipsis,
    // the three substitute lines all of theirs. The row without a key is named by its line in the
    // file.
    QStringList groups = linesBetween(report, u"Probleme nach Art, die häufigsten zuerst:"_s,
                                      u"Die Zeilen einzeln:"_s);
    // The database's own text, whatever its driver words it like.
    static const QRegularExpression failure(u"^  Ersatzzeile geschrieben: .*aufloesung.*: "
                                            "(\\d+ Zeilen .*)$"_s);
    // Only the group of the substitute lines fits the pattern. Its count and keys are captured and
    // put back, so they are still compared, and the other groups stay as they are.
    for (QString& group : groups)
        group.replace(failure, u"  Ersatzzeile geschrieben: …aufloesung…: \\1"_s);
    QCOMPARE(groups, expected);
    // Before the rows one by one, which stay as they were: 13 rows, pu_id 15 and 18 twice.
    QCOMPARE(
        linesBetween(report, u"Die Zeilen einzeln:"_s, u"Ergebnis:"_s).filter(u"  Zeile "_s).size(),
        15);
    // The short list of files comes before the details of the first file. The single argument
    // fills both places of %1, the export path and the start of the file's heading.
    QVERIFY2(report.contains(u"Exportpfad: %1\nDateien:\n  Schueler.txt: 14 Zeilen geschrieben, "
                             "13 mit Problemen\n\n%1Schueler.txt (Tabelle schueler"_s.arg(path)),
             qPrintable(report));
}

void TestReport::changesAgainstTheEarlierFile_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("exportBefore");
    QTest::addColumn<QByteArray>("earlierFile"); // written instead, when not empty
    QTest::addColumn<QStringList>("after");
    // The test runs the columns in this order: the statements of "before", a first export or a
    // file written by hand, the statements of "after", then the export whose report is checked. A
    // cancelAfter of -1 lets that export finish.
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QStringList>("changes");
    const QString head = u"Gegenüber der vorigen Fassung: "_s;
    const QStringList three = students({u"1 Adler"_s, u"2 Bach"_s, u"3 Cruz"_s});
    // Student 4 is added with the number 4, so its address is 1004 and leaves those of the first
    // three alone. Student 1 is touched by no statement and must not be named in the report.
    QTest::newRow("students: one added, one removed, one changed, one unchanged")
        << u"schueler"_s << three << true << QByteArray()
        << QStringList{u"delete from schueler where pu_id = 3"_s,
                       u"update schueler set name_1 = 'Berg' where pu_id = 2"_s} +
               students({u"4 Dorn"_s}, 4)
        << -1
        << QStringList{head + u"1 neu, 1 entfallen, 1 geändert"_s, u"  neu: pu_id 4"_s,
                       u"  entfallen: pu_id 3"_s, u"  geändert: pu_id 2"_s};
    // Without a change there is only the line with the three zeros; a kind with no keys gets no
    // line of its own.
    QTest::newRow("nothing changed")
        << u"schueler"_s << three << true << QByteArray() << QStringList() << -1
        << QStringList{head + u"0 neu, 0 entfallen, 0 geändert"_s};
    QTest::newRow("no earlier file")
        << u"schueler"_s << three << false << QByteArray() << QStringList() << -1
        << QStringList{head + u"keine vorige Fassung"_s};
    QStringList many;
    for (int i = 1; i <= 25; ++i)
        many << QString::number(1000 + i) + u" Neu"_s;
    QStringList first20;
    for (int i = 1; i <= 20; ++i)
        first20 << QString::number(1000 + i);
    // The 25 new students have the keys 1001 to 1025. The report names the first twenty, up to
    // 1020, and counts the other 5. The new rows start at number 2 because the student already
    // there uses 1.
    QTest::newRow("twenty keys of a kind, then a count")
        << u"schueler"_s << students({u"1 Adler"_s}) << true << QByteArray() << students(many, 2)
        << -1
        << QStringList{head + u"25 neu, 0 entfallen, 0 geändert"_s,
                       u"  neu: pu_id "_s + first20.join(u", "_s) + u" und 5 weitere"_s};
    // A student's lines compared as a whole: the career file has one per schueler row.
    const QStringList careers = {
        u"insert into schueler (pu_id, akt_klasse) values (5, '10a')"_s,
        u"insert into schueler (pu_id, akt_klasse) values (5, '10b')"_s,
        u"insert into schueler (pu_id, akt_klasse) values (6, '10c')"_s,
    };
    // Key 5 has two lines, of which one changes. The key counts once as changed, rather than as
    // one line removed and one added.
    QTest::newRow("career: one of a key's lines changed")
        << u"Laufbahn"_s << careers << true << QByteArray()
        << QStringList{u"update schueler set akt_klasse = '10x' where akt_klasse = '10b'"_s} << -1
        << QStringList{head + u"0 neu, 0 entfallen, 1 geändert"_s, u"  geändert: pu_id 5"_s};
    // The new line belongs to key 6, which the earlier file already had, so the key is changed and
    // not new.
    QTest::newRow("career: a key got a line more")
        << u"Laufbahn"_s << careers << true << QByteArray()
        << QStringList{u"insert into schueler (pu_id, akt_klasse) values (6, '10d')"_s} << -1
        << QStringList{head + u"0 neu, 0 entfallen, 1 geändert"_s, u"  geändert: pu_id 6"_s};
    // The running LAUFBAHNID numbers the lines: the lines after a removed one stay the same.
    QTest::newRow("career: a student removed, the later lines renumbered")
        << u"Laufbahn"_s
        << QStringList{u"insert into schueler (pu_id, akt_klasse) values (4, '9a')"_s} + careers
        << true << QByteArray() << QStringList{u"delete from schueler where pu_id = 4"_s} << -1
        << QStringList{head + u"0 neu, 1 entfallen, 0 geändert"_s, u"  entfallen: pu_id 4"_s};
    // Rows without pu_id cannot be told apart by a key, so they form one group. Of its two lines
    // one goes away, and since the other is still there the group is changed and not removed.
    QTest::newRow("lines without a key compared as one")
        << u"schueler"_s << students({u"1 Adler"_s, u"NULL Ohne"_s, u"NULL Ohnee"_s}) << true
        << QByteArray() << QStringList{u"delete from schueler where name_1 = 'Ohnee'"_s} << -1
        << QStringList{head + u"0 neu, 0 entfallen, 1 geändert"_s, u"  geändert: pu_id (leer)"_s};
    // The teacher file holds no le_id: its lines are keyed by LehrerKZ, and the substitute line
    // ("Fehler" under LehrerKZ) by nothing.
    QTest::newRow("teachers: a line that became the substitute line")
        << u"lehrer"_s
        << QStringList{u"insert into lehrer (le_id, id_stammschule, id_hauptadresse, le_kuerzel, "
                       "name_1) values (5, 1, 9, 'AB', 'Adler')"_s,
                       u"insert into adresse (ad_id, strasse) values (9, 'Weg 9')"_s}
        << true << QByteArray()
        << QStringList{u"alter table adresse rename column s_gem_kz to gemeinde"_s} << -1
        << QStringList{head + u"1 neu, 1 entfallen, 0 geändert"_s, u"  neu: LehrerKZ (leer)"_s,
                       u"  entfallen: LehrerKZ AB"_s};
    // Found by its header, wherever the earlier file has the key column.
    QTest::newRow("earlier file of another layout")
        << u"schueler"_s << students({u"1 Adler"_s}) << false
        << QByteArray("Name~SchuelerID~\r\nAdler~1\r\nZorn~7\r\n") << QStringList() << -1
        << QStringList{head + u"0 neu, 1 entfallen, 1 geändert"_s, u"  entfallen: pu_id 7"_s,
                       u"  geändert: pu_id 1"_s};
    // This earlier file has content but no column "SchuelerID" in its first line. That is reported
    // as not compared, which is different from there being no earlier file.
    QTest::newRow("earlier file without the key column")
        << u"schueler"_s << three << false << QByteArray("alt\r\n") << QStringList() << -1
        << QStringList{head + u"nicht verglichen, die vorige Fassung hat keine Spalte "
                              "\"SchuelerID\""_s};
    // The update would show as one changed student, but the export stops after two rows, so the
    // report has no change lines at all.
    QTest::newRow("cancelled: nothing compared")
        << u"schueler"_s << three << true << QByteArray()
        << QStringList{u"update schueler set name_1 = 'Berg' where pu_id = 2"_s} << 2
        << QStringList();
}

void TestReport::changesAgainstTheEarlierFile() {
    QFETCH(QString, table);
    QFETCH(QStringList, before);
    QFETCH(bool, exportBefore);
    QFETCH(QByteArray, earlierFile);
    QFETCH(QStringList, after);
    QFETCH(int, cancelAfter);
    QFETCH(QStringList, changes);
    static int n = 0;
    const TestDatabase db = TestDatabase::sqlite(u"reportChanges%1"_s.arg(++n), before);
    QTemporaryDir out;
    const QString path = out.path() + u'/';
    const QString file = OIWriteExport::exportFileName(path, table, 1);
    RecordingMessenger messenger;
    // The connection lives only in this block and is closed before the statements of "after"
    // change the database; the checked export opens a new one.
    if (exportBefore) {
        Connected connected(db);
        QVERIFY(OIWriteExport(messenger).WriteExportFile(connected.work, connected.rows, path,
                                                         table, u"1"_s, 1, false));
    }
    // The file object goes out of scope with the block, which closes the file and writes its
    // buffer out before it is read again below.
    if (!earlierFile.isEmpty()) {
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(earlierFile) > 0);
    }
    // Kept for the cancelled case, in which the earlier file has to stay byte for byte.
    const QByteArray earlierBytes = readBytes(file);
    if (!after.isEmpty())
        db.exec(after);

    Connected connected(db);
    CancellingReport report;
    report.cancelAfter = cancelAfter;
    OIWriteExport writer(messenger, &report);
    if (cancelAfter >= 0) {
        QVERIFY_THROWS_EXCEPTION(
            ExportCancelled,
            writer.WriteExportFile(connected.work, connected.rows, path, table, u"1"_s, 1, false));
        QCOMPARE(readBytes(file), earlierBytes);
    } else {
        QVERIFY(
            writer.WriteExportFile(connected.work, connected.rows, path, table, u"1"_s, 1, false));
    }
    // Checked for the cancelled export as well, where the expected list is empty.
    QCOMPARE(changeLines(report.text()), changes);
    QVERIFY(messenger.messages.isEmpty());
}

void TestReport::fullExportComparesEveryFile() {
    // Two schools: the files that are the same for both are written again for the second from
    // the first's lines, and the student file of the second school is a copy under its own name.
    Connected db(all_[Backend::Sqlite]);
    QTemporaryDir out;
    const QString path = out.path() + u'/';
    RecordingMessenger messenger;
    ExportCommands commands(db.work, db.rows, messenger);
    const QString head = u"Gegenüber der vorigen Fassung: "_s;
    // Builds the list in the order in which the files are written: all tables for school 1, then
    // all for school 2. The parameter is the change line for files that are really compared.
    const auto expected = [&](const QString& first) {
        QStringList lines;
        for (int school = 1; school <= 2; ++school) {
            for (const QString& table : ExportCommands::FullExportTables) {
                const ExportTable& registered = *findExportTable(table);
                const QString file =
                    QFileInfo(OIWriteExport::exportFileName(path, table, school)).fileName();
                // A file not numbered per school has the same name for both, so for school 2 the
                // version before it is the one just written for school 1. The report refers to
                // school 1 there; a comparison would find nothing and say nothing about the
                // earlier export.
                const bool sameAsFirst = school == 2 && !registered.numberedPerSchool;
                lines << u"%1 (Tabelle %2, Schule %3 von 2) | "_s.arg(file, table).arg(school) +
                             head +
                             (sameAsFirst ? u"dieselben Zeilen wie für Schule 1 (der Vergleich "
                                            "mit der Fassung davor steht dort)"_s
                                          : first);
            }
        }
        return lines;
    };
    QVERIFY(commands.exportAll(path, false));
    QCOMPARE(fileChanges(readText(path + ReportName), path), expected(u"keine vorige Fassung"_s));
    // Another session, as the next click or command line would be.
    ExportCommands again(db.work, db.rows, messenger);
    // The earlier files are now those of the first session, for the numbered files of school 2 as
    // well. The expected list holds only this session's entries, so a new ExportCommands starts
    // the report anew, unlike a further command on the same object.
    QVERIFY(again.exportAll(path, false));
    QCOMPARE(fileChanges(readText(path + ReportName), path),
             expected(u"0 neu, 0 entfallen, 0 geändert"_s));
}

void TestReport::copiedFileListsItsProblemsOnce() {
    // Without "multiple Schulen" the second school's student file repeats the first's lines: its
    // problem lines count again, but are listed once, for school 1.
    const TestDatabase db = TestDatabase::sqlite(
        u"reportCopiedProblems"_s,
        allTables() + QStringList{u"update schueler set name_1 = 'A~B' where pu_id = 2"_s});
    Connected connected(db);
    QTemporaryDir out;
    const QString path = out.path() + u'/';
    RecordingMessenger messenger;
    ExportCommands commands(connected.work, connected.rows, messenger);
    QVERIFY(commands.exportSelected(path, u"schueler"_s, false));
    // One row in each of the two files, so 2, although the list below has a single line for it.
    QCOMPARE(commands.problemLines(), 2);
    const QString report = readText(path + ReportName);
    QCOMPARE(reportRows(report),
             QStringList{u"  Zeile 3, pu_id 2: \"~\" als \"-\" geschrieben in \"A~B\""_s});
    // The whole section of school 2 after its heading: the comparison of its own file, a pointer
    // to school 1 in place of the problem lines, and the empty line before the result.
    QCOMPARE(
        linesBetween(report, path + u"Schueler2.txt (Tabelle schueler, Schule 2 von 2)"_s,
                     u"Ergebnis:"_s),
        QStringList({u"Gegenüber der vorigen Fassung: keine vorige Fassung"_s,
                     u"Probleme: dieselben Zeilen wie für Schule 1 (sie stehen dort einzeln)"_s,
                     QString()}));
    // The list of files at the top still gives the count for both files, so the second does not
    // look as if it had no problems.
    QVERIFY2(report.contains(u"  Schueler.txt (Schule 1 von 2): 4 Zeilen geschrieben, 1 mit "
                             "Problemen\n  Schueler2.txt (Schule 2 von 2): 4 Zeilen geschrieben, 1 "
                             "mit Problemen\n"_s),
             qPrintable(report));
}

void TestReport::comparisonInRuns_data() {
    QTest::addColumn<int>("runEntries");
    // 0 leaves the run size as it is, and these few lines then stay in memory. The runs of 3 and
    // of 1 split the lines of one key over several runs, so the merge has to bring them together
    // again.
    QTest::newRow("in memory") << 0;
    QTest::newRow("runs of 3 lines") << 3;
    QTest::newRow("runs of 1 line") << 1;
}

void TestReport::comparisonInRuns() {
    // A large file's lines are sorted in runs on disk and merged: the same changes as in memory,
    // with keys of several lines, long keys (their text kept apart) and lines without a key.
    QFETCH(int, runEntries);
    QTemporaryDir out;
    const QString earlier = out.filePath(u"Schueler.txt"_s);
    QFile file(earlier);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The last line has no line break and must count all the same, or student 4 would be reported
    // as new. The two keys that differ only in their last digit, ...012 and ...013, show that long
    // keys are compared to the end.
    file.write("Name~SchuelerID~\r\nAdler~1\r\nBach~2\r\nBach~2\r\nCruz~123456789012\r\n"
               "Dorn~3\r\nOhne~\r\nEis~123456789013\r\nFink~4");
    // Closed before the comparison, since compareWith() opens the file by its path and would miss
    // what is still in the buffer.
    file.close();
    FileComparison comparison(u"SchuelerID"_s, u"pu_id"_s, u"Name~SchuelerID~"_s, u"~~"_s);
    // Set before the first line is added, because lines are collected into runs as they come in.
    if (runEntries > 0)
        comparison.setRunEntries(std::size_t(runEntries));
    // The new file's lines come without header and line breaks. Key 2 had "Bach" twice and now has
    // "Bach" and "Bachx", so it is changed. The line "~~", given above as the substitute line,
    // joins "Ohne" among the lines without a key, which makes that group changed too.
    for (const char* line : {"Adler~1", "Bach~2", "Bachx~2", "Cruz~123456789012", "Ohne~",
                             "Gans~123456789014", "Fink~4", "~~"})
        comparison.addLine(QByteArrayView(line));
    // The same text is expected for each run size: 123456789014 is new, 3 and 123456789013 are
    // gone, 2 and the group without a key are changed. The keys come in a fixed order, with the
    // empty one last.
    QCOMPARE(ExportReport::describe(comparison.compareWith(earlier)),
             u"Gegenüber der vorigen Fassung: 1 neu, 2 entfallen, 2 geändert\n"
             "  neu: pu_id 123456789014\n"
             "  entfallen: pu_id 3, 123456789013\n"
             "  geändert: pu_id 2, (leer)\n"_s);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestReport)
#include "test_report.moc"
