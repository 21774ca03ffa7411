// Same data, same files: every order that decides a byte is the program's own, on every engine
// and whatever a server's plan, collation or the place of the rows on disk. Schools are numbered
// from the smallest id, a file's lines follow its driving id (NULL first), and the rows of one
// key in a lookup come in the lookup's order, NULL first, with the whole row deciding ties.
#include "DemoDatabase.h"
#include "ExportCli.h"
#include "ExportCommands.h"
#include "ExportFiles.h"
#include "ExportRun.h"
#include "RecordingMessenger.h"
#include "TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <random>

using Backend = TestDatabase::Backend;

namespace {

// A student (pu_id 1, class "7a", active) with the main address 10, in school 1.
const QStringList OneStudent = {
    QStringLiteral("insert into schueler (pu_id, akt_sc_id, akt_pj_id, akt_klasse, "
                   "id_hauptadresse, name_1) values (1, 1, 1, '7a', 10, 'Kind')"),
    QStringLiteral("insert into adresse (ad_id, pu_id, name_1) values (10, 1, 'Kind')"),
    QStringLiteral("insert into schue_sj (pj_id, pu_id, vorgang_schuljahr, vorgang_lfd, "
                   "vorgang_akt_satz_jn) values (1, 1, '2024', '1', 'J')"),
};

// Two teachers at school 1 (AAA with link 10, BBB with link 20) and class 1 of school 1.
const QStringList ClassWithTeachers = {
    QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (1, 1, '7a')"),
    QStringLiteral("insert into lehrer (le_id, le_kuerzel) values (100, 'AAA'), (200, 'BBB')"),
    QStringLiteral("insert into lehr_sc (ls_id, le_id) values (10, 100), (20, 200)"),
};

// Makes a column compare texts by a language's rules or without case, as a school's database
// may: the export's orders must not follow it. SQLite's columns compare by code point.
QStringList collated(Backend backend, const QString& table, const QString& column) {
    if (backend == Backend::PostgreSql)
        return {QStringLiteral("alter table %1 alter column %2 type varchar(60) collate "
                               "\"de-DE-x-icu\"")
                    .arg(table, column)};
    if (backend == Backend::MariaDb)
        return {QStringLiteral("alter table %1 modify %2 varchar(60) character set utf8mb4 "
                               "collate utf8mb4_general_ci")
                    .arg(table, column)};
    return {};
}

} // namespace

class TestOrders : public QObject {
    Q_OBJECT

    QTemporaryDir out_;

private slots:
    void initTestCase() { QVERIFY(out_.isValid()); }
    void schoolsInIdOrder_data();
    void schoolsInIdOrder();
    void rowsOfOneKey_data();
    void rowsOfOneKey();
    void linesOfOneId_data();
    void linesOfOneId();
    void movedRowsAndParallelPlansGiveTheSameFiles();
};

void TestOrders::schoolsInIdOrder_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend backend : TestDatabase::AllBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(backend))) << backend;
}

