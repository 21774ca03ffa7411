#pragma once

#include "Messenger.h"
#include "QueryDataSet.h"

#include <QString>
#include <QStringList>

// What an export command asks of the front end that runs it. The window locks its controls and
// shows the row query in its grid; the command line has nothing to lock.
class ExportFrontEnd {
public:
    virtual ~ExportFrontEnd() = default;
    // Enables (true) or disables (false) the controls that an export must lock.
    virtual void LockFrm(bool enabled) = 0;
    // Shows the row query (true) or the browse table (false) in the grid.
    virtual void showRowQuery(bool rowQuery) = 0;
};

// The two export commands, the same for the window's buttons and the command line: count the
// schools, read their ids, write the files of every school, report each finished school.
class ExportCommands {
public:
    static const QString InconsistentSchoolsMessage;
    static const QString SeveralSchoolsMessage;
    static const QString SelectedFailedMessage;
    static const QString FullFailedMessage;
    static const QStringList FullExportTables;

    ExportCommands(db::QueryDataSet& work, db::QueryDataSet& rows, Messenger& messenger,
                   ExportFrontEnd* frontEnd = nullptr);

    // The number of schools of the students; reports disagreeing counts of classes and teachers.
    int TFRMCheckAnzSchulen();
    // Every school id of the class table, in the order the database delivers them.
    QStringList readSchoolIds();

    // "Auswahl exportieren": the file of one table for every school. True when every file was
    // written.
    bool exportSelected(const QString& exportPath, const QString& tableName, bool severalSchools);
    // "vollständigen Export beginnen": the files of all seven tables for every school.
    bool exportAll(const QString& exportPath, bool severalSchools);

    // The reason of the last command's failure, for a log; never shown in a message.
    const QString& lastFailure() const { return lastFailure_; }

private:
    int countRows(const QString& sql);
    void lock(bool enabled);
    void showRowQuery(bool rowQuery);
    void restoreIdle();

    db::QueryDataSet& work_;
    db::QueryDataSet& rows_;
    Messenger& messenger_;
    ExportFrontEnd* frontEnd_;
    QString lastFailure_;
};
