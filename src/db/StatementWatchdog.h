#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace db {

class StatementCanceller;

// The thread that stops the statements of a group of connections (an export's, or the grid's):
// it sends the cancels their cancellers were asked for (SQLCancel may wait for the network, so
// no one who asks waits for it), again every so often while the statement still runs (a cancel
// that reaches the driver just before the statement starts waiting is lost), and with a time
// limit it stops every connection of the group as soon as one statement has run longer than the
// limit.
class StatementWatchdog {
public:
    static constexpr std::chrono::milliseconds RepeatCancel{150};

    // Starts the thread; no time limit.
    StatementWatchdog();
    // Ends the thread. Never reached while it sends a cancel: the statement it cancels keeps
    // its owner, who owns the watchdog too, waiting until the driver lets go.
    ~StatementWatchdog();
    StatementWatchdog(const StatementWatchdog&) = delete;
    StatementWatchdog& operator=(const StatementWatchdog&) = delete;

    // Seconds a statement may run; 0: no limit.
    void setTimeLimit(int seconds);
    int timeLimit() const;

    // The canceller is watched until unwatch(), which must come before it goes; unwatch() waits
    // while the watchdog sends cancels.
    void watch(StatementCanceller& canceller);
    void unwatch(StatementCanceller& canceller) noexcept;

    // Any thread, never blocks: stops every watched connection.
    void stopAll() noexcept;
    // When the time limit stopped the group; none while it did not.
    std::optional<std::chrono::steady_clock::time_point> timedOutAt() const;
    // A watched canceller was stopped: its cancel goes out now.
    void wake() noexcept;

private:
    void run();
    // With a time limit, stops the group when a statement ran too long.
    void applyTimeLimit();

    // Guards the list and the flags; never held while a cancel is sent.
    mutable std::mutex mutex_;
    // Held while cancels are sent, so that no canceller goes meanwhile.
    std::mutex sending_;
    std::condition_variable wake_;
    std::vector<StatementCanceller*> watched_;
    // The watched cancellers of one round, its room kept from round to round.
    std::vector<StatementCanceller*> round_;
    int timeLimit_ = 0;
    std::optional<std::chrono::steady_clock::time_point> timedOutAt_;
    bool woken_ = false;
    bool ending_ = false;
    // Last, so that it starts after everything it uses.
    std::thread thread_;
};

} // namespace db
