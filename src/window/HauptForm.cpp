#include "HauptForm.h"

#include "CaptionFit.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "DefaultPassword.h"
#include "ExportPath.h"
#include "ExportPathStart.h"
#include "ExportTables.h"
#include "FileProtection.h"
#include "PasswordMemory.h"
#include "ProgramIcon.h"
#include "TimeLimits.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <exception>

namespace {

// The window is laid out for Tahoma 8 pt. Linux desktops rarely have it; Debian's Wine fonts
// bring a metric-compatible one, which is registered when the system has no Tahoma of its own.
// Without either, the system's fallback font is used.
QFont windowFont() {
    const QString family = QStringLiteral("Tahoma");
    if (!QFontDatabase::hasFamily(family)) {
        for (const char* file :
             {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
            if (QFile::exists(QString::fromLatin1(file)))
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        }
    }
    return QFont(family, 8);
}

const QString ClassOverviewQuery = QStringLiteral(
    "SELECT klasse.kl_id, klasse.klasse, lehrer.name_1, lehrer.name_2\n"
    "FROM ((kl_ls INNER JOIN klasse ON kl_ls.kl_id = klasse.kl_id) INNER JOIN unterricht ON "
    "kl_ls.ls_id = unterricht.ls_id) INNER JOIN lehrer ON unterricht.le_id = lehrer.le_id\n"
    "GROUP BY klasse.kl_id, klasse.klasse, lehrer.name_1, lehrer.name_2;");
const QString WorkQuery = QStringLiteral("Select * from klasse");
const QString FirstBrowseTable = QStringLiteral("lehrer");
const QString CareerEntry = QStringLiteral("Laufbahn");
const QString CareerTable = QStringLiteral("schue_sc");

constexpr int ListItemHeight = 13;

// Over the middle of the grid, which is empty while an export runs; the panel keeps its place
// when the window is resized, like every control but the grid and the list.
const QRect ProgressPanelRect(277, 260, 400, 100);

// While an export runs inside a click handler, the window lets its events through between two
// lines and while the database keeps it waiting: the user's clicks and keys reach the progress
// panel ("Abbrechen") and other windows (the message boxes) only. Closing the window cancels.
class ExportInputGuard : public QObject {
public:
    ExportInputGuard(QWidget* window, QWidget* panel) : window_(window), panel_(panel) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ExportInputGuard() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        const auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == window_ && widget != panel_ &&
               !panel_->isAncestorOf(widget);
    }

private:
    QWidget* window_;
    QWidget* panel_;
};

// Masks the password with "*" whatever the platform's style would use.
class PasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Rows of the fixed item height of the table list.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(ListItemHeight);
        return size;
    }
};

// Controls whose caption must show whole: labels, buttons and the check box.
bool hasCaption(const QWidget* control) {
    return qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractButton*>(control);
}

template <typename Control> Control* named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

const QString TFRMOrvandisDBImport::Caption = QStringLiteral("Orvandis Export Vers 1.0.0");
const QSize TFRMOrvandisDBImport::DesignSize(828, 582);
const QStringList TFRMOrvandisDBImport::TableNames = exportTableNames();

