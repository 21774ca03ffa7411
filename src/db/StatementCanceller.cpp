/*
 * Keeps one connection's running statement under a ticket, so that a cancel reaches that statement
 * and no later one. Running registers the handle before it looks at the stop flag, markStopped()
 * sets the flag before it notes the ticket, and sendCancel() calls SQLCancel only while both
 * tickets agree. The statement and the reason for a stop have separate mutexes, so recording a
 * stop does not wait behind a driver call.
 */
#include "StatementCanceller.h"

#include "DbError.h"
#include "StatementWatchdog.h"

#include <sql.h>

namespace db {

StatementCanceller::Running::Running(StatementCanceller& canceller, void* statement,
                                     const QString& table)
    : canceller_(canceller) {
    {
        const std::lock_guard lock(canceller_.statementMutex_);
        const std::uint64_t ticket = ++canceller_.lastTicket_;
        canceller_.statement_ = statement;
        canceller_.since_ = Clock::now();
        canceller_.table_ = table;
        canceller_.cancelSent_.reset();
        canceller_.ticket_ = ticket;
    }
    if (canceller_.stopped_) {
        {
            // A constructor that throws runs no destructor, so the registration is taken back
            // here; otherwise the handle would stay registered after its owner gave it up.
            const std::lock_guard lock(canceller_.statementMutex_);
            canceller_.statement_ = nullptr;
            canceller_.ticket_ = 0;
        }
        canceller_.throwStopped(QStringLiteral("Die Abfrage wurde abgebrochen."));
    }
}

StatementCanceller::Running::~Running() {
    const std::lock_guard lock(canceller_.statementMutex_);
    canceller_.statement_ = nullptr;
    canceller_.ticket_ = 0;
}

void StatementCanceller::markStopped(Reason reason, const QString& table, int seconds) noexcept {
    {
        const std::lock_guard lock(stopMutex_);
        if (stopped_)
            return;
        reason_ = reason;
        // Assigning a shared text only takes a reference.
        timedOutTable_ = table;
        timedOutSeconds_ = seconds;
        stopped_ = true;
    }
    // If statement 7 runs, this becomes 7, and statement 8 no longer matches it. With none running
    // it becomes 0, which sendCancel() turns away.
    stopTicket_ = ticket_.load();
}

void StatementCanceller::stop() noexcept {
    markStopped(Reason::Cancelled);
    if (StatementWatchdog* const watchdog = watchdog_)
        watchdog->wake();
}

void StatementCanceller::resume() noexcept {
    const std::lock_guard lock(stopMutex_);
    stopTicket_ = 0;
    stopped_ = false;
    reason_ = Reason::Cancelled;
}

void StatementCanceller::throwStopped(const QString& message) const {
    const std::optional<TimeLimit> limit = timedOut();
    if (limit)
        throw StatementTimedOut(limit->table, limit->seconds);
    throw StatementStopped(message);
}

std::optional<StatementCanceller::TimeLimit> StatementCanceller::timedOut() const {
    const std::lock_guard lock(stopMutex_);
    if (!stopped_ || reason_ != Reason::TimedOut)
        return std::nullopt;
    return TimeLimit{timedOutTable_, timedOutSeconds_};
}

std::optional<StatementCanceller::Statement> StatementCanceller::running() const {
    const std::lock_guard lock(statementMutex_);
    if (!statement_)
        return std::nullopt;
    return Statement{ticket_, since_, table_};
}

void StatementCanceller::sendCancel(Clock::time_point now,
                                    std::chrono::milliseconds repeat) noexcept {
    const std::lock_guard lock(statementMutex_);
    if (!stopped_ || !statement_ || ticket_ == 0 || ticket_ != stopTicket_)
        return;
    // With a repeat of 150 ms, a call 100 ms after the last cancel does nothing and one after 150
    // ms sends again.
    if (cancelSent_ && now - *cancelSent_ < repeat)
        return;
    cancelSent_ = now;
    SQLCancel(statement_);
}

} // namespace db
