#pragma once

#include "ExportObserver.h"
#include "LookupConnections.h"
#include "QueryDataSet.h"
#include "RowSnapshot.h"

#include <QList>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

struct ExportLayout;

// The row lookups of an export file (ExportLayout::rowLookups), asked for a block of rows at
// once. Given extra connections (LookupConnections), the lookups of the next blocks are asked on
// their threads while the lines of a block are written: the database answers and the driver
// converts while the lines are built, and while one connection waits for the database another's
// answer is read (SQLite in this process the same, on the machine's other core). Without them, a
// block's lookups are asked on the work data set right before its lines.
//
// An extra connection that fails (lost, refused) is dropped for the rest of the export, and its
// block is asked on the work data set: the lines come out the same. Only the work data set's
// failures end the export; a stop or a time limit reaches every connection alike (the export's
// watchdog). A block waits for a lane that is still logging in.
class BlockLookups {
public:
    BlockLookups(const ExportLayout& layout, db::QueryDataSet& work, LookupConnections* ahead,
                 ExportObserver& observer);
    // Stops the tasks still running (an export that ended early) without waiting for them: the
    // lanes are waited for when the export closes them. The work data set keeps no prefetched
    // rows.
    ~BlockLookups();
    BlockLookups(const BlockLookups&) = delete;
    BlockLookups& operator=(const BlockLookups&) = delete;

    // How many blocks may be asked for before the first of them is handed over.
    int blocksAhead() const;
    // The rows of the next block to read, at most `most` and no fewer than a tenth of it, so
    // that the rows a block's lookups answer stay about ValuesPerBlock values (rows times
    // columns) whatever the data's shape: a student with many addresses and school records
    // brings more rows than one with few, and a block's answers are held on every lane at once.
    int rowsPerBlock(int most) const;
    static constexpr qsizetype ValuesPerBlock = 64'000;
    // The next block whose lines will be written, after those asked for before.
    void ask(const QList<db::RowSnapshot>& block);
    // Gives the work data set the rows of the first block asked for and not yet handed over,
    // once they are there. A cancel asked for meanwhile throws ExportCancelled; a failure of the
    // work data set (a lost connection, a stopped statement) goes on. While it waits for a lane,
    // the progress display moves at the lines done so far.
    void handOver(int linesDone);

private:
    struct Asked {
        QList<db::RowSnapshot> block;
        // The lane asking for its rows; null when the work data set asks at handOver().
        LookaheadLane* lane = nullptr;
        std::shared_ptr<db::PrefetchedRows> rows;
    };

    bool assigned(const LookaheadLane* lane) const;
    // Waits for the lane's rows; false when the lane failed (it is dropped).
    bool collect(Asked& asked, int linesDone);
    void askOnWork(const QList<db::RowSnapshot>& block);
    void drop(LookaheadLane* lane);

    const ExportLayout& layout_;
    db::QueryDataSet& work_;
    std::vector<LookaheadLane*> lanes_;
    ExportObserver& observer_;
    // The blocks asked for, in their order.
    std::deque<Asked> asked_;
    // The lanes that took a block of this file: the first one forgets what an earlier file left.
    std::vector<const LookaheadLane*> usedForFile_;
    // The lane whose rows the work data set holds, and per lane the rows of a block already
    // written, which the lane's next task lets go of: memory goes back on the thread that took
    // it, without the threads contending for the allocator's locks.
    LookaheadLane* inWorkFrom_ = nullptr;
    std::unordered_map<const LookaheadLane*, db::PrefetchedRows> retired_;
    // The values per row of the last block a lane asked for; 0 before the first.
    double valuesPerRow_ = 0;
};
