// Nothing hangs: an export that waits for a lock another program holds, or for a network that
// swallows every packet, ends within a second when it is cancelled ("Abbrechen", closing the
// window, Ctrl+C) and when a statement runs out of its time limit; a login never waits for
// good; and an extra connection that the server ends or the network cuts costs the export
// nothing. On SQLite, PostgreSQL and MariaDB; the servers also through a proxy that stalls and
// cuts connections as a bad network does (orvandis-delay-proxy --control).
#include "DelayProxy.h"
#include "DemoDatabase.h"
#include "ExportCli.h"
#include "ExportCommands.h"
#include "ExportFiles.h"
#include "HauptForm.h"
#include "LookupConnections.h"
#include "TableLock.h"
#include "TestDatabase.h"
#include "WindowWaits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

using Backend = TestDatabase::Backend;

namespace {

// A cancel or a time limit ends the export within about a second; this only catches a hang.
constexpr qint64 HangMs = 6000;

const QString Students = QStringLiteral("Schueler.txt");
const QString ReportFile = QStringLiteral("Exportprotokoll.log");

// What keeps the export waiting: a lock on a table (on SQLite a writer holding the whole
// database), and on a server over the proxy the network stalling once the export waits for it.
enum class Blocker { Lock, Stall };
// How the user stops it.
enum class Way { CtrlC, Abbrechen, Closing };

} // namespace

class TestCancel : public QObject {
    Q_OBJECT

    // A demo database per backend; on each server also a DSN through the proxy.
    QHash<Backend, TestDatabase> demo_;
    QHash<Backend, std::shared_ptr<Proxy>> proxies_;
    QHash<Backend, QString> proxyDsns_;
    // The files of an export that nothing disturbed, per backend.
    QHash<Backend, QByteArray> reference_;

    // Whether the export's session waits for a lock now (on SQLite it cannot be seen: a moment
    // after it began).
    bool exportWaits(Backend backend, const QElapsedTimer& since) const;
    // Holds the export still: a lock on table; with the stall, the proxy then swallows everything
    // and the lock goes, so that what the export waits for stays in the network.
    struct Hold {
        std::unique_ptr<TableLock> lock;
        Proxy* proxy = nullptr;
        bool stalled = false;
        void stall() {
            if (!proxy || stalled)
                return;
            proxy->command("stall");
            stalled = true;
            if (lock)
                lock->release();
        }
        ~Hold() {
            if (proxy && stalled)
                proxy->command("go");
        }
    };
    // The DSN an export of the case uses.
    QString dsnFor(Backend backend, Blocker blocker) const {
        return blocker == Blocker::Stall ? proxyDsns_.value(backend) : demo_.value(backend).dsn();
    }
    bool haveCase(Backend backend, Blocker blocker) const {
        return demo_.contains(backend) &&
               (blocker == Blocker::Lock || proxyDsns_.contains(backend));
    }

private slots:
    void initTestCase();
    void cancelWhileWaiting_data();
    void cancelWhileWaiting();
    void statementTimeout_data();
    void statementTimeout();
    void loginTimeout_data();
    void loginTimeout();
    void lostLookaheadConnection_data();
    void lostLookaheadConnection();
};

#define SKIP_WITHOUT(backend, blocker)                                                             \
    if (!haveCase(backend, blocker))                                                               \
    QSKIP(qPrintable(TestDatabase::missing(backend)))

