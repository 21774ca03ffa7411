// The main window against real SQLite databases through ODBC: its controls, connecting,
// browsing, resizing, both export commands as the user starts them from the window, and the
// result area after them. Keyboard, screen reader and layout: tests/access.
#include "DefaultPassword.h"
#include "DemoDatabase.h"
#include "ExportCommands.h"
#include "ExportFiles.h"
#include "ExportFolderLock.h"
#include "ExportPathStart.h"
#include "ExportReport.h"
#include "ExportTables.h"
#include "HauptForm.h"
#include "QueryDataSet.h"
#include "RecordingMessenger.h"
#include "TestDatabase.h"
#include "WindowWaits.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// The expected texts are compared character for character, with the window's state put in front by
// at(). A change of wording in the window therefore has to be repeated here, down to each letter
// and punctuation mark.
const QString ConnectFailed =
    QStringLiteral("Fehler bei dem Versuch eine Verbindung zur Datenbank herzustellen!");
const QString Inconsistent =
    QStringLiteral("Inkonsitenz der Daten im Bezug auf vorhandene Schulen.");
const QString SeveralSchools = QStringLiteral(
    "Achtung, es sind mehrere Schulen vorhanden. Beachten Sie die Dateien im Exportpfad");
const QString CannotCreate =
    QStringLiteral("Fehler beim erzeugen der Datei! Geben Sie bitte einen gültigen Pfad an.");
// The order is that of QDir::Name, capitals before small letters, so "artikel.txt" comes last.
// failureDuringExport compares this list with filesIn() without sorting it first, so a new name
// has to go in at its sorted place.
const QStringList AllFiles = {
    QStringLiteral("Betriebe.txt"), QStringLiteral("Klasse.txt"),
    QStringLiteral("Laufbahn.txt"), QStringLiteral("Lehrer.txt"),
    QStringLiteral("Schueler.txt"), QStringLiteral("Umgebungsschulen.txt"),
    QStringLiteral("artikel.txt")};

// The controls that take input, in tab order; the first seven are those an export locks.
const QStringList InputControls = {
    QStringLiteral("lbxTbl"),         QStringLiteral("btnExport"),
    QStringLiteral("btnKomplExport"), QStringLiteral("DBG1"),
    QStringLiteral("btnConnect"),     QStringLiteral("btnClose"),
    QStringLiteral("tbxPfad"),        QStringLiteral("tbxBenutzername"),
    QStringLiteral("tbxPasswort"),    QStringLiteral("cbxMultischule")};

// The message after one school of a selected export: selected(1, 2) ends in "(1/2)".
// failureDuringExport recognises the end of the first school by exactly that ending.
QString selected(int done, int of) {
    return QStringLiteral("Datei(en) wurde erzeugt.(%1/%2)").arg(done).arg(of);
}
// The counterpart of selected() for the full export: other words, the same count of schools in
// brackets, so that one hook can react to the messages of both commands.
QString allWritten(int done, int of) {
    return QStringLiteral("Datei(en) wurden unter dem angegebenen Pfad erzeugt.(%1/%2)")
        .arg(done)
        .arg(of);
}

// The window with its LockFrm calls recorded.
class Window : public TFRMOrvandisDBImport {
public:
    // The call is noted before it is passed on. Passing it on is needed, as stateOf() reads the
    // real enabled state of the controls and would report "free" throughout if the base class did
    // not lock them.
    void LockFrm(bool enabled) override {
        lockCalls.append(enabled);
        TFRMOrvandisDBImport::LockFrm(enabled);
    }
    // false stands for locking and true for unlocking, in the order of the calls. A selected
    // export gives {false, true} for all its schools together, a full export of two schools
    // {false, true, false, true}, and a refused one leaves the list empty.
    QList<bool> lockCalls;
};

// "free" (nothing disabled), "locked" (exactly the seven export controls disabled) or the
// names of the disabled controls; then the grid's data set.
QString stateOf(const TFRMOrvandisDBImport& window) {
    // The names are gathered in the order of InputControls, which the comparison with its first
    // seven entries relies on: six of them, or the seven plus another one, do not count as
    // "locked".
    QStringList disabled;
    for (const QString& name : InputControls) {
        // The pointer is used without a check, so each name in InputControls must be the object
        // name of a widget in the window.
        if (!window.findChild<QWidget*>(name)->isEnabled())
            disabled << name;
    }
    // The joined names remain when neither short word applies. Before the first connection this
    // gives "lbxTbl,btnExport,btnKomplExport", which several tests expect literally.
    QString lock = disabled.join(u',');
    if (disabled.isEmpty())
        lock = QStringLiteral("free");
    else if (disabled == InputControls.mid(0, 7))
        lock = QStringLiteral("locked");
    // The question mark stays when the data source and the grid's model disagree, so a
    // half-finished switch between browsing and exporting shows up as a failed comparison in the
    // test.
    QString grid = QStringLiteral("?");
    // Both must hold: the data source names the browse table and the grid really has that table's
    // model. Checking one of them alone would miss a grid left on the wrong model.
    if (window.DS1.dataSet() == DataSource::DataSet::BrowseTable &&
        window.DBG1->model() == window.TableX.model())
        grid = QStringLiteral("table");
    else if (window.DS1.dataSet() == DataSource::DataSet::RowQuery &&
             window.DBG1->model() != window.TableX.model() && window.DBG1->model()->rowCount() == 0)
        grid = QStringLiteral("rows");
    return lock + u'/' + grid;
}

// What the test sees of a message or a progress text: the window's state, then the text.
QString at(const QString& state, const QString& text) {
    // For example, at("locked/rows", selected(1, 1)) gives "locked/rows: Datei(en) wurde
    // erzeugt.(1/1)". One comparison thus checks the text and the moment at which it appeared.
    return state + QStringLiteral(": ") + text;
}

// Catches each message with the window's state at the moment it is shown.
class Messages : public Messenger {
public:
    explicit Messages(const TFRMOrvandisDBImport& window) : window_(window) {}
    void show(Kind kind, const QString& text) override {
        seen.append(at(stateOf(window_), text));
        kinds.append(kind);
        if (onMessage)
            onMessage(text);
    }
    void showWithReason(Kind kind, const QString& text, const QString& reason) override {
        reasons.append(reason);
        show(kind, text);
    }
    QStringList seen;
    QList<Kind> kinds;
    // The reasons shown apart from their messages.
    QStringList reasons;
    std::function<void(const QString&)> onMessage;

private:
    const TFRMOrvandisDBImport& window_;
};

// The number also appears as text in the tests, as "10.000" in the expected progress and as
// "10000" in the expected report line. Changing it means changing those texts too.
constexpr int LargeStudents = 10000;

// A school database: students, classes and teachers of the given school ids, two neighbouring
// schools with addresses, and a few school-career rows.
QStringList schoolRows(const QList<int>& students, const QList<int>& classes,
                       const QList<int>& teachers) {
    QStringList rows;
    int n = 0;
    // Each entry is one student, numbered by its position, together with one school-career row.
    // {7, 9, 9} gives students 1, 2 and 3 at the schools 7, 9 and 9, and three rows in schue_sc.
    // Repeated ids are therefore allowed here.
    for (int id : students) {
        ++n;
        // The first arg() fills each %1, in the key as well as in the name, and the second fills
        // %2: student 2 of school 9 becomes (2, 9, 'Schüler2', 'Eva').
        rows << QStringLiteral("insert into schueler (pu_id, akt_sc_id, name_1, name_2) values "
                               "(%1, %2, 'Schüler%1', 'Eva')")
                    .arg(n)
                    .arg(id)
             << QStringLiteral("insert into schue_sc (pu_id, sc_id, dat_eintritt) values "
                               "(%1, %2, '2020-08-01')")
                    .arg(n)
                    .arg(id);
    }
    // The school id serves as class id and class name too: 7 gives class 7 of school 7, named
    // "K7". A test can therefore tell from the name in a file which school the class came from.
    for (int id : classes)
        rows << QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (%1, %1, 'K%1')")
                    .arg(id);
    // Teachers follow the same pattern, with one id for the key, the home school and the names.
    // The order of the list is the order of insertion, so {9, 7} inserts the higher id first.
    for (int id : teachers)
        rows << QStringLiteral("insert into lehrer (le_id, id_stammschule, le_kuerzel, name_1) "
                               "values (%1, %1, 'L%1', 'Lehrer%1')")
                    .arg(id);
    // These rows are added whatever the lists hold, even when all three are empty. The table
    // schule thus has two rows in each such database, and neither is one of the schools that the
    // students attend.
    rows << QStringLiteral("insert into adresse (ad_id, strasse, plz, ort) values "
                           "(501, 'Hauptstraße 1', '79098', 'Freiburg')")
         << QStringLiteral("insert into adresse (ad_id, strasse, plz, ort) values "
                           "(502, 'Gartenweg 2', '79100', 'Freiburg')")
         << QStringLiteral("insert into schule (sc_id, schul_nr, amtl_bez_1, id_hauptadresse) "
                           "values (501, '04100123', 'Nachbarschule A', 501)")
         << QStringLiteral("insert into schule (sc_id, schul_nr, amtl_bez_1, id_hauptadresse) "
                           "values (502, '04100456', 'Nachbarschule B', 502)");
    return rows;
}

// The counter gives each database of the run a name of its own, "window1", "window2" and so on, so
// that one test's data does not end up in another's.
TestDatabase makeDatabase(const QStringList& statements) {
    static int count = 0;
    return TestDatabase::sqlite(QStringLiteral("window%1").arg(++count), statements);
}

