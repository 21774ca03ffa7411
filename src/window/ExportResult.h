#pragma once

#include "ExportObserver.h"

#include <QList>
#include <QString>
#include <QStringList>

// What an export command left behind, as the window's result area shows it: the files it
// replaced with their counts and changes, as the report has them, the file it discarded, those it
// could not create, and how it ended.
struct ExportResult {
    enum class Outcome {
        Completed,
        Failed,
        Cancelled,
        NoSchool,
        FolderBusy,
        // The export did not end after its stop: the window connects anew before the next one.
        GivenUp,
    };
    struct File {
        ExportFileStart start;
        int lines = 0;
        int problemLines = 0;
        FileChanges changes;
    };

    Outcome outcome = Outcome::Completed;
    QList<File> written;
    QStringList discarded;
    QStringList notCreated;
    int problemLines = 0;
    QString reportPath;
    QString folder;

    // The file as the report's overview names it, "Lehrer2.txt (Schule 2 von 2)".
    static QString fileTitle(const ExportFileStart& file);
    // What the file changed against the one it replaced: "3 neu, 0 entfallen, 1 geändert", or why
    // nothing was compared, in the report's words.
    static QString changesText(const File& file);
    // How the command ended and what it left, in a sentence or two.
    QString outcomeText() const;
};

// Collects the files of one command from the frame's calls on the export thread. Not locked: its
// owner locks it.
class ExportResultRecorder : public ExportObserver {
public:
    void fileStarted(const ExportFileStart& file) override;
    void lineProblem(const LineProblem& problem) override;
    // A copied file has the problem lines of the file it repeats.
    void problemsRepeated(int rows, int earlierSchool) override;
    void fileCompared(const FileChanges& changes) override;
    void fileFinished(int lines) override;
    void fileDiscarded(int lines) override;
    void fileNotCreated(const QString& fileName) override;

    // What was collected so far; outcome, report and folder are the caller's to fill in.
    const ExportResult& result() const { return result_; }

private:
    ExportResult result_;
    ExportResult::File current_;
};