void TestCancel::initTestCase() {
    for (Backend backend : TestDatabase::AllBackends) {
        if (!TestDatabase::available(backend))
            continue;
        const QString name = TestDatabase::backendName(backend);
        const TestDatabase db = demoDatabase(backend, QStringLiteral("cancel_") + name, 300, 1);
        demo_.insert(backend, db);
        if (backend == Backend::Sqlite)
            continue;
        const QString target = backend == Backend::PostgreSql
                                   ? TestDatabase::postgresSetting(QStringLiteral("PGHOST")) +
                                         QStringLiteral("/.s.PGSQL.") +
                                         TestDatabase::postgresSetting(QStringLiteral("PGPORT"))
                                   : TestDatabase::mariadbSetting(QStringLiteral("MARIADB_SOCKET"));
        const auto proxy = std::make_shared<Proxy>(target);
        proxies_.insert(backend, proxy);
        const QString dsn = QStringLiteral("cancelProxy_") + name;
        const QString port = QString::number(proxy->port());
        TestDatabase::registerDsn(
            dsn, backend == Backend::PostgreSql
                     ? TestDatabase::postgresDsnLines(QStringLiteral("127.0.0.1"), port,
                                                      db.databaseName())
                     : QStringList{QStringLiteral("Driver = ") +
                                       TestDatabase::mariadbDsnLines(db.databaseName())
                                           .first()
                                           .section(QStringLiteral(" = "), 1),
                                   QStringLiteral("Server = 127.0.0.1"),
                                   QStringLiteral("Port = ") + port,
                                   QStringLiteral("Database = ") + db.databaseName()});
        proxyDsns_.insert(backend, dsn);
    }
    // The student file as an export that nothing disturbs writes it.
    for (auto it = demo_.cbegin(); it != demo_.cend(); ++it) {
        QTemporaryDir out;
        const CliRun run =
            runExportCli({QStringLiteral("--dsn"), it.value().dsn(), QStringLiteral("--out"),
                          out.path(), QStringLiteral("--table"), QStringLiteral("schueler")});
        QVERIFY2(run.finished && (run.exitCode == 0 || run.exitCode == 4), run.err.constData());
        reference_.insert(it.key(), readBytes(out.filePath(Students)));
        QVERIFY(reference_.value(it.key()).count("\r\n") > 100);
    }
}

bool TestCancel::exportWaits(Backend backend, const QElapsedTimer& since) const {
    const TestDatabase& db = demo_.value(backend);
    if (backend == Backend::PostgreSql) {
        const QHash<QString, QString> cluster =
            TestDatabase::readInfoFile(qEnvironmentVariable("ORVANDIS_PG_CLUSTER"));
        return TestDatabase::psql(cluster, cluster.value(QStringLiteral("PGUSER")),
                                  QStringLiteral("postgres"),
                                  QStringLiteral("select count(*) from pg_locks l join pg_database "
                                                 "d on d.oid = l.database where not l.granted and "
                                                 "d.datname = '%1';")
                                      .arg(db.databaseName())
                                      .toUtf8(),
                                  false)
                   .trimmed()
                   .toInt() > 0;
    }
    if (backend == Backend::MariaDb) {
        const QHash<QString, QString> server =
            TestDatabase::readInfoFile(qEnvironmentVariable("ORVANDIS_MARIADB_SERVER"));
        return TestDatabase::mariadb(
                   server, QString(),
                   QStringLiteral("select count(*) from information_schema.processlist where "
                                  "db = '%1' and state like 'Waiting for table%';")
                       .arg(db.databaseName())
                       .toUtf8())
                   .trimmed()
                   .toInt() > 0;
    }
    return since.elapsed() > 1500;
}

void TestCancel::cancelWhileWaiting_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<Blocker>("blocker");
    QTest::addColumn<Way>("way");
    const QList<QPair<const char*, Way>> ways = {
        {"Ctrl+C", Way::CtrlC}, {"Abbrechen", Way::Abbrechen}, {"closing", Way::Closing}};
    for (const auto& [wayName, way] : ways) {
        QTest::addRow("sqlite/writer/%s", wayName)
            << Backend::Sqlite << QStringLiteral("schueler") << Blocker::Lock << way;
        for (Backend server : TestDatabase::ServerBackends) {
            const QString name = TestDatabase::backendName(server);
            // The schools are counted on the work query; the students' school years are asked
            // on the extra connections.
            for (const char* table : {"klasse", "schue_sj"})
                QTest::addRow("%s/lock %s/%s", qPrintable(name), table, wayName)
                    << server << QString::fromLatin1(table) << Blocker::Lock << way;
            if (way != Way::Closing)
                for (const char* table : {"klasse", "schue_sj"})
                    QTest::addRow("%s/stalled network, %s/%s", qPrintable(name), table, wayName)
                        << server << QString::fromLatin1(table) << Blocker::Stall << way;
        }
    }
}