TFRMOrvandisDBImport::TFRMOrvandisDBImport(QWidget* parent)
    : QWidget(parent),
      // Created in tab order, so that the focus chain starts out as the tab order.
      DBG1(named(new QTableView(this), "DBG1")), lbxTbl(named(new QListWidget(this), "lbxTbl")),
      btnExport(named(new QPushButton(QStringLiteral("Auswahl exportieren"), this), "btnExport")),
      btnConnect(named(new QPushButton(QStringLiteral("Verbindung mit DB herstellen"), this),
                       "btnConnect")),
      tbxBenutzername(named(new QLineEdit(defaultDatabaseUser(), this), "tbxBenutzername")),
      tbxPasswort(named(new QLineEdit(this), "tbxPasswort")),
      tbxPfad(named(new QLineEdit(this), "tbxPfad")),
      btnKomplExport(named(new QPushButton(QStringLiteral("vollständigen Export beginnen"), this),
                           "btnKomplExport")),
      btnClose(named(new QPushButton(QStringLiteral("Programm beenden"), this), "btnClose")),
      cbxMultischule(
          named(new QCheckBox(QStringLiteral("multiple Schulen"), this), "cbxMultischule")),
      cbxPasswortMerken(
          named(new QCheckBox(QStringLiteral("Passwort merken"), this), "cbxPasswortMerken")),
      lblBenutzernameDB(
          named(new QLabel(QStringLiteral("Benutzername:"), this), "lblBenutzernameDB")),
      lblPW_DB(named(new QLabel(QStringLiteral("Passwort:"), this), "lblPW_DB")),
      lblExportpfad(named(new QLabel(QStringLiteral("Exportpfad:"), this), "lblExportpfad")),
      pnlFortschritt(new ProgressPanel(this)), DS1(*TableX.model()),
      Query1(QStringLiteral("Query1")), Querytmp(QStringLiteral("Querytmp")),
      passwordStyle_(std::make_unique<PasswordStyle>()),
      dataSourceName_(QString::fromLatin1(db::ConnectionString::DefaultDataSource)) {
    setObjectName(QStringLiteral("FRMOrvandisDBImport"));
    setWindowTitle(Caption);
    setWindowIcon(programIcon());
    setFont(windowFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);

    placements_ = {
        {lblBenutzernameDB, {1, 13, 73, 13}, {}},
        {lblPW_DB, {196, 13, 48, 13}, {}},
        {lblExportpfad, {16, 44, 58, 13}, {}},
        {tbxBenutzername, {80, 8, 97, 21}, {}},
        {tbxPasswort, {250, 8, 71, 21}, {}},
        {btnConnect, {327, 8, 170, 25}, {}},
        {btnKomplExport, {503, 7, 182, 25}, {}},
        {btnClose, {691, 8, 126, 25}, {}},
        {tbxPfad, {80, 38, 620, 21}, {}},
        {cbxPasswortMerken, {706, 40, 111, 17}, {}},
        {cbxMultischule, {8, 75, 97, 17}, {}},
        {btnExport, {8, 98, 121, 24}, {}},
        {lbxTbl, {8, 128, 121, 451}, Qt::BottomEdge},
        {DBG1, {135, 72, 685, 507}, Qt::RightEdge | Qt::BottomEdge},
    };
    resize(DesignSize);
    move(0, 0);
    placeControls();

    const QList<QWidget*> tabOrder = {
        DBG1,
        lbxTbl,
        btnExport,
        btnConnect,
        tbxBenutzername,
        tbxPasswort,
        cbxPasswortMerken,
        tbxPfad,
        btnKomplExport,
        btnClose,
        cbxMultischule,
    };
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    pnlFortschritt->setGeometry(ProgressPanelRect);

    // Inside the path box, so that the layout keeps its places.
    actPfadWaehlen = tbxPfad->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                        QLineEdit::TrailingPosition);
    actPfadWaehlen->setObjectName(QStringLiteral("actPfadWaehlen"));
    actPfadWaehlen->setToolTip(QStringLiteral("Exportordner wählen"));
    folderChooser_ = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Exportordner wählen"),
                                                 start);
    };

    tbxPasswort->setEchoMode(QLineEdit::Password);
    tbxPasswort->setStyle(passwordStyle_.get());
    tbxPasswort->setText(defaultDatabasePassword());
    passwordMemory_ = new PasswordMemory(
        tbxBenutzername, tbxPasswort, cbxPasswortMerken, [this] { return dataSourceName_; }, this);
    connect(passwordMemory_, &PasswordMemory::warning, this,
            [this](const QString& text) { messenger_->show(Messenger::Kind::Warning, text); });
    // Once the window is up, and to the messenger then set.
    QTimer::singleShot(0, this, [this] {
        if (const QString problem = FileProtection::settingProblem(); !problem.isEmpty())
            messenger_->show(Messenger::Kind::Warning, problem + FileProtection::OwnerOnlyInstead);
    });

    lbxTbl->setItemDelegate(new FixedHeightDelegate(lbxTbl));
    lbxTbl->setUniformItemSizes(true);
    lbxTbl->setEnabled(false);
    btnExport->setEnabled(false);
    btnKomplExport->setEnabled(false);

    DBG1->verticalHeader()->setDefaultSectionSize(DBG1->fontMetrics().height() + 4);
    DS1.setGrid(DBG1);

    connect(btnConnect, &QPushButton::clicked, this, &TFRMOrvandisDBImport::btnConnectClick);
    connect(actPfadWaehlen, &QAction::triggered, this, &TFRMOrvandisDBImport::actPfadWaehlenClick);
    connect(btnClose, &QPushButton::clicked, this, &TFRMOrvandisDBImport::btnCloseClick);
    connect(btnExport, &QPushButton::clicked, this, &TFRMOrvandisDBImport::btnExportClick);
    connect(btnKomplExport, &QPushButton::clicked, this,
            &TFRMOrvandisDBImport::btnKomplExportClick);
    connect(pnlFortschritt, &ProgressPanel::cancelClicked, this,
            &TFRMOrvandisDBImport::btnAbbrechenClick);
    // A new selection by mouse or keyboard shows its table; a click on the entry that is
    // already selected shows it too when the grid does not show it yet.
    connect(lbxTbl, &QListWidget::currentRowChanged, this, &TFRMOrvandisDBImport::lbxTblClick);
    connect(lbxTbl, &QListWidget::itemClicked, this, &TFRMOrvandisDBImport::listClicked);

    FormCreate();
    DBG1->setFocus();
}