// The export files and anything else left in the folder, but the export report, which every
// command writes beside them (its own tests below).
QStringList filesIn(const QString& dir) {
    // Hidden files are listed as well, so that a temporary file left behind with a leading dot
    // would be noticed. Folders are not listed, and a report with a prefix before its name stays
    // in the list.
    QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeOne(QStringLiteral("Exportprotokoll.log"));
    return files;
}

// Samples the progress panel while the window serves its events during an export: the window's
// state and the panel's text, each change once.
class Sampler {
public:
    explicit Sampler(const TFRMOrvandisDBImport& window) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, &window] {
            if (!window.pnlFortschritt->isVisible())
                return;
            const QString sample =
                at(stateOf(window),
                   window.pnlFortschritt->lblFortschritt->text().replace(u'\n', u'|'));
            if (seen.isEmpty() || seen.last() != sample)
                seen << sample;
            if (onSample)
                onSample();
        });
        timer_.start();
    }
    QStringList seen;
    std::function<void()> onSample;

private:
    QTimer timer_;
};

// The samples taken while the export held the window locked with the row query in the grid and
// the panel named a file: until the first file starts, it says that the export waits for the
// database, and the window's state may change before the panel's next update.
QStringList fileSamples(const QStringList& seen) {
    QStringList samples;
    for (const QString& sample : seen) {
        if (sample.startsWith(QStringLiteral("locked/rows: ")) &&
            !sample.endsWith(QStringLiteral("Warten auf die Datenbank …")))
            samples << sample;
    }
    return samples;
}

// The rows done of a sample "...|1.234 von 3.000 Zeilen".
int rowsOf(const QString& sample) {
    static const QRegularExpression rows(QStringLiteral("\\|([0-9.]+) von "));
    return rows.match(sample).captured(1).remove(u'.').toInt();
}

// The sessions on a PostgreSQL database that hold a transaction open without working in it.
int idleTransactions(const TestDatabase& db) {
    // The query runs in a psql session on the database "postgres", not through the window's
    // connection, so asking neither uses nor disturbs the sessions being counted. The cluster's
    // access data come from the file that the environment variable names.
    const QHash<QString, QString> cluster =
        TestDatabase::readInfoFile(qEnvironmentVariable("ORVANDIS_PG_CLUSTER"));
    // The pattern ends in a percent sign so that aborted transactions, which PostgreSQL lists as
    // "idle in transaction (aborted)", are counted as well. That percent sign is followed by a
    // quote, not a digit, so arg() fills in only the database name.
    const QByteArray count = TestDatabase::psql(
        cluster, cluster.value(QStringLiteral("PGUSER")), QStringLiteral("postgres"),
        QStringLiteral("select count(*) from pg_stat_activity where datname = '%1' and state "
                       "like 'idle in transaction%';")
            .arg(db.databaseName())
            .toUtf8(),
        false);
    return count.trimmed().toInt();
}

// Takes entries of the window's list, not file names, and gives false at the first entry without a
// builder. Tests that export such tables skip themselves on false. An empty list gives true.
bool haveBuilders(const QStringList& tables) {
    for (const QString& table : tables) {
        if (!findExportTable(table))
            return false;
    }
    return true;
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir_;
    // One student, one class and one teacher, all of school 7, which keeps the count of schools at
    // one and lets an export finish after a single message.
    TestDatabase oneSchool_;
    // Schools 7 and 9 with three students, two classes and two teachers. The differing row counts
    // let a test see from the grid which table is shown.
    TestDatabase twoSchools_;
    // Large enough that the student file takes far longer than the window's repaint interval.
    TestDatabase largeSchool_;

    // How long a test waits for what the window does meanwhile, as a hang detector only.
    static constexpr int WaitMs = 60000;

    // A shown window with its message seam and its export path in a fresh folder.
    struct Fixture {
        Window window;
        Messages messages{window};
        QTemporaryDir out;
        explicit Fixture(const TestDatabase* db) {
            window.setMessenger(messages);
            if (db)
                window.setDataSourceName(db->dsn());
            window.tbxPfad->setText(out.path() + u'/');
            window.show();
        }
        QString path() const { return out.path() + u'/'; }
        // "Verbindung mit DB herstellen", until the attempt has ended: true when the grid shows
        // the first table and nothing was said.
        [[nodiscard]] bool connect() {
            const bool ended = connectWindow(window);
            if (ended && messages.seen.isEmpty() && window.TableX.isOpen())
                return true;
            qWarning().noquote() << (ended ? "connected with" : "no end of connecting;")
                                 << messages.seen << "table open:" << window.TableX.isOpen();
            return false;
        }
        // Does what opens a table in the grid, and waits until the grid shows it or the window
        // said why it cannot.
        [[nodiscard]] bool browse(const std::function<void()>& choose) {
            QSignalSpy opened(&window.TableX, &BrowseTable::opened);
            QSignalSpy failed(&window.TableX, &BrowseTable::failed);
            choose();
            if (QTest::qWaitFor([&] { return !opened.isEmpty() || !failed.isEmpty(); }, WaitMs))
                return true;
            qWarning().noquote() << "the grid never showed" << window.TableX.tableName();
            return false;
        }
        // Selects an entry of the table list as the keyboard does; the entry selected already
        // opens nothing.
        [[nodiscard]] bool selectEntry(const QString& entry) {
            const int row = int(TFRMOrvandisDBImport::TableNames.indexOf(entry));
            if (window.lbxTbl->currentRow() == row)
                return true;
            return browse([&] { window.lbxTbl->setCurrentRow(row); });
        }
    };

private slots:
    void initTestCase();
    void init();

    void controls_data();
    void controls();
    void windowAtStart();
    void passwordFromSetting();
    void resizing_data();
    void resizing();
    void startPath_data();
    void startPath();
    void folderChooser_data();
    void folderChooser();

    void connectSucceeds();
    void rememberWithoutKeyring();
    void connectFails_data();
    void connectFails();
    void wrongPassword_data();
    void wrongPassword();
    void browsing_data();
    void browsing();
    void browseFailureShowsDatabaseMessage();
    void reconnectKeepsLastTable();

    void schoolCount_data();
    void schoolCount();
    void selectedExport_data();
    void selectedExport();
    void schoolIdsGoToTheirFiles();
    void fullExport_data();
    void fullExport();
    void schoolCountZero_data();
    void schoolCountZero();
    void fullExportCannotCreateTeacherFile_data();
    void fullExportCannotCreateTeacherFile();
    void failureDuringExport_data();
    void failureDuringExport();

    void progressNamesFileAndSchool();
    void progressMovesWhileLocked();
    void cancelInTheMiddle_data();
    void cancelInTheMiddle();
    void problemLinesMessage();
    void resultAreaAfterFullExport();
    void resultAreaAfterCancel();
    void folderWithoutSeparator_data();
    void folderWithoutSeparator();
    void successfulExportRemembersFolder();
    void secondWindowIntoTheSameFolder();
    void noTransactionOutlivesItsWork();

    void closeEndsProgram();
};

void TestWindow::initTestCase() {
    // The password setting is read from a folder of the test's own.
    QVERIFY(settingsDir_.isValid());
    // Must come before the first QSettings object, since objects that already exist keep the
    // location they were opened with.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    oneSchool_ = makeDatabase(schoolRows({7}, {7}, {7}));
    // School 9 has two students, so the three student rows still mean two schools; counting rows
    // instead of different ids would show as "von 3" in the progress text. The teachers are
    // inserted in the opposite order to the classes.
    twoSchools_ = makeDatabase(schoolRows({7, 9, 9}, {7, 9}, {9, 7}));
    // One school, so the export of the students is a single long file and the progress reads
    // "Schule 1 von 1".
    largeSchool_ = demoDatabase(TestDatabase::Backend::Sqlite, QStringLiteral("windowLarge"),
                                LargeStudents, 1);
}

void TestWindow::init() {
    // A password or folder that a failed test left in the settings reaches no other test.
    QSettings(QStringLiteral("Orvandis"), QStringLiteral("Orvandis Export")).clear();
}

void TestWindow::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    // Captions with the letter that Alt takes to the control marked by "&".
    auto row = [](const char* name, const char* className, const QString& text, bool enabled) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className) << text
                            << enabled;
    };
    row("lblBenutzernameDB", "QLabel", QStringLiteral("&Benutzername:"), true);
    row("lblPW_DB", "QLabel", QStringLiteral("&Passwort:"), true);
    row("lblExportpfad", "QLabel", QStringLiteral("Exportp&fad:"), true);
    row("tbxBenutzername", "QLineEdit", QStringLiteral("dba"), true);
    row("tbxPasswort", "QLineEdit", QStringLiteral("qzo"), true);
    row("btnConnect", "QPushButton", QStringLiteral("&Verbindung mit DB herstellen"), true);
    row("btnKomplExport", "QPushButton", QStringLiteral("vollständigen E&xport beginnen"), false);
    row("btnClose", "QPushButton", QStringLiteral("Programm b&eenden"), true);
    row("tbxPfad", "QLineEdit", QCoreApplication::applicationDirPath() + u'/', true);
    row("btnPfadWaehlen", "QPushButton", QString(), true);
    row("cbxPasswortMerken", "QCheckBox", QStringLiteral("Passwort &merken"), true);
    row("cbxMultischule", "QCheckBox", QStringLiteral("multiple &Schulen"), true);
    row("btnExport", "QPushButton", QStringLiteral("&Auswahl exportieren"), false);
    row("lbxTbl", "QListWidget", QString(), false);
    row("DBG1", "QTableView", QString(), true);
}

