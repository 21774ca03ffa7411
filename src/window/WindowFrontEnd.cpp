/*
 * Two routes lead out of the export's calls: control changes are queued as lambdas on the window's
 * event loop, while file events go under one mutex into a recorder and a progress snapshot that
 * the window polls. The row count alone bypasses the mutex, as an atomic.
 */
#include "WindowFrontEnd.h"

#include "HauptForm.h"

#include <QMetaObject>

// Queued, so this returns before the window has acted; with the window as context object, Qt drops
// calls still pending when it is destroyed.
void WindowFrontEnd::LockFrm(bool enabled) {
    QMetaObject::invokeMethod(
        &window_, [window = &window_, enabled] { window->LockFrm(enabled); }, Qt::QueuedConnection);
}

void WindowFrontEnd::showRowQuery(bool rowQuery) {
    QMetaObject::invokeMethod(
        &window_, [window = &window_, rowQuery] { window->showRowQuery(rowQuery); },
        Qt::QueuedConnection);
}

// The count is zeroed under the lock that progress() takes, so a new file is not shown with its
// predecessor's rows.
void WindowFrontEnd::fileStarted(const ExportFileStart& file) {
    const std::lock_guard lock(mutex_);
    progress_.started = true;
    progress_.file = file;
    rowsDone_ = 0;
    recorder_.fileStarted(file);
}

// Relaxed order suffices because the number publishes no other data.
void WindowFrontEnd::rowsDone(int rows) {
    rowsDone_.store(rows, std::memory_order_relaxed);
}

void WindowFrontEnd::lineProblem(const LineProblem& problem) {
    const std::lock_guard lock(mutex_);
    recorder_.lineProblem(problem);
}

void WindowFrontEnd::problemsRepeated(int rows, int earlierSchool) {
    const std::lock_guard lock(mutex_);
    recorder_.problemsRepeated(rows, earlierSchool);
}

void WindowFrontEnd::fileCompared(const FileChanges& changes) {
    const std::lock_guard lock(mutex_);
    recorder_.fileCompared(changes);
}

void WindowFrontEnd::fileFinished(int lines) {
    const std::lock_guard lock(mutex_);
    recorder_.fileFinished(lines);
}

void WindowFrontEnd::fileDiscarded(int lines) {
    const std::lock_guard lock(mutex_);
    recorder_.fileDiscarded(lines);
}

void WindowFrontEnd::fileNotCreated(const QString& fileName) {
    const std::lock_guard lock(mutex_);
    recorder_.fileNotCreated(fileName);
}

ExportProgress WindowFrontEnd::progress() const {
    const std::lock_guard lock(mutex_);
    ExportProgress progress = progress_;
    progress.rowsDone = rowsDone_.load(std::memory_order_relaxed);
    return progress;
}

ExportResult WindowFrontEnd::result() const {
    const std::lock_guard lock(mutex_);
    return recorder_.result();
}

// Also empties the recorder, so result() has to be read first.
void WindowFrontEnd::reset() {
    const std::lock_guard lock(mutex_);
    progress_ = {};
    recorder_ = {};
    rowsDone_ = 0;
}
