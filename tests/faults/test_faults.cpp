// The faults a real migration meets, each ending with a clear German message and nothing lost:
// the server stops midway, the export folder becomes unwritable, a file cannot be written to
// its end, the login fails; and values that look like SQL stay data.
#include "DemoDatabase.h"
#include "ExportCli.h"
#include "ExportCommands.h"
#include "ExportFiles.h"
#include "ExportRun.h"
#include "OIWriteExport.h"
#include "RecordingMessenger.h"
#include "Secrets.h"
#include "SqlText.h"
#include "TestDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using Backend = TestDatabase::Backend;

namespace {

constexpr auto& AllBackends = TestDatabase::AllBackends;

const QString ConnectFailedMessage =
    QStringLiteral("Fehler bei dem Versuch eine Verbindung zur Datenbank herzustellen!");
const QByteArray Previous = "alt\r\n";
// The files of the first school and those that only further schools add.
const QStringList FirstSchoolFiles = {
    QStringLiteral("Lehrer.txt"),  QStringLiteral("Betriebe.txt"),
    QStringLiteral("Klasse.txt"),  QStringLiteral("Schueler.txt"),
    QStringLiteral("artikel.txt"), QStringLiteral("Umgebungsschulen.txt"),
    QStringLiteral("Laufbahn.txt")};
const QStringList SecondSchoolFiles = {QStringLiteral("Lehrer2.txt"), QStringLiteral("Klasse2.txt"),
                                       QStringLiteral("Schueler2.txt")};

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// The export's log, written beside the files.
const QString ReportFile = QStringLiteral("Exportprotokoll.log");

// Everything in a folder but the export's log, sorted; compare with sorted(expected names).
// A half-written file would show here under a name of its own.
QStringList entries(const QString& dir) {
    QStringList names =
        QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    names.removeAll(ReportFile);
    return sorted(names);
}

// A file that an export wrote completely: its header and at least one record, line-ended.
bool freshlyWritten(const QString& path) {
    const QByteArray bytes = readBytes(path);
    return bytes != Previous && bytes.endsWith("\r\n") && bytes.count("\r\n") >= 2;
}

QStringList cliArgs(const QString& dsn, const QString& out, const QStringList& more = {}) {
    return QStringList{QStringLiteral("--dsn"), dsn, QStringLiteral("--out"), out} + more;
}

// Records the messages and calls the hook with each one as it comes.
class HookMessenger : public RecordingMessenger {
public:
    void show(Kind kind, const QString& text) override {
        RecordingMessenger::show(kind, text);
        if (hook)
            hook(text);
    }
    std::function<void(const QString&)> hook;
};

// One mebibyte of text that would end, comment out or extend a statement if it were SQL.
QString megabyteText() {
    QString text;
    const QString piece = QStringLiteral("Absatz %1: Äöü \"x\" 'y'; -- /* z */ ");
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += piece.arg(i);
    text.truncate(1024 * 1024);
    return text;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

    // The demo database with two schools on each backend that is there.
    QHash<Backend, TestDatabase> demo_;
    // On each server an empty database and a DSN on which the server asks for the password.
    QString loginRole_ = QStringLiteral("login_%1").arg(QCoreApplication::applicationPid());
    // No four letters in a row of a German word, so that a message never shows a piece of it.
    QString loginPassword_ = QStringLiteral("Rxqtz;}{=Kw9v ");
    // MariaDB's ODBC driver cuts the blanks at the ends of a password.
    QString loginPasswordMariadb_ = QStringLiteral("Rxqtz;}{= Kw9v");
    const QString& loginPassword(Backend backend) const {
        return backend == Backend::MariaDb ? loginPasswordMariadb_ : loginPassword_;
    }
    QHash<Backend, QString> loginDsns_;

private slots:
    void initTestCase();

    void serverStopsMidExport_data();
    void serverStopsMidExport();
    void folderBecomesUnwritable_data();
    void folderBecomesUnwritable();
    void fileCannotBeWrittenToItsEnd_data();
    void fileCannotBeWrittenToItsEnd();
    void loginFailsWithoutShowingPassword_data();
    void loginFailsWithoutShowingPassword();
    void sqlLookingValuesStayData_data();
    void sqlLookingValuesStayData();
    void leftoversOfADeadExportGo();
    void driverWritesNoLog();
};

void TestFaults::initTestCase() {
    for (Backend backend : AllBackends) {
        if (!TestDatabase::available(backend))
            continue;
        const QString name = TestDatabase::backendName(backend);
        demo_.insert(backend, demoDatabase(backend, QStringLiteral("faultsDemo_") + name, 300, 2));
        if (backend == Backend::Sqlite)
            continue;
        const TestDatabase login =
            TestDatabase::create(backend, QStringLiteral("faultsLogin_") + name);
        login.createLogin(loginRole_, loginPassword(backend));
        loginDsns_.insert(backend, QStringLiteral("faultsLoginDsn_") + name);
        login.registerPasswordDsn(loginDsns_.value(backend));
    }
}

#define SKIP_WITHOUT(backend)                                                                      \
    if (!demo_.contains(backend))                                                                  \
    QSKIP(qPrintable(TestDatabase::missing(backend)))

namespace {

// A server of the test's own whose export stops at one student: the lookups of the student in
// the middle of the student file wait for a gate that never opens. Gives the DSN lines and a
// check whether a lookup waits there.
struct PausedServer {
    QStringList dsnLines;
    std::function<bool()> waiting;
};

PausedServer pausedPostgres(const QString& info) {
    const QHash<QString, QString> cluster = TestDatabase::readInfoFile(info);
    const QString postgres = QStringLiteral("postgres");
    const QString dba = QStringLiteral("dba");
    const QString database = QStringLiteral("faults");
    TestDatabase::psql(cluster, postgres, postgres, "create database faults owner dba", false);
    QFile script(demoScript(Backend::PostgreSql, QStringLiteral("faultsStop"), 300, 1));
    if (!script.open(QIODevice::ReadOnly))
        qFatal("demo script missing");
    TestDatabase::psql(cluster, dba, database, script.readAll(), false);
    const QByteArray middle =
        TestDatabase::psql(cluster, dba, database,
                           "select pu_id from schueler order by pu_id offset 150 limit 1")
            .trimmed();
    // The index keeps every other student's lookups away from that row.
    TestDatabase::psql(
        cluster, dba, database,
        "create table gate (offen integer);\n"
        "create function pause_at(id integer) returns boolean language plpgsql volatile as $$\n"
        "begin\n"
        "  if id = " +
            middle +
            " then\n"
            "    while not exists (select 1 from gate) loop perform pg_sleep(0.05); end loop;\n"
            "  end if;\n"
            "  return true;\n"
            "end $$;\n"
            "alter table schue_sc rename to schue_sc_rows;\n"
            "create view schue_sc as select * from schue_sc_rows where pause_at(pu_id);\n"
            "alter database faults set enable_seqscan = off;\n");
    return {TestDatabase::postgresDsnLines(cluster.value(QStringLiteral("PGHOST")),
                                           cluster.value(QStringLiteral("PGPORT")), database),
            [cluster, postgres, database] {
                return TestDatabase::psql(cluster, postgres, database,
                                          "select count(*) from pg_stat_activity "
                                          "where wait_event = 'PgSleep'")
                           .trimmed() == "1";
            }};
}

PausedServer pausedMariadb(const QString& info) {
    const QHash<QString, QString> server = TestDatabase::readInfoFile(info);
    const QString database = QStringLiteral("faults");
    TestDatabase::mariadb(
        server, QString(),
        "create database faults character set utf8mb4 collate utf8mb4_nopad_bin;");
    QFile script(demoScript(Backend::MariaDb, QStringLiteral("faultsStopMariadb"), 300, 1));
    if (!script.open(QIODevice::ReadOnly))
        qFatal("demo script missing");
    TestDatabase::mariadb(server, database, script.readAll());
    const QByteArray middle =
        TestDatabase::mariadb(server, database,
                              "select pu_id from schueler order by pu_id limit 1 offset 150;")
            .trimmed();
    TestDatabase::mariadb(
        server, database,
        "create table gate (offen integer);\n"
        "delimiter //\n"
        "create function pause_at(id integer) returns integer not deterministic reads sql data\n"
        "begin\n"
        "  if id = " +
            middle +
            " then\n"
            "    while not exists (select 1 from gate) do do sleep(0.05); end while;\n"
            "  end if;\n"
            "  return 1;\n"
            "end //\n"
            "delimiter ;\n"
            "rename table schue_sc to schue_sc_rows;\n"
            "create view schue_sc as select * from schue_sc_rows where pause_at(pu_id) = 1;\n"
            "grant all on faults.* to 'dba'@'localhost';\n");
    QStringList dsn = {QStringLiteral("Driver = /usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so"),
                       QStringLiteral("Server = localhost"),
                       QStringLiteral("Socket = ") + server.value(QStringLiteral("MARIADB_SOCKET")),
                       QStringLiteral("Database = ") + database};
    return {dsn, [server] {
                return TestDatabase::mariadb(server, QString(),
                                             "select count(*) from information_schema.processlist "
                                             "where state = 'User sleep';")
                           .trimmed() == "1";
            }};
}

} // namespace

void TestFaults::serverStopsMidExport_data() {
    QTest::addColumn<Backend>("server");
    for (Backend server : TestDatabase::ServerBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(server))) << server;
}