void TestWindow::controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    TFRMOrvandisDBImport window;
    const QWidget* control = window.findChild<QWidget*>(name);
    QVERIFY(control);
    QVERIFY(window.isAncestorOf(control));
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    QCOMPARE(control->property("text").toString(), text);
    QCOMPARE(control->isEnabled(), enabled);
}

void TestWindow::windowAtStart() {
    TFRMOrvandisDBImport window;
    QCOMPARE(window.objectName(), QStringLiteral("FRMOrvandisDBImport"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvandis Export Vers 1.0.0"));
    // The program icon, from the smallest to the largest picture the package installs.
    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    QVERIFY2(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(256, 256)),
             qPrintable(QDebug::toString(iconSizes)));
    QCOMPARE(window.size(), QSize(828, 582));
    QCOMPARE(window.pos(), QPoint(0, 0));
    QCOMPARE(window.font().family(), QStringLiteral("Tahoma"));
    // 8 pt as designed, the desktop's size where that is larger.
    const int pointSize = qMax(8, QApplication::font().pointSize());
    QCOMPARE(window.font().pointSize(), pointSize);
    QCOMPARE(window.DBG1->horizontalHeader()->font().pointSize(), pointSize);

    QCOMPARE(window.tbxPasswort->echoMode(), QLineEdit::Password);
    QCOMPARE(window.tbxPasswort->displayText(), QStringLiteral("***"));
    QVERIFY(!window.cbxMultischule->isChecked());

    // The seven tables in order, none selected, rows 13 pixels high.
    QStringList entries;
    for (int i = 0; i < window.lbxTbl->count(); ++i)
        entries << window.lbxTbl->item(i)->text();
    QCOMPARE(entries, QStringList({"lehrer", "schueler", "klasse", "betrieb", "artikel", "schule",
                                   "Laufbahn"}));
    QCOMPARE(window.lbxTbl->currentRow(), -1);
    QVERIFY(window.lbxTbl->selectedItems().isEmpty());
    window.show();
    QCOMPARE(window.lbxTbl->visualItemRect(window.lbxTbl->item(1)).height(),
             qMax(13, window.lbxTbl->fontMetrics().height()));
    QCOMPARE(window.lblVerbindung->text(), QStringLiteral("Nicht verbunden"));
    QVERIFY(!window.areaErgebnis->isVisible());

    // Nothing is connected; the grid is empty and bound to the browse table.
    QVERIFY(!window.TableX.isOpen());
    QVERIFY(window.Query1 && !window.Query1->isConnected());
    QVERIFY(window.Querytmp && !window.Querytmp->isConnected());
    QCOMPARE(window.TableX.tableName(), QStringLiteral("lehrer"));
    QCOMPARE(stateOf(window), QStringLiteral("lbxTbl,btnExport,btnKomplExport/table"));
    QCOMPARE(window.DBG1->model()->rowCount(), 0);
}

void TestWindow::passwordFromSetting() {
    // Checked first, while the test's own settings folder holds no password yet, so this is the
    // built-in value used when nothing is set.
    QCOMPARE(defaultDatabasePassword(), QStringLiteral("qzo"));
    {
        // The block ends the settings object before the window is built. Its destructor writes the
        // value out, so the window finds it when it fills the password box.
        QSettings settings(QStringLiteral("Orvandis"), QStringLiteral("Orvandis Export"));
        // Semicolon and quote have a meaning of their own in settings files and connection
        // strings. The value has to come back unchanged, with all six characters.
        settings.setValue(QStringLiteral("database/defaultPassword"), QStringLiteral("ab;c\"d"));
    }
    TFRMOrvandisDBImport window;
    QCOMPARE(window.tbxPasswort->text(), QStringLiteral("ab;c\"d"));
    QCOMPARE(window.tbxPasswort->displayText(), QStringLiteral("******"));
    // Removes the password again, so that windows built by later tests start with the built-in
    // one.
    QSettings(QStringLiteral("Orvandis"), QStringLiteral("Orvandis Export")).clear();
}

void TestWindow::resizing_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wider") << QSize(1400, 700);
    QTest::newRow("taller") << QSize(1100, 900);
    QTest::newRow("maximised on a large screen") << QSize(1920, 1080);
}

void TestWindow::resizing() {
    // Beyond the room every control asks for, the grid grows both ways, the list in height, the
    // path box in width; the boxes and buttons of the first row keep their size, "Programm
    // beenden" stays at the right edge.
    QFETCH(QSize, size);
    TFRMOrvandisDBImport window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize start(1100, 700);
    window.resize(start);
    QTRY_COMPARE(window.size(), start);
    QHash<QString, QRect> before;
    for (QWidget* control : window.findChildren<QWidget*>())
        before.insert(control->objectName(), control->geometry());
    window.resize(size);
    QTRY_COMPARE(window.size(), size);
    const QSize grown = size - start;
    const auto growth = [&](const QWidget* control) {
        return control->size() - before.value(control->objectName()).size();
    };
    QCOMPARE(growth(window.DBG1), grown);
    QCOMPARE(growth(window.lbxTbl), QSize(0, grown.height()));
    QCOMPARE(growth(window.tbxPfad), QSize(grown.width(), 0));
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             window.tbxBenutzername, window.tbxPasswort, window.btnConnect, window.btnKomplExport,
             window.btnExport})
        QCOMPARE(control->geometry(), before.value(control->objectName()));
    QCOMPARE(window.btnClose->size(), before.value(QStringLiteral("btnClose")).size());
    QCOMPARE(window.width() - window.btnClose->geometry().right(),
             start.width() - before.value(QStringLiteral("btnClose")).right());
    window.resize(start);
    QTRY_COMPARE(window.DBG1->geometry(), before.value(QStringLiteral("DBG1")));
}

void TestWindow::startPath_data() {
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("start");
    // A folder is remembered here too, so the row shows that a writable program folder has
    // precedence over it.
    QTest::newRow("program folder writable") << true << "last"
                                             << "program";
    QTest::newRow("program folder not writable: last export's folder") << false << "last"
                                                                       << "last";
    QTest::newRow("last folder gone: documents") << false << "gone"
                                                 << "documents";
    QTest::newRow("nothing remembered: documents") << false << ""
                                                   << "documents";
}

void TestWindow::startPath() {
    QFETCH(bool, programWritable);
    QFETCH(QString, remembered);
    QFETCH(QString, start);
    QTemporaryDir dir;
    // A folder that does not exist plays the part of one that cannot be written. This works
    // whatever rights the test runs with, whereas removed write permission would not stop an
    // administrator.
    const QString program = programWritable ? dir.filePath(QStringLiteral("bin"))
                                            : dir.filePath(QStringLiteral("keinOrdner/bin"));
    const QString last = dir.filePath(QStringLiteral("letzter Export"));
    QVERIFY(QDir().mkpath(last));
    if (programWritable)
        QVERIFY(QDir().mkpath(program));
    QSettings settings(QStringLiteral("Orvandis"), QStringLiteral("Orvandis Export"));
    // Starts from empty settings, so that a folder remembered by an earlier export cannot decide
    // the result. They are cleared again at the end for the tests that follow.
    settings.clear();
    if (remembered == QStringLiteral("last"))
        rememberExportFolder(last);
    else if (remembered == QStringLiteral("gone"))
        rememberExportFolder(dir.filePath(QStringLiteral("weg/")));
    // The documents folder may be missing on a build machine. The expectation then moves to the
    // home folder, as the start path itself has to.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QHash<QString, QString> expected = {
        {QStringLiteral("program"), program + u'/'},
        {QStringLiteral("last"), last + u'/'},
        {QStringLiteral("documents"),
         (QFileInfo(documents).isDir() ? documents : QDir::homePath()) + u'/'}};
    QCOMPARE(startExportPath(program), expected.value(start));
    settings.clear();
}

void TestWindow::folderChooser_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("startsIn");
    QTest::addColumn<QString>("result");
    QTest::newRow("chosen folder with its separator") << "/srv/export/"
                                                      << "/srv/neu"
                                                      << "/srv/export"
                                                      << "/srv/neu/";
    // Text after the last separator is a prefix for the file names, so the chooser opens in the
    // folder before it. The chosen folder replaces the whole text, prefix included.
    QTest::newRow("starts in the folder of a prefix") << "/srv/export/alt_"
                                                      << "/srv/neu"
                                                      << "/srv/export"
                                                      << "/srv/neu/";
    // An empty answer from the chooser means that the user cancelled.
    QTest::newRow("cancelled: the path stays") << "/srv/export/"
                                               << ""
                                               << "/srv/export"
                                               << "/srv/export/";
}

void TestWindow::folderChooser() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, startsIn);
    QFETCH(QString, result);
    TFRMOrvandisDBImport window;
    QStringList asked;
    window.setFolderChooser([&](const QString& start) {
        asked << start;
        return chosen;
    });
    window.tbxPfad->setText(typed);
    window.btnPfadWaehlen->click();
    QCOMPARE(asked, QStringList{startsIn});
    QCOMPARE(window.tbxPfad->text(), result);
    // Locked with the path box during an export.
    window.LockFrm(false);
    QVERIFY(!window.tbxPfad->isEnabled());
    QVERIFY(!window.btnPfadWaehlen->isEnabled());
}

