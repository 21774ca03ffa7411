/*
 * Fills the grid's model from the database thread in steps: the first page, then the row count,
 * then further pages as the model asks for them. Each task carries the number of the opening it
 * belongs to, and its answers, back on the window's thread, compare that with the current number
 * before they touch the model.
 */
#include "BrowseTable.h"

#include "DbError.h"

BrowseTable::BrowseTable(QObject* parent) : QObject(parent), model_(this) {
    model_.setPageWanted([this](int page) { readPage(page); });
}

BrowseTable::Reading BrowseTable::beginOpen() {
    close();
    opening_ = true;
    return {this, thread_, tableName_, openings_};
}

void BrowseTable::open() {
    const Reading reading = beginOpen();
    thread_->run([reading](DatabaseThread::Session& session) {
        const QString failure = reading.read(session);
        if (!failure.isEmpty())
            reading.thread->answer([reading, failure] {
                if (reading.opening != reading.table->openings_)
                    return;
                reading.table->opening_ = false;
                emit reading.table->failed(failure);
            });
    });
}

void BrowseTable::close() {
    // Makes answers still queued or being read stale, since each compares its own number with this
    // one.
    ++openings_;
    open_ = false;
    opening_ = false;
    model_.clear();
    if (thread_)
        thread_->stopStatement();
}

QString BrowseTable::Reading::read(DatabaseThread::Session& session) const {
    db::TablePage page;
    try {
        page = session.table.readPage(name, 0, db::TableModel::PageRows);
    } catch (const db::DbError& e) {
        return e.message();
    }
    // A page short of PageRows is the whole table, so its size, set in show(), is already the row
    // count; a full page, even of a table with exactly PageRows rows, needs counting.
    const bool whole = page.rows.size() < db::TableModel::PageRows;
    thread->answer([self = table, opening = opening, page] { self->show(opening, page); });
    if (whole)
        return {};
    try {
        const int rows = session.table.countRows(name);
        thread->answer([self = table, opening = opening, rows] {
            if (opening == self->openings_)
                self->model_.setRowCount(rows);
        });
    } catch (const db::DbError&) {
        // The grid shows what it read.
    }
    return {};
}

void BrowseTable::show(quint64 opening, const db::TablePage& page) {
    if (opening != openings_)
        return;
    model_.reset(page.columns, page.rows, int(page.rows.size()));
    open_ = true;
    opening_ = false;
    emit opened();
}

void BrowseTable::readPage(int page) {
    // Copied on the window's thread, because the task runs later, when these members may already
    // stand for another table.
    const quint64 opening = openings_;
    const QString table = tableName_;
    DatabaseThread* const thread = thread_;
    thread->run([this, thread, opening, table, page](DatabaseThread::Session& session) {
        try {
            const db::TablePage rows = session.table.readPage(
                table, page * db::TableModel::PageRows, db::TableModel::PageRows);
            thread->answer([this, opening, page, rows] {
                if (opening == openings_)
                    model_.setPage(page, rows.rows);
            });
        } catch (const db::DbError&) {
            // The rows stay empty; another table or a new opening reads them again.
        }
    });
}
