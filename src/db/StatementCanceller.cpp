#include "StatementCanceller.h"

#include "DbError.h"
#include "StatementWatchdog.h"

#include <sql.h>

namespace db {

StatementCanceller::Running::Running(StatementCanceller& canceller, void* statement,
                                     const QString& table)
    : canceller_(canceller) {
    const std::lock_guard lock(canceller_.mutex_);
    if (canceller_.stopped_)
        canceller_.throwStopped(QStringLiteral("Die Abfrage wurde abgebrochen."));
    canceller_.statement_ = statement;
    canceller_.ticket_ = ++canceller_.lastTicket_;
    canceller_.since_ = Clock::now();
    canceller_.table_ = table;
}

StatementCanceller::Running::~Running() {
    const std::lock_guard lock(canceller_.mutex_);
    canceller_.statement_ = nullptr;
    canceller_.ticket_ = 0;
}

void StatementCanceller::markStopped(Reason reason, const QString& table, int seconds) noexcept {
    const std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    reason_ = reason;
    // Assigning a shared text only takes a reference.
    timedOutTable_ = table;
    timedOutSeconds_ = seconds;
    stopTicket_ = ticket_;
    cancelSent_.reset();
    stopped_ = true;
}

void StatementCanceller::stop(Reason reason) noexcept {
    markStopped(reason);
    if (StatementWatchdog* const watchdog = watchdog_)
        watchdog->wake();
}

void StatementCanceller::stopTimedOut(const QString& table, int seconds) noexcept {
    markStopped(Reason::TimedOut, table, seconds);
    if (StatementWatchdog* const watchdog = watchdog_)
        watchdog->wake();
}

void StatementCanceller::resume() noexcept {
    const std::lock_guard lock(mutex_);
    stopped_ = false;
    stopTicket_ = 0;
    reason_ = Reason::Cancelled;
}

void StatementCanceller::throwStopped(const QString& message) const {
    if (reason_ == Reason::TimedOut)
        throw StatementTimedOut(timedOutTable_, timedOutSeconds_);
    throw StatementStopped(message);
}

std::optional<StatementCanceller::TimeLimit> StatementCanceller::timedOut() const {
    const std::lock_guard lock(mutex_);
    if (!stopped_ || reason_ != Reason::TimedOut)
        return std::nullopt;
    return TimeLimit{timedOutTable_, timedOutSeconds_};
}

void StatementCanceller::setWatchdog(StatementWatchdog* watchdog) noexcept {
    watchdog_ = watchdog;
}

std::optional<StatementCanceller::Statement> StatementCanceller::running() const {
    const std::lock_guard lock(mutex_);
    if (!statement_)
        return std::nullopt;
    return Statement{ticket_, since_, table_};
}

void StatementCanceller::sendCancel(Clock::time_point now,
                                    std::chrono::milliseconds repeat) noexcept {
    const std::lock_guard lock(mutex_);
    if (!stopped_ || !statement_ || ticket_ != stopTicket_)
        return;
    if (cancelSent_ && now - *cancelSent_ < repeat)
        return;
    cancelSent_ = now;
    SQLCancel(statement_);
}

} // namespace db
