#pragma once

#include "QueryDataSet.h"

#include <functional>
#include <optional>

// While it lives, a statement that keeps the work or the row query waiting for the database calls
// the tick again and again until the database answers (the front end repaints and hears a cancel
// meanwhile, and a tick that throws stops the statement); with a time limit, no statement may
// take longer. What the data sets had before comes back at its end, so that a file's ticks nest
// within its command's.
class WaitingTicks {
public:
    WaitingTicks(db::QueryDataSet& work, db::QueryDataSet& rows, const std::function<void()>& tick,
                 std::optional<int> timeLimitSeconds = std::nullopt);
    ~WaitingTicks();
    WaitingTicks(const WaitingTicks&) = delete;
    WaitingTicks& operator=(const WaitingTicks&) = delete;

private:
    struct Before {
        db::QueryDataSet* data;
        std::function<void()> tick;
        int timeLimit;
    };
    Before work_;
    Before rows_;
    bool limited_;
};
