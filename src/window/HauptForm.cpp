#include "HauptForm.h"

#include "CaptionFit.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "DefaultPassword.h"
#include "ExportPath.h"
#include "ExportPathStart.h"
#include "ExportTables.h"
#include "FileProtection.h"
#include "LeftBehind.h"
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
#include <QSignalBlocker>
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

// How often the window looks at a running export; also how often its progress repaints.
constexpr int ExportWatchMs = 100;
// How long closing waits for the connections to say goodbye before it leaves them behind.
constexpr int ReleaseGraceMs = 1000;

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
      passwordStyle_(std::make_unique<PasswordStyle>()),
      threadMessenger_(*this, [this]() -> Messenger& { return *messenger_; }), frontEnd_(*this),
      dataSourceName_(QString::fromLatin1(db::ConnectionString::DefaultDataSource)),
      databaseThread_(std::make_unique<DatabaseThread>(this)) {
    TableX.setDatabaseThread(databaseThread_.get());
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
    // The database's own words, as a browse failure always showed them.
    connect(&TableX, &BrowseTable::failed, this,
            [this](const QString& message) { messenger_->show(Messenger::Kind::Error, message); });
    exportTimer_.setInterval(ExportWatchMs);
    connect(&exportTimer_, &QTimer::timeout, this, &TFRMOrvandisDBImport::watchExport);

    FormCreate();
    DBG1->setFocus();
}

TFRMOrvandisDBImport::~TFRMOrvandisDBImport() {
    // The grid goes with the window's children, after the data sets it shows.
    DS1.setGrid(nullptr);
    DBG1->setModel(nullptr);
    tbxPasswort->setStyle(nullptr);
}

// What a connection attempt works on, on the database thread, and hands back: the row and the
// work query, how far it got and why it failed.
struct TFRMOrvandisDBImport::Connecting {
    QString connectionString;
    std::unique_ptr<db::QueryDataSet> query1;
    std::unique_ptr<db::QueryDataSet> querytmp;
    bool succeeded = false;
    // Whether the browse table opened before the failure.
    bool tableOpen = false;
};

void TFRMOrvandisDBImport::FormCreate() {
    lbxTbl->addItems(TableNames);
    TableX.setTableName(FirstBrowseTable);
    newQueries();
    tbxPfad->setText(startExportPath(QCoreApplication::applicationDirPath()));
}

void TFRMOrvandisDBImport::newQueries() {
    Query1 = std::make_unique<db::QueryDataSet>(QStringLiteral("Query1"));
    Querytmp = std::make_unique<db::QueryDataSet>(QStringLiteral("Querytmp"));
    Query1->setSql(ClassOverviewQuery);
    Querytmp->setSql(WorkQuery);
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
    if (connecting_ || exporting())
        return;
    connecting_ = true;
    const auto attempt = std::make_shared<Connecting>();
    attempt->connectionString = db::ConnectionString::withConnectTimeout(
        db::ConnectionString::build(tbxPasswort->text(), tbxBenutzername->text(), dataSourceName_),
        timeLimitsFromSettings().loginSeconds);
    attempt->query1 = std::move(Query1);
    attempt->querytmp = std::move(Querytmp);
    // Closes the browse table first; it opens the table it names now.
    const BrowseTable::Reading reading = TableX.beginOpen();
    btnConnect->setEnabled(false);
    pnlFortschritt->beginConnecting();
    DatabaseThread* const thread = databaseThread_.get();
    thread->run([this, thread, attempt, reading](DatabaseThread::Session& session) {
        const QString& cs = attempt->connectionString;
        try {
            session.table.connect(cs);
            const QString failure = reading.read(session);
            if (!failure.isEmpty())
                throw db::DbError(failure);
            attempt->tableOpen = true;
            // Both results are small and read whole at once: an open streamed result holds a
            // cursor and a transaction on the server for as long as it is open.
            attempt->query1->connect(cs);
            attempt->query1->open();
            attempt->query1->readRest();
            attempt->querytmp->connect(cs);
            attempt->querytmp->open();
            attempt->querytmp->readRest();
            attempt->succeeded = true;
        } catch (const std::exception&) {
            // The database's reason is not shown; it may name the user.
        }
        thread->answer([this, attempt] { connected(*attempt); });
    });
}