void TestCancel::cancelWhileWaiting() {
    QFETCH(Backend, backend);
    QFETCH(QString, table);
    QFETCH(Blocker, blocker);
    QFETCH(Way, way);
    SKIP_WITHOUT(backend, blocker);
    QTemporaryDir out;
    const QString students = out.filePath(Students);
    QVERIFY(writePrevious(students));
    Hold hold;
    hold.proxy = blocker == Blocker::Stall ? proxies_.value(backend).get() : nullptr;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceCancel;
    if (way == Way::CtrlC) {
        QProcess cli;
        // The lock comes after the login: a writer that holds SQLite would keep it waiting.
        startExportCli(cli,
                       {QStringLiteral("--dsn"), dsnFor(backend, blocker), QStringLiteral("--out"),
                        out.path(), QStringLiteral("--table"), QStringLiteral("schueler")});
        hold.lock = std::make_unique<TableLock>(demo_.value(backend), table);
        sinceStart.start();
        while (!exportWaits(backend, sinceStart)) {
            QVERIFY2(cli.state() == QProcess::Running, cli.readAllStandardError().constData());
            QVERIFY2(sinceStart.elapsed() < 60000, "the export never waited for the lock");
            QTest::qWait(50);
        }
        hold.stall();
        sinceCancel.start();
        ::kill(pid_t(cli.processId()), SIGINT);
        const CliRun run = finishExportCli(cli, 60000);
        QVERIFY2(sinceCancel.elapsed() < HangMs,
                 qPrintable(QString::number(sinceCancel.elapsed())));
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 130);
        QVERIFY2(run.out.contains(ExportCommands::CancelledMessage.toUtf8()), run.out.constData());
    } else {
        TFRMOrvandisDBImport window;
        struct Collect : Messenger {
            QStringList seen;
            void show(Kind, const QString& text) override { seen << text; }
        } messages;
        window.setMessenger(messages);
        window.setDataSourceName(dsnFor(backend, blocker));
        window.tbxPfad->setText(out.path() + u'/');
        window.show();
        QVERIFY(connectWindow(window));
        QVERIFY2(window.TableX.isOpen(), qPrintable(messages.seen.join(u'\n')));
        window.lbxTbl->setCurrentRow(int(TFRMOrvandisDBImport::TableNames.indexOf("schueler")));
        hold.lock = std::make_unique<TableLock>(demo_.value(backend), table);
        // The window serves its events while the export waits: the timer plays the user.
        QTimer user;
        user.setInterval(50);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (sinceCancel.isValid() || !exportWaits(backend, sinceStart))
                return;
            hold.stall();
            sinceCancel.start();
            if (way == Way::Closing)
                window.close();
            else
                QTest::mouseClick(window.pnlFortschritt->btnAbbrechen, Qt::LeftButton);
        });
        sinceStart.start();
        user.start();
        QVERIFY(exportFrom(window, window.btnExport));
        user.stop();
        QVERIFY2(sinceCancel.isValid(),
                 qPrintable(QStringLiteral("the export never waited for the lock: %1 ms, ")
                                .arg(sinceStart.elapsed()) +
                            messages.seen.join(u'|') +
                            QString::fromUtf8(readBytes(out.filePath(ReportFile)))));
        QVERIFY2(sinceCancel.elapsed() < HangMs,
                 qPrintable(QString::number(sinceCancel.elapsed())));
        QCOMPARE(messages.seen.value(messages.seen.size() - 1), ExportCommands::CancelledMessage);
        // Closed once its connections said goodbye.
        QTRY_COMPARE_WITH_TIMEOUT(window.isVisible(), way != Way::Closing, 10000);
        // A cancel that the stalled network swallows leaves the export behind with the
        // window's connections: the window connects anew before the next export. (A window
        // that closed has let its connections go.)
        if (way != Way::Closing) {
            QCOMPARE(window.btnExport->isEnabled(), blocker != Blocker::Stall);
            QVERIFY(window.btnConnect->isEnabled());
        }
    }
    // The previous file stays, nothing half-written beside it, and the report says why.
    QCOMPARE(readBytes(students), QByteArray("alt\r\n"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({ReportFile, Students}));
    QVERIFY(QString::fromUtf8(readBytes(out.filePath(ReportFile)))
                .contains(QStringLiteral("Ergebnis: Export abgebrochen.")));
}

