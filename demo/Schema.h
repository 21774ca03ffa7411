#pragma once

#include <QByteArray>
#include <QList>

namespace demo {

// The source schema (schema.sql, built into the program), split so that a script can create
// the tables, load the data and only then build the indexes.
struct Schema {
    QList<QByteArray> tables;
    QList<QByteArray> createTables;
    QList<QByteArray> createIndexes;
};

Schema loadSchema();

} // namespace demo
