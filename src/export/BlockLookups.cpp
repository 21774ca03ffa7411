#include "BlockLookups.h"

#include "ExportLayout.h"
#include "RowKey.h"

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
                           const QList<db::QueryDataSet*>& ahead, ExportObserver& observer)
    : layout_(layout), work_(work), observer_(observer) {
    if (layout.rowLookups.isEmpty())
        return;
    for (db::QueryDataSet* dataSet : ahead) {
        if (dataSet && dataSet->isConnected())
            ahead_.push_back(dataSet);
    }
    retired_.resize(ahead_.size());
}

BlockLookups::~BlockLookups() {
    for (Asked& asked : asked_) {
        if (asked.rows.valid())
            asked.rows.wait();
    }
    work_.forgetPrefetched();
}

int BlockLookups::blocksAhead() const {
    return qMax(int(ahead_.size()), 1);
}

void BlockLookups::ask(const QList<db::RowSnapshot>& block) {
    if (ahead_.empty()) {
        waiting_.push_back(block);
        return;
    }
    const int dataSet = nextDataSet_;
    nextDataSet_ = (nextDataSet_ + 1) % int(ahead_.size());
    db::QueryDataSet& ahead = *ahead_[std::size_t(dataSet)];
    // The thread uses only its data set and reads the block, which nobody changes. It also lets
    // go of the rows of a block already written that its data set had asked for: memory goes
    // back where it came from, without the threads contending for the allocator's locks.
    asked_.push_back(
        {std::async(std::launch::async,
                    [this, &ahead, block,
                     retired = std::exchange(retired_[std::size_t(dataSet)], {})]() mutable {
                        retired.clear();
                        prefetch(layout_, ahead, block, [] {});
                        return ahead.takePrefetched();
                    }),
         dataSet});
}

void BlockLookups::handOver(int rowNumber) {
    if (ahead_.empty()) {
        work_.forgetPrefetched();
        if (waiting_.empty())
            return;
        const QList<db::RowSnapshot> block = std::move(waiting_.front());
        waiting_.pop_front();
        // The window repaints, and a cancel is heard, between two statements.
        prefetch(layout_, work_, block, [&] {
            observer_.rowsDone(rowNumber);
            if (observer_.cancelRequested())
                throw ExportCancelled();
        });
        return;
    }
    if (asked_.empty())
        return;
    Asked& first = asked_.front();
    // The observer hears of progress as often as while a statement of the work query runs.
    while (first.rows.wait_for(db::BackgroundCall::TickInterval) != std::future_status::ready)
        observer_.rowsDone(rowNumber);
    db::PrefetchedRows rows = first.rows.get();
    const int dataSet = first.dataSet;
    asked_.pop_front();
    if (inWorkFrom_ >= 0)
        retired_[std::size_t(inWorkFrom_)] = work_.takePrefetched();
    work_.usePrefetched(std::move(rows));
    inWorkFrom_ = dataSet;
    if (observer_.cancelRequested())
        throw ExportCancelled();
}
