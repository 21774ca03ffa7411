#pragma once

#include "CallThread.h"

#include <chrono>
#include <functional>
#include <memory>

namespace db {

// Runs a blocking call (a statement the database takes long over) on a worker thread of its
// own, while the calling thread calls a "still waiting" tick every TickInterval until the call
// is done: the thread that shows the progress keeps showing it while the database works. The
// calling thread does nothing else meanwhile, so only one thread at a time uses what the call
// uses; the tick must not touch it. Without a tick and a time limit a call runs inline on the
// calling thread. Whatever the call throws is rethrown on the calling thread as it was thrown.
//
// The waiting side ends a call early: when the tick throws (a cancel), or when the call runs
// longer than the time limit (StatementTimedOut), it stops the call and throws once the call has
// returned. A call that does not return within StopGrace of its stop is given up: the caller
// throws at once and hands the call's thread on (takeAbandoned()).
class BackgroundCall {
public:
    static constexpr std::chrono::milliseconds TickInterval{50};
    static constexpr std::chrono::milliseconds StopGrace{600};

    BackgroundCall();
    ~BackgroundCall();
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    // An empty tick (and no time limit) runs the calls inline again.
    void setTick(std::function<void()> tick);
    const std::function<void()>& tick() const { return tick_; }
    // Seconds a call may run; 0 for no limit.
    void setTimeLimit(int seconds) { timeLimit_ = seconds; }
    int timeLimit() const { return timeLimit_; }
    // Whether calls run on the worker while the caller waits.
    bool waits() const { return tick_ || timeLimit_ > 0; }

    // stop: stops the call from the waiting thread without blocking (a cancel sent to the
    // database); it may be called more than once.
    void run(std::function<void()> call, const std::function<void()>& stop);

    // After run() threw: the thread of a call that was given up, still running it; null when
    // the call returned.
    std::unique_ptr<CallThread> takeAbandoned() { return std::move(abandoned_); }

private:
    std::function<void()> tick_;
    int timeLimit_ = 0;
    // Started at the first call that runs in the background, and kept for the next ones.
    std::unique_ptr<CallThread> worker_;
    std::unique_ptr<CallThread> abandoned_;
};

} // namespace db
