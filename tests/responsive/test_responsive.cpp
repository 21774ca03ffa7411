// The window's thread never waits for the database: while a login, an export or the grid's
// reading keeps it waiting, the window goes on serving its events (painting, clicks, keys). A
// timer on the window's thread notes the longest time it went without being served; a window
// that blocks shows as seconds there. How short the pauses really are is the benchmark's
// figure (scripts/bench-window), not this test's.
#include "DelayProxy.h"
#include "DemoDatabase.h"
#include "ExportCommands.h"
#include "HauptForm.h"
#include "TableLock.h"
#include "TestDatabase.h"
#include "WindowWaits.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using Backend = TestDatabase::Backend;

namespace {

// Only a blocked window takes this long between two turns of its event loop.
constexpr qint64 BlockedMs = 2000;
// Seconds a login may take in these tests.
constexpr int LoginSeconds = 3;
constexpr int MillionRows = 1000000;

// The longest time the window's thread went without serving its events, from a timer on it.
class PauseMeter {
public:
    PauseMeter() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = qMax(longest_, sinceTurn_.restart()); });
    }
    void start() {
        longest_ = 0;
        sinceTurn_.start();
        timer_.start();
    }
    qint64 stop() {
        timer_.stop();
        return qMax(longest_, sinceTurn_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer sinceTurn_;
    qint64 longest_ = 0;
};

struct Collect : Messenger {
    QStringList seen;
    void show(Kind, const QString& text) override { seen << text; }
};

enum class Case { LoginNeverAnswers, ExtraLoginsStall, ExportHeldByLock, BrowseMillionRows };

} // namespace

Q_DECLARE_METATYPE(Case)

class TestResponsive : public QObject {
    Q_OBJECT

    QTemporaryDir settings_;
    TestDatabase demo_;
    TestDatabase postgres_;
    TestDatabase million_;
    std::shared_ptr<Proxy> proxy_;
    QString proxyDsn_;

private slots:
    void initTestCase();
    void windowKeepsServing_data();
    void windowKeepsServing();
};

void TestResponsive::initTestCase() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvandis"),
              QStringLiteral("Orvandis Export"))
        .setValue(QStringLiteral("database/loginTimeout"), LoginSeconds);
    demo_ = demoDatabase(Backend::Sqlite, QStringLiteral("responsiveDemo"), 300, 1);
    // A student table of a million rows, for the grid.
    million_ = TestDatabase::sqlite(
        QStringLiteral("responsiveMillion"),
        {QStringLiteral("insert into schueler (pu_id, name_1, name_2, akt_sc_id) with recursive "
                        "c(i) as (select 1 union all select i + 1 from c where i < %1) select i, "
                        "'Name' || i, 'Vorname', 1 from c")
             .arg(MillionRows)});
    if (!TestDatabase::available(Backend::PostgreSql))
        return;
    postgres_ = demoDatabase(Backend::PostgreSql, QStringLiteral("responsive_pg"), 300, 1);
    proxy_ = std::make_shared<Proxy>(TestDatabase::postgresSetting(QStringLiteral("PGHOST")) +
                                     QStringLiteral("/.s.PGSQL.") +
                                     TestDatabase::postgresSetting(QStringLiteral("PGPORT")));
    proxyDsn_ = QStringLiteral("responsiveProxy");
    TestDatabase::registerDsn(proxyDsn_,
                              TestDatabase::postgresDsnLines(QStringLiteral("127.0.0.1"),
                                                             QString::number(proxy_->port()),
                                                             postgres_.databaseName()));
}

void TestResponsive::windowKeepsServing_data() {
    QTest::addColumn<Case>("what");
    QTest::newRow("a login that the server never answers") << Case::LoginNeverAnswers;
    QTest::newRow("an export whose extra connections' logins stall") << Case::ExtraLoginsStall;
    QTest::newRow("an export held by another program's lock") << Case::ExportHeldByLock;
    QTest::newRow("browsing a table of a million rows") << Case::BrowseMillionRows;
}

void TestResponsive::windowKeepsServing() {
    QFETCH(Case, what);
    const bool overProxy = what == Case::LoginNeverAnswers || what == Case::ExtraLoginsStall;
    if (overProxy && !proxy_)
        QSKIP(qPrintable(TestDatabase::missing(Backend::PostgreSql)));
    TFRMOrvandisDBImport window;
    Collect messages;
    window.setMessenger(messages);
    QTemporaryDir out;
    window.tbxPfad->setText(out.path() + u'/');
    window.setDataSourceName(overProxy                         ? proxyDsn_
                             : what == Case::BrowseMillionRows ? million_.dsn()
                                                               : demo_.dsn());
    window.show();
    PauseMeter pauses;
    const auto students = int(TFRMOrvandisDBImport::TableNames.indexOf("schueler"));

    if (what == Case::LoginNeverAnswers) {
        proxy_->command("stall");
        pauses.start();
        QVERIFY(connectWindow(window));
        const qint64 longest = pauses.stop();
        proxy_->command("go");
        QCOMPARE(messages.seen, QStringList{ExportCommands::ConnectFailedMessage});
        QVERIFY2(longest < BlockedMs, qPrintable(QString::number(longest)));
        return;
    }
    QVERIFY(connectWindow(window));
    QCOMPARE(messages.seen, QStringList());
    window.lbxTbl->setCurrentRow(students);
    if (what == Case::BrowseMillionRows) {
        pauses.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.TableX.isOpen(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.TableX.model()->rowCount(), MillionRows, 60000);
        // The last rows, read when the grid shows them.
        window.DBG1->scrollToBottom();
        const QModelIndex last = window.TableX.model()->index(MillionRows - 1, 0);
        QTRY_COMPARE_WITH_TIMEOUT(last.data().toString(), QString::number(MillionRows), 60000);
        const qint64 longest = pauses.stop();
        QVERIFY2(longest < BlockedMs, qPrintable(QString::number(longest)));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(window.TableX.isOpen(), 60000);
    std::unique_ptr<TableLock> lock;
    if (what == Case::ExtraLoginsStall)
        proxy_->command("stall new");
    else
        lock = std::make_unique<TableLock>(demo_, QStringLiteral("schueler"));
    // The user cancels an export held by the lock once it has waited a while.
    QTimer::singleShot(1500, &window, [&] {
        if (lock)
            QTest::mouseClick(window.pnlFortschritt->btnAbbrechen, Qt::LeftButton);
    });
    pauses.start();
    QVERIFY(exportFrom(window, window.btnExport));
    const qint64 longest = pauses.stop();
    if (what == Case::ExtraLoginsStall)
        proxy_->command("go");
    QVERIFY2(messages.seen.contains(lock ? ExportCommands::CancelledMessage
                                         : QStringLiteral("Datei(en) wurde erzeugt.(1/1)")),
             qPrintable(messages.seen.join(u'|')));
    QVERIFY2(longest < BlockedMs, qPrintable(QString::number(longest)));
}

QTEST_MAIN(TestResponsive)
#include "test_responsive.moc"