void TestWindow::connectSucceeds() {
    Fixture f(&oneSchool_);
    QVERIFY(f.connect());
    QCOMPARE(stateOf(f.window), QStringLiteral("free/table"));
    QCOMPARE(f.window.lbxTbl->currentItem()->text(), QStringLiteral("lehrer"));
    // The grid shows the teachers; the row query ran the class overview, the work query the
    // classes.
    QCOMPARE(f.window.TableX.tableName(), QStringLiteral("lehrer"));
    QCOMPARE(f.window.DBG1->model()->rowCount(), 1);
    QCOMPARE(f.window.DBG1->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("le_id"));
    QVERIFY(!f.window.pnlFortschritt->isVisible());
    QVERIFY(f.window.Query1->isOpen());
    QCOMPARE(f.window.Query1->fieldNames(), QStringList({"kl_id", "klasse", "name_1", "name_2"}));
    QVERIFY(f.window.Querytmp->isOpen());
    QCOMPARE(f.window.Querytmp->field(u"klasse"), QStringLiteral("K7"));
    QCOMPARE(f.window.lblVerbindung->text(),
             QStringLiteral("Verbunden mit der Datenquelle „%1“ als dba").arg(oneSchool_.dsn()));
}

void TestWindow::rememberWithoutKeyring() {
    // The test run reaches no keyring (see tests/CMakeLists.txt): the user hears that the
    // password was not kept, and the settings file keeps its password, the only copy there is.
    const QString password = QStringLiteral("Wv8;Jq}{x");
    QSettings(QStringLiteral("Orvandis"), QStringLiteral("Orvandis Export"))
        .setValue(QStringLiteral("database/defaultPassword"), password);
    Fixture f(&oneSchool_);
    f.window.cbxPasswortMerken->setChecked(true);
    QVERIFY(connectWindow(f.window));
    QVERIFY(f.window.TableX.isOpen());
    QTRY_COMPARE_WITH_TIMEOUT(f.messages.seen.size(), 1, 20000);
    QVERIFY2(f.messages.seen.first().endsWith(
                 QStringLiteral("Das Passwort wurde nicht gemerkt. Es ist kein Schlüsselbund "
                                "erreichbar (Secret Service wie der GNOME-Schlüsselbund, oder "
                                "KWallet). Es gilt nur, bis das Programm endet.")),
             qPrintable(f.messages.seen.first()));
    QCOMPARE(f.messages.kinds, QList<Messenger::Kind>{Messenger::Kind::Warning});
    QCOMPARE(defaultDatabasePassword(), password);
    QSettings(QStringLiteral("Orvandis"), QStringLiteral("Orvandis Export")).clear();
}

void TestWindow::connectFails_data() {
    QTest::addColumn<bool>("connectedBefore");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("tableOpen");
    QTest::addColumn<bool>("queriesOpen");
    QTest::addColumn<QString>("reason");
    // Steps done before the failure stay done, the later ones keep their previous state; the
    // list and export buttons keep their enabled state. The box adds the database's reason, as
    // the command line says it.
    const QString noSource =
        QStringLiteral("Die Datenquelle \"gibtEsNicht\" ist nicht eingerichtet.");
    QTest::newRow("first, no data source")
        << false << "no data source" << false << false << noSource;
    QTest::newRow("first, class overview fails")
        << false << "no lessons" << true << false << "unterricht";
    QTest::newRow("later, no data source") << true << "no data source" << false << true << noSource;
}

void TestWindow::connectFails() {
    QFETCH(bool, connectedBefore);
    QFETCH(QString, failure);
    QFETCH(bool, tableOpen);
    QFETCH(bool, queriesOpen);
    QFETCH(QString, reason);
    // Only the failing class overview needs a database of its own.
    const QString dsn =
        failure == "no data source"
            ? QStringLiteral("gibtEsNicht")
            : makeDatabase(schoolRows({7}, {7}, {7}) + QStringList{"drop table unterricht"}).dsn();
    Fixture f(&oneSchool_);
    if (connectedBefore) {
        QVERIFY(f.connect());
        QVERIFY(f.selectEntry(QStringLiteral("schueler")));
    }
    f.window.setDataSourceName(dsn);
    QVERIFY(connectWindow(f.window));
    QCOMPARE(
        f.messages.seen,
        QStringList{at(connectedBefore ? "free/table" : "lbxTbl,btnExport,btnKomplExport/table",
                       ConnectFailed)});
    QCOMPARE(f.messages.kinds, QList<Messenger::Kind>{Messenger::Kind::Error});
    QCOMPARE(f.messages.reasons.size(), 1);
    QVERIFY2(f.messages.reasons[0].contains(reason), qPrintable(f.messages.reasons[0]));
    QCOMPARE(f.window.lbxTbl->isEnabled(), connectedBefore);
    QCOMPARE(f.window.btnExport->isEnabled(), connectedBefore);
    QCOMPARE(f.window.btnKomplExport->isEnabled(), connectedBefore);
    // Still connected as before, or not at all.
    QCOMPARE(
        f.window.lblVerbindung->text(),
        connectedBefore
            ? QStringLiteral("Verbunden mit der Datenquelle „%1“ als dba").arg(oneSchool_.dsn())
            : QStringLiteral("Nicht verbunden"));
    QCOMPARE(f.window.TableX.isOpen(), tableOpen);
    QCOMPARE(f.window.DBG1->model()->rowCount(), tableOpen ? 1 : 0);
    QCOMPARE(f.window.Query1->isOpen(), queriesOpen);
    QCOMPARE(f.window.Querytmp->isOpen(), queriesOpen);
}

void TestWindow::wrongPassword_data() {
    QTest::addColumn<TestDatabase::Backend>("server");
    QTest::addColumn<bool>("connectedBefore");
    // Rows are made for each server kind, installed or not. The test itself skips the missing
    // ones, so they appear in the results as skipped and do not vanish silently.
    for (TestDatabase::Backend server : TestDatabase::ServerBackends) {
        const QString name = TestDatabase::backendName(server);
        QTest::newRow(qPrintable(name + QStringLiteral("/first connection"))) << server << false;
        QTest::newRow(qPrintable(name + QStringLiteral("/later connection"))) << server << true;
    }
}

void TestWindow::wrongPassword() {
    // A server that checks the password typed into the box; the right one holds ";" and braces
    // and must arrive whole.
    QFETCH(TestDatabase::Backend, server);
    QFETCH(bool, connectedBefore);
    if (!TestDatabase::available(server))
        QSKIP(qPrintable(TestDatabase::missing(server)));
    static int roles = 0;
    const QString role =
        QStringLiteral("fenster_%1_%2").arg(QCoreApplication::applicationPid()).arg(++roles);
    const QString password = QStringLiteral("Richtig;}{=Pass");
    const TestDatabase db = TestDatabase::create(server, role, schoolRows({7}, {7}, {7}));
    db.createLogin(role, password);
    db.registerPasswordDsn(role + QStringLiteral("_pw"));
    Fixture f(nullptr);
    f.window.setDataSourceName(role + QStringLiteral("_pw"));
    f.window.tbxBenutzername->setText(role);
    if (connectedBefore) {
        f.window.tbxPasswort->setText(password);
        QVERIFY(f.connect());
        QVERIFY(f.selectEntry(QStringLiteral("klasse")));
        QCOMPARE(f.window.DBG1->model()->rowCount(), 1);
    }
    f.window.tbxPasswort->setText(QStringLiteral("Richtig"));
    QVERIFY(connectWindow(f.window));
    QCOMPARE(
        f.messages.seen,
        QStringList{at(connectedBefore ? "free/table" : "lbxTbl,btnExport,btnKomplExport/table",
                       ConnectFailed)});
    // The reason, never the password.
    QCOMPARE(f.messages.reasons.size(), 1);
    QVERIFY2(f.messages.reasons[0].contains(
                 QStringLiteral("Benutzername oder Passwort wurden abgelehnt.")) &&
                 !f.messages.reasons[0].contains(QStringLiteral("Richtig")),
             qPrintable(f.messages.reasons[0]));
    QCOMPARE(f.window.btnExport->isEnabled(), connectedBefore);
    QCOMPARE(f.window.lbxTbl->isEnabled(), connectedBefore);
    QVERIFY(!f.window.TableX.isOpen());
    QCOMPARE(f.window.DBG1->model()->rowCount(), 0);
}

void TestWindow::browsing_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("firstColumns");
    QTest::addColumn<int>("rows");
    QTest::newRow("schueler by key")
        << "schueler" << false << "schueler" << QStringList{"pu_id", "akt_sc_id"} << 3;
    QTest::newRow("klasse by mouse")
        << "klasse" << true << "klasse" << QStringList{"kl_id", "sc_id"} << 2;
    QTest::newRow("schule by mouse")
        << "schule" << true << "schule" << QStringList{"sc_id", "schul_nr"} << 2;
    // The entry "Laufbahn" is the one here whose table has a different name, schue_sc. Its three
    // rows are the school-career rows of the three students.
    QTest::newRow("Laufbahn by key")
        << "Laufbahn" << false << "schue_sc" << QStringList{"pu_id", "sc_id", "dat_eintritt"} << 3;
    QTest::newRow("Laufbahn by mouse")
        << "Laufbahn" << true << "schue_sc" << QStringList{"pu_id", "sc_id", "dat_eintritt"} << 3;
}

