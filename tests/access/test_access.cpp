// The window for everyone: walked by keyboard alone (tab order, Tab out of the grid, Return,
// Escape, mnemonics), read through Qt's accessibility interfaces as a screen reader reads it
// (names, roles, labels and their fields, progress), and laid out so that no caption is cut from
// its minimum size up, with the desktop's font at its usual size and at 14 pt. test_access_scaled
// runs the layout again at twice the scale.
#include "DemoDatabase.h"
#include "ExportCommands.h"
#include "HauptForm.h"
#include "QtTranslations.h"
#include "TestDatabase.h"
#include "WindowWaits.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

struct Collect : Messenger {
    void show(Kind, const QString& text) override { seen << text; }
    QStringList seen;
};

// The window's controls that take the keyboard focus, by the names of their objects.
QStringList focusable(const QWidget& window) {
    QStringList names;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) && !control->objectName().isEmpty() &&
            !control->objectName().startsWith(u"qt_"))
            names << control->objectName();
    }
    return names;
}

QString focused() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(keiner)");
}

// Presses a key where the keyboard focus is, as the user does.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

// The names of the controls that Tab (or Shift+Tab) visits from the focus, until it comes back;
// a control that the focus mark does not surround is named so.
QStringList tabWalk(bool backwards) {
    const auto seen = [] {
        const QWidget* focus = QApplication::focusWidget();
        const auto* mark = focus ? focus->window()->findChild<QFocusFrame*>() : nullptr;
        return mark && mark->widget() == focus ? focused()
                                               : focused() + QStringLiteral(" (ohne Markierung)");
    };
    QStringList visited{seen()};
    for (int i = 0; i < 40; ++i) {
        press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        if (seen() == visited.first())
            return visited;
        visited << seen();
    }
    return visited << QStringLiteral("(kein Ende)");
}

QAccessibleInterface* accessibleOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// A result as a full export of one school leaves it, for the layout.
ExportResult sevenFiles() {
    ExportResult result;
    for (const QString& file : ExportCommands::FullExportTables) {
        ExportResult::File written;
        written.start.fileName = QStringLiteral("/srv/export/") + file + QStringLiteral(".txt");
        written.start.tableName = file;
        written.lines = 12345;
        written.changes.against = FileChanges::Against::Earlier;
        written.changes.added = 1000;
        result.written << written;
    }
    return result;
}

} // namespace

class TestAccess : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir_;
    TestDatabase small_;
    // Large enough that its student file is still being written when the test presses Escape.
    TestDatabase large_;
    static constexpr int WaitMs = 60000;

    // A shown, active window connected to a database, its messages caught.
    struct Fixture {
        TFRMOrvandisDBImport window;
        Collect messages;
        QTemporaryDir out;
        explicit Fixture(const TestDatabase& db) {
            window.setMessenger(messages);
            window.setDataSourceName(db.dsn());
            window.tbxPfad->setText(out.path() + u'/');
            window.show();
            window.activateWindow();
        }
        [[nodiscard]] bool ready() { return QTest::qWaitForWindowActive(&window); }
    };

private slots:
    void initTestCase();

    void keyboardWalk();
    void escapeCancelsExport();
    void mnemonics_data();
    void mnemonics();

    void accessibleNames_data();
    void accessibleNames();
    void everyControlNamed();
    void progressForScreenReaders();
    void gridCellsKeptApart();

    void captionsShowWhole_data();
    void captionsShowWhole();
    void smallScreen();

    void qtSpeaksGerman_data();
    void qtSpeaksGerman();
};

