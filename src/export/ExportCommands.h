#pragma once

#include "DbError.h"
#include "ExportFolderLock.h"
#include "ExportObserver.h"
#include "ExportReport.h"
#include "LookupConnections.h"
#include "Messenger.h"
#include "QueryDataSet.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// What an export command asks of the front end that runs it. The window locks its controls,
// shows the row query in its grid and the progress in a panel; the command line prints a status
// line. Both hear the frame's progress as an ExportObserver, on the export's thread.
class ExportFrontEnd : public ExportObserver {
public:
    // Enables (true) or disables (false) the controls that an export must lock.
    virtual void LockFrm(bool enabled) = 0;
    // Shows the row query (true) or the browse table (false) in the grid.
    virtual void showRowQuery(bool rowQuery) = 0;
};

// The two export commands, the same for the window's buttons and the command line: count the
// schools, read their ids, write the files of every school, report each finished school. Each
// command ends by writing the export report beside the files and, when rows did not go through
// cleanly, says so in one more message. A stop (stopWhen) ends the command as cancelled after the
// current line; a statement stopped meanwhile, or by a time limit (the export's watchdog), ends it
// too, the time limit with a message that names the table and the setting. Before a command
// writes into its folder, it removes what a dead export of this program left there
// (ExportLeftovers). The commands run on one thread (the export's); only abandon() comes from
// another.
class OIWriteExport;

class ExportCommands : private ExportObserver {
public:
    // Shown by both front ends when they cannot connect; the database's reason stays out of it.
    static const QString ConnectFailedMessage;
    static const QString InconsistentSchoolsMessage;
    static const QString SeveralSchoolsMessage;
    static const QString SelectedFailedMessage;
    static const QString FullFailedMessage;
    static const QString CancelledMessage;
    // No student has a school: nothing is exported, and the command does not succeed.
    static const QString NoSchoolMessage;
    // The tables of the full export in the order it writes them (from the table registry).
    static const QStringList FullExportTables;

    // The message after a command whose files hold problem lines; reportWritten false when the
    // report itself could not be written.
    static QString problemsMessage(int problemLines, const QString& reportPath,
                                   bool reportWritten = true);
    static QString reportFailedMessage(const QString& reportPath);
    // A statement ran out of its time; setting says where the limit is set.
    static QString timeoutMessage(const db::StatementTimedOut& timeout, const QString& setting);

    ExportCommands(db::QueryDataSet& work, db::QueryDataSet& rows, Messenger& messenger,
                   ExportFrontEnd* frontEnd = nullptr);

    // The number of schools of the students; reports disagreeing counts of classes and teachers.
    int TFRMCheckAnzSchulen();
    // Every school id of the class table, smallest first.
    QStringList readSchoolIds();

    // "Auswahl exportieren": the file of one table for every school. True when every file was
    // written. The path is the export path as typed (resolvedExportPath). A command locks the
    // folder it writes into and is refused while another export holds it.
    bool exportSelected(const QString& typedPath, const QString& tableName, bool severalSchools);
    // "vollständigen Export beginnen": the files of all seven tables for every school.
    bool exportAll(const QString& typedPath, bool severalSchools);

    // Extra connections to the same database as the other two, opened anew for every command,
    // on which the frame asks the row lookups of the next blocks while it writes the lines of a
    // block (OIWriteExport).
    void askLookupsAheadOn(LookupConnections& ahead) { lookupsAhead_ = &ahead; }

    // Seconds a statement may keep a command waiting (0: no limit), kept by the export's
    // watchdog; setting names where the user changes it ("die Option --statement-timeout").
    void setStatementTimeout(int seconds, const QString& setting) {
        statementTimeout_ = seconds;
        timeoutSetting_ = setting;
    }
    int statementTimeout() const { return statementTimeout_; }

    // From now on the commands stop, as cancelled, once requested is true.
    void stopWhen(const std::atomic<bool>& requested) { stopRequested_ = &requested; }