TFRMOrvandisDBImport::~TFRMOrvandisDBImport() {
    // The grid goes with the window's children, after the data sets it shows.
    DS1.setGrid(nullptr);
    DBG1->setModel(nullptr);
    tbxPasswort->setStyle(nullptr);
}

void TFRMOrvandisDBImport::FormCreate() {
    lbxTbl->addItems(TableNames);
    TableX.setTableName(FirstBrowseTable);
    Query1.setSql(ClassOverviewQuery);
    Querytmp.setSql(WorkQuery);
    tbxPfad->setText(startExportPath(QCoreApplication::applicationDirPath()));
}

QString TFRMOrvandisDBImport::browseTableFor(const QString& entry) {
    return entry == CareerEntry ? CareerTable : entry;
}

void TFRMOrvandisDBImport::placeControls() {
    const int dx = width() - DesignSize.width();
    const int dy = height() - DesignSize.height();
    QList<QRect> rects;
    for (const Placement& p : placements_) {
        QRect r = p.designRect;
        if (p.anchors.testFlag(Qt::RightEdge))
            r.setWidth(qMax(0, r.width() + dx));
        if (p.anchors.testFlag(Qt::BottomEdge))
            r.setHeight(qMax(0, r.height() + dy));
        rects.append(r);
    }
    for (qsizetype i = 0; i < placements_.size(); ++i) {
        QWidget* control = placements_[i].control;
        if (!hasCaption(control))
            continue;
        QList<QRect> others = rects;
        others.removeAt(i);
        rects[i] = fitCaption(rects[i], control->sizeHint().width(), others, width());
    }
    for (qsizetype i = 0; i < placements_.size(); ++i)
        placements_[i].control->setGeometry(rects[i]);
}

void TFRMOrvandisDBImport::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void TFRMOrvandisDBImport::btnConnectClick() {
    try {
        // Connecting closes what each data set had open.
        const QString connectionString = db::ConnectionString::withConnectTimeout(
            db::ConnectionString::build(tbxPasswort->text(), tbxBenutzername->text(),
                                        dataSourceName_),
            timeLimitsFromSettings().loginSeconds);
        TableX.connect(connectionString);
        TableX.open();
        // Both results are small and read whole at once: an open streamed result holds a
        // cursor and a transaction on the server for as long as it is open.
        Query1.connect(connectionString);
        Query1.open();
        Query1.readRest();
        Querytmp.connect(connectionString);
        Querytmp.open();
        Querytmp.readRest();
        lookupConnections_.setConnectionString(connectionString);
        lbxTbl->setEnabled(true);
        {
            // Selecting the first entry does not change the browse table.
            const QSignalBlocker quiet(lbxTbl);
            lbxTbl->setCurrentRow(0);
        }
        btnExport->setEnabled(true);
        btnKomplExport->setEnabled(true);
        passwordMemory_->connected();
    } catch (const std::exception&) {
        // The database's reason is not shown; it may name the user.
        messenger_->show(Messenger::Kind::Error, ExportCommands::ConnectFailedMessage);
    }
}

