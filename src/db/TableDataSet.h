#pragma once

#include "QueryDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// A part of a table as the grid shows it: its columns and some of its rows, as text.
struct TablePage {
    QStringList columns;
    QList<QStringList> rows;
};

// The browse table: the rows of one table, read in parts for a grid to show, so that memory does
// not grow with the table. Every part is a statement of its own whose cursor is closed at once,
// so that no cursor and no transaction stays open on the server while the grid shows them. It
// runs on the thread that asks; the window asks on a thread of its own (DatabaseThread).
class TableDataSet {
public:
    TableDataSet();

    void connect(const QString& connectionString);
    void disconnect() noexcept;
    bool isConnected() const { return query_.isConnected(); }
    StatementCanceller& canceller() const { return query_.canceller(); }

    // Rows first .. first + count - 1 of the table, in the order the database delivers them
    // (fewer at its end). Throws DbError with the database's reason when the table cannot be read.
    TablePage readPage(const QString& table, int first, int count);
    // The number of rows of the table.
    int countRows(const QString& table);

private:
    QueryDataSet query_;
};

} // namespace db
