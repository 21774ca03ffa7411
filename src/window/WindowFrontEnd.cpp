#include "WindowFrontEnd.h"

#include "HauptForm.h"

#include <QMetaObject>

void WindowFrontEnd::LockFrm(bool enabled) {
    QMetaObject::invokeMethod(
        &window_, [window = &window_, enabled] { window->LockFrm(enabled); }, Qt::QueuedConnection);
}

void WindowFrontEnd::showRowQuery(bool rowQuery) {
    QMetaObject::invokeMethod(
        &window_, [window = &window_, rowQuery] { window->showRowQuery(rowQuery); },
        Qt::QueuedConnection);
}

void WindowFrontEnd::fileStarted(const ExportFileStart& file) {
    const std::lock_guard lock(mutex_);
    progress_.started = true;
    progress_.file = file;
    rowsDone_ = 0;
}

void WindowFrontEnd::rowsDone(int rows) {
    rowsDone_.store(rows, std::memory_order_relaxed);
}

ExportProgress WindowFrontEnd::progress() const {
    const std::lock_guard lock(mutex_);
    ExportProgress progress = progress_;
    progress.rowsDone = rowsDone_.load(std::memory_order_relaxed);
    return progress;
}

void WindowFrontEnd::reset() {
    const std::lock_guard lock(mutex_);
    progress_ = {};
    rowsDone_ = 0;
}