void TFRMOrvandisDBImport::lbxTblClick() {
    const int index = lbxTbl->currentRow();
    if (index < 0)
        return;
    TableX.setTableName(browseTableFor(lbxTbl->item(index)->text()));
    try {
        TableX.open();
    } catch (const db::DbError& e) {
        messenger_->show(Messenger::Kind::Error, e.message());
    }
}

void TFRMOrvandisDBImport::listClicked() {
    const QListWidgetItem* item = lbxTbl->currentItem();
    if (item && (!TableX.isOpen() || TableX.tableName() != browseTableFor(item->text())))
        lbxTblClick();
}

void TFRMOrvandisDBImport::btnCloseClick() {
    QCoreApplication::quit();
}

void TFRMOrvandisDBImport::LockFrm(bool enabled) {
    const std::initializer_list<QWidget*> locked = {lbxTbl,     btnExport, btnKomplExport, DBG1,
                                                    btnConnect, btnClose,  tbxPfad};
    for (QWidget* control : locked)
        control->setEnabled(enabled);
    // Unlocked means no file is being written any more.
    if (enabled)
        pnlFortschritt->hide();
}

void TFRMOrvandisDBImport::showRowQuery(bool rowQuery) {
    DS1.setDataSet(rowQuery ? DataSource::DataSet::RowQuery : DataSource::DataSet::BrowseTable);
}

ExportCommands TFRMOrvandisDBImport::exportCommands() {
    ExportCommands commands(Querytmp, Query1, *messenger_, this);
    commands.askLookupsAheadOn(lookupConnections_);
    commands.setStatementTimeout(timeLimitsFromSettings().statementSeconds,
                                 statementTimeoutSetting());
    return commands;
}

int TFRMOrvandisDBImport::TFRMCheckAnzSchulen() {
    return exportCommands().TFRMCheckAnzSchulen();
}

void TFRMOrvandisDBImport::actPfadWaehlenClick() {
    const QString folder = folderChooser_(exportFolderOf(resolvedExportPath(tbxPfad->text())));
    if (!folder.isEmpty())
        tbxPfad->setText(folder.endsWith(u'/') ? folder : folder + u'/');
}

void TFRMOrvandisDBImport::runExport(const std::function<bool(ExportCommands&)>& command) {
    if (exporting_)
        return;
    exporting_ = true;
    cancelRequested_ = false;
    closeAfterExport_ = false;
    pnlFortschritt->beginExport();
    const ExportInputGuard guard(this, pnlFortschritt);
    ExportCommands commands = exportCommands();
    const QString exportPath = tbxPfad->text();
    if (command(commands))
        rememberExportFolder(exportPath);
    // Whatever the export ended with, no result stays open on the server.
    Query1.close();
    Querytmp.close();
    lookupConnections_.close();
    exporting_ = false;
    pnlFortschritt->hide();
    if (closeAfterExport_)
        close();
}

void TFRMOrvandisDBImport::btnExportClick() {
    const QListWidgetItem* selected = lbxTbl->currentItem();
    const QString table = selected ? selected->text() : QString();
    runExport([&](ExportCommands& commands) {
        return commands.exportSelected(tbxPfad->text(), table, cbxMultischule->isChecked());
    });
}

void TFRMOrvandisDBImport::btnKomplExportClick() {
    runExport([&](ExportCommands& commands) {
        return commands.exportAll(tbxPfad->text(), cbxMultischule->isChecked());
    });
}

void TFRMOrvandisDBImport::btnAbbrechenClick() {
    if (!exporting_)
        return;
    cancelRequested_ = true;
    pnlFortschritt->showCancelling();
}

void TFRMOrvandisDBImport::closeEvent(QCloseEvent* event) {
    if (exporting_) {
        // The export runs below this event; it stops after its current line, and the window
        // closes once it has cleaned up.
        closeAfterExport_ = true;
        btnAbbrechenClick();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TFRMOrvandisDBImport::fileStarted(const ExportFileStart& file) {
    pnlFortschritt->fileStarted(file);
}

void TFRMOrvandisDBImport::rowsDone(int rows) {
    pnlFortschritt->rowsDone(rows);
}

void TFRMOrvandisDBImport::waiting() {
    pnlFortschritt->waiting();
}