void TestWindow::browsing() {
    QFETCH(QString, entry);
    QFETCH(bool, byMouse);
    QFETCH(QString, table);
    QFETCH(QStringList, firstColumns);
    QFETCH(int, rows);
    Fixture f(&twoSchools_);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(f.connect());
    const int row = int(TFRMOrvandisDBImport::TableNames.indexOf(entry));
    QVERIFY(f.browse([&] {
        if (byMouse) {
            QListWidget* list = f.window.lbxTbl;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
        } else {
            for (int i = 0; i < row; ++i)
                QTest::keyClick(f.window.lbxTbl, Qt::Key_Down);
        }
    }));
    QCOMPARE(f.window.lbxTbl->currentRow(), row);
    QCOMPARE(f.window.TableX.tableName(), table);
    QVERIFY(f.window.TableX.isOpen());
    const QAbstractItemModel* model = f.window.DBG1->model();
    QCOMPARE(model, f.window.TableX.model());
    QStringList columns;
    for (int i = 0; i < firstColumns.size(); ++i)
        columns << model->headerData(i, Qt::Horizontal).toString();
    QCOMPARE(columns, firstColumns);
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(f.messages.seen, QStringList());
}

void TestWindow::browseFailureShowsDatabaseMessage() {
    const TestDatabase db =
        makeDatabase(schoolRows({7}, {7}, {7}) + QStringList{"drop table artikel"});
    Fixture f(&db);
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(QStringLiteral("artikel")));
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.kinds, QList<Messenger::Kind>{Messenger::Kind::Error});
    QVERIFY2(f.messages.seen[0].contains(QStringLiteral("artikel")),
             qPrintable(f.messages.seen[0]));
    QVERIFY(!f.window.TableX.isOpen());
    QCOMPARE(f.window.DBG1->model()->rowCount(), 0);
    // The next table opens as usual.
    QVERIFY(f.selectEntry(QStringLiteral("klasse")));
    QVERIFY(f.window.TableX.isOpen());
    QCOMPARE(f.window.DBG1->model()->rowCount(), 1);
    QCOMPARE(f.messages.seen.size(), 1);
}

void TestWindow::reconnectKeepsLastTable() {
    Fixture f(&twoSchools_);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(QStringLiteral("Laufbahn")));
    QVERIFY(f.connect());
    // The list is back on its first entry; the grid still shows the table chosen last.
    QCOMPARE(f.window.lbxTbl->currentRow(), 0);
    QCOMPARE(f.window.TableX.tableName(), QStringLiteral("schue_sc"));
    QCOMPARE(f.window.DBG1->model()->rowCount(), 3);
    // A click on the selected "lehrer" now shows the teachers.
    QListWidget* list = f.window.lbxTbl;
    QVERIFY(f.browse([&] {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
    }));
    QCOMPARE(f.window.TableX.tableName(), QStringLiteral("lehrer"));
    QCOMPARE(f.window.DBG1->model()->rowCount(), 2);
}

void TestWindow::schoolCount_data() {
    QTest::addColumn<QList<int>>("students");
    QTest::addColumn<QList<int>>("classes");
    QTest::addColumn<QList<int>>("teachers");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("inconsistent");
    // Two students of the same school count as one school: different ids are counted, not rows.
    QTest::newRow("one school") << QList<int>{7, 7} << QList<int>{7} << QList<int>{7} << 1 << false;
    QTest::newRow("two schools") << QList<int>{7, 9} << QList<int>{9, 7} << QList<int>{7, 9} << 2
                                 << false;
    // The count follows the students even when the tables disagree: students name 7 and 9, classes
    // only 7, so the result is 2 together with the inconsistency message.
    QTest::newRow("classes differ")
        << QList<int>{7, 9} << QList<int>{7} << QList<int>{7, 9} << 2 << true;
    QTest::newRow("teachers differ")
        << QList<int>{7} << QList<int>{7} << QList<int>{7, 9} << 1 << true;
    QTest::newRow("no students' school")
        << QList<int>{} << QList<int>{7} << QList<int>{7} << 0 << true;
    // Zero everywhere is consistent. There is nothing to contradict, so no message is expected,
    // unlike the row above.
    QTest::newRow("no schools anywhere")
        << QList<int>{} << QList<int>{} << QList<int>{} << 0 << false;
}

void TestWindow::schoolCount() {
    QFETCH(QList<int>, students);
    QFETCH(QList<int>, classes);
    QFETCH(QList<int>, teachers);
    QFETCH(int, count);
    QFETCH(bool, inconsistent);
    // Rows without a school id do not count.
    const TestDatabase db = makeDatabase(schoolRows(students, classes, teachers) +
                                         QStringList{"insert into schueler (pu_id) values (99)",
                                                     "insert into klasse (kl_id) values (99)",
                                                     "insert into lehrer (le_id) values (99)"});
    // The window's work and row query, connected as "Verbindung mit DB herstellen" connects
    // them; both export commands count with them.
    db::QueryDataSet work(QStringLiteral("Querytmp"));
    db::QueryDataSet rows(QStringLiteral("Query1"));
    work.connect(db.connectionString());
    rows.connect(db.connectionString());
    RecordingMessenger messenger;
    ExportCommands commands(work, rows, messenger);
    QCOMPARE(commands.TFRMCheckAnzSchulen(), count);
    QCOMPARE(messenger.messages, inconsistent ? QStringList{Inconsistent} : QStringList());
}

void TestWindow::selectedExport_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("messages");
    const QStringList one = schoolRows({7}, {7}, {7});
    const QStringList two = schoolRows({7, 9}, {7, 9}, {7, 9});
    QTest::newRow("one school, schule") << one << "schule" << QStringList{"Umgebungsschulen.txt"}
                                        << QStringList{at("locked/rows", selected(1, 1))};
    // This file is the same for each school, so one file is left after two rounds, yet each round
    // gives its own message: first "(1/2)", then "(2/2)".
    QTest::newRow("two schools, schule")
        << two << "schule" << QStringList{"Umgebungsschulen.txt"}
        << QStringList{at("free/table", SeveralSchools), at("locked/rows", selected(1, 2)),
                       at("locked/rows", selected(2, 2))};
    // The classes belong to one school each. The first school's file keeps the plain name and the
    // second school's gets the number 2 before the ending.
    QTest::newRow("two schools, klasse")
        << two << "klasse" << QStringList{"Klasse.txt", "Klasse2.txt"}
        << QStringList{at("free/table", SeveralSchools), at("locked/rows", selected(1, 2)),
                       at("locked/rows", selected(2, 2))};
    QTest::newRow("one school, lehrer") << one << "lehrer" << QStringList{"Lehrer.txt"}
                                        << QStringList{at("locked/rows", selected(1, 1))};
    QTest::newRow("two schools, Laufbahn")
        << two << "Laufbahn" << QStringList{"Laufbahn.txt"}
        << QStringList{at("free/table", SeveralSchools), at("locked/rows", selected(1, 2)),
                       at("locked/rows", selected(2, 2))};
    // The student count rules: the second school gets an empty id, which matches no class.
    QTest::newRow("inconsistent counts")
        << schoolRows({7, 9}, {7}, {7}) << "klasse" << QStringList{"Klasse.txt", "Klasse2.txt"}
        << QStringList{at("free/table", Inconsistent), at("free/table", SeveralSchools),
                       at("locked/rows", selected(1, 2)), at("locked/rows", selected(2, 2))};
}

void TestWindow::selectedExport() {
    QFETCH(QStringList, statements);
    QFETCH(QString, entry);
    QFETCH(QStringList, files);
    QFETCH(QStringList, messages);
    if (!haveBuilders({entry}))
        QSKIP("this table has no record builder yet");
    const TestDatabase db = makeDatabase(statements);
    Fixture f(&db);
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(entry));
    const QString browsed = f.window.TableX.tableName();
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    QCOMPARE(f.messages.seen, messages);
    QCOMPARE(filesIn(f.out.path()), files);
    QCOMPARE(f.window.lockCalls, QList<bool>({false, true}));
    // Back to browsing the same table.
    QCOMPARE(stateOf(f.window), QStringLiteral("free/table"));
    QVERIFY(f.window.TableX.isOpen());
    QCOMPARE(f.window.TableX.tableName(), browsed);
}

void TestWindow::schoolIdsGoToTheirFiles() {
    // School k's class file holds the classes of the k-th school id of the class table.
    if (!haveBuilders({QStringLiteral("klasse")}))
        QSKIP("the class file has no record builder yet");
    Fixture f(&twoSchools_);
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(QStringLiteral("klasse")));
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    const QString first = QString::fromUtf8(readBytes(f.path() + QStringLiteral("Klasse.txt")));
    const QString second = QString::fromUtf8(readBytes(f.path() + QStringLiteral("Klasse2.txt")));
    QVERIFY2(first.contains(QStringLiteral("K7")) && !first.contains(QStringLiteral("K9")),
             qPrintable(first));
    QVERIFY2(second.contains(QStringLiteral("K9")) && !second.contains(QStringLiteral("K7")),
             qPrintable(second));
}

void TestWindow::fullExport_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("multiSchool");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<bool>>("lockCalls");
    QTest::newRow("one school") << schoolRows({7}, {7}, {7}) << false << AllFiles
                                << QStringList{at("locked/rows", allWritten(1, 1))}
                                << QList<bool>{false, true};
    // Locked per school, unlocked between them.
    const QStringList twoSchoolFiles =
        AllFiles + QStringList{"Klasse2.txt", "Lehrer2.txt", "Schueler2.txt"};
    // Both settings of the box expect the same files, messages and lock calls, so the box must not
    // change what a full export does with two schools.
    for (bool multi : {false, true}) {
        QTest::addRow("two schools, multiple %d", multi)
            << schoolRows({7, 9}, {7, 9}, {7, 9}) << multi << twoSchoolFiles
            << QStringList{at("free/table", SeveralSchools), at("locked/rows", allWritten(1, 2)),
                           at("locked/rows", allWritten(2, 2))}
            << QList<bool>{false, true, false, true};
    }
}

