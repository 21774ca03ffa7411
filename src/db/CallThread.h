#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace db {

// A thread that runs one call at a time: its owner starts a call and collects it once it is done.
// Whatever the call throws is kept for the owner.
class CallThread {
public:
    CallThread();
    // Waits for a call still running: give up a call that may not return with AbandonedCalls.
    ~CallThread();
    CallThread(const CallThread&) = delete;
    CallThread& operator=(const CallThread&) = delete;

    // What the call holds is let go on this thread once it returns, before it counts as done.
    void start(std::function<void()> call);
    // True once the call is done; false when the time ran out first.
    bool waitFor(std::chrono::milliseconds time);
    // Whether a call was started and has not returned yet.
    bool busy() const;
    // What the finished call threw; null when it returned.
    std::exception_ptr takeFailure();

private:
    void serve();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::function<void()> call_;
    bool started_ = false;
    bool done_ = true;
    bool stopping_ = false;
    std::exception_ptr failure_;
    // Last, so that it starts after everything it uses.
    std::thread thread_;
};

} // namespace db
