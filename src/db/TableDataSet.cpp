/*
 * Copies one whole table through the query data set into the model, which then serves the grid
 * alone. Both open() and disconnect() begin with close(), so an open() that throws leaves the
 * model empty and isOpen() false.
 */
#include "TableDataSet.h"

#include "DbError.h"

#include <QSqlDriver>

namespace db {

TableDataSet::TableDataSet()
    : query_(QStringLiteral("TableX")), model_(std::make_unique<TableModel>()) {}

TableDataSet::~TableDataSet() {
    disconnect();
}

void TableDataSet::connect(const QString& connectionString) {
    disconnect();
    query_.connect(connectionString);
}

void TableDataSet::disconnect() {
    close();
    query_.disconnect();
}

void TableDataSet::open() {
    close();
    if (!query_.isConnected())
        throw DbError(QStringLiteral("keine Verbindung zur Datenbank"));
    const QString table =
        query_.database().driver()->escapeIdentifier(tableName_, QSqlDriver::TableName);
    QList<QStringList> rows;
    query_.open(QStringLiteral("select * from ") + table);
    const QStringList columns = query_.fieldNames();
    for (; !query_.eof(); query_.next())
        rows.append(query_.snapshot().values());
    query_.close();
    // The model is filled only after the last row has been read, so a failure halfway never shows
    // part of a table.
    model_->reset(columns, std::move(rows));
    open_ = true;
}

void TableDataSet::close() {
    query_.close();
    model_->clear();
    open_ = false;
}

bool TableDataSet::isOpen() const {
    return open_;
}

QAbstractItemModel* TableDataSet::model() const {
    return model_.get();
}

} // namespace db