void TestWindow::fullExport() {
    QFETCH(QStringList, statements);
    QFETCH(bool, multiSchool);
    QFETCH(QStringList, files);
    QFETCH(QStringList, messages);
    QFETCH(QList<bool>, lockCalls);
    if (!haveBuilders(TFRMOrvandisDBImport::TableNames))
        QSKIP("not every table has its record builder yet");
    const TestDatabase db = makeDatabase(statements);
    Fixture f(&db);
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(QStringLiteral("schule")));
    f.window.cbxMultischule->setChecked(multiSchool);
    QVERIFY(exportFrom(f.window, f.window.btnKomplExport));
    QCOMPARE(f.messages.seen, messages);
    files.sort();
    QCOMPARE(filesIn(f.out.path()), files);
    QCOMPARE(f.window.lockCalls, lockCalls);
    QCOMPARE(stateOf(f.window), QStringLiteral("free/table"));
    QCOMPARE(f.window.TableX.tableName(), QStringLiteral("schule"));
    QCOMPARE(f.window.DBG1->model()->rowCount(), 2);
}

void TestWindow::schoolCountZero_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<QList<int>>("classSchools");
    QTest::addColumn<QStringList>("messages");
    // Nothing is locked or written; the window says that nothing was exported, after the
    // inconsistency where classes name schools that no student has.
    const QString noSchool = at("free/table", ExportCommands::NoSchoolMessage);
    QTest::newRow("selected") << false << QList<int>{} << QStringList{noSchool};
    QTest::newRow("full") << true << QList<int>{} << QStringList{noSchool};
    QTest::newRow("full, classes with schools")
        << true << QList<int>{7} << QStringList{at("free/table", Inconsistent), noSchool};
}

void TestWindow::schoolCountZero() {
    QFETCH(bool, full);
    QFETCH(QList<int>, classSchools);
    QFETCH(QStringList, messages);
    const TestDatabase db = makeDatabase(schoolRows({}, classSchools, {}));
    Fixture f(&db);
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(QStringLiteral("schule")));
    QVERIFY(exportFrom(f.window, full ? f.window.btnKomplExport : f.window.btnExport));
    QCOMPARE(f.messages.seen, messages);
    QCOMPARE(filesIn(f.out.path()), QStringList());
    QCOMPARE(f.window.lockCalls, QList<bool>());
    QCOMPARE(stateOf(f.window), QStringLiteral("free/table"));
    const QString report =
        QString::fromUtf8(readBytes(f.path() + QStringLiteral("Exportprotokoll.log")));
    QVERIFY2(report.contains(QStringLiteral("Ergebnis: Keine Schule gefunden")),
             qPrintable(report));
}

void TestWindow::fullExportCannotCreateTeacherFile_data() {
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QStringList>("left");
    // The missing folder is not created by the export, so nothing is left, not even the report.
    QTest::newRow("missing folder") << "fehlt/" << QStringList{};
    // A folder in the way of the teacher file, while every other file could be written.
    QTest::newRow("teacher file blocked") << "" << QStringList{"Exportprotokoll.log", "Lehrer.txt"};
}

void TestWindow::fullExportCannotCreateTeacherFile() {
    QFETCH(QString, subfolder);
    QFETCH(QStringList, left);
    if (!haveBuilders({QStringLiteral("lehrer")}))
        QSKIP("the teacher file has no record builder yet");
    Fixture f(&twoSchools_);
    QVERIFY(f.connect());
    if (subfolder.isEmpty())
        QVERIFY(QDir(f.out.path()).mkdir(QStringLiteral("Lehrer.txt")));
    f.window.tbxPfad->setText(f.path() + subfolder);
    QVERIFY(exportFrom(f.window, f.window.btnKomplExport));
    // One message for the first school, then nothing more.
    QCOMPARE(f.messages.seen,
             QStringList({at("free/table", SeveralSchools), at("locked/rows", CannotCreate)}));
    QCOMPARE(QDir(f.out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), left);
    QCOMPARE(f.window.lockCalls, QList<bool>({false, true}));
    QCOMPARE(stateOf(f.window), QStringLiteral("free/table"));
}

void TestWindow::failureDuringExport_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("table");
    // The table that goes: before the export, or once the first school's files are written.
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<bool>("afterFirstSchool");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("files");
    // The source query fails at once: nothing is written.
    QTest::newRow("selected, query fails")
        << false << QStringLiteral("schule") << QStringLiteral("adresse") << false
        << QStringList{at("free/table", SeveralSchools), at("locked/rows", "Daten-Fehler !")}
        << QStringList{};
    // The row query fails for the second school: the first school's file stays. (The classes
    // are asked per school; a table that is not would be the first school's file again, which
    // needs no database.)
    QTest::newRow("selected, fails after the first school")
        << false << QStringLiteral("klasse") << QStringLiteral("klasse") << true
        << QStringList{at("free/table", SeveralSchools), at("locked/rows", selected(1, 2)),
                       at("locked/rows", "Daten-Fehler !")}
        << QStringList{"Klasse.txt"};
    QTest::newRow("full, fails after the first school")
        << true << QStringLiteral("schule") << QStringLiteral("lehrer") << true
        << QStringList{at("free/table", SeveralSchools), at("locked/rows", allWritten(1, 2)),
                       at("locked/rows", "Fehler beim erzeugen der Daten!")}
        << AllFiles;
}

void TestWindow::failureDuringExport() {
    QFETCH(bool, full);
    QFETCH(QString, table);
    QFETCH(QString, dropped);
    QFETCH(bool, afterFirstSchool);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, files);
    if (full && !haveBuilders(TFRMOrvandisDBImport::TableNames))
        QSKIP("not every table has its record builder yet");
    const QString drop = QStringLiteral("drop table ") + dropped;
    QStringList statements = schoolRows({7, 9}, {7, 9}, {7, 9});
    if (!afterFirstSchool)
        statements << drop;
    const TestDatabase db = makeDatabase(statements);
    Fixture f(&db);
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(table));
    // The export waits while its message is shown, so the table goes between two schools.
    f.messages.onMessage = [&](const QString& text) {
        if (afterFirstSchool && text.endsWith(QStringLiteral("(1/2)")))
            db.exec({drop});
    };
    QVERIFY(exportFrom(f.window, full ? f.window.btnKomplExport : f.window.btnExport));
    QCOMPARE(f.messages.seen, messages);
    QCOMPARE(filesIn(f.out.path()), files);
    // Unlocked, and the grid on the browse table again, so that the user can try once more.
    QCOMPARE(stateOf(f.window), QStringLiteral("free/table"));
    QVERIFY(f.window.TableX.isOpen());
    QCOMPARE(f.window.DBG1->model()->rowCount(), 2);
}

void TestWindow::progressNamesFileAndSchool() {
    // The panel names the file of the full export being written with its school and the rows
    // it has to do, in the export's order, while the window stays locked; afterwards it is gone.
    // It shows what the export does at each of its updates, so a file written in less time may
    // not show; while a school's message waits for the user, it names that school's last file.
    if (!haveBuilders(TFRMOrvandisDBImport::TableNames))
        QSKIP("not every table has its record builder yet");
    Fixture f(&twoSchools_);
    QVERIFY(f.connect());
    Sampler sampler(f.window);
    // What the panel names while the message of school k waits: school k's last file.
    QStringList atMessages;
    f.messages.onMessage = [&](const QString& text) {
        static const QRegularExpression done(
            QStringLiteral("^Datei\\(en\\) wurden .*\\((\\d)/2\\)$"));
        const QRegularExpressionMatch school = done.match(text);
        if (!school.hasMatch())
            return;
        const QString head =
            QStringLiteral("locked/rows: Laufbahn.txt – Schule %1 von 2").arg(school.captured(1));
        const auto named = [&] {
            return sampler.seen.value(sampler.seen.size() - 1).section(u'|', 0, 0) == head;
        };
        if (!QTest::qWaitFor(named, WaitMs))
            qWarning().noquote() << sampler.seen.join(u'\n');
        atMessages << sampler.seen.value(sampler.seen.size() - 1).section(u'|', 0, 0);
    };
    QVERIFY(exportFrom(f.window, f.window.btnKomplExport));
    QCOMPARE(atMessages, QStringList({"locked/rows: Laufbahn.txt – Schule 1 von 2",
                                      "locked/rows: Laufbahn.txt – Schule 2 von 2"}));
    // Each file as the panel names it, and the rows it has to do.
    QStringList heads;
    QList<int> rowsToDo;
    for (int school : {1, 2}) {
        for (const auto& [file, rows] : QList<QPair<QString, int>>{{"Lehrer", 0},
                                                                   {"Betriebe", 0},
                                                                   {"Klasse", 1},
                                                                   {"Schueler", 0},
                                                                   {"artikel", 0},
                                                                   {"Umgebungsschulen", 2},
                                                                   {"Laufbahn", 3}}) {
            const bool numbered =
                school > 1 && QStringList{"Lehrer", "Klasse", "Schueler"}.contains(file);
            heads << QStringLiteral("locked/rows: %1%2.txt – Schule %3 von 2")
                         .arg(file, numbered ? QString::number(school) : QString())
                         .arg(school);
            rowsToDo << rows;
        }
    }
    qsizetype file = 0;
    const QStringList samples = fileSamples(sampler.seen);
    for (const QString& sample : samples) {
        while (file < heads.size() && heads[file] != sample.section(u'|', 0, 0))
            ++file;
        QVERIFY2(file < heads.size(), qPrintable(sample + u'\n' + samples.join(u'\n')));
        QVERIFY2(sample.endsWith(QStringLiteral(" von %1 Zeilen").arg(rowsToDo[file])) &&
                     rowsOf(sample) <= rowsToDo[file],
                 qPrintable(sample));
    }
    QVERIFY(!f.window.pnlFortschritt->isVisible());
    QCOMPARE(stateOf(f.window), QStringLiteral("free/table"));
}

