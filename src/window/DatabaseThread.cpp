#include "DatabaseThread.h"

#include <QMetaObject>
#include <QObject>

DatabaseThread::DatabaseThread(QObject* receiver)
    : receiver_(receiver), thread_([this] { serve(); }) {
    watchdog_.watch(session_.table.canceller());
}

DatabaseThread::~DatabaseThread() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        tasks_.clear();
    }
    wake_.notify_one();
    thread_.join();
    watchdog_.unwatch(session_.table.canceller());
}

void DatabaseThread::run(Task task) {
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void DatabaseThread::answer(std::function<void()> answer) {
    const std::lock_guard lock(mutex_);
    if (leftBehind_ || !receiver_)
        return;
    // Dropped by Qt if the receiver goes before it runs.
    QMetaObject::invokeMethod(receiver_, std::move(answer), Qt::QueuedConnection);
}

void DatabaseThread::stopStatement() noexcept {
    session_.table.canceller().stop();
}

bool DatabaseThread::idle() const {
    const std::lock_guard lock(mutex_);
    return !running_ && tasks_.empty();
}

void DatabaseThread::leaveBehind() noexcept {
    {
        const std::lock_guard lock(mutex_);
        leftBehind_ = true;
        // Once its task has returned, the thread closes its connection and ends.
        ending_ = true;
        tasks_.clear();
    }
    wake_.notify_one();
}

void DatabaseThread::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !tasks_.empty() || ending_; });
        // Asked to end: the tasks still waiting are dropped.
        if (ending_)
            break;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        running_ = true;
        lock.unlock();
        // A stop meant for the task before is over.
        session_.table.canceller().resume();
        try {
            task(session_);
        } catch (...) {
            // A task answers its own failures; nothing else may end the thread.
        }
        task = nullptr;
        lock.lock();
        running_ = false;
    }
    lock.unlock();
    // The connection goes on the thread that used it.
    session_.table.disconnect();
}
