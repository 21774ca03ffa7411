#pragma once

#include "Connection.h"

#include <QString>
#include <memory>

class QSqlQueryModel;
class QAbstractItemModel;

namespace db {

// A table data set: every row and column of one table, for a grid to show. It scrolls both ways
// and fetches rows as the grid asks for them.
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

    // Throws DbError with the database's reason when the table cannot be opened.
    void open();
    void close();
    bool isOpen() const;

    // Stays the same object for the data set's whole life; empty while closed.
    QAbstractItemModel* model() const;

private:
    Connection connection_;
    QString tableName_;
    std::unique_ptr<QSqlQueryModel> model_;
    bool open_ = false;
};

} // namespace db