void TestWindow::progressMovesWhileLocked() {
    Fixture f(&largeSchool_);
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(QStringLiteral("schueler")));
    Sampler sampler(f.window);
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    const QStringList samples = fileSamples(sampler.seen);
    QVERIFY2(samples.size() >= 2, qPrintable(sampler.seen.join(u'\n')));
    // Painted in between, forward only, never beyond the count.
    const QString head = QStringLiteral("locked/rows: Schueler.txt – Schule 1 von 1|");
    int last = -1;
    for (const QString& sample : samples) {
        QVERIFY2(sample.startsWith(head) && sample.endsWith(QStringLiteral(" von 10.000 Zeilen")),
                 qPrintable(sample));
        const int rows = rowsOf(sample);
        QVERIFY2(rows > last && rows <= LargeStudents, qPrintable(sample));
        last = rows;
    }
    QVERIFY2(std::any_of(samples.begin(), samples.end(),
                         [](const QString& sample) {
                             return rowsOf(sample) > 0 && rowsOf(sample) < LargeStudents;
                         }),
             qPrintable(samples.join(u'\n')));
    QCOMPARE(f.messages.seen.value(0), at("locked/rows", selected(1, 1)));
    QCOMPARE(readLines(f.path() + QStringLiteral("Schueler.txt")).size(), LargeStudents + 1);
    QCOMPARE(stateOf(f.window), QStringLiteral("free/table"));
}

void TestWindow::cancelInTheMiddle_data() {
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("closing the window") << true;
}

void TestWindow::cancelInTheMiddle() {
    // Once the panel shows rows done, "Abbrechen" (or closing the window): the student file is
    // discarded after the current line, the previous one stays, and the window unlocks and says
    // so; closed, it goes once the export has ended.
    QFETCH(bool, byClosing);
    Fixture f(&largeSchool_);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(QStringLiteral("schueler")));
    const QString students = f.path() + QStringLiteral("Schueler.txt");
    QVERIFY(writePrevious(students));
    Sampler sampler(f.window);
    int cancelledAt = -1;
    sampler.onSample = [&] {
        if (cancelledAt >= 0 || f.window.pnlFortschritt->pgbFortschritt->value() == 0)
            return;
        cancelledAt = f.window.pnlFortschritt->pgbFortschritt->value();
        if (byClosing)
            QVERIFY(!f.window.close());
        else
            QTest::mouseClick(f.window.pnlFortschritt->btnAbbrechen, Qt::LeftButton);
        QVERIFY(!f.window.pnlFortschritt->btnAbbrechen->isEnabled());
    };
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    QVERIFY(cancelledAt > 0);
    QCOMPARE(f.messages.seen, QStringList{at("free/table", ExportCommands::CancelledMessage)});
    QCOMPARE(readBytes(students), QByteArray("alt\r\n"));
    QCOMPARE(filesIn(f.out.path()), QStringList{"Schueler.txt"});
    QCOMPARE(f.window.lockCalls, QList<bool>({false, true}));
    QCOMPARE(stateOf(f.window), QStringLiteral("free/table"));
    QVERIFY(!f.window.pnlFortschritt->isVisible());
    // Closed once its connections are.
    QTRY_COMPARE_WITH_TIMEOUT(f.window.isVisible(), !byClosing, WaitMs);
    // Stopped after the line that was current when the click came, which is at least as far
    // as the panel showed then.
    const QString report =
        QString::fromUtf8(readBytes(f.path() + QStringLiteral("Exportprotokoll.log")));
    const QRegularExpressionMatch discarded =
        QRegularExpression(QStringLiteral("Schueler.txt \\(Tabelle schueler, Schule 1 von 1\\): "
                                          "nach ([0-9]+) von 10000 Zeilen verworfen"))
            .match(report);
    QVERIFY2(discarded.hasMatch(), qPrintable(report));
    const int discardedAfter = discarded.captured(1).toInt();
    QVERIFY2(discardedAfter >= cancelledAt && discardedAfter < LargeStudents,
             qPrintable(
                 QStringLiteral("%1 rows shown, %2 written").arg(cancelledAt).arg(discardedAfter)));
    QVERIFY(report.contains(QStringLiteral("Ergebnis: Export abgebrochen.")));
}

void TestWindow::noTransactionOutlivesItsWork() {
    // The PostgreSQL driver runs a streamed query in a transaction of its own: after connecting,
    // browsing and every kind of export, none may stay open while the window sits idle.
    if (!TestDatabase::postgresAvailable())
        QSKIP(qPrintable(TestDatabase::postgresMissing()));
    const TestDatabase db =
        demoDatabase(TestDatabase::Backend::PostgreSql, QStringLiteral("windowIdle"), 3000, 2);
    Fixture f(&db);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(f.connect());
    QCOMPARE(idleTransactions(db), 0);
    for (const QString& entry : TFRMOrvandisDBImport::TableNames) {
        QVERIFY(f.selectEntry(entry));
        QVERIFY2(f.window.TableX.isOpen(), qPrintable(entry));
        QVERIFY(f.window.DBG1->model()->rowCount() > 0);
        // The rows of a large table are counted after its first rows show.
        QTRY_COMPARE_WITH_TIMEOUT(idleTransactions(db), 0, WaitMs);
    }
    QVERIFY(exportFrom(f.window, f.window.btnKomplExport));
    QVERIFY(!f.messages.seen.isEmpty());
    QCOMPARE(idleTransactions(db), 0);

    // Cancelled in the middle of the student file.
    f.messages.seen.clear();
    QVERIFY(f.selectEntry(QStringLiteral("schueler")));
    Sampler sampler(f.window);
    sampler.onSample = [&] {
        if (f.window.pnlFortschritt->pgbFortschritt->value() > 0 &&
            f.window.pnlFortschritt->btnAbbrechen->isEnabled())
            QTest::mouseClick(f.window.pnlFortschritt->btnAbbrechen, Qt::LeftButton);
    };
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    QCOMPARE(idleTransactions(db), 0);

    // Failed: the folder cannot take the file.
    f.messages.seen.clear();
    f.window.tbxPfad->setText(f.path() + QStringLiteral("fehlt/"));
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    QVERIFY(!f.messages.seen.isEmpty());
    QCOMPARE(idleTransactions(db), 0);
    QTest::qWait(200);
    QCOMPARE(idleTransactions(db), 0);
}

void TestWindow::problemLinesMessage() {
    // After the result message, one more names the problem lines and the report.
    const TestDatabase db = makeDatabase(
        schoolRows({7}, {7}, {7}) +
        QStringList{"update schueler set id_hauptadresse = 501, s_muttersprache = 'XYZ'"});
    Fixture f(&db);
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(QStringLiteral("schueler")));
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    const QString report = f.path() + QStringLiteral("Exportprotokoll.log");
    QCOMPARE(f.messages.seen,
             QStringList({at("locked/rows", selected(1, 1)),
                          at("free/table", ExportCommands::problemsMessage(1, report))}));
    QCOMPARE(f.messages.kinds.last(), Messenger::Kind::Warning);
    QVERIFY(QFile::exists(report));
}

// The result area's rows: the file, its lines and problem lines, its changes.
QList<QStringList> resultRows(const TFRMOrvandisDBImport& window) {
    const QTableWidget* table = window.areaErgebnis->tblDateien;
    QList<QStringList> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells;
    }
    return rows;
}

