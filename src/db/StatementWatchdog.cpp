#include "StatementWatchdog.h"

#include "StatementCanceller.h"

#include <algorithm>

namespace db {

namespace {

// How often the watchdog looks at the running statements without being woken: often enough to
// repeat a cancel in time and to keep a time limit to a tenth of a second.
constexpr std::chrono::milliseconds Interval{50};

} // namespace

StatementWatchdog::StatementWatchdog() : thread_([this] { run(); }) {}

StatementWatchdog::~StatementWatchdog() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StatementWatchdog::setTimeLimit(int seconds) {
    const std::lock_guard lock(mutex_);
    timeLimit_ = std::max(seconds, 0);
}

int StatementWatchdog::timeLimit() const {
    const std::lock_guard lock(mutex_);
    return timeLimit_;
}

void StatementWatchdog::watch(StatementCanceller& canceller) {
    {
        const std::lock_guard lock(mutex_);
        if (std::find(watched_.begin(), watched_.end(), &canceller) == watched_.end())
            watched_.push_back(&canceller);
    }
    canceller.setWatchdog(this);
}

void StatementWatchdog::unwatch(StatementCanceller& canceller) noexcept {
    canceller.setWatchdog(nullptr);
    const std::lock_guard sending(sending_);
    const std::lock_guard lock(mutex_);
    watched_.erase(std::remove(watched_.begin(), watched_.end(), &canceller), watched_.end());
}

void StatementWatchdog::stopAll() noexcept {
    {
        const std::lock_guard lock(mutex_);
        for (StatementCanceller* canceller : watched_)
            canceller->markStopped(StatementCanceller::Reason::Cancelled);
        woken_ = true;
    }
    wake_.notify_one();
}

std::optional<std::chrono::steady_clock::time_point> StatementWatchdog::timedOutAt() const {
    const std::lock_guard lock(mutex_);
    return timedOutAt_;
}

void StatementWatchdog::wake() noexcept {
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

void StatementWatchdog::applyTimeLimit() {
    if (timeLimit_ <= 0)
        return;
    const auto now = StatementCanceller::Clock::now();
    for (StatementCanceller* canceller : watched_) {
        if (canceller->stopped())
            continue;
        const auto statement = canceller->running();
        if (statement && now - statement->since >= std::chrono::seconds(timeLimit_)) {
            // The first to run out of time names the table for the whole group.
            timedOutAt_ = now;
            for (StatementCanceller* other : watched_)
                other->markStopped(StatementCanceller::Reason::TimedOut, statement->table,
                                   timeLimit_);
            return;
        }
    }
}

void StatementWatchdog::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, Interval, [this] { return woken_ || ending_; });
            if (ending_)
                return;
            woken_ = false;
        }
        // Cancels go out without the list's lock, so that a stop never waits for a driver.
        const std::lock_guard sending(sending_);
        {
            const std::lock_guard lock(mutex_);
            applyTimeLimit();
            round_.assign(watched_.begin(), watched_.end());
        }
        const auto now = StatementCanceller::Clock::now();
        for (StatementCanceller* canceller : round_) {
            if (canceller->stopped())
                canceller->sendCancel(now, RepeatCancel);
        }
    }
}

} // namespace db
