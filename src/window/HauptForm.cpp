#include "HauptForm.h"

#include "ConnectionString.h"
#include "DbError.h"
#include "DefaultPassword.h"
#include "ExportPath.h"
#include "ExportPathStart.h"
#include "ExportTables.h"
#include "FileProtection.h"
#include "FocusMark.h"
#include "LeftBehind.h"
#include "PasswordMemory.h"
#include "ProgramIcon.h"
#include "TimeLimits.h"
#include "WindowAccessibility.h"
#include "WindowScrollArea.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// The window was designed for Tahoma 8 pt. Linux desktops rarely have it; Debian's Wine fonts
// bring a metric-compatible one, which is registered when the system has no Tahoma of its own.
// Without either, the system's fallback font is used. A desktop set to larger text gets its size.
QFont windowFont() {
    const QString family = QStringLiteral("Tahoma");
    if (!QFontDatabase::hasFamily(family)) {
        for (const char* file :
             {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
            if (QFile::exists(QString::fromLatin1(file)))
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        }
    }
    return QFont(family, qMax(8, QApplication::font().pointSize()));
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

// The table list's rows as designed, higher where a larger font needs it.
constexpr int ListItemHeight = 13;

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

class ListRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(qMax(ListItemHeight, option.fontMetrics.height()));
        return size;
    }
};

template <typename Control> Control* named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

const QString TFRMOrvandisDBImport::Caption = QStringLiteral("Orvandis Export Vers 1.0.0");
const QSize TFRMOrvandisDBImport::DesignSize(828, 582);
const QStringList TFRMOrvandisDBImport::TableNames = exportTableNames();

