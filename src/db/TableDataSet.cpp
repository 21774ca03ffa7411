#include "TableDataSet.h"

#include "DbError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace db {

TableDataSet::TableDataSet() : model_(std::make_unique<QSqlQueryModel>()) {}

TableDataSet::~TableDataSet() {
    disconnect();
}

void TableDataSet::connect(const QString& connectionString) {
    disconnect();
    connection_.open(connectionString);
}

void TableDataSet::disconnect() {
    close();
    connection_.close();
}

void TableDataSet::open() {
    close();
    if (!connection_.isOpen())
        throw DbError(QStringLiteral("keine Verbindung zur Datenbank"));
    QSqlDatabase db = connection_.database();
    const QString table = db.driver()->escapeIdentifier(tableName_, QSqlDriver::TableName);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select * from ") + table))
        throw DbError(query.lastError().text());
    model_->setQuery(std::move(query));
    open_ = true;
}

void TableDataSet::close() {
    // First let go of the query: once the connection is gone, clearing a query of its driver
    // would crash, and a held query keeps the connection in use.
    model_->setQuery(QSqlQuery());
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
