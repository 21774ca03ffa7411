#pragma once

#include "ExportObserver.h"
#include "QueryDataSet.h"
#include "RowSnapshot.h"

#include <QList>
#include <future>

struct ExportLayout;

// The row lookups of an export file (ExportLayout::rowLookups), asked for a block of rows at
// once. Given a data set of its own for them, the lookups of a block are asked on a thread of
// their own while the lines of the block before are written: the database answers and the
// driver converts while the lines are built. Without one, they are asked on the work data set
// right before the block's lines.
class BlockLookups {
public:
    BlockLookups(const ExportLayout& layout, db::QueryDataSet& work, db::QueryDataSet* ahead,
                 ExportObserver& observer);
    // Waits for lookups still being asked; the work data set keeps no prefetched rows.
    ~BlockLookups();
    BlockLookups(const BlockLookups&) = delete;
    BlockLookups& operator=(const BlockLookups&) = delete;

    // The next block whose lines will be written.
    void ask(const QList<db::RowSnapshot>& block);
    // Gives the work data set the rows of the block last asked for, once they are there. While
    // it waits, the observer hears of progress (rowNumber: the lines written so far), and a
    // cancel it asks for throws ExportCancelled. A lost connection throws ConnectionLost.
    void handOver(int rowNumber);

private:
    const ExportLayout& layout_;
    db::QueryDataSet& work_;
    db::QueryDataSet* ahead_;
    ExportObserver& observer_;
    // Without a data set ahead: the block to ask for at handOver().
    QList<db::RowSnapshot> block_;
    // With one: its rows, being asked for, and those of the block before, which the thread
    // that asked for them lets go of.
    std::future<db::PrefetchedRows> asked_;
    db::PrefetchedRows retired_;
};
