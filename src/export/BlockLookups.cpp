#include "BlockLookups.h"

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
    if (ahead && !layout.rowLookups.isEmpty()) {
        for (const auto& lane : ahead->lanes())
            lanes_.push_back(lane.get());
    }
}

BlockLookups::~BlockLookups() {
    // Tasks run here only when the export ends early.
    for (const Asked& asked : asked_) {
        if (asked.lane)
            asked.lane->stop();
    }
    work_.forgetPrefetched();
}

int BlockLookups::blocksAhead() const {
    return qMax(int(lanes_.size()), 1);
}

int BlockLookups::rowsPerBlock(int most) const {
    if (valuesPerRow_ <= 0)
        return most;
    const double rows = double(ValuesPerBlock) / valuesPerRow_;
    return int(std::clamp(rows, double(qMax(most / 10, 1)), double(most)));
}

bool BlockLookups::assigned(const LookaheadLane* lane) const {
    return std::any_of(asked_.begin(), asked_.end(),
                       [lane](const Asked& asked) { return asked.lane == lane; });
}

void BlockLookups::ask(const QList<db::RowSnapshot>& block) {
    // The lanes log in while the export begins: a block waits for a login under way, so that
    // the first blocks are asked ahead as every later one (a login has its time limit, and a
    // cancel ends the wait).
    for (LookaheadLane* lane : lanes_) {
        while (lane->loggingIn() && !lane->waitFor(std::chrono::milliseconds(50))) {
            if (observer_.cancelRequested())
                throw ExportCancelled();
        }
    }
    Asked asked{block, nullptr, std::make_shared<db::PrefetchedRows>()};
    for (LookaheadLane* lane : lanes_) {
        if (assigned(lane) || !lane->ready())
            continue;
        // Rows carried from block to block, and the statements prepared, serve one file: key
        // tables are read afresh for every file.
        const bool firstOfFile =
            std::find(usedForFile_.begin(), usedForFile_.end(), lane) == usedForFile_.end();
        if (firstOfFile)
            usedForFile_.push_back(lane);
        // The thread uses only its lane's data set and reads the block, which nobody changes.
        // What it keeps of a failed task goes with it, so that no rows reach another block.
        lane->start([&layout = layout_, &data = lane->data(), block, rows = asked.rows, firstOfFile,
                     retired = std::exchange(retired_[lane], {})]() mutable {
            retired = db::PrefetchedRows();
            if (firstOfFile) {
                data.forgetLookups(db::Reuse::ForExport);
                data.dropStatements();
            }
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
    lanes_.erase(std::remove(lanes_.begin(), lanes_.end(), lane), lanes_.end());
    lane->data().disconnect();
}

bool BlockLookups::collect(Asked& asked, int linesDone) {
    LookaheadLane* lane = asked.lane;
    // A lane that the database keeps waiting is stopped by the export's watchdog (a cancel, a
    // time limit), as every statement of the export; handOver() hears the cancel once the lane
    // is done. Meanwhile the progress display moves, as it does while a file's rows are counted.
    while (!lane->waitFor(std::chrono::milliseconds(100)))
        observer_.rowsDone(linesDone);
    if (lane->takeFailure()) {
        drop(lane);
        return false;
    }
    return true;
}

void BlockLookups::askOnWork(const QList<db::RowSnapshot>& block) {
    // A cancel is heard between two statements.
    prefetch(layout_, work_, block, [&] {
        if (observer_.cancelRequested())
            throw ExportCancelled();
    });
}

void BlockLookups::handOver(int linesDone) {
    if (inWorkFrom_)
        retired_[inWorkFrom_] = work_.takePrefetched();
    else
        work_.forgetPrefetched();
    inWorkFrom_ = nullptr;
    if (asked_.empty())
        return;
    Asked asked = std::move(asked_.front());
    asked_.pop_front();
    if (asked.lane && collect(asked, linesDone)) {
        valuesPerRow_ = double(asked.rows->values()) / double(qMax(asked.block.size(), 1));
        work_.usePrefetched(std::move(*asked.rows));
        inWorkFrom_ = asked.lane;
    } else if (!layout_.rowLookups.isEmpty()) {
        askOnWork(asked.block);
    }
    if (observer_.cancelRequested())
        throw ExportCancelled();
}
