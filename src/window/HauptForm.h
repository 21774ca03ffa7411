#pragma once

#include "BoxMessenger.h"
#include "BrowseTable.h"
#include "DataSource.h"
#include "DatabaseThread.h"
#include "ExportJob.h"
#include "GuiThreadMessenger.h"
#include "ProgressPanel.h"
#include "QueryDataSet.h"
#include "ResultArea.h"
#include "WindowFrontEnd.h"

#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class FocusMark;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class PasswordMemory;
class QStyle;
class QTableView;

// The main window: connects to the database, shows any listed table in the grid and runs the two
// export commands. The window's thread never waits for the database: connecting and the grid's
// reading run on the window's database thread, an export on a thread of its own (ExportJob);
// while either waits, a panel over the grid shows it and offers "Abbrechen". After an export the
// result area below the grid shows what it wrote. Everything is reached by keyboard too (Tab,
// Return, Escape, Alt with a caption's letter) and named for screen readers; Qt's layouts keep
// every caption whole from the minimum size up, at any scale and font size.
class TFRMOrvandisDBImport : public QWidget {
    Q_OBJECT

public:
    static const QString Caption;
    // The size the window starts with, where its controls' captions fit into it.
    static const QSize DesignSize;
    // The table list: the names the export commands take, from the table registry.
    static const QStringList TableNames;

    explicit TFRMOrvandisDBImport(QWidget* parent = nullptr);
    ~TFRMOrvandisDBImport() override;

    // Where messages go: modal boxes unless another messenger is set.
    void setMessenger(Messenger& messenger) { messenger_ = &messenger; }

    // Asks for a folder, starting in the given one; an empty answer keeps the path. A file
    // dialog unless another chooser is set.
    void setFolderChooser(std::function<QString(const QString& start)> chooser) {
        folderChooser_ = std::move(chooser);
    }

    // Opens the export report or folder in the desktop's program for it (QDesktopServices
    // unless another opener is set); false when nothing could open it.
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener_ = std::move(opener); }

    // The ODBC data source that "Verbindung mit DB herstellen" connects to.
    void setDataSourceName(const QString& name) { dataSourceName_ = name; }

    // The table that the browse table shows for an entry of the table list.
    static QString browseTableFor(const QString& entry);

    // Enables (true) or disables (false) the controls that an export must lock.
    virtual void LockFrm(bool enabled);
    void showRowQuery(bool rowQuery);

    // Whether the window waits for a connection or an export.
    bool connecting() const { return connecting_; }
    bool exporting() const { return job_ != nullptr; }

    // The controls.
    QTableView* DBG1;
    QListWidget* lbxTbl;
    QPushButton* btnExport;
    QPushButton* btnConnect;
    QLineEdit* tbxBenutzername;
    QLineEdit* tbxPasswort;
    QLineEdit* tbxPfad;
    QPushButton* btnKomplExport;
    QPushButton* btnClose;
    QCheckBox* cbxMultischule;
    // "Passwort merken": keeps the password in the desktop's keyring.
    QCheckBox* cbxPasswortMerken;
    // Reads and keeps the password of the login in the keyring.
    PasswordMemory* passwordMemory_;
    QLabel* lblBenutzernameDB;
    QLabel* lblPW_DB;
    QLabel* lblExportpfad;
    // Beside the path box: chooses the export folder.
    QPushButton* btnPfadWaehlen;
    // Which data source the window is connected to, as which user.
    QLabel* lblVerbindung;

    // The panel over the grid, visible while the window waits for the database.
    ProgressPanel* pnlFortschritt;
    // Below the grid once an export has ended.
    ResultArea* areaErgebnis;

    // The data-access objects. The row and the work query are lent to an export while it runs
    // (null then), and are new and unconnected after an export was given up.
    BrowseTable TableX;
    DataSource DS1;
    std::unique_ptr<db::QueryDataSet> Query1;
    std::unique_ptr<db::QueryDataSet> Querytmp;

signals:
    // A connection attempt, or an export, has ended.
    void connectFinished();
    void exportFinished();

public slots:
    void btnConnectClick();
    void lbxTblClick();
    void btnCloseClick();
    void btnExportClick();
    void btnKomplExportClick();
    // Fills the path box with the chosen folder and its trailing separator.
    void btnPfadWaehlenClick();
    // Stops the export after the current line (the file being written is discarded), or leaves
    // a connection attempt behind.
    void btnAbbrechenClick();

protected:
    // During an export the window first cancels it and closes when it has ended; its
    // connections are closed on the database thread before it goes.
    void closeEvent(QCloseEvent* event) override;

private:
    // What a connection attempt hands back to the window.
    struct Connecting;

    void FormCreate();
    // The window's rows and columns as Qt layouts; the tab order along them.
    void arrangeControls();
    // Mnemonics' buddies, names and descriptions for screen readers, the keys that act.
    void prepareKeyboardAndScreenReaders();
    void showConnection(const QString& user);
    void open(const QUrl& url, const QString& what);
    void listClicked();
    void newQueries();
    void connected(Connecting& attempt);
    // The window's database thread goes with what it holds: a new one takes its place.
    void leaveDatabaseThreadBehind();
    // A command that succeeded keeps its folder for the next start.
    void runExport(const std::function<bool(ExportCommands&)>& command);
    void watchExport();
    void exportEnded(bool givenUp);
    // How the export ended and what it wrote, for the result area.
    ExportResult resultOf(bool givenUp) const;
    void releaseConnections();

    std::unique_ptr<QStyle> passwordStyle_;
    // What the window scrolls over where the screen is smaller than the controls need.
    QWidget* content_;
    FocusMark* focusMark_;
    BoxMessenger boxMessenger_{this};
    Messenger* messenger_ = &boxMessenger_;
    GuiThreadMessenger threadMessenger_;
    WindowFrontEnd frontEnd_;
    QString dataSourceName_;
    // The login of the last connection, for the export's extra connections.
    QString connectionString_;
    std::function<QString(const QString& start)> folderChooser_;
    std::function<bool(const QUrl&)> urlOpener_;

    std::unique_ptr<DatabaseThread> databaseThread_;
    bool connecting_ = false;
    std::unique_ptr<ExportJob> job_;
    QString exportPath_;
    QTimer exportTimer_;
    bool closeAfterExport_ = false;
    // Closing: whether the connections were closed (or left behind).
    bool released_ = false;
    bool releasing_ = false;
};
