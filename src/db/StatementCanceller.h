#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace db {

class StatementWatchdog;

// Stops the statements of one connection. The connection's statements run on one thread at a
// time (its owner); a stop may come from any thread and never blocks it. Each statement gets a
// ticket when it starts: a stop cancels exactly the statement that ran when it was asked for,
// and no further statement starts until the owner resumes, so that a cancel that arrives late
// never reaches the next statement. The cancel itself (SQLCancel, which may wait for the network
// for good) is sent by the watchdog the canceller is watched by, on the watchdog's thread; nothing
// else waits for it.
class StatementCanceller {
public:
    using Clock = std::chrono::steady_clock;
    enum class Reason { Cancelled, TimedOut };

    StatementCanceller() = default;
    StatementCanceller(const StatementCanceller&) = delete;
    StatementCanceller& operator=(const StatementCanceller&) = delete;

    // While it lives, the statement handle runs on the owner's thread. Throws StatementStopped
    // (StatementTimedOut after a time limit) when the canceller is stopped. table names what the
    // statement reads, for the message of a time limit.
    class Running {
    public:
        Running(StatementCanceller& canceller, void* statement, const QString& table);
        // Waits while the watchdog sends this statement's cancel: the handle stays valid for it.
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        StatementCanceller& canceller_;
    };

    // Any thread, never blocks: the statement running now is cancelled, and every further one
    // refuses to start until resume(). The first reason counts.
    void stop() noexcept;
    // The owner, before new work: statements run again. A cancel still on its way reaches none
    // of them.
    void resume() noexcept;
    bool stopped() const noexcept { return stopped_; }
    // Throws what a statement stopped now fails with: StatementTimedOut with the table and limit
    // of the time limit, else StatementStopped with this text.
    [[noreturn]] void throwStopped(const QString& message) const;

    // Which time limit stopped the statements; none while running, or stopped otherwise.
    struct TimeLimit {
        QString table;
        int seconds = 0;
    };
    std::optional<TimeLimit> timedOut() const;

    // The watchdog that sends this canceller's cancels and times its statements (null: none;
    // a stop then only keeps further statements from starting).
    void setWatchdog(StatementWatchdog* watchdog) noexcept { watchdog_ = watchdog; }

    // For the watchdog: the statement running now.
    struct Statement {
        std::uint64_t ticket = 0;
        Clock::time_point since;
        QString table;
    };
    std::optional<Statement> running() const;
    // For the watchdog, on its thread: cancels the statement if it is the one a stop was asked
    // for and still runs, at most every repeat. Blocks the statement's end meanwhile, so that the
    // handle stays valid.
    void sendCancel(Clock::time_point now, std::chrono::milliseconds repeat) noexcept;

private:
    friend class StatementWatchdog;
    // stop() without waking the watchdog (which calls it itself).
    void markStopped(Reason reason, const QString& table = {}, int seconds = 0) noexcept;

    // The running statement; held while its cancel is sent.
    mutable std::mutex statementMutex_;
    void* statement_ = nullptr;
    std::uint64_t lastTicket_ = 0;
    Clock::time_point since_;
    QString table_;
    std::optional<Clock::time_point> cancelSent_;
    // The running statement's ticket (0: none) and the one that ran when the stop was asked
    // for: atomics, so that a stop takes no lock that a cancel on its way may hold. A statement
    // sets its ticket before it looks at stopped_, a stop sets stopped_ before it reads the
    // ticket: either the statement refuses to start, or the stop cancels it.
    std::atomic<std::uint64_t> ticket_{0};
    std::atomic<std::uint64_t> stopTicket_{0};
    std::atomic<bool> stopped_{false};
    // Why it was stopped; never held for long.
    mutable std::mutex stopMutex_;
    Reason reason_ = Reason::Cancelled;
    QString timedOutTable_;
    int timedOutSeconds_ = 0;
    std::atomic<StatementWatchdog*> watchdog_{nullptr};
};

} // namespace db