void TestAccess::initTestCase() {
    QVERIFY(settingsDir_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    small_ = demoDatabase(TestDatabase::Backend::Sqlite, QStringLiteral("accessSmall"), 20, 1);
    large_ = demoDatabase(TestDatabase::Backend::Sqlite, QStringLiteral("accessLarge"), 10000, 1);
}

void TestAccess::keyboardWalk() {
    // Return in the password box connects; Tab then walks the window in its order and wraps,
    // Shift+Tab the other way, the focus mark around each control; Tab leaves the grid, the arrow
    // keys move in it; Return on a focused button acts.
    Fixture f(small_);
    QVERIFY(f.ready());
    QCOMPARE(focused(), QStringLiteral("tbxBenutzername"));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("tbxPasswort"));
    QSignalSpy connected(&f.window, &TFRMOrvandisDBImport::connectFinished);
    press(Qt::Key_Return);
    QVERIFY(connected.wait(WaitMs));
    QVERIFY(f.window.TableX.isOpen());
    QCOMPARE(f.messages.seen, QStringList());
    // The panel gave the focus back.
    QCOMPARE(focused(), QStringLiteral("tbxPasswort"));

    f.window.tbxBenutzername->setFocus();
    const QStringList order = {
        "tbxBenutzername", "tbxPasswort",    "btnConnect",        "lbxTbl",         "DBG1",
        "tbxPfad",         "btnPfadWaehlen", "cbxPasswortMerken", "cbxMultischule", "btnExport",
        "btnKomplExport",  "btnClose"};
    QCOMPARE(tabWalk(false), order);
    QStringList backwards = order.mid(1);
    std::reverse(backwards.begin(), backwards.end());
    backwards.prepend(order.first());
    QCOMPARE(tabWalk(true), backwards);

    f.window.DBG1->setFocus(Qt::TabFocusReason);
    const QModelIndex first = f.window.DBG1->currentIndex();
    QVERIFY(first.isValid());
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    QCOMPARE(focused(), QStringLiteral("DBG1"));
    QCOMPARE(f.window.DBG1->currentIndex(), first.sibling(first.row() + 1, first.column() + 1));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("tbxPfad"));

    QStringList asked;
    f.window.setFolderChooser([&](const QString& start) {
        asked << start;
        return QString();
    });
    press(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("btnPfadWaehlen"));
    press(Qt::Key_Return);
    QCOMPARE(asked.size(), 1);
    press(Qt::Key_Enter);
    QCOMPARE(asked.size(), 2);
}

void TestAccess::escapeCancelsExport() {
    // Return on "Auswahl exportieren" starts the export and the panel's "Abbrechen" takes the
    // focus; Escape cancels it as "Abbrechen" does, and the focus goes back to the button.
    Fixture f(large_);
    QVERIFY(f.ready());
    QVERIFY(connectWindow(f.window));
    QSignalSpy opened(&f.window.TableX, &BrowseTable::opened);
    f.window.lbxTbl->setCurrentRow(1);
    QVERIFY(opened.wait(WaitMs));
    f.window.btnExport->setFocus();
    QSignalSpy ended(&f.window, &TFRMOrvandisDBImport::exportFinished);
    QString focusWhileExporting;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!f.window.exporting() || f.window.pnlFortschritt->pgbFortschritt->value() == 0 ||
            !focusWhileExporting.isEmpty())
            return;
        focusWhileExporting = focused();
        press(Qt::Key_Escape);
    });
    poll.start();
    press(Qt::Key_Return);
    QVERIFY(ended.wait(WaitMs));
    QCOMPARE(focusWhileExporting, QStringLiteral("btnAbbrechen"));
    QCOMPARE(f.messages.seen.value(0), ExportCommands::CancelledMessage);
    QVERIFY(f.window.areaErgebnis->result().outcome == ExportResult::Outcome::Cancelled);
    QCOMPARE(focused(), QStringLiteral("btnExport"));
}

void TestAccess::mnemonics_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("focusGoesTo");
    // The control whose caption carries the letter, and where Alt with it takes the focus; the
    // buttons' letters click them as well (not tried here: they connect, export or end).
    const auto row = [](const char* control, char letter, const char* focus) {
        QTest::newRow(control) << QString::fromLatin1(control) << QChar::fromLatin1(letter)
                               << QString::fromLatin1(focus);
    };
    row("lblBenutzernameDB", 'B', "tbxBenutzername");
    row("lblPW_DB", 'P', "tbxPasswort");
    row("lblExportpfad", 'F', "tbxPfad");
    row("cbxPasswortMerken", 'M', "cbxPasswortMerken");
    row("cbxMultischule", 'S', "cbxMultischule");
    row("btnConnect", 'V', "");
    row("btnKomplExport", 'X', "");
    row("btnClose", 'E', "");
    row("btnExport", 'A', "");
    row("btnAbbrechen", 'C', "");
    row("btnProtokoll", 'L', "");
    row("btnOrdner", 'O', "");
    row("areaErgebnis", 'G', "tblDateien");
}

