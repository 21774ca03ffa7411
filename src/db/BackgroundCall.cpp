#include "BackgroundCall.h"

#include "DbError.h"

#include <exception>
#include <utility>

namespace db {

namespace {

using Clock = std::chrono::steady_clock;

// How often a stopped call is told again: a cancel that reaches the driver just before the
// statement starts waiting is lost.
constexpr std::chrono::milliseconds RepeatStop{150};

} // namespace

BackgroundCall::BackgroundCall() = default;

BackgroundCall::~BackgroundCall() = default;

void BackgroundCall::setTick(std::function<void()> tick) {
    tick_ = std::move(tick);
}

void BackgroundCall::run(std::function<void()> call, const std::function<void()>& stop) {
    abandoned_.reset();
    if (!waits()) {
        call();
        return;
    }
    if (!worker_)
        worker_ = std::make_unique<CallThread>();
    worker_->start(std::move(call));
    const Clock::time_point started = Clock::now();
    const auto limit = std::chrono::seconds(timeLimit_);
    // Why the waiting side ended the call; it goes on once the call has returned.
    std::exception_ptr reason;
    Clock::time_point stopped;
    Clock::time_point lastStop;
    const auto stopCall = [&](std::exception_ptr why) {
        reason = std::move(why);
        stopped = lastStop = Clock::now();
        stop();
    };
    while (!worker_->waitFor(TickInterval)) {
        if (reason) {
            const Clock::time_point now = Clock::now();
            if (now - stopped >= StopGrace) {
                // The driver does not come back (a dead network): the call keeps its thread.
                abandoned_ = std::move(worker_);
                std::rethrow_exception(reason);
            }
            if (now - lastStop >= RepeatStop) {
                lastStop = now;
                stop();
            }
            continue;
        }
        if (tick_) {
            try {
                tick_();
            } catch (...) {
                stopCall(std::current_exception());
                continue;
            }
        }
        if (timeLimit_ > 0 && Clock::now() - started >= limit)
            stopCall(std::make_exception_ptr(StatementTimedOut(QString(), timeLimit_)));
    }
    std::exception_ptr failure = worker_->takeFailure();
    if (reason)
        std::rethrow_exception(reason);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace db