void TestFaults::serverStopsMidExport() {
    QFETCH(Backend, server);
    SKIP_WITHOUT(server);
    const bool mariadb = server == Backend::MariaDb;
    // A server of this test's own, so that stopping it disturbs no other test.
    QTemporaryDir scratch;
    const QString info = scratch.filePath(QStringLiteral("server.env"));
    const QString control = mariadb ? QStringLiteral(ORVANDIS_MARIADB_SERVER_SCRIPT)
                                    : QStringLiteral(ORVANDIS_PG_CLUSTER_SCRIPT);
    QCOMPARE(QProcess::execute(control, {QStringLiteral("start"), info}), 0);
    const auto stopServer = qScopeGuard([&] {
        QProcess::execute(control, {QStringLiteral("stop"), info});
    });
    const PausedServer paused = mariadb ? pausedMariadb(info) : pausedPostgres(info);
    const QString dsn = QStringLiteral("faultsOwnServer_") + TestDatabase::backendName(server);
    TestDatabase::registerDsn(dsn, paused.dsnLines);

    QTemporaryDir out;
    for (const QString& name : FirstSchoolFiles)
        QVERIFY(writePrevious(out.filePath(name)));
    QProcess cli;
    startExportCli(cli, cliArgs(dsn, out.path()));
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QVERIFY2(cli.state() == QProcess::Running, cli.readAllStandardError().constData());
        QVERIFY2(waited.elapsed() < 60000, "the export never reached the student in the middle");
        if (paused.waiting())
            break;
        QThread::msleep(100);
    }
    QCOMPARE(QProcess::execute(control, {QStringLiteral("stop"), info}), 0);
    const CliRun run = finishExportCli(cli, 60000);

    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains("Fehler beim erzeugen der Daten!") ||
                 run.err.contains("Fehler beim erzeugen der Daten!"),
             run.err.constData());
    QVERIFY2(run.err.contains("Verbindung zur Datenbank ist abgebrochen"), run.err.constData());
    // In the user's words: the file and table being written, the table being read, the
    // database's own text; no inner name of the program.
    QVERIFY2(run.err.contains("Schueler.txt (Tabelle schueler): Die Verbindung zur Datenbank ist "
                              "abgebrochen: Tabelle "),
             run.err.constData());
    QVERIFY2(!run.err.contains("Query"), run.err.constData());
    // The files before the student file are new and whole; the student file and all after it
    // are the earlier export's, and nothing half-written lies beside them.
    for (const QString& name : FirstSchoolFiles.mid(0, 3))
        QVERIFY2(freshlyWritten(out.filePath(name)), qPrintable(name));
    for (const QString& name : FirstSchoolFiles.mid(3))
        QCOMPARE(readBytes(out.filePath(name)), Previous);
    QCOMPARE(entries(out.path()), sorted(FirstSchoolFiles));
}