void TestAccess::mnemonics() {
    // Every caption has its own letter.
    QFETCH(QString, control);
    QFETCH(QChar, letter);
    QFETCH(QString, focusGoesTo);
    TFRMOrvandisDBImport window;
    window.areaErgebnis->showResult(sevenFiles());
    const auto captionOf = [](const QWidget* widget) {
        const QString text = widget->property("text").toString();
        return text.isEmpty() ? widget->property("title").toString() : text;
    };
    const QWidget* captioned = window.findChild<QWidget*>(control);
    QVERIFY(captioned);
    const QString caption = captionOf(captioned);
    QCOMPARE(QKeySequence::mnemonic(caption), QKeySequence(Qt::ALT | letter.unicode()));
    for (const QWidget* other : window.findChildren<QWidget*>()) {
        const QString text = captionOf(other);
        if (other != captioned && !text.isEmpty())
            QVERIFY2(QKeySequence::mnemonic(text) != QKeySequence::mnemonic(caption),
                     qPrintable(other->objectName()));
    }
    if (focusGoesTo.isEmpty())
        return;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* check = qobject_cast<QCheckBox*>(window.findChild<QWidget*>(focusGoesTo));
    const bool checkedBefore = check && check->isChecked();
    QTest::keyClick(&window, Qt::Key(letter.unicode()), Qt::AltModifier);
    QCOMPARE(focused(), focusGoesTo);
    if (check)
        QTRY_COMPARE(check->isChecked(), !checkedBefore);
}

void TestAccess::accessibleNames_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    const auto row = [](const char* control, QAccessible::Role role, const QString& name,
                        const char* label = "") {
        QTest::newRow(control) << QString::fromLatin1(control) << int(role) << name
                               << QString::fromLatin1(label);
    };
    row("FRMOrvandisDBImport", QAccessible::Window, QStringLiteral("Orvandis Export Vers 1.0.0"));
    row("lblBenutzernameDB", QAccessible::StaticText, QStringLiteral("Benutzername:"));
    row("tbxBenutzername", QAccessible::EditableText, QStringLiteral("Benutzername"),
        "lblBenutzernameDB");
    row("lblPW_DB", QAccessible::StaticText, QStringLiteral("Passwort:"));
    row("tbxPasswort", QAccessible::EditableText, QStringLiteral("Passwort"), "lblPW_DB");
    row("btnConnect", QAccessible::Button, QStringLiteral("Verbindung mit DB herstellen"));
    row("lbxTbl", QAccessible::List, QStringLiteral("Tabellen"));
    row("DBG1", QAccessible::Table, QStringLiteral("Inhalt der Tabelle"));
    row("lblExportpfad", QAccessible::StaticText, QStringLiteral("Exportpfad:"));
    row("tbxPfad", QAccessible::EditableText, QStringLiteral("Exportpfad"), "lblExportpfad");
    row("btnPfadWaehlen", QAccessible::Button, QStringLiteral("Exportordner wählen"));
    row("cbxPasswortMerken", QAccessible::CheckBox, QStringLiteral("Passwort merken"));
    row("cbxMultischule", QAccessible::CheckBox, QStringLiteral("multiple Schulen"));
    row("btnExport", QAccessible::Button, QStringLiteral("Auswahl exportieren"));
    row("btnKomplExport", QAccessible::Button, QStringLiteral("vollständigen Export beginnen"));
    row("btnClose", QAccessible::Button, QStringLiteral("Programm beenden"));
    row("lblVerbindung", QAccessible::StaticText, QStringLiteral("Nicht verbunden"));
    row("pnlFortschritt", QAccessible::Grouping, QStringLiteral("Fortschritt"));
    row("pgbFortschritt", QAccessible::ProgressBar, QStringLiteral("Warten auf die Datenbank"));
    row("btnAbbrechen", QAccessible::Button, QStringLiteral("Abbrechen"));
    row("areaErgebnis", QAccessible::Grouping, QStringLiteral("Ergebnis des Exports"));
    row("tblDateien", QAccessible::Table, QStringLiteral("Geschriebene Dateien"));
    // Labelled by their group's title.
    row("btnProtokoll", QAccessible::Button, QStringLiteral("Protokoll öffnen"), "areaErgebnis");
    row("btnOrdner", QAccessible::Button, QStringLiteral("Ordner öffnen"), "areaErgebnis");
}

void TestAccess::accessibleNames() {
    // The role and German name a screen reader announces; a field is labelled by its label.
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, label);
    TFRMOrvandisDBImport window;
    window.pnlFortschritt->beginExport();
    window.areaErgebnis->showResult(sevenFiles());
    window.show();
    QWidget* widget =
        window.objectName() == control ? &window : window.findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* iface = accessibleOf(widget);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QStringList labels;
    for (const auto& [other, relation] : iface->relations(QAccessible::Label))
        labels << other->object()->objectName();
    QCOMPARE(labels, label.isEmpty() ? QStringList() : QStringList{label});
    if (const auto* buddyOf = window.findChild<QLabel*>(label))
        QCOMPARE(buddyOf->buddy(), widget);
}