void TFRMOrvandisDBImport::connected(Connecting& attempt) {
    Query1 = std::move(attempt.query1);
    Querytmp = std::move(attempt.querytmp);
    connecting_ = false;
    btnConnect->setEnabled(true);
    pnlFortschritt->hide();
    if (attempt.succeeded) {
        connectionString_ = attempt.connectionString;
        lbxTbl->setEnabled(true);
        {
            // Selecting the first entry does not change the browse table.
            const QSignalBlocker quiet(lbxTbl);
            lbxTbl->setCurrentRow(0);
        }
        btnExport->setEnabled(true);
        btnKomplExport->setEnabled(true);
        passwordMemory_->connected();
    } else {
        if (!attempt.tableOpen)
            TableX.close();
        messenger_->show(Messenger::Kind::Error, ExportCommands::ConnectFailedMessage);
    }
    emit connectFinished();
}

void TFRMOrvandisDBImport::leaveDatabaseThreadBehind() {
    databaseThread_->leaveBehind();
    LeftBehind::keep(std::move(databaseThread_));
    databaseThread_ = std::make_unique<DatabaseThread>(this);
    TableX.setDatabaseThread(databaseThread_.get());
    TableX.close();
}

void TFRMOrvandisDBImport::lbxTblClick() {
    const int index = lbxTbl->currentRow();
    if (index < 0 || connecting_ || exporting())
        return;
    TableX.setTableName(browseTableFor(lbxTbl->item(index)->text()));
    TableX.open();
}

void TFRMOrvandisDBImport::listClicked() {
    const QListWidgetItem* item = lbxTbl->currentItem();
    if (item && ((!TableX.isOpen() && !TableX.isOpening()) ||
                 TableX.tableName() != browseTableFor(item->text())))
        lbxTblClick();
}

void TFRMOrvandisDBImport::btnCloseClick() {
    // The program ends with its window, once the connections are closed.
    close();
}

void TFRMOrvandisDBImport::LockFrm(bool enabled) {
    const std::initializer_list<QWidget*> locked = {lbxTbl,     btnExport, btnKomplExport, DBG1,
                                                    btnConnect, btnClose,  tbxPfad};
    for (QWidget* control : locked)
        control->setEnabled(enabled);
}

void TFRMOrvandisDBImport::showRowQuery(bool rowQuery) {
    DS1.setDataSet(rowQuery ? DataSource::DataSet::RowQuery : DataSource::DataSet::BrowseTable);
}

void TFRMOrvandisDBImport::actPfadWaehlenClick() {
    const QString folder = folderChooser_(exportFolderOf(resolvedExportPath(tbxPfad->text())));
    if (!folder.isEmpty())
        tbxPfad->setText(folder.endsWith(u'/') ? folder : folder + u'/');
}

void TFRMOrvandisDBImport::runExport(const std::function<bool(ExportCommands&)>& command) {
    if (exporting() || connecting_ || !Query1 || !Querytmp)
        return;
    closeAfterExport_ = false;
    exportPath_ = tbxPfad->text();
    frontEnd_.reset();
    job_ = std::make_unique<ExportJob>(ExportJob::DataSets{std::move(Querytmp), std::move(Query1)},
                                       threadMessenger_, &frontEnd_);
    job_->lookupsAhead().setConnectionString(connectionString_);
    job_->commands().setStatementTimeout(timeLimitsFromSettings().statementSeconds,
                                         statementTimeoutSetting());
    pnlFortschritt->beginExport();
    job_->start(command);
    exportTimer_.start();
}

