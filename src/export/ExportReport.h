#pragma once

#include "ExportObserver.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Spool;

// The export report: for every export command an overview of the files it wrote with their line
// counts; then for each file what it changed against the file it replaced, its problems grouped
// by what is to be mended (most frequent first), and every row that did not go through cleanly
// with its key and what happened to it. It is written
// as UTF-8 beside the export files under a name ending in ".log", so that the target's importer,
// which reads the ".txt" files, never takes it for an export file. One report collects the
// commands of one session (the command line's several tables); the window starts a new one with
// every click.
//
// The lines of the rows are many where a large file has many problems: they go to a spool file of
// the report's own as they come (unnamed, for its owner alone), and the report keeps in memory
// only what is written before them, the overview of a command and the groups of a file.
class ExportReport : public ExportObserver {
public:
    static const QString FileName;

    ExportReport();
    ~ExportReport() override;
    ExportReport(const ExportReport&) = delete;
    ExportReport& operator=(const ExportReport&) = delete;

    enum class Outcome { Completed, Failed, Cancelled, NoSchool };

    void beginCommand(const QString& command, const QString& exportPath);
    // failure: the reason of a failed command (the messages do not show it; the report does).
    void endCommand(Outcome outcome, const QString& failure = {});

    // Temporary files of a dead export that the command removed before it wrote.
    void leftoversRemoved(const QStringList& files);

    void fileStarted(const ExportFileStart& file) override;
    void lineProblem(const LineProblem& problem) override;
    void problemsRepeated(int rows, int earlierSchool) override;
    void fileCompared(const FileChanges& changes) override;
    void fileFinished(int lines) override;
    void fileDiscarded(int lines) override;
    void fileNotCreated(const QString& fileName) override;

    // Of the current (or last) command: rows with a problem in the files written to their end,
    // and the number of those files.
    int problemLines() const { return commandProblems_; }
    int filesWritten() const { return commandFiles_; }

    // The report so far; the current command's overview comes with endCommand.
    QString text() const;
    // Writes the whole report atomically; false when it cannot be written.
    bool write(const QString& fileName) const;

    // One problem of a row as the report words it.
    static QString describe(const LineNote& note);
    // The change lines of a file.
    static QString describe(const FileChanges& changes);

    // Rows named for each group of problems.
    static constexpr int GroupKeys = 3;

private:
    // Rows of a file that share one problem: how many, and the first few of them.
    struct ProblemGroup {
        int rows = 0;
        QList<LineProblem> first;
    };

    // A part of the report: a text, or a stretch of the spool's bytes.
    struct Piece {
        QString text;
        qint64 at = 0;
        qint64 size = 0;
    };

    void overviewLine(const QString& what);
    void closeFile(const QString& heading);
    QString groupSummary() const;
    void append(const QString& text);
    // Hands every part of the report in order to take (UTF-8); false when the spool fails.
    template <typename Take> bool forEachPart(Take&& take) const;

    std::unique_ptr<Spool> spool_;
    QList<Piece> pieces_;
    qsizetype overviewAt_ = -1; // the piece before which the current command's overview goes
    QString overview_;
    ExportFileStart file_;
    qint64 fileProblemsAt_ = 0; // where the problem lines of the file being written begin
    int fileProblemRows_ = 0;
    int repeatedFrom_ = 0; // the school whose lines (and problems) the file repeats
    // By the group's text; at most one entry per distinct problem, GroupKeys keys each.
    QHash<QString, ProblemGroup> fileGroups_;
    QString fileChanges_; // the change lines of the file being written
    bool notCreated_ = false;
    int commandProblems_ = 0;
    int commandFiles_ = 0;
};
