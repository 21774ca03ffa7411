#pragma once

#include "ExportObserver.h"
#include "QueryDataSet.h"
#include "RowSnapshot.h"

#include <QList>
#include <deque>
#include <future>
#include <vector>

struct ExportLayout;

// The row lookups of an export file (ExportLayout::rowLookups), asked for a block of rows at
// once. Given data sets of their own for them, each on a connection of its own, the lookups of
// the next blocks are asked on threads of their own while the lines of a block are written: the
// database answers and the driver converts while the lines are built, and while one connection
// waits for the database another's answer is read (SQLite in this process the same, on the
// machine's other core). Without them, a block's lookups are asked on the work data set right
// before its lines.
class BlockLookups {
public:
    BlockLookups(const ExportLayout& layout, db::QueryDataSet& work,
                 const QList<db::QueryDataSet*>& ahead, ExportObserver& observer);
    // Waits for lookups still being asked; the work data set keeps no prefetched rows.
    ~BlockLookups();
    BlockLookups(const BlockLookups&) = delete;
    BlockLookups& operator=(const BlockLookups&) = delete;

    // How many blocks may be asked for before the first of them is handed over.
    int blocksAhead() const;
    // The next block whose lines will be written, after those asked for before.
    void ask(const QList<db::RowSnapshot>& block);
    // Gives the work data set the rows of the first block asked for and not yet handed over,
    // once they are there. While it waits, the observer hears of progress (rowNumber: the lines
    // written so far), and a cancel it asks for throws ExportCancelled. A lost connection throws
    // ConnectionLost.
    void handOver(int rowNumber);

private:
    struct Asked {
        std::future<db::PrefetchedRows> rows;
        int dataSet;
    };

    const ExportLayout& layout_;
    db::QueryDataSet& work_;
    std::vector<db::QueryDataSet*> ahead_;
    ExportObserver& observer_;
    // Without data sets ahead: the blocks to ask for at handOver().
    std::deque<QList<db::RowSnapshot>> waiting_;
    // With them: the blocks' rows being asked for, in the order of the blocks; the data set
    // whose rows the work data set holds; and per data set the rows of a block already written,
    // which the next thread asking on it lets go of.
    std::deque<Asked> asked_;
    int nextDataSet_ = 0;
    int inWorkFrom_ = -1;
    std::vector<db::PrefetchedRows> retired_;
};