void TFRMOrvandisDBImport::watchExport() {
    // Not again while a message of the export's end is open.
    exportTimer_.stop();
    pnlFortschritt->showProgress(frontEnd_.progress());
    switch (job_->check()) {
    case ExportJob::State::Running:
        exportTimer_.start();
        return;
    case ExportJob::State::Finished:
        // After what the export thread handed to the window before it ended.
        QMetaObject::invokeMethod(
            this, [this] { exportEnded(false); }, Qt::QueuedConnection);
        return;
    case ExportJob::State::GivenUp:
        exportEnded(true);
        return;
    }
}

void TFRMOrvandisDBImport::exportEnded(bool givenUp) {
    if (givenUp) {
        // Its thread stays inside the driver with the row and the work query: the window
        // connects anew before the next export.
        LeftBehind::keep(std::move(job_));
        newQueries();
        connectionString_.clear();
        LockFrm(true);
        showRowQuery(false);
        btnExport->setEnabled(false);
        btnKomplExport->setEnabled(false);
    } else {
        ExportJob::DataSets dataSets = job_->takeDataSets();
        const bool succeeded = job_->succeeded();
        job_.reset();
        Querytmp = std::move(dataSets.work);
        Query1 = std::move(dataSets.rows);
        if (succeeded)
            rememberExportFolder(exportPath_);
    }
    pnlFortschritt->hide();
    emit exportFinished();
    if (closeAfterExport_)
        close();
}

void TFRMOrvandisDBImport::btnExportClick() {
    const QListWidgetItem* selected = lbxTbl->currentItem();
    const QString table = selected ? selected->text() : QString();
    const QString path = tbxPfad->text();
    const bool severalSchools = cbxMultischule->isChecked();
    runExport([table, path, severalSchools](ExportCommands& commands) {
        return commands.exportSelected(path, table, severalSchools);
    });
}

void TFRMOrvandisDBImport::btnKomplExportClick() {
    const QString path = tbxPfad->text();
    const bool severalSchools = cbxMultischule->isChecked();
    runExport([path, severalSchools](ExportCommands& commands) {
        return commands.exportAll(path, severalSchools);
    });
}

void TFRMOrvandisDBImport::btnAbbrechenClick() {
    if (connecting_) {
        // A login cannot be stopped: it is left behind, and the window is not connected.
        leaveDatabaseThreadBehind();
        newQueries();
        connectionString_.clear();
        connecting_ = false;
        btnConnect->setEnabled(true);
        lbxTbl->setEnabled(false);
        btnExport->setEnabled(false);
        btnKomplExport->setEnabled(false);
        pnlFortschritt->hide();
        emit connectFinished();
        return;
    }
    if (!job_)
        return;
    job_->requestStop();
    pnlFortschritt->showCancelling();
}

void TFRMOrvandisDBImport::releaseConnections() {
    if (releasing_)
        return;
    releasing_ = true;
    // Closed on the thread that waits for the database; the window closes once they are.
    struct Queries {
        std::unique_ptr<db::QueryDataSet> query1;
        std::unique_ptr<db::QueryDataSet> querytmp;
    };
    const auto queries = std::make_shared<Queries>(Queries{std::move(Query1), std::move(Querytmp)});
    DatabaseThread* const thread = databaseThread_.get();
    thread->run([this, thread, queries](DatabaseThread::Session& session) {
        session.table.disconnect();
        queries->query1.reset();
        queries->querytmp.reset();
        thread->answer([this] {
            released_ = true;
            close();
        });
    });
    QTimer::singleShot(ReleaseGraceMs, this, [this] {
        if (released_)
            return;
        leaveDatabaseThreadBehind();
        released_ = true;
        close();
    });
}

void TFRMOrvandisDBImport::closeEvent(QCloseEvent* event) {
    if (job_) {
        // The export stops after its current line, and the window closes once it has ended.
        closeAfterExport_ = true;
        btnAbbrechenClick();
        event->ignore();
        return;
    }
    if (connecting_)
        btnAbbrechenClick();
    if (!released_) {
        event->ignore();
        releaseConnections();
        return;
    }
    QWidget::closeEvent(event);
}
