/*
 * A read that fails inside failureOf leaves the key empty.
 */
#include "RowKey.h"

#include "DbError.h"

QString rowKey(const db::Row& row, const QString& column) {
    QString key;
    db::failureOf([&] { key = row.field(column); });
    return key;
}