void TestFaults::folderBecomesUnwritable_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend b : AllBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(b))) << b;
}

void TestFaults::folderBecomesUnwritable() {
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend);
    Connected db(demo_[backend]);

    QTemporaryDir out;
    const QByteArray folder = QFile::encodeName(out.path());
    // Root may write anywhere; the files are written under another user's rights instead, as
    // a secretary's session would.
    const bool root = geteuid() == 0;
    if (root) {
        QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
        setfsuid(65534);
    }
    const auto restore = qScopeGuard([&] {
        ::chmod(folder.constData(), 0700);
        if (root)
            setfsuid(0);
    });
    HookMessenger messenger;
    // Right after the first school's files, before the second school's first file.
    messenger.hook = [&](const QString& text) {
        if (text.endsWith(QStringLiteral("(1/2)")))
            QCOMPARE(::chmod(folder.constData(), 0555), 0);
    };
    ExportCommands commands(db.work, db.rows, messenger);
    QVERIFY(!commands.exportAll(out.path() + u'/', false));

    // (A note on the export's log may follow.)
    QCOMPARE(
        messenger.messages.mid(0, 3),
        QStringList({ExportCommands::SeveralSchoolsMessage,
                     QStringLiteral("Datei(en) wurden unter dem angegebenen Pfad erzeugt.(1/2)"),
                     OIWriteExport::CannotCreateMessage}));
    for (const QString& name : FirstSchoolFiles)
        QVERIFY2(freshlyWritten(out.filePath(name)), qPrintable(name));
    // The folder lock could not be removed either.
    const QString lock = ExportFolderLock::FileName;
    QCOMPARE(entries(out.path()), sorted(FirstSchoolFiles + QStringList{lock}));

    // Writable again: the next export of the same process takes its old lock over.
    QCOMPARE(::chmod(folder.constData(), 0700), 0);
    messenger.hook = nullptr;
    QVERIFY(commands.exportSelected(out.path() + u'/', QStringLiteral("schule"), false));
    QVERIFY(!QFile::exists(out.filePath(lock)));
}

