#pragma once

#include "ExportCommands.h"
#include "ExportResult.h"

#include <atomic>
#include <mutex>

class TFRMOrvandisDBImport;

// How far an export got, as the window shows it.
struct ExportProgress {
    bool started = false; // a file was started
    ExportFileStart file;
    int rowsDone = 0;
};

// The window as the export's front end. It is told on the export's thread: it hands what the
// window's controls are to do over to the window's thread, in order, and keeps the progress and
// the files written for the window to read on a timer and at the end.
class WindowFrontEnd : public ExportFrontEnd {
public:
    explicit WindowFrontEnd(TFRMOrvandisDBImport& window) : window_(window) {}

    void LockFrm(bool enabled) override;
    void showRowQuery(bool rowQuery) override;
    void fileStarted(const ExportFileStart& file) override;
    void rowsDone(int rows) override;
    void lineProblem(const LineProblem& problem) override;
    void problemsRepeated(int rows, int earlierSchool) override;
    void fileCompared(const FileChanges& changes) override;
    void fileFinished(int lines) override;
    void fileDiscarded(int lines) override;
    void fileNotCreated(const QString& fileName) override;

    // The window's thread.
    ExportProgress progress() const;
    // The files of the command so far; its outcome is the caller's to fill in.
    ExportResult result() const;
    void reset();

private:
    TFRMOrvandisDBImport& window_;
    mutable std::mutex mutex_;
    ExportProgress progress_;
    ExportResultRecorder recorder_;
    std::atomic<int> rowsDone_{0};
};