TFRMOrvandisDBImport::TFRMOrvandisDBImport(QWidget* parent)
    : QWidget(parent), DBG1(named(new QTableView(this), "DBG1")),
      lbxTbl(named(new QListWidget(this), "lbxTbl")),
      btnExport(named(new QPushButton(QStringLiteral("&Auswahl exportieren"), this), "btnExport")),
      btnConnect(named(new QPushButton(QStringLiteral("&Verbindung mit DB herstellen"), this),
                       "btnConnect")),
      tbxBenutzername(named(new QLineEdit(defaultDatabaseUser(), this), "tbxBenutzername")),
      tbxPasswort(named(new QLineEdit(this), "tbxPasswort")),
      tbxPfad(named(new QLineEdit(this), "tbxPfad")),
      btnKomplExport(named(new QPushButton(QStringLiteral("vollständigen E&xport beginnen"), this),
                           "btnKomplExport")),
      btnClose(named(new QPushButton(QStringLiteral("Programm b&eenden"), this), "btnClose")),
      cbxMultischule(
          named(new QCheckBox(QStringLiteral("multiple &Schulen"), this), "cbxMultischule")),
      cbxPasswortMerken(
          named(new QCheckBox(QStringLiteral("Passwort &merken"), this), "cbxPasswortMerken")),
      lblBenutzernameDB(
          named(new QLabel(QStringLiteral("&Benutzername:"), this), "lblBenutzernameDB")),
      lblPW_DB(named(new QLabel(QStringLiteral("&Passwort:"), this), "lblPW_DB")),
      lblExportpfad(named(new QLabel(QStringLiteral("Exportp&fad:"), this), "lblExportpfad")),
      btnPfadWaehlen(named(new QPushButton(this), "btnPfadWaehlen")),
      lblVerbindung(named(new QLabel(this), "lblVerbindung")),
      pnlFortschritt(new ProgressPanel(this)), areaErgebnis(new ResultArea(this)),
      DS1(*TableX.model()), passwordStyle_(std::make_unique<PasswordStyle>()),
      content_(named(new QWidget(this), "inhalt")), focusMark_(new FocusMark(this)),
      threadMessenger_(*this, [this]() -> Messenger& { return *messenger_; }), frontEnd_(*this),
      dataSourceName_(QString::fromLatin1(db::ConnectionString::DefaultDataSource)),
      databaseThread_(std::make_unique<DatabaseThread>(this)) {
    // For windows made without the program's main(), as the tests make them.
    installWindowAccessibility();
    TableX.setDatabaseThread(databaseThread_.get());
    setObjectName(QStringLiteral("FRMOrvandisDBImport"));
    setWindowTitle(Caption);
    setWindowIcon(programIcon());
    setFont(windowFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);

    btnPfadWaehlen->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnPfadWaehlen->setToolTip(QStringLiteral("Exportordner wählen"));
    folderChooser_ = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Exportordner wählen"),
                                                 start);
    };
    urlOpener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    arrangeControls();
    prepareKeyboardAndScreenReaders();
    // As designed, or as large as the controls need; a smaller screen's window manager makes it
    // smaller, and it scrolls.
    resize(DesignSize.expandedTo(content_->minimumSizeHint()));
    move(0, 0);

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

    lbxTbl->setItemDelegate(new ListRowDelegate(lbxTbl));
    lbxTbl->setUniformItemSizes(true);
    lbxTbl->setEnabled(false);
    btnExport->setEnabled(false);
    btnKomplExport->setEnabled(false);

    DBG1->verticalHeader()->setDefaultSectionSize(DBG1->fontMetrics().height() + 4);
    DS1.setGrid(DBG1);

    connect(btnConnect, &QPushButton::clicked, this, &TFRMOrvandisDBImport::btnConnectClick);
    connect(btnPfadWaehlen, &QPushButton::clicked, this,
            &TFRMOrvandisDBImport::btnPfadWaehlenClick);
    connect(btnClose, &QPushButton::clicked, this, &TFRMOrvandisDBImport::btnCloseClick);
    connect(btnExport, &QPushButton::clicked, this, &TFRMOrvandisDBImport::btnExportClick);
    connect(btnKomplExport, &QPushButton::clicked, this,
            &TFRMOrvandisDBImport::btnKomplExportClick);
    connect(pnlFortschritt, &ProgressPanel::cancelClicked, this,
            &TFRMOrvandisDBImport::btnAbbrechenClick);
    connect(areaErgebnis, &ResultArea::openReport, this, [this](const QString& report) {
        open(QUrl::fromLocalFile(report), QStringLiteral("Das Exportprotokoll"));
    });
    connect(areaErgebnis, &ResultArea::openFolder, this, [this](const QString& folder) {
        open(QUrl::fromLocalFile(folder), QStringLiteral("Der Exportordner"));
    });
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
    showConnection({});
    tbxBenutzername->setFocus();
}