void TestFaults::fileCannotBeWrittenToItsEnd_data() {
    folderBecomesUnwritable_data();
}

void TestFaults::fileCannotBeWrittenToItsEnd() {
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend);
    QTemporaryDir out;
    for (const QString& name : FirstSchoolFiles + SecondSchoolFiles)
        QVERIFY(writePrevious(out.filePath(name)));
    // 64 KiB hold the teacher, company and class files but not the student file.
    const CliRun run = runExportCli(
        cliArgs(demo_[backend].dsn(), out.path()), QStringLiteral("qzo"),
        {QStringLiteral("prlimit"), QStringLiteral("--fsize=65536"), QStringLiteral("--")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("Fehler beim erzeugen der Daten!"), run.err.constData());
    QVERIFY2(run.err.contains("Schueler.txt konnte nicht geschrieben werden"), run.err.constData());
    for (const QString& name : FirstSchoolFiles.mid(0, 3))
        QVERIFY2(freshlyWritten(out.filePath(name)), qPrintable(name));
    for (const QString& name : FirstSchoolFiles.mid(3) + SecondSchoolFiles)
        QCOMPARE(readBytes(out.filePath(name)), Previous);
    QCOMPARE(entries(out.path()), sorted(FirstSchoolFiles + SecondSchoolFiles));
}

void TestFaults::loginFailsWithoutShowingPassword_data() {
    QTest::addColumn<Backend>("backend"); // SQLite: no server, a DSN that does not exist
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("connects");
    const QString wrong = QStringLiteral("Fqlzy;}{=Gxhm7 ");
    QTest::newRow("missing DSN") << Backend::Sqlite << wrong << false;
    for (Backend server : TestDatabase::ServerBackends) {
        const QString name = TestDatabase::backendName(server);
        QTest::newRow(qPrintable(name + QStringLiteral("/wrong password")))
            << server << wrong << false;
        QTest::newRow(qPrintable(name + QStringLiteral("/right password")))
            << server << loginPassword(server) << true;
    }
}

