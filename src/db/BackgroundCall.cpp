#include "BackgroundCall.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace db {

// One thread that runs one call at a time, handed over and collected by the calling thread.
class BackgroundCall::Worker {
public:
    Worker() : thread_([this] { serve(); }) {}

    ~Worker() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void start(const std::function<void()>& call) {
        {
            const std::lock_guard lock(mutex_);
            call_ = &call;
            done_ = false;
            failure_ = nullptr;
        }
        wake_.notify_one();
    }

    // True once the call is done; false when the time ran out first.
    bool waitFor(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex_);
        return finished_.wait_for(lock, time, [this] { return done_; });
    }

    // What the finished call threw; null when it returned.
    std::exception_ptr takeFailure() {
        const std::lock_guard lock(mutex_);
        return std::exchange(failure_, nullptr);
    }

private:
    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return call_ != nullptr || stopping_; });
            if (stopping_)
                return;
            const std::function<void()>* call = std::exchange(call_, nullptr);
            lock.unlock();
            std::exception_ptr failure;
            try {
                (*call)();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            failure_ = failure;
            done_ = true;
            finished_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void()>* call_ = nullptr;
    bool done_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    // Last, so that it starts after everything it uses.
    std::thread thread_;
};

BackgroundCall::BackgroundCall() = default;

BackgroundCall::~BackgroundCall() = default;

void BackgroundCall::setTick(std::function<void()> tick) {
    tick_ = std::move(tick);
}

void BackgroundCall::run(const std::function<void()>& call) {
    if (!tick_) {
        call();
        return;
    }
    if (!worker_)
        worker_ = std::make_unique<Worker>();
    worker_->start(call);
    // A tick that throws stops the ticking, but the call still owns what it works on until it
    // returns: only then does the tick's exception go on.
    std::exception_ptr tickFailure;
    while (!worker_->waitFor(TickInterval)) {
        if (tickFailure)
            continue;
        try {
            tick_();
        } catch (...) {
            tickFailure = std::current_exception();
        }
    }
    std::exception_ptr failure = worker_->takeFailure();
    if (tickFailure)
        std::rethrow_exception(tickFailure);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace db