void TestCancel::statementTimeout_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<Blocker>("blocker");
    // On SQLite the writer holds the whole database: the first table read is the students'.
    QTest::newRow("sqlite/writer")
        << Backend::Sqlite << QStringLiteral("schueler") << Blocker::Lock;
    for (Backend server : TestDatabase::ServerBackends) {
        const QString name = TestDatabase::backendName(server);
        // The extra connections run out of time first; the work query then asks their block
        // and runs out of time itself.
        for (const char* table : {"klasse", "schue_sj"})
            QTest::addRow("%s/lock %s", qPrintable(name), table)
                << server << QString::fromLatin1(table) << Blocker::Lock;
        QTest::addRow("%s/stalled network", qPrintable(name))
            << server << QStringLiteral("klasse") << Blocker::Stall;
    }
}

void TestCancel::statementTimeout() {
    QFETCH(Backend, backend);
    QFETCH(QString, table);
    QFETCH(Blocker, blocker);
    SKIP_WITHOUT(backend, blocker);
    QTemporaryDir out;
    const QString students = out.filePath(Students);
    QVERIFY(writePrevious(students));
    Hold hold;
    hold.proxy = blocker == Blocker::Stall ? proxies_.value(backend).get() : nullptr;
    QProcess cli;
    startExportCli(cli, {QStringLiteral("--dsn"), dsnFor(backend, blocker), QStringLiteral("--out"),
                         out.path(), QStringLiteral("--table"), QStringLiteral("schueler"),
                         QStringLiteral("--statement-timeout"), QStringLiteral("2")});
    hold.lock = std::make_unique<TableLock>(demo_.value(backend), table);
    QElapsedTimer since;
    since.start();
    if (blocker == Blocker::Stall) {
        while (!exportWaits(backend, since) && cli.state() == QProcess::Running)
            QTest::qWait(50);
        hold.stall();
    }
    const CliRun run = finishExportCli(cli, 60000);
    // Up to two limits of two seconds: the extra connection's, then the work query's.
    QVERIFY2(since.elapsed() < 2 * 2000 + HangMs, qPrintable(QString::number(since.elapsed())));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(ExportCommands::SelectedFailedMessage), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("beim Lesen der Tabelle %1 nicht innerhalb von 2 "
                                         "Sekunden geantwortet")
                              .arg(table)),
             qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("--statement-timeout")), qPrintable(err));
    QCOMPARE(readBytes(students), QByteArray("alt\r\n"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({ReportFile, Students}));
}

void TestCancel::loginTimeout_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend server : TestDatabase::ServerBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(server))) << server;
}

void TestCancel::loginTimeout() {
    // A server that takes the connection but never answers (a network that swallows every
    // packet): the login gives up after its limit.
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend, Blocker::Stall);
    Hold hold;
    hold.proxy = proxies_.value(backend).get();
    hold.stall();
    QTemporaryDir out;
    QElapsedTimer since;
    since.start();
    const CliRun run =
        runExportCli({QStringLiteral("--dsn"), proxyDsns_.value(backend), QStringLiteral("--out"),
                      out.path(), QStringLiteral("--login-timeout"), QStringLiteral("2")});
    QVERIFY2(since.elapsed() < 2000 + HangMs, qPrintable(QString::number(since.elapsed())));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(ExportCommands::ConnectFailedMessage.toUtf8()), run.err.constData());
}

void TestCancel::lostLookaheadConnection_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("cutByNetwork");
    for (Backend server : TestDatabase::ServerBackends) {
        const QString name = TestDatabase::backendName(server);
        QTest::newRow(qPrintable(name + QStringLiteral("/ended by the server"))) << server << false;
        QTest::newRow(qPrintable(name + QStringLiteral("/cut by the network"))) << server << true;
    }
}

