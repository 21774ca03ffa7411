#include "BlockLookups.h"

#include "ExportLayout.h"
#include "RowKey.h"

#include <chrono>

namespace {

// How often the observer hears of progress while a block's lookups are still being asked.
constexpr std::chrono::milliseconds ProgressInterval(50);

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
                           db::QueryDataSet* ahead, ExportObserver& observer)
    : layout_(layout), work_(work), ahead_(ahead && ahead->isConnected() ? ahead : nullptr),
      observer_(observer) {}

BlockLookups::~BlockLookups() {
    if (asked_.valid())
        asked_.wait();
    work_.forgetPrefetched();
}

void BlockLookups::ask(const QList<db::RowSnapshot>& block) {
    if (!ahead_ || layout_.rowLookups.isEmpty()) {
        block_ = block;
        return;
    }
    // The thread uses only the data set ahead and reads the block, which nobody changes. It
    // also lets go of the rows of a block already written, which it had asked for: memory goes
    // back where it came from, without the two threads contending for the allocator's locks.
    asked_ = std::async(std::launch::async,
                        [this, block, retired = std::exchange(retired_, {})]() mutable {
                            retired.clear();
                            prefetch(layout_, *ahead_, block, [] {});
                            return ahead_->takePrefetched();
                        });
}

void BlockLookups::handOver(int rowNumber) {
    if (!asked_.valid()) {
        work_.forgetPrefetched();
        // The window repaints, and a cancel is heard, between two statements.
        prefetch(layout_, work_, std::exchange(block_, {}), [&] {
            observer_.rowsDone(rowNumber);
            if (observer_.cancelRequested())
                throw ExportCancelled();
        });
        return;
    }
    while (asked_.wait_for(ProgressInterval) != std::future_status::ready)
        observer_.rowsDone(rowNumber);
    retired_ = work_.takePrefetched();
    work_.usePrefetched(asked_.get());
    if (observer_.cancelRequested())
        throw ExportCancelled();
}