void TestWindow::resultAreaAfterFullExport() {
    // After a full export of the demo the messages are those of the command, and the result
    // area shows every file written with the report's counts; a second run compares with the
    // first, where the one student changed meanwhile shows. Its buttons open the report and the
    // folder.
    const TestDatabase db =
        demoDatabase(TestDatabase::Backend::Sqlite, QStringLiteral("windowResult"), 300, 2);
    Fixture f(&db);
    QList<QUrl> opened;
    f.window.setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QVERIFY(f.connect());
    const QString reportPath = f.path() + QStringLiteral("Exportprotokoll.log");
    for (const bool again : {false, true}) {
        f.messages.seen.clear();
        QVERIFY(exportFrom(f.window, f.window.btnKomplExport));
        const ExportResult& result = f.window.areaErgebnis->result();
        QVERIFY(result.problemLines > 0);
        QCOMPARE(f.messages.seen,
                 QStringList({at("free/table", SeveralSchools), at("locked/rows", allWritten(1, 2)),
                              at("locked/rows", allWritten(2, 2)),
                              at("free/table", ExportCommands::problemsMessage(result.problemLines,
                                                                               reportPath))}));
        QVERIFY(f.window.areaErgebnis->isVisible());
        QCOMPARE(f.window.areaErgebnis->lblErgebnis->text(),
                 QStringLiteral("Export abgeschlossen: 14 Dateien geschrieben, %1 Zeilen mit "
                                "Problemen (siehe Protokoll).")
                     .arg(result.problemLines));
        const QString report = QString::fromUtf8(readBytes(reportPath));
        const QList<QStringList> rows = resultRows(f.window);
        QStringList written;
        for (const QStringList& row : rows) {
            // The report's overview line of the file, and its change line.
            const QRegularExpression overview(
                QStringLiteral("\n  %1: %2 Zeilen? geschrieben, %3 mit Problemen\n")
                    .arg(QRegularExpression::escape(row[0]), row[1], row[2]));
            QVERIFY2(overview.match(report).hasMatch(), qPrintable(row.join(u'|')));
            QVERIFY2(report.contains(QStringLiteral("Gegenüber der vorigen Fassung: ") + row[3]),
                     qPrintable(row.join(u'|')));
            written << row[0].section(QStringLiteral(" ("), 0, 0);
            // The second school repeats the files that no school filters.
            const bool repeated = row[3].startsWith(QStringLiteral("dieselben Zeilen wie für "
                                                                   "Schule 1"));
            QString expected = QStringLiteral("keine vorige Fassung");
            // Without "multiple Schulen" every school's student file holds the student.
            if (again)
                expected = row[0].startsWith(QStringLiteral("Schueler"))
                               ? QStringLiteral("0 neu, 0 entfallen, 1 geändert")
                               : QStringLiteral("0 neu, 0 entfallen, 0 geändert");
            QVERIFY2(row[3] == expected || (repeated && !row[0].contains(u"Schule 1 ")),
                     qPrintable(row.join(u'|')));
        }
        written.removeDuplicates();
        written.sort();
        QCOMPARE(written, filesIn(f.out.path()));
        QCOMPARE(rows.size(), 14);
        // One student changes before the second run.
        db.exec({QStringLiteral("update schueler set name_1 = 'Geändert' where pu_id = (select "
                                "min(pu_id) from schueler)")});
    }

    QVERIFY(f.window.areaErgebnis->btnProtokoll->isEnabled());
    QVERIFY(f.window.areaErgebnis->btnOrdner->isEnabled());
    QTest::mouseClick(f.window.areaErgebnis->btnProtokoll, Qt::LeftButton);
    QTest::mouseClick(f.window.areaErgebnis->btnOrdner, Qt::LeftButton);
    QCOMPARE(opened,
             QList<QUrl>({QUrl::fromLocalFile(reportPath), QUrl::fromLocalFile(f.out.path())}));
}

void TestWindow::resultAreaAfterCancel() {
    // A full export cancelled in the student file: the box says what it always said, the
    // result area names the files this command had already replaced and the one discarded.
    Fixture f(&largeSchool_);
    QVERIFY(f.connect());
    Sampler sampler(f.window);
    sampler.onSample = [&] {
        if (f.window.pnlFortschritt->btnAbbrechen->isEnabled() &&
            f.window.pnlFortschritt->pgbFortschritt->value() > 0 &&
            f.window.pnlFortschritt->lblFortschritt->text().startsWith(u"Schueler.txt"))
            QTest::mouseClick(f.window.pnlFortschritt->btnAbbrechen, Qt::LeftButton);
    };
    QVERIFY(exportFrom(f.window, f.window.btnKomplExport));
    // The files already replaced hold a line with a problem, which the last message names.
    QCOMPARE(
        f.messages.seen,
        QStringList({at("free/table", ExportCommands::CancelledMessage),
                     at("free/table", ExportCommands::problemsMessage(
                                          1, f.path() + QStringLiteral("Exportprotokoll.log")))}));
    QCOMPARE(f.window.areaErgebnis->lblErgebnis->text(),
             QStringLiteral("Export abgebrochen. Bereits ersetzt: Lehrer.txt, Betriebe.txt, "
                            "Klasse.txt. Verworfen: Schueler.txt; die vorherige Fassung bleibt."));
    QCOMPARE(resultRows(f.window).size(), 3);
    QCOMPARE(filesIn(f.out.path()), QStringList({"Betriebe.txt", "Klasse.txt", "Lehrer.txt"}));
}

void TestWindow::closeEndsProgram() {
    // Before any connection, "Programm beenden" ends the message loop at once.
    TFRMOrvandisDBImport window;
    window.show();
    // The click is queued before the message loop starts and is delivered in its first round.
    // Clicking directly would come too early for exec(), which would then go on waiting.
    QTimer::singleShot(0, window.btnClose, [&] { window.btnClose->click(); });
    QCOMPARE(QApplication::exec(), 0);
}

void TestWindow::folderWithoutSeparator_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("files");
    // Relative to the export folder, which holds a folder "neu".
    QTest::newRow("existing folder without separator")
        << "neu" << QStringList{"neu/Exportprotokoll.log", "neu/Umgebungsschulen.txt"};
    QTest::newRow("existing folder with separator")
        << "neu/" << QStringList{"neu/Exportprotokoll.log", "neu/Umgebungsschulen.txt"};
    QTest::newRow("no folder: a prefix of the names")
        << "alt_" << QStringList{"alt_Exportprotokoll.log", "alt_Umgebungsschulen.txt"};
    // A folder "neu" exists, but "ne" is not its name. Only a complete folder name counts as a
    // folder; a beginning of one remains a prefix.
    QTest::newRow("prefix that starts like the folder")
        << "ne" << QStringList{"neExportprotokoll.log", "neUmgebungsschulen.txt"};
}

void TestWindow::folderWithoutSeparator() {
    QFETCH(QString, typed);
    QFETCH(QStringList, files);
    Fixture f(&oneSchool_);
    QVERIFY(QDir(f.out.path()).mkdir(QStringLiteral("neu")));
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(QStringLiteral("schule")));
    f.window.tbxPfad->setText(f.path() + typed);
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    QCOMPARE(f.messages.seen, QStringList{at("locked/rows", selected(1, 1))});
    QStringList written;
    QDirIterator it(f.out.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(f.out.path()).relativeFilePath(it.next());
    written.sort();
    QCOMPARE(written, files);
    // The box keeps what was typed.
    QCOMPARE(f.window.tbxPfad->text(), f.path() + typed);
}

void TestWindow::successfulExportRemembersFolder() {
    // Kept for a start where the program's folder cannot be written; a failed export keeps
    // the folder remembered before.
    QSettings settings(QStringLiteral("Orvandis"), QStringLiteral("Orvandis Export"));
    settings.clear();
    const QString noProgramFolder = QStringLiteral("/nirgendwo/bin");
    Fixture f(&oneSchool_);
    QVERIFY(f.connect());
    QVERIFY(f.selectEntry(QStringLiteral("schule")));
    f.window.tbxPfad->setText(f.path() + QStringLiteral("alt_"));
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    QCOMPARE(startExportPath(noProgramFolder), f.path());

    QTemporaryDir other;
    f.window.tbxPfad->setText(other.filePath(QStringLiteral("gibtsnicht/")));
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    QCOMPARE(f.messages.seen.value(1), at("locked/rows", CannotCreate));
    QCOMPARE(startExportPath(noProgramFolder), f.path());
    settings.clear();
}

void TestWindow::secondWindowIntoTheSameFolder() {
    // While one window writes the large student file, a second window starts a full export
    // into the same folder, typed without its separator: refused before anything is counted,
    // locked or written; the first export goes on undisturbed. Afterwards the folder is free.
    Fixture first(&largeSchool_);
    Fixture second(&oneSchool_);
    QVERIFY(first.connect());
    QVERIFY(second.connect());
    QVERIFY(first.selectEntry(QStringLiteral("schueler")));
    second.window.tbxPfad->setText(first.out.path());
    Sampler sampler(first.window);
    QSignalSpy secondEnded(&second.window, &TFRMOrvandisDBImport::exportFinished);
    bool tried = false;
    sampler.onSample = [&] {
        if (tried || first.window.pnlFortschritt->pgbFortschritt->value() == 0)
            return;
        tried = true;
        QTest::mouseClick(second.window.btnKomplExport, Qt::LeftButton);
    };
    // The first export holds the folder until its messages are answered: the second one meets
    // it however fast the first one writes.
    first.messages.onMessage = [&](const QString&) {
        if (tried)
            QVERIFY(QTest::qWaitFor([&] { return !secondEnded.isEmpty(); }, WaitMs));
    };
    QVERIFY(exportFrom(first.window, first.window.btnExport));
    QVERIFY(tried);
    QCOMPARE(secondEnded.size(), 1);
    QCOMPARE(second.messages.seen.size(), 1);
    const QString refused = second.messages.seen.first();
    QVERIFY2(
        refused.startsWith(at("free/table", QStringLiteral("In den Ordner %1 exportiert gerade "
                                                           "ein anderer Export")
                                                .arg(first.out.path()))),
        qPrintable(refused));
    QCOMPARE(second.messages.kinds, QList<Messenger::Kind>{Messenger::Kind::Error});
    QVERIFY(second.window.lockCalls.isEmpty());
    // The demo's students include rows with problems, which the last message counts.
    QCOMPARE(first.messages.seen.value(0), at("locked/rows", selected(1, 1)));
    QVERIFY2(first.messages.seen.size() == 2 &&
                 first.messages.seen[1].startsWith(QStringLiteral("free/table: In ")),
             qPrintable(first.messages.seen.join(u'\n')));
    QCOMPARE(filesIn(first.out.path()), QStringList{"Schueler.txt"});
    QCOMPARE(readLines(first.path() + QStringLiteral("Schueler.txt")).size(), LargeStudents + 1);
    const QString report =
        QString::fromUtf8(readBytes(first.path() + QStringLiteral("Exportprotokoll.log")));
    QVERIFY2(report.contains(QStringLiteral("Auswahl exportieren (Tabelle schueler)")) &&
                 !report.contains(QStringLiteral("vollständiger Export")),
             qPrintable(report));

    QVERIFY(exportFrom(second.window, second.window.btnKomplExport));
    QCOMPARE(second.messages.seen.value(1), at("locked/rows", allWritten(1, 1)));
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The include
// after it is required because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestWindow)
#include "test_window.moc"
