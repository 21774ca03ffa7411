/*
 * Hands calls from an owner to one long-lived thread through flags guarded by a single mutex.
 * start() stores the call and wakes serve(), which runs it and sets done_; the owner then sees
 * waitFor() succeed and fetches any exception with takeFailure().
 */
#include "CallThread.h"

#include <utility>

namespace db {

CallThread::CallThread() : thread_([this] { serve(); }) {}

CallThread::~CallThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void CallThread::start(std::function<void()> call) {
    {
        const std::lock_guard lock(mutex_);
        call_ = std::move(call);
        started_ = true;
        // Cleared under the lock, so a waitFor() right after start() cannot take the previous
        // call's end for this one's.
        done_ = false;
        failure_ = nullptr;
    }
    wake_.notify_one();
}

bool CallThread::waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return finished_.wait_for(lock, time, [this] { return done_; });
}

bool CallThread::busy() const {
    const std::lock_guard lock(mutex_);
    return !done_;
}

std::exception_ptr CallThread::takeFailure() {
    const std::lock_guard lock(mutex_);
    return std::exchange(failure_, nullptr);
}

void CallThread::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return started_ || stopping_; });
        // Testing started_ rather than stopping_ lets a call started just before destruction still
        // run.
        if (!started_)
            return;
        started_ = false;
        std::function<void()> call = std::move(call_);
        // Unlocked while the call runs, so that waitFor() and busy() can get the mutex.
        lock.unlock();
        std::exception_ptr failure;
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        // What the call holds goes before the owner hears that it is done.
        call = nullptr;
        lock.lock();
        failure_ = failure;
        done_ = true;
        finished_.notify_all();
    }
}

} // namespace db