void TFRMOrvandisDBImport::arrangeControls() {
    // First row: the login and the buttons that act on the whole database; second row: the
    // export path under it. Extra width goes to the path box, and to the room between the
    // export button and "Programm beenden", which stays at the right edge.
    auto* top = new QGridLayout;
    top->addWidget(lblBenutzernameDB, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(tbxBenutzername, 0, 1);
    top->addWidget(lblPW_DB, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(tbxPasswort, 0, 3);
    top->addWidget(btnConnect, 0, 4);
    top->addWidget(btnKomplExport, 0, 5);
    top->setColumnStretch(6, 1);
    top->addWidget(btnClose, 0, 7);
    top->addWidget(lblExportpfad, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* path = new QHBoxLayout;
    path->setSpacing(2);
    path->addWidget(tbxPfad, 1);
    path->addWidget(btnPfadWaehlen);
    top->addLayout(path, 1, 1, 1, 6);
    top->addWidget(cbxPasswortMerken, 1, 7);
    // As wide as designed where there is room, narrower where the window is at its minimum.
    tbxBenutzername->setMinimumWidth(tbxBenutzername->fontMetrics().averageCharWidth() * 8);
    tbxPasswort->setMinimumWidth(tbxPasswort->fontMetrics().averageCharWidth() * 6);

    // The left column is as wide as its buttons; the list takes the height below them.
    auto* left = new QVBoxLayout;
    left->addWidget(cbxMultischule);
    left->addWidget(btnExport);
    left->addWidget(lbxTbl, 1);
    lbxTbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);

    // The panel in the grid's cell, centred over it; the result area below.
    auto* right = new QGridLayout;
    right->addWidget(DBG1, 0, 0);
    right->addWidget(pnlFortschritt, 0, 0, Qt::AlignCenter);
    right->addWidget(areaErgebnis, 1, 0);
    right->setRowStretch(0, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);

    auto* column = new QVBoxLayout(content_);
    column->addLayout(top);
    column->addLayout(body, 1);
    column->addWidget(lblVerbindung);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(named(new WindowScrollArea(content_, this), "scrInhalt"));

    // Along the window: the login, the tables, the export path, the exports, the end; then the
    // result area and, while it shows, the panel's "Abbrechen".
    const QList<QWidget*> tabOrder = {
        tbxBenutzername,
        tbxPasswort,
        btnConnect,
        lbxTbl,
        DBG1,
        tbxPfad,
        btnPfadWaehlen,
        cbxPasswortMerken,
        cbxMultischule,
        btnExport,
        btnKomplExport,
        btnClose,
        areaErgebnis->tblDateien,
        areaErgebnis->btnProtokoll,
        areaErgebnis->btnOrdner,
        pnlFortschritt->btnAbbrechen,
    };
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void TFRMOrvandisDBImport::prepareKeyboardAndScreenReaders() {
    // Alt and a label's letter goes to its field.
    lblBenutzernameDB->setBuddy(tbxBenutzername);
    lblPW_DB->setBuddy(tbxPasswort);
    lblExportpfad->setBuddy(tbxPfad);

    // Buttons take their captions as their names, "Passwort merken" its description from
    // PasswordMemory; fields and views get theirs here.
    tbxBenutzername->setAccessibleName(QStringLiteral("Benutzername"));
    tbxBenutzername->setAccessibleDescription(QStringLiteral("Benutzer der Datenbank"));
    tbxPasswort->setAccessibleName(QStringLiteral("Passwort"));
    tbxPasswort->setAccessibleDescription(QStringLiteral("Passwort des Datenbankbenutzers"));
    btnConnect->setAccessibleDescription(
        QStringLiteral("Bis dahin sind die Tabellenliste und die Exportschaltflächen gesperrt"));
    lbxTbl->setAccessibleName(QStringLiteral("Tabellen"));
    lbxTbl->setAccessibleDescription(
        QStringLiteral("Die Tabelle, die das Raster zeigt und „Auswahl exportieren“ schreibt"));
    DBG1->setAccessibleName(QStringLiteral("Inhalt der Tabelle"));
    DBG1->setAccessibleDescription(
        QStringLiteral("Die Pfeiltasten bewegen sich in der Tabelle, Tab verlässt sie"));
    tbxPfad->setAccessibleName(QStringLiteral("Exportpfad"));
    tbxPfad->setAccessibleDescription(
        QStringLiteral("Ein vorhandener Ordner bekommt die Dateien; jeder andere Pfad ist der "
                       "Anfang ihrer Namen"));
    btnPfadWaehlen->setAccessibleName(QStringLiteral("Exportordner wählen"));
    btnPfadWaehlen->setAccessibleDescription(QStringLiteral("Öffnet die Ordnerauswahl"));
    cbxMultischule->setAccessibleDescription(
        QStringLiteral("Filtert die Schülerdatei nach Schule"));
    btnExport->setAccessibleDescription(
        QStringLiteral("Schreibt die Datei der gewählten Tabelle, für jede Schule"));
    btnKomplExport->setAccessibleDescription(
        QStringLiteral("Schreibt alle sieben Dateien, für jede Schule"));
    lblVerbindung->setAccessibleDescription(QStringLiteral("Verbindungsstatus"));

    // Tab leaves the grid; the arrow keys move in it.
    DBG1->setTabKeyNavigation(false);
    // Return acts on a focused button, and in the login's boxes connects.
    for (QPushButton* button : {btnConnect, btnExport, btnKomplExport, btnClose, btnPfadWaehlen})
        button->setAutoDefault(true);
    for (QLineEdit* box : {tbxBenutzername, tbxPasswort})
        connect(box, &QLineEdit::returnPressed, btnConnect, &QPushButton::click);
}

void TFRMOrvandisDBImport::showConnection(const QString& user) {
    lblVerbindung->setText(user.isNull()
                               ? QStringLiteral("Nicht verbunden")
                               : QStringLiteral("Verbunden mit der Datenquelle „%1“ als %2")
                                     .arg(dataSourceName_, user));
}

void TFRMOrvandisDBImport::open(const QUrl& url, const QString& what) {
    if (!urlOpener_(url))
        messenger_->show(
            Messenger::Kind::Warning,
            QStringLiteral("%1 %2 konnte nicht geöffnet werden.").arg(what, url.toLocalFile()));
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
    // The login's user, for the connection status.
    QString user;
    bool succeeded = false;
    // Whether the browse table opened before the failure.
    bool tableOpen = false;
    // The database's reason, as the command line says it.
    QString failure;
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

void TFRMOrvandisDBImport::btnConnectClick() {
    if (connecting_ || exporting())
        return;
    connecting_ = true;
    const auto attempt = std::make_shared<Connecting>();
    attempt->connectionString = db::ConnectionString::withConnectTimeout(
        db::ConnectionString::build(tbxPasswort->text(), tbxBenutzername->text(), dataSourceName_),
        timeLimitsFromSettings().loginSeconds);
    attempt->user = tbxBenutzername->text();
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
        } catch (const db::DbError& e) {
            attempt->failure = e.message();
        } catch (const std::exception& e) {
            attempt->failure = QString::fromUtf8(e.what());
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
        showConnection(attempt.user);
        passwordMemory_->connected();
    } else {
        if (!attempt.tableOpen)
            TableX.close();
        messenger_->showWithReason(Messenger::Kind::Error, ExportCommands::ConnectFailedMessage,
                                   attempt.failure);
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
    const std::initializer_list<QWidget*> locked = {
        lbxTbl, btnExport, btnKomplExport, DBG1, btnConnect, btnClose, tbxPfad, btnPfadWaehlen};
    for (QWidget* control : locked)
        control->setEnabled(enabled);
}

void TFRMOrvandisDBImport::showRowQuery(bool rowQuery) {
    DS1.setDataSet(rowQuery ? DataSource::DataSet::RowQuery : DataSource::DataSet::BrowseTable);
}

void TFRMOrvandisDBImport::btnPfadWaehlenClick() {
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
    // The result of the export before goes; the new one shows when this one has ended.
    areaErgebnis->hide();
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

ExportResult TFRMOrvandisDBImport::resultOf(bool givenUp) const {
    ExportResult result = frontEnd_.result();
    const ExportCommands& commands = job_->commands();
    result.reportPath = commands.reportPath();
    result.folder = exportFolderOf(resolvedExportPath(exportPath_));
    if (givenUp)
        result.outcome = ExportResult::Outcome::GivenUp;
    else if (job_->succeeded())
        result.outcome = ExportResult::Outcome::Completed;
    else if (commands.folderBusy())
        result.outcome = ExportResult::Outcome::FolderBusy;
    else if (commands.noSchool())
        result.outcome = ExportResult::Outcome::NoSchool;
    else if (commands.cancelled())
        result.outcome = ExportResult::Outcome::Cancelled;
    else
        result.outcome = ExportResult::Outcome::Failed;
    return result;
}

void TFRMOrvandisDBImport::exportEnded(bool givenUp) {
    areaErgebnis->showResult(resultOf(givenUp));
    if (givenUp) {
        // Its thread stays inside the driver with the row and the work query: the window
        // connects anew before the next export.
        LeftBehind::keep(std::move(job_));
        newQueries();
        connectionString_.clear();
        showConnection({});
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
        showConnection({});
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
