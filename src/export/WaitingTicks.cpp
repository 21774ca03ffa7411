/*
 * Puts a tick and an optional time limit on two data sets for the object's lifetime, then restores
 * what it found there.
 */
#include "WaitingTicks.h"

WaitingTicks::WaitingTicks(db::QueryDataSet& work, db::QueryDataSet& rows,
                           const std::function<void()>& tick, std::optional<int> timeLimitSeconds)
    : work_{&work, work.waitingTick(), work.statementTimeout()}, rows_{&rows, rows.waitingTick(),
                                                                       rows.statementTimeout()},
      limited_(timeLimitSeconds.has_value()) {
    // The old values are already saved in the members, so overwriting them here loses nothing.
    for (db::QueryDataSet* data : {&work, &rows}) {
        data->setWaitingTick(tick);
        if (limited_)
            data->setStatementTimeout(*timeLimitSeconds);
    }
}

WaitingTicks::~WaitingTicks() {
    // Time limits go back only if the constructor replaced them.
    for (const Before& before : {work_, rows_}) {
        before.data->setWaitingTick(before.tick);
        if (limited_)
            before.data->setStatementTimeout(before.timeLimit);
    }
}