void TestAccess::everyControlNamed() {
    // Whatever takes the keyboard focus has a name, also what shows only after an export.
    TFRMOrvandisDBImport window;
    window.areaErgebnis->showResult(sevenFiles());
    QStringList unnamed;
    const QStringList controls = focusable(window);
    for (const QString& control : controls) {
        QAccessibleInterface* iface = accessibleOf(window.findChild<QWidget*>(control));
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << control;
    }
    QVERIFY(controls.size() >= 15);
    QCOMPARE(unnamed, QStringList());
}

void TestAccess::progressForScreenReaders() {
    // While the student file is written, the bar's name says the file, the school and the rows
    // to do, its value the rows done.
    Fixture f(large_);
    QVERIFY(f.ready());
    QVERIFY(connectWindow(f.window));
    QSignalSpy opened(&f.window.TableX, &BrowseTable::opened);
    f.window.lbxTbl->setCurrentRow(1);
    QVERIFY(opened.wait(WaitMs));
    QStringList names;
    int lastValue = -1;
    int maximum = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QAccessibleInterface* bar = accessibleOf(f.window.pnlFortschritt->pgbFortschritt);
        if (!f.window.pnlFortschritt->isVisible() || !bar->valueInterface())
            return;
        if (!names.contains(bar->text(QAccessible::Name)))
            names << bar->text(QAccessible::Name);
        const int value = bar->valueInterface()->currentValue().toInt();
        if (value > 0) {
            lastValue = value;
            maximum = bar->valueInterface()->maximumValue().toInt();
        }
    });
    poll.start();
    QVERIFY(exportFrom(f.window, f.window.btnExport));
    QVERIFY2(names.contains(QStringLiteral("Schueler.txt – Schule 1 von 1, 10.000 Zeilen")),
             qPrintable(names.join(u'\n')));
    QVERIFY(lastValue > 0);
    QCOMPARE(maximum, 10000);
}

void TestAccess::gridCellsKeptApart() {
    // A screen reader keeps a persistent index per cell of the grid it read. Qt's hash of an
    // index crowds the cells of a table wider than 16 columns onto few values, and dropping
    // them when the grid changes its table (as every export does) then froze the window for
    // seconds; each cell of the grid must hash apart.
    Fixture f(small_);
    QVERIFY(f.ready());
    QVERIFY(connectWindow(f.window));
    const QAbstractItemModel* grid = f.window.DBG1->model();
    QVERIFY(grid->columnCount() > 16 && grid->rowCount() > 1);
    QSet<size_t> hashes;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column)
            hashes.insert(qHash(grid->index(row, column)));
    }
    QCOMPARE(hashes.size(), grid->rowCount() * grid->columnCount());
}

void TestAccess::captionsShowWhole_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("pointSize");
    for (const int points : {0, 14}) {
        const QString font =
            points ? QStringLiteral("%1 pt").arg(points) : QStringLiteral("desktop's font");
        for (const char* size : {"minimum", "start", "maximised"})
            QTest::newRow(qPrintable(font + u'/' + QString::fromLatin1(size)))
                << QString::fromLatin1(size) << points;
    }
}