void TestFaults::loginFailsWithoutShowingPassword() {
    QFETCH(Backend, backend);
    QFETCH(QString, password);
    QFETCH(bool, connects);
    const bool needsServer = backend != Backend::Sqlite;
    if (needsServer && !loginDsns_.contains(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    const QString dsn =
        needsServer ? loginDsns_.value(backend) : QStringLiteral("KeineSolcheQuelle");
    const QString user = needsServer ? loginRole_ : QStringLiteral("dba");
    QTemporaryDir out;
    const CliRun run =
        runExportCli(cliArgs(dsn, out.path(), {QStringLiteral("--user"), user}), password);
    QVERIFY(run.finished);
    // The empty database has no school: a good login ends with the code of "no school".
    QCOMPARE(run.exitCode, connects ? 6 : 3);
    QCOMPARE(run.err.contains(ConnectFailedMessage.toUtf8()), !connects);
    for (const QString& secret : {password, loginPassword(backend)}) {
        QVERIFY2(!showsPartOf(QString::fromUtf8(run.out), secret), run.out.constData());
        QVERIFY2(!showsPartOf(QString::fromUtf8(run.err), secret), run.err.constData());
    }
    QVERIFY(entries(out.path()).isEmpty());
}

void TestFaults::sqlLookingValuesStayData_data() {
    folderBecomesUnwritable_data();
}

void TestFaults::sqlLookingValuesStayData() {
    QFETCH(Backend, backend);
    if (!TestDatabase::available(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    const QString shared = QStringLiteral("Rock'n'Roll\"; drop table artikel; --");
    const QString alwaysTrue = QStringLiteral("x' or '1'='1");
    const QString authorKey = QStringLiteral("Müller'; delete from schluessel; --");
    const QString author = QStringLiteral("Müller, Hans /* Autor */; select 1");
    const QString big = megabyteText();
    const TestDatabase db = TestDatabase::create(
        backend, QStringLiteral("faultsValues%1").arg(TestDatabase::backendName(backend)),
        longTextColumn(backend, QStringLiteral("artikel"), QStringLiteral("buch_inhalt")) +
            QStringList{
                QStringLiteral(
                    "insert into artikel (ar_id, artikelnummer, titel, buch_inhalt) values "
                    "(1, 'A1', %1, %2)")
                    .arg(sqlText(shared), sqlText(big)),
                QStringLiteral(
                    "insert into artikel (ar_id, artikelnummer, titel) values (2, 'A2', %1)")
                    .arg(sqlText(shared)),
                QStringLiteral(
                    "insert into artikel (ar_id, artikelnummer, titel) values (3, 'A3', %1)")
                    .arg(sqlText(alwaysTrue)),
                QStringLiteral("insert into artikel_info values (1, 'AUTOR', %1)")
                    .arg(sqlText(authorKey)),
                QStringLiteral("insert into artikel_info values (3, 'AUTOR', %1)")
                    .arg(sqlText(QStringLiteral("' or ''='"))),
                QStringLiteral("insert into schluessel values ('AUTOR', %1, %2, NULL)")
                    .arg(sqlText(authorKey), sqlText(author)),
                QStringLiteral(
                    "insert into schluessel values ('AUTOR', 'X', 'Falscher Autor', NULL)")});
    Connected connected(db);
    QTemporaryDir out;
    HookMessenger messenger;
    OIWriteExport writer(messenger);
    QVERIFY(writer.WriteExportFile(connected.work, connected.rows, out.path() + u'/',
                                   QStringLiteral("artikel"), QString(), 1, false));

    const QStringList lines = readLines(out.filePath(QStringLiteral("artikel.txt")));
    QCOMPARE(lines.size(), 4);
    QHash<QString, QStringList> byNumber;
    for (const QString& line : lines.mid(1))
        byNumber.insert(line.section(u'~', 0, 0), line.split(u'~'));
    // Fields: 1 title (a shared title gets the number in front), 8 author, 24 remark.
    QCOMPARE(byNumber[QStringLiteral("A1")].value(1), QStringLiteral("A1") + shared);
    QCOMPARE(byNumber[QStringLiteral("A2")].value(1), QStringLiteral("A2") + shared);
    // A key pasted into the SQL would have matched every title and found the wrong author.
    QCOMPARE(byNumber[QStringLiteral("A3")].value(1), alwaysTrue);
    QCOMPARE(byNumber[QStringLiteral("A3")].value(8), QString());
    QCOMPARE(byNumber[QStringLiteral("A1")].value(8), author);
    const QString remark = byNumber[QStringLiteral("A1")].value(24);
    QCOMPARE(remark.size(), big.size());
    QVERIFY(remark == big);
    // Nothing was dropped or deleted.
    connected.rows.open(QStringLiteral("select count(*) as n from artikel"));
    QCOMPARE(connected.rows.field(u"n"), QStringLiteral("3"));
    connected.rows.open(QStringLiteral("select count(*) as n from schluessel"));
    QCOMPARE(connected.rows.field(u"n"), QStringLiteral("2"));
}

void TestFaults::leftoversOfADeadExportGo() {
    // Where QSaveFile cannot write unnamed, an export killed hard leaves "Schueler.txt.XXXXXX"
    // with the students' data beside the files. The next export into the folder removes those
    // of its own naming that are older than its lock, and the report says so.
    SKIP_WITHOUT(Backend::Sqlite);
    QTemporaryDir out;
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const QDateTime inAnHour = QDateTime::currentDateTime().addSecs(3600);
    struct Leftover {
        QString name;
        QDateTime modified;
        bool removed;
    };
    const QList<Leftover> files = {
        {QStringLiteral("Schueler.txt.aB3xYz"), hourAgo, true},
        {QStringLiteral("Lehrer2.txt.Q1w2E3"), hourAgo, true},
        {QStringLiteral("Umgebungsschulen.txt.000000"), hourAgo, true},
        {QStringLiteral("Exportprotokoll.log.zZ9zZ9"), hourAgo, true},
        // Not of this program's naming, or not older than the lock: kept.
        {QStringLiteral("Schueler.txt.keep"), hourAgo, false},
        {QStringLiteral("Schueler.txt.aB3xYz7"), hourAgo, false},
        {QStringLiteral("Fremd.txt.aB3xYz"), hourAgo, false},
        {QStringLiteral("neu_Schueler.txt.aB3xYz"), hourAgo, false},
        {QStringLiteral("Betriebe2.txt.aB3xYz"), hourAgo, false},
        {QStringLiteral("Klasse.txt.nEuEr1"), inAnHour, false},
    };
    for (const Leftover& file : files) {
        QFile f(out.filePath(file.name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("Adler~Eva~Weg 1\r\n") > 0 && f.flush());
        QVERIFY(f.setFileTime(file.modified, QFileDevice::FileModificationTime));
    }
    const CliRun run = runExportCli(
        cliArgs(demo_[Backend::Sqlite].dsn(), out.path(), {QStringLiteral("--table"), "schule"}));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QString report = QString::fromUtf8(readBytes(out.filePath(ReportFile)));
    for (const Leftover& file : files) {
        QVERIFY2(QFile::exists(out.filePath(file.name)) != file.removed, qPrintable(file.name));
        QVERIFY2(report.contains(out.filePath(file.name)) == file.removed, qPrintable(report));
    }
    QVERIFY2(report.contains(QStringLiteral("Reste eines abgebrochenen Exports entfernt: ")),
             qPrintable(report));
}

void TestFaults::driverWritesNoLog() {
    // Debian registers the PostgreSQL driver with CommLog=1, and a DSN may ask for the log too:
    // the driver would write every statement and value into its log folder. The export switches
    // the connection's log off whatever they say.
    SKIP_WITHOUT(Backend::PostgreSql);
    QTemporaryDir sys;
    const QString logs = sys.filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(logs));
    QFile inst(sys.filePath(QStringLiteral("odbcinst.ini")));
    QVERIFY(inst.open(QIODevice::WriteOnly));
    inst.write("[PostgreSQL Unicode]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n"
               "CommLog = 1\nDebug = 0\nLogdir = " +
               QFile::encodeName(logs) + "\n");
    inst.close();
    QStringList dsnLines =
        TestDatabase::postgresDsnLines(demo_[Backend::PostgreSql].databaseName());
    dsnLines.replaceInStrings(QRegularExpression(QStringLiteral("^Driver = .*")),
                              QStringLiteral("Driver = PostgreSQL Unicode"));
    dsnLines << QStringLiteral("CommLog = 1");
    TestDatabase::registerDsn(QStringLiteral("faultsLogging"), dsnLines);
    QTemporaryDir out;
    QProcess cli;
    QProcessEnvironment env = exportCliEnvironment(QStringLiteral("qzo"));
    env.insert(QStringLiteral("ODBCSYSINI"), sys.path());
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(ORVANDIS_EXPORT_CLI),
              cliArgs(QStringLiteral("faultsLogging"), out.path(),
                      {QStringLiteral("--table"), QStringLiteral("schueler")}));
    const CliRun run = finishExportCli(cli);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0 || run.exitCode == 4, run.err.constData());
    // The driver's own log of its start and end may be there; no statement and no value is.
    QByteArray logged;
    for (const QFileInfo& log : QDir(logs).entryInfoList(QDir::Files))
        logged += readBytes(log.absoluteFilePath());
    const QString student = readLines(out.filePath(QStringLiteral("Schueler.txt"))).value(1);
    QVERIFY(!student.isEmpty());
    QVERIFY2(!logged.contains("schueler"), logged.left(2000).constData());
    for (const QString& value : student.split(u'~')) {
        if (value.size() >= 6)
            QVERIFY2(!logged.contains(value.toUtf8()), qPrintable(value));
    }
}

QTEST_GUILESS_MAIN(TestFaults)
#include "test_faults.moc"