void TestCancel::lostLookaheadConnection() {
    // While the students' school years are asked on an extra connection, the server ends it (an
    // administrator, an idle timeout) or the network cuts it: the block is asked on the work
    // connection, the file comes out as ever, and the next export in the same window opens its
    // extra connections anew.
    QFETCH(Backend, backend);
    QFETCH(bool, cutByNetwork);
    SKIP_WITHOUT(backend, cutByNetwork ? Blocker::Stall : Blocker::Lock);
    Proxy* proxy = cutByNetwork ? proxies_.value(backend).get() : nullptr;
    TFRMOrvandisDBImport window;
    struct Collect : Messenger {
        QStringList seen;
        void show(Kind, const QString& text) override { seen << text; }
    } messages;
    window.setMessenger(messages);
    window.setDataSourceName(cutByNetwork ? proxyDsns_.value(backend) : demo_.value(backend).dsn());
    QTemporaryDir out;
    window.tbxPfad->setText(out.path() + u'/');
    window.show();
    QVERIFY(connectWindow(window));
    QVERIFY2(window.TableX.isOpen(), qPrintable(messages.seen.join(u'\n')));
    window.lbxTbl->setCurrentRow(int(TFRMOrvandisDBImport::TableNames.indexOf("schueler")));
    // The window's three connections are open; the export opens its three extra ones next (two
    // for the lookups, one that opens the source).
    const int before = proxy ? proxy->connections() : 0;

    TableLock lock(demo_.value(backend), QStringLiteral("schue_sj"));
    QElapsedTimer since;
    since.start();
    bool ended = false;
    // How many of the export's connections the server ended.
    int killed = 0;
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (ended || !exportWaits(backend, since))
            return;
        ended = true;
        const TestDatabase& db = demo_.value(backend);
        if (cutByNetwork) {
            // The first extra connection asks for the first block.
            proxy->command("cut " + QByteArray::number(before + 1));
            killed = 1;
        } else if (backend == Backend::PostgreSql) {
            const QHash<QString, QString> cluster =
                TestDatabase::readInfoFile(qEnvironmentVariable("ORVANDIS_PG_CLUSTER"));
            killed = int(TestDatabase::psql(
                             cluster, cluster.value(QStringLiteral("PGUSER")),
                             QStringLiteral("postgres"),
                             QStringLiteral("select pg_terminate_backend(pid) from pg_locks l "
                                            "join pg_database d on d.oid = l.database where not "
                                            "l.granted and d.datname = '%1';")
                                 .arg(db.databaseName())
                                 .toUtf8(),
                             false)
                             .count('t'));
        } else {
            const QHash<QString, QString> server =
                TestDatabase::readInfoFile(qEnvironmentVariable("ORVANDIS_MARIADB_SERVER"));
            const QByteArray ids = TestDatabase::mariadb(
                server, QString(),
                QStringLiteral("select id from information_schema.processlist where db = '%1' "
                               "and state like 'Waiting for table%';")
                    .arg(db.databaseName())
                    .toUtf8());
            for (const QByteArray& id : ids.split('\n')) {
                if (id.trimmed().isEmpty())
                    continue;
                TestDatabase::mariadb(server, QString(), "kill connection " + id.trimmed() + ";");
                ++killed;
            }
        }
        lock.release();
    });
    user.start();
    QVERIFY(exportFrom(window, window.btnExport));
    user.stop();
    QVERIFY2(ended, "the export never waited for the lock");
    QVERIFY(killed >= 1);
    QCOMPARE(messages.seen.value(0), QStringLiteral("Datei(en) wurde erzeugt.(1/1)"));
    QCOMPARE(readBytes(out.filePath(Students)), reference_.value(backend));

    // The next export in the same window, with its extra connections anew.
    messages.seen.clear();
    QVERIFY(QFile::remove(out.filePath(Students)));
    QVERIFY(exportFrom(window, window.btnExport));
    QCOMPARE(messages.seen.value(0), QStringLiteral("Datei(en) wurde erzeugt.(1/1)"));
    QCOMPARE(readBytes(out.filePath(Students)), reference_.value(backend));
    if (proxy)
        QCOMPARE(proxy->connections(), before + 2 * LookupConnections::Count + 2);
}

QTEST_MAIN(TestCancel)
#include "test_cancel.moc"
