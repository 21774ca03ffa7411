#include "BlockLookups.h"

#include "BackgroundCall.h"
#include "ExportLayout.h"
#include "RowKey.h"

#include <algorithm>
#include <chrono>

namespace {

// Asks the layout's row lookups for every row of the block on `data`, in their order, so that a
// lookup keyed by another's row finds that row prefetched. A row without the key column gives
// an empty key, which matches nothing. afterEach runs between two statements.
template <typename Between>
void prefetch(const ExportLayout& layout, db::QueryDataSet& data,
              const QList<db::RowSnapshot>& block, Between&& afterEach) {
    for (const RowLookup& rowLookup : layout.rowLookups) {
        QStringList keys;
        keys.reserve(block.size());
        for (const db::RowSnapshot& row : block) {
            if (rowLookup.via)
                keys.append(data.prefetchedField(
                    *rowLookup.via, rowKey(row, rowLookup.viaKeyColumn), rowLookup.keyColumn));
            else
                keys.append(rowKey(row, rowLookup.keyColumn));
        }
        data.prefetch(*rowLookup.lookup, keys);
        afterEach();
    }
}

} // namespace

BlockLookups::BlockLookups(const ExportLayout& layout, db::QueryDataSet& work,
                           LookupConnections* ahead, ExportObserver& observer)
    : layout_(layout), work_(work), observer_(observer) {
    if (ahead && !layout.rowLookups.isEmpty())
        lanes_ = ahead->openLanes();
    // Rows carried from block to block serve one file: key tables are read afresh for every file.
    for (LookaheadLane* lane : lanes_)
        lane->data().forgetLookups(db::Reuse::ForExport);
}

BlockLookups::~BlockLookups() {
    // Tasks run here only when the export ends early: they are cancelled, and given up if their
    // driver does not come back.
    for (LookaheadLane* lane : lanes_) {
        if (lane->busy())
            lane->stop();
    }
    const auto until = std::chrono::steady_clock::now() + db::BackgroundCall::StopGrace;
    for (LookaheadLane* lane : lanes_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (lane->busy() && !lane->waitFor(std::max(left, std::chrono::milliseconds(0))))
            lane->drop();
    }
    work_.forgetPrefetched();
}

int BlockLookups::blocksAhead() const {
    return qMax(int(lanes_.size()), 1);
}

bool BlockLookups::assigned(const LookaheadLane* lane) const {
    return std::any_of(asked_.begin(), asked_.end(),
                       [lane](const Asked& asked) { return asked.lane == lane; });
}

void BlockLookups::ask(const QList<db::RowSnapshot>& block) {
    Asked asked{block, nullptr, std::make_shared<db::PrefetchedRows>()};
    for (LookaheadLane* lane : lanes_) {
        if (!lane->connected() || assigned(lane))
            continue;
        // The thread uses only its lane's data set and reads the block, which nobody changes.
        // What it keeps of a failed task goes with it, so that no rows reach another block.
        lane->start([&layout = layout_, &data = lane->data(), block, rows = asked.rows,
                     retired = std::exchange(retired_[lane], {})]() mutable {
            retired = db::PrefetchedRows();
            try {
                prefetch(layout, data, block, [] {});
                *rows = data.takePrefetched();
            } catch (...) {
                data.forgetPrefetched();
                throw;
            }
        });
        asked.lane = lane;
        break;
    }
    asked_.push_back(std::move(asked));
}

void BlockLookups::drop(LookaheadLane* lane) {
    retired_.erase(lane);
    lane->drop();
}

bool BlockLookups::collect(Asked& asked, int rowNumber) {
    LookaheadLane* lane = asked.lane;
    const std::chrono::seconds limit(work_.statementTimeout());
    // The observer hears of progress as often as while a statement of the work query runs.
    while (!lane->waitFor(db::BackgroundCall::TickInterval)) {
        observer_.stillAt(rowNumber);
        if (limit.count() > 0 && lane->data().runningFor() >= limit) {
            // Out of time: the block goes to the work data set, which has the same limit.
            lane->stop();
            const auto until = std::chrono::steady_clock::now() + db::BackgroundCall::StopGrace;
            while (!lane->waitFor(db::BackgroundCall::TickInterval) &&
                   std::chrono::steady_clock::now() < until)
                observer_.stillAt(rowNumber);
            drop(lane);
            return false;
        }
    }
    if (lane->takeFailure()) {
        drop(lane);
        return false;
    }
    return true;
}

void BlockLookups::askOnWork(const QList<db::RowSnapshot>& block, int rowNumber) {
    // The window repaints, and a cancel is heard, between two statements.
    prefetch(layout_, work_, block, [&] { observer_.stillAt(rowNumber); });
}

void BlockLookups::handOver(int rowNumber) {
    if (inWorkFrom_)
        retired_[inWorkFrom_] = work_.takePrefetched();
    else
        work_.forgetPrefetched();
    inWorkFrom_ = nullptr;
    if (asked_.empty())
        return;
    Asked asked = std::move(asked_.front());
    asked_.pop_front();
    if (asked.lane && collect(asked, rowNumber)) {
        work_.usePrefetched(std::move(*asked.rows));
        inWorkFrom_ = asked.lane;
    } else if (!layout_.rowLookups.isEmpty()) {
        askOnWork(asked.block, rowNumber);
    }
    if (observer_.cancelRequested())
        throw ExportCancelled();
}