    // Any thread, while the command's thread stays inside a driver that does not come back: the
    // command ends as cancelled, or as out of time where a time limit stopped it. Its report is
    // written now, the temporary file being written is removed, its folder is free again, and
    // its outcome is shown on shownOn unless the command showed it already; whatever the
    // command's thread does afterwards shows and writes nothing. False when the command had
    // ended already.
    bool abandon(Messenger& shownOn);

    // A lock that the front end holds over several commands (the command line's --table list);
    // commands into its folder take none of their own. It must outlive the commands.
    void holdFolderLock(const ExportFolderLock& lock) { heldLock_ = &lock; }

    // The reason of the last command's failure, for a log; never shown in a message.
    const QString& lastFailure() const { return lastFailure_; }
    // Whether the last command was cancelled (also by abandon()).
    bool cancelled() const { return cancelled_; }
    // Whether the last command ended because a statement ran out of its time.
    bool timedOut() const { return timedOut_; }
    // Whether the last command was refused because another export writes into its folder.
    bool folderBusy() const { return folderBusy_; }
    // Whether the last command found no school and exported nothing.
    bool noSchool() const { return noSchool_; }
    // Whether the messages of the last command already showed lastFailure().
    bool failureShown() const { return failureShown_; }
    // Rows with a problem in the files that the last command wrote.
    int problemLines() const { return report_.problemLines(); }
    // Where the last command wrote its report.
    const QString& reportPath() const { return reportPath_; }

private:
    // Runs a command's body with its report, cancel and failure handling.
    bool run(const QString& title, const QString& typedPath, const QString& failedMessage,
             const std::function<bool(const QString& exportPath)>& body);
    int countRows(const QString& sql);
    // The schools a command writes files for; warns when there are several, and says so when
    // there is none.
    int countSchoolsAndWarn();
    // Writes one file with the writer; a failure meanwhile names the file and its table.
    bool writeFile(OIWriteExport& writer, const QString& exportPath, const QString& table,
                   const QString& schoolId, int schoolNumber, bool severalSchools);
    // What a failure message starts with: the file and table being written.
    QString failureContext() const;
    void lock(bool enabled);
    void showRowQuery(bool rowQuery);
    void restoreIdle();
    // A message, unless the command was abandoned.
    void show(Messenger::Kind kind, const QString& text);
    // The command's end: its outcome shown (a cancel, a failure).
    void showOutcome(const QString& failedMessage);
    // Writes the report of the command's end; false (nothing written) once abandoned. Under
    // reportMutex_.
    bool writeReport(bool& written);

    // The frame's progress goes to the report and to the front end.
    void fileStarted(const ExportFileStart& file) override;
    void rowsDone(int rows) override;
    void lineProblem(const LineProblem& problem) override;
    void problemsRepeated(int rows, int earlierSchool) override;
    void fileCompared(const FileChanges& changes) override;
    void fileFinished(int lines) override;
    void fileDiscarded(int lines) override;
    void fileNotCreated(const QString& fileName) override;
    bool cancelRequested() override;

    db::QueryDataSet& work_;
    db::QueryDataSet& rows_;
    LookupConnections* lookupsAhead_ = nullptr;
    Messenger& messenger_;
    ExportFrontEnd* frontEnd_;
    QString lastFailure_;
    const std::atomic<bool>* stopRequested_ = nullptr;
    bool cancelled_ = false;
    bool timedOut_ = false;
    bool folderBusy_ = false;
    bool noSchool_ = false;
    bool failureShown_ = false;
    int statementTimeout_ = 0;
    QString timeoutSetting_;
    // The file being written and its table; empty between files.
    QString writingFile_;
    QString writingTable_;
    const ExportFolderLock* heldLock_ = nullptr;
    // The lock of the folder the command writes into, unless the front end holds it.
    std::optional<ExportFolderLock> ownLock_;
    int schools_ = 0;
    // The report and what abandon() needs of the command, shared with the thread that abandons.
    std::mutex reportMutex_;
    ExportReport report_;
    QString reportPath_;
    QString exportPath_;
    QString failedMessage_;
    ExportReport::Outcome outcome_ = ExportReport::Outcome::Completed;
    bool inCommand_ = false;
    bool outcomeShown_ = false;
    bool abandoned_ = false;
};
