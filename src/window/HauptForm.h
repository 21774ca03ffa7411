#pragma once

#include "BoxMessenger.h"
#include "DataSource.h"
#include "ExportCommands.h"
#include "ProgressPanel.h"
#include "QueryDataSet.h"
#include "TableDataSet.h"

#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class PasswordMemory;
class QStyle;
class QTableView;

// The main window: connects to the database, shows any listed table in the grid and runs the two
// export commands. While an export runs, a panel over the (empty) grid shows its progress and
// offers "Abbrechen".
class TFRMOrvandisDBImport : public QWidget, public ExportFrontEnd {
    Q_OBJECT

public:
    static const QString Caption;
    // The client area the controls are placed in; anchored controls follow its changes.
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

    // The ODBC data source that "Verbindung mit DB herstellen" connects to.
    void setDataSourceName(const QString& name) { dataSourceName_ = name; }

    // The table that the browse table shows for an entry of the table list.
    static QString browseTableFor(const QString& entry);

    // Enables (true) or disables (false) the controls that an export must lock.
    void LockFrm(bool enabled) override;
    void showRowQuery(bool rowQuery) override;
    int TFRMCheckAnzSchulen();

    // The export's progress, shown in the panel.
    void fileStarted(const ExportFileStart& file) override;
    void rowsDone(int rows) override;
    void waiting() override;
    bool cancelRequested() override { return cancelRequested_; }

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
    // Inside the path box: chooses the export folder.
    QAction* actPfadWaehlen;

    // The progress panel over the grid, visible only while an export writes its files.
    ProgressPanel* pnlFortschritt;

    // The data-access objects.
    db::TableDataSet TableX;
    DataSource DS1;
    db::QueryDataSet Query1;
    db::QueryDataSet Querytmp;
    // Ask the row lookups of the next blocks while an export writes a block's lines; opened for
    // every export with the login of the last connection.
    LookupConnections lookupConnections_;

public slots:
    void btnConnectClick();
    void lbxTblClick();
    void btnCloseClick();
    void btnExportClick();
    void btnKomplExportClick();
    // Fills the path box with the chosen folder and its trailing separator.
    void actPfadWaehlenClick();
    // Stops the export after the current line; the file being written is discarded.
    void btnAbbrechenClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // During an export the window first cancels it and closes when it has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Placement {
        QWidget* control;
        QRect designRect;
        Qt::Edges anchors;
    };

    void FormCreate();
    void placeControls();
    void listClicked();
    ExportCommands exportCommands();
    // A command that succeeded keeps its folder for the next start.
    void runExport(const std::function<bool(ExportCommands&)>& command);

    QList<Placement> placements_;
    std::unique_ptr<QStyle> passwordStyle_;
    BoxMessenger boxMessenger_{this};
    Messenger* messenger_ = &boxMessenger_;
    QString dataSourceName_;
    std::function<QString(const QString& start)> folderChooser_;

    bool exporting_ = false;
    bool cancelRequested_ = false;
    bool closeAfterExport_ = false;
};