void TestAccess::captionsShowWhole() {
    // Every caption gets at least the room it asks for, inside the window, and no control
    // covers another; with the progress panel and the result area shown.
    QFETCH(QString, size);
    QFETCH(int, pointSize);
    const QFont desktopFont = QApplication::font();
    if (pointSize) {
        QFont larger = desktopFont;
        larger.setPointSize(pointSize);
        QApplication::setFont(larger);
    }
    const auto restore = qScopeGuard([&] { QApplication::setFont(desktopFont); });
    TFRMOrvandisDBImport window;
    window.pnlFortschritt->beginExport();
    window.areaErgebnis->showResult(sevenFiles());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.font().pointSize(), qMax(8, QApplication::font().pointSize()));
    // The least the controls need: a smaller window scrolls (smallScreen).
    const QSize minimum = window.findChild<QWidget*>(QStringLiteral("inhalt"))->minimumSizeHint();
    QVERIFY(!minimum.isEmpty());
    QSize wanted = window.size();
    if (size == QStringLiteral("minimum"))
        wanted = minimum;
    else if (size == QStringLiteral("maximised"))
        wanted = QSize(1920, 1080).expandedTo(minimum);
    window.resize(wanted);
    QTRY_COMPARE(window.size(), wanted);

    QList<const QWidget*> shown;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window) || control->objectName().isEmpty() ||
            control->objectName() == QStringLiteral("focusMark"))
            continue;
        const QRect inWindow(control->mapTo(&window, QPoint(0, 0)), control->size());
        QVERIFY2(window.rect().contains(inWindow),
                 qPrintable(control->objectName() + QDebug::toString(inWindow) +
                            QDebug::toString(window.rect())));
        const auto* label = qobject_cast<const QLabel*>(control);
        const bool captioned =
            qobject_cast<const QAbstractButton*>(control) || (label && !label->text().isEmpty());
        if (captioned && !(label && label->wordWrap())) {
            const QSize needed = control->sizeHint();
            QVERIFY2(control->width() >= needed.width() && control->height() >= needed.height(),
                     qPrintable(control->objectName() + QDebug::toString(control->size()) +
                                QStringLiteral(" < ") + QDebug::toString(needed)));
        }
        if (control->parentWidget() == window.DBG1->parentWidget())
            shown << control;
    }
    // The panel lies over the grid, in its middle.
    for (const QWidget* control : shown) {
        for (const QWidget* other : shown) {
            const bool panelOverGrid = (control == window.pnlFortschritt && other == window.DBG1) ||
                                       (other == window.pnlFortschritt && control == window.DBG1);
            if (control != other && !panelOverGrid)
                QVERIFY2(!control->geometry().intersects(other->geometry()),
                         qPrintable(control->objectName() + u'/' + other->objectName()));
        }
    }
    QVERIFY(window.DBG1->geometry().contains(window.pnlFortschritt->geometry()));
    QVERIFY(qAbs(window.DBG1->geometry().center().x() -
                 window.pnlFortschritt->geometry().center().x()) <= 1);
    QVERIFY(qAbs(window.DBG1->geometry().center().y() -
                 window.pnlFortschritt->geometry().center().y()) <= 1);
}

void TestAccess::smallScreen() {
    // A window smaller than its controls need (640 x 420, as twice the scale makes a small
    // laptop's screen) scrolls: the controls keep their room, and each one Tab reaches is
    // scrolled into view.
    Fixture f(small_);
    QVERIFY(f.ready());
    QVERIFY(connectWindow(f.window));
    f.window.resize(640, 420);
    QTRY_COMPARE(f.window.size(), QSize(640, 420));
    const auto* scroll = f.window.findChild<QScrollArea*>(QStringLiteral("scrInhalt"));
    QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
    QCOMPARE(scroll->widget()->width(), scroll->widget()->minimumSizeHint().width());
    f.window.tbxBenutzername->setFocus();
    const QStringList visited = tabWalk(false);
    QCOMPARE(visited.size(), 12);
    for (const QString& name : visited) {
        const auto* control = f.window.findChild<QWidget*>(name);
        // Reached again in the order of the walk.
        while (focused() != name)
            press(Qt::Key_Tab);
        const QRect shown(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
        const QRect viewport = scroll->viewport()->rect();
        // A box shows where its cursor is, a view its current cell, as Qt scrolls to them.
        const QRect focus = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const bool ownFocus =
            focus != control->QWidget::inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const bool inView =
            ownFocus ? viewport.contains(
                           QRect(control->mapTo(scroll->viewport(), focus.topLeft()), focus.size()))
                     : viewport.contains(shown);
        QVERIFY2(inView, qPrintable(name + QDebug::toString(shown)));
    }
}

void TestAccess::qtSpeaksGerman_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    // The folder dialog, the buttons of boxes and dialogs, a box's context menu.
    QTest::newRow("folder dialog") << "QFileDialog"
                                   << "Look in:"
                                   << "Suchen in:";
    QTest::newRow("dialog button") << "QPlatformTheme"
                                   << "Cancel"
                                   << "Abbrechen";
    QTest::newRow("context menu") << "QLineEdit"
                                  << "&Undo"
                                  << "&Rückgängig";
}

void TestAccess::qtSpeaksGerman() {
    // Qt's own texts, once the program has loaded Qt's German translation.
    QFETCH(QString, context);
    QFETCH(QString, english);
    QFETCH(QString, german);
    static const bool installed = installQtTranslations(*QCoreApplication::instance());
    QVERIFY2(installed, "qtbase_de is missing (Debian: qt6-translations-l10n)");
    QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(english)), german);
}

QTEST_MAIN(TestAccess)
#include "test_access.moc"
