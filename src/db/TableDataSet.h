#pragma once

#include "QueryDataSet.h"
#include "TableModel.h"

#include <QString>

class QAbstractItemModel;

namespace db {

// A table data set: every row and column of one table, for a grid to show. The rows are read
// whole when the table is opened and the result is closed at once, so that no cursor and no
// transaction stays open on the server while the grid shows them.
class TableDataSet {
public:
    TableDataSet();
    ~TableDataSet();
    TableDataSet(const TableDataSet&) = delete;
    TableDataSet& operator=(const TableDataSet&) = delete;

    void connect(const QString& connectionString);
    void disconnect();

    void setTableName(const QString& table) { tableName_ = table; }
    const QString& tableName() const { return tableName_; }

    // Throws DbError with the database's reason when the table cannot be read.
    void open();
    void close();
    bool isOpen() const;

    // Stays the same object for the data set's whole life; empty while closed.
    QAbstractItemModel* model() const;

private:
    QueryDataSet query_;
    QString tableName_;
    std::unique_ptr<TableModel> model_;
    bool open_ = false;
};

} // namespace db