void TestOrders::schoolsInIdOrder() {
    // Forty schools entered out of order; on PostgreSQL the grouping of the school list is made
    // a hash aggregate, which hands the ids out in the order of their hashes. School k is the
    // k-th smallest id, compared as a number (9 before 10), and its files carry its rows.
    QFETCH(Backend, backend);
    if (!TestDatabase::available(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    QList<int> ids;
    for (int id = 1; id <= 40; ++id)
        ids << id * 7 % 41 + 3; // 40 distinct ids from 4 to 43
    std::shuffle(ids.begin(), ids.end(), std::mt19937(20));
    QStringList statements;
    for (int id : ids)
        statements
            << QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (%1, %1, "
                              "'Klasse von %1')")
                   .arg(id)
            << QStringLiteral("insert into schueler (pu_id, akt_sc_id) values (%1, %1)").arg(id)
            << QStringLiteral("insert into lehrer (le_id, id_stammschule) values (%1, %1)").arg(id);
    static int n = 0;
    const TestDatabase db =
        TestDatabase::create(backend, QStringLiteral("schulen%1").arg(++n), statements);
    if (backend == Backend::PostgreSql) {
        // No index to walk and no sort: PostgreSQL groups by hashing.
        const QString database =
            QStringLiteral("alter database \"%1\" set ").arg(db.databaseName());
        QStringList settings;
        for (const char* off :
             {"enable_sort", "enable_indexscan", "enable_indexonlyscan", "enable_bitmapscan"})
            settings << database + QLatin1String(off) + QStringLiteral(" = off");
        TestDatabase::postgresAdmin(settings);
    }

    Connected connected(db);
    RecordingMessenger messenger;
    ExportCommands commands(connected.work, connected.rows, messenger);
    std::sort(ids.begin(), ids.end());
    QStringList expected;
    for (int id : ids)
        expected << QString::number(id);
    QCOMPARE(commands.readSchoolIds(), expected);

    const QString folder = out_.filePath(db.dsn());
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(commands.exportSelected(folder + u'/', QStringLiteral("klasse"), false));
    for (int k : {1, 2, 40})
        QCOMPARE(
            readLines(OIWriteExport::exportFileName(folder + u'/', QStringLiteral("klasse"), k))
                .value(1)
                .section(u'~', 6, 6),
            QStringLiteral("Klasse von %1").arg(ids[k - 1]));
}

void TestOrders::rowsOfOneKey_data() {
    // The rows of one key entered in an order that differs from the lookup's, so that a database
    // that hands them out as they lie (or as its plan or collation has it) gives another line.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    for (Backend backend : TestDatabase::AllBackends) {
        const auto row = [&](const char* name, const QString& table, const QStringList& rows,
                             const char* column, const char* expected) {
            QTest::newRow(
                qPrintable(TestDatabase::backendName(backend) + u'/' + QLatin1String(name)))
                << backend << table << rows << QString::fromLatin1(column)
                << QString::fromUtf8(expected);
        };
        const QString schueler = QStringLiteral("schueler");
        row("related persons entered in reverse id order", schueler,
            OneStudent + QStringList{QStringLiteral("insert into adresse (ad_id, pu_id, name_1) "
                                                    "values (30, 1, 'Zweite')"),
                                     QStringLiteral("insert into adresse (ad_id, pu_id, name_1) "
                                                    "values (20, 1, 'Erste')")},
            "NameBezPers2", "Erste");
        row("school records alike in dates and school: the rest of the row decides", schueler,
            OneStudent + QStringList{QStringLiteral(
                             "insert into schue_sc (pu_id, sc_id, dat_eintritt, s_aussiedler) "
                             "values (1, 1, '2010-08-01', 'AS'), (1, 1, '2010-08-01', 'AB')")},
            "AsylbewerberJN", "1");
        row("school record without entry date first", schueler,
            OneStudent + QStringList{QStringLiteral(
                             "insert into schue_sc (pu_id, sc_id, dat_eintritt, dat_austritt) "
                             "values (1, 1, '2010-08-01', '2011-07-31'), "
                             "(1, 1, NULL, '2009-07-31')")},
            "EntlassAusSchul", "31.07.2009");
        row("nationalities by code point, whatever the collation", schueler,
            OneStudent +
                collated(backend, QStringLiteral("schueler_info"), QStringLiteral("s_typ_puin")) +
                QStringList{QStringLiteral(
                    "insert into schueler_info (pu_id, info_gruppe, s_typ_puin) values "
                    "(1, 'STAAT', 'ägyptisch'), (1, 'STAAT', 'belgisch'), "
                    "(1, 'STAAT', 'Zypriotisch')")},
            "NationKZ2", "Zypriotisch");
        row("year group: latest school year, then the class entered first", schueler,
            OneStudent + QStringList{QStringLiteral(
                             "insert into klasse (kl_id, sc_id, klasse, jahrgang, schul_jahr) "
                             "values (9, 1, '7a', '6', '2023'), (5, 1, '7a', '7', '2024'), "
                             "(3, 1, '7a', '8', '2024')")},
            "Jahrgang", "8");
        row("class teacher: the link entered first", QStringLiteral("klasse"),
            ClassWithTeachers +
                QStringList{QStringLiteral("insert into kl_ls (kl_id, ls_id, s_typ_kl_ls) values "
                                           "(1, 20, 0), (1, 10, 0)")},
            "KLLehrerKZ", "AAA");
    }
}

void TestOrders::rowsOfOneKey() {
    QFETCH(Backend, backend);
    QFETCH(QString, table);
    QFETCH(QStringList, statements);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    if (!TestDatabase::available(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    static int n = 0;
    const TestDatabase db =
        TestDatabase::create(backend, QStringLiteral("reihen%1").arg(++n), statements);
    // Per block, asked ahead and between blocks, and one row at a time: the same line.
    for (const BlockMode mode : {BlockMode{}, BlockMode{1, false}}) {
        const QStringList lines =
            exportTable(db, table, out_.path(), QStringLiteral("1"), 1, true, mode);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(fieldOf(lines[0], lines[1], column), expected);
    }
}

void TestOrders::linesOfOneId_data() {
    schoolsInIdOrder_data();
}

void TestOrders::linesOfOneId() {
    // A database without a unique key may hold two students of one id: their lines come in the
    // order of their values (here the main address id), whatever order the database sorted them
    // in; a student without id comes first. The same when the source query is read in parts of
    // single ids (as from a driver that holds whole results): the rows of one id stay together,
    // also where an id far from the others makes the ranges of ids be cut finer and finer.
    QFETCH(Backend, backend);
    if (!TestDatabase::available(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    static int n = 0;
    const TestDatabase db = TestDatabase::create(
        backend, QStringLiteral("gleiche%1").arg(++n),
        {QStringLiteral("insert into schueler (pu_id, id_hauptadresse, name_1) values "
                        "(2, 13, 'Danach'), (1, 12, 'Zweiter'), (1, 11, 'Erster'), "
                        "(NULL, 14, 'Ohne'), (1000000000, 15, 'Weit')"),
         QStringLiteral("insert into adresse (ad_id) values (11), (12), (13), (14), (15)")});
    for (const SourceReading reading : {SourceReading{}, SourceReading{1, true}}) {
        const QStringList lines = exportTable(db, QStringLiteral("schueler"), out_.path(), {}, 1,
                                              false, BlockMode{2, true, reading});
        QStringList names;
        for (const QString& line : lines.mid(1))
            names << fieldOf(lines[0], line, QStringLiteral("Schuelername"));
        QCOMPARE(names, (QStringList{QStringLiteral("Ohne"), QStringLiteral("Erster"),
                                     QStringLiteral("Zweiter"), QStringLiteral("Danach"),
                                     QStringLiteral("Weit")}));
    }
}

void TestOrders::movedRowsAndParallelPlansGiveTheSameFiles() {
    // A living database: updates that change no value write every second row anew at the end
    // of its table, and the server reads with parallel plans, whose workers interleave their
    // rows. The files stay those of the freshly loaded database, byte for byte.
    if (!TestDatabase::available(Backend::PostgreSql))
        QSKIP(qPrintable(TestDatabase::missing(Backend::PostgreSql)));
    const TestDatabase db = demoDatabase(Backend::PostgreSql, QStringLiteral("lebendig"), 300, 2);
    const auto exportInto = [&](const QString& folder) {
        const CliRun run = runExportCli({QStringLiteral("--dsn"), db.dsn(), QStringLiteral("--out"),
                                         folder, QStringLiteral("--quiet")});
        QVERIFY2(run.exitCode == 0 || run.exitCode == 4, run.err.constData());
    };
    QTemporaryDir fresh;
    exportInto(fresh.path());

    const struct {
        const char* table;
        const char* id;
    } tables[] = {{"schueler", "pu_id"},     {"adresse", "ad_id"},       {"schue_sj", "pj_id"},
                  {"schue_sc", "pu_id"},     {"schueler_info", "pu_id"}, {"pj_bt", "pj_id"},
                  {"betrieb", "bt_id"},      {"lehrer", "le_id"},        {"lehr_sc", "ls_id"},
                  {"klasse", "kl_id"},       {"kl_ls", "ls_id"},         {"artikel", "ar_id"},
                  {"artikel_info", "ar_id"}, {"schule", "sc_id"}};
    QStringList updates;
    for (const auto& t : tables)
        updates << QStringLiteral("update %1 set %2 = %2 where %2 % 2 = 0")
                       .arg(QLatin1String(t.table), QLatin1String(t.id));
    updates << QStringLiteral("update schluessel set wert = wert where length(aufloesung) % 2 = 0");
    db.exec(updates);
    Connected connected(db);
    connected.work.lookup(QStringLiteral("select current_setting('server_version_num') as v"), {});
    const QString forceParallel = connected.work.field(u"v").toInt() >= 160000
                                      ? QStringLiteral("debug_parallel_query")
                                      : QStringLiteral("force_parallel_mode");
    const QString database = QStringLiteral("alter database \"%1\" set ").arg(db.databaseName());
    TestDatabase::postgresAdmin({database + forceParallel + QStringLiteral(" = on"),
                                 database + QStringLiteral("parallel_setup_cost = 0"),
                                 database + QStringLiteral("parallel_tuple_cost = 0"),
                                 database + QStringLiteral("min_parallel_table_scan_size = 0"),
                                 database + QStringLiteral("min_parallel_index_scan_size = 0"),
                                 database + QStringLiteral("enable_sort = off")});
    QTemporaryDir moved;
    exportInto(moved.path());

    const QStringList files = QDir(fresh.path()).entryList({QStringLiteral("*.txt")});
    QCOMPARE(QDir(moved.path()).entryList({QStringLiteral("*.txt")}), files);
    QCOMPARE(files.size(), 10);
    for (const QString& file : files)
        QVERIFY2(readBytes(fresh.filePath(file)) == readBytes(moved.filePath(file)),
                 qPrintable(file));
}

QTEST_GUILESS_MAIN(TestOrders)

#include "test_orders.moc"
