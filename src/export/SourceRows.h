#pragma once

#include "QueryDataSet.h"
#include "RowSnapshot.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class LookaheadLane;
struct ExportLayout;

// How a file's source query is read: whole, or in parts of its driving id's range where the
// driver would hold the whole result in memory (MariaDB's always, SQLite's for a statement with
// parameters), so that a table of any size is read with memory that does not grow with it.
struct SourceReading {
    // Two parts are held at once where the next is opened ahead.
    static constexpr int DefaultPartRows = 2500;
    // Rows a part holds at most, as far as rows of one id allow.
    int partRows = DefaultPartRows;
    // Parts also where the driver streams (for tests).
    bool alwaysInParts = false;
};

// The rows of one export file's source query in the file's order (ExportLayout::orderedQuery):
// counted on the work query, then read block by block on the row query, the rows without id
// first ("X is null"), then the others ordered by their id alone ("X is not null order by X"),
// which a database with an index on the id hands out as it reads them, without sorting the whole
// result first. Where it is read in parts, the driving ids are read first (which also counts the
// rows), every part is one more statement over a range of whole ids ("X >= ? and X <= ?"), and
// the parts follow each other in the same order as one statement would give. Given a lane, the
// first statement runs on its thread while the export moves the progress (a database that joins
// or sorts the whole source before its first row keeps it waiting), and each next part is opened
// there while the rows of the part before are read: a driver that holds a part whole takes the
// part's rows from the database as it runs the statement, and the export no longer waits for
// that.
class SourceRows {
public:
    SourceRows(db::QueryDataSet& work, db::QueryDataSet& rows, const ExportLayout& layout,
               QString sourceQuery, QList<db::QueryParam> params, SourceReading reading = {});
    // Before open() only (a copy counts on another thread).
    SourceRows(const SourceRows&) = default;
    SourceRows& operator=(const SourceRows&) = delete;
    // Waits for a statement the lane still runs (an export that ended early).
    ~SourceRows();

    // The rows to do; -1 when the database does not count them (only the progress needs them).
    int count();
    // The same, asked on another data set of the same database (an extra connection's, whose
    // thread runs it on a copy of this object), and the parts it cut taken from that copy.
    int countOn(db::QueryDataSet& data);
    void takeCountOf(SourceRows& counted) {
        parts_ = std::move(counted.parts_);
        nextPart_ = 0;
    }
    // Before open(): the statements open on the lane's thread, the first on the row query, the
    // next parts taking turns between the lane's data set and the row query. Waiting for one
    // calls waiting every WaitingMs. A lane that fails is dropped, and its part opened on the row
    // query.
    void openOnLane(LookaheadLane* lane, std::function<void()> waiting);
    static constexpr int WaitingMs = 50;

    // Runs the (first part of the) source query on the row query.
    void open();
    // Up to count rows, and the rest of the last row's id (together), moving past them; fewer
    // only at the end.
    QList<db::RowSnapshot> readBlock(int count, const db::QueryDataSet::Together& together);

    // How the values of a column of the source's result compare, as the database describes the
    // result of the source restricted to no row; nothing when it has no such column or the
    // database refuses.
    std::optional<db::ValueOrder> columnOrder(const QString& column);

    // The statement that counts the rows of a source query, without its columns.
    static QString countQuery(const QString& sourceQuery);

private:
    struct Part {
        bool withoutId = false;
        QString first; // empty, with last: every row with an id
        QString last;
    };
    // Counts the rows per range of the driving ids and cuts them into parts; false (read whole)
    // when an id is no whole number, whose range the database might compare otherwise.
    bool cutIntoParts(int& rows);
    struct Bucket {
        qlonglong low = 0;
        qlonglong high = 0;
        int rows = 0;
    };
    // The rows of from between low and high per bucket of width ids, in the order of their ids;
    // none when the database refuses, or an id is no whole number.
    std::optional<std::vector<Bucket>> buckets(const QString& from, qlonglong low, qlonglong high,
                                               qlonglong width);
    struct PartQuery {
        QString sql;
        QList<db::QueryParam> params;
    };
    PartQuery queryOf(const Part& part) const;
    // The next part on the lane, where there is one to open.
    void openNextAhead();
    // Leaves the part read and stands on the next one's first row.
    void takeNextPart();
    // Runs a statement on the lane's thread; waitForLane() (or the destructor) waits for it.
    void startOnLane(std::function<void()> statement);
    // Until the lane's task (a statement, or its login) is done, calling waiting_ meanwhile;
    // its failure, if any.
    std::exception_ptr waitForLane();

    db::QueryDataSet& work_;
    db::QueryDataSet& rows_;
    const ExportLayout& layout_;
    QString sourceQuery_;
    QList<db::QueryParam> params_;
    SourceReading reading_;
    std::vector<Part> parts_;
    db::QueryDataSet* counter_ = &work_;
    std::size_t nextPart_ = 0;
    // The data set whose part is being read: the row query's, or the lane's.
    db::QueryDataSet* current_ = &rows_;
    LookaheadLane* lane_ = nullptr;
    std::function<void()> waiting_;
    // The data set the lane opens the next part on; null when it opens none.
    db::QueryDataSet* ahead_ = nullptr;
    // The lane whose data set read parts of this source, which it leaves closed.
    LookaheadLane* usedLane_ = nullptr;
    // A statement started on the lane and not yet waited for.
    bool laneBusy_ = false;
};
