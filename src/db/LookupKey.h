#pragma once

#include "QueryParam.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <cstddef>

namespace db {

// What a lookup's result is found by: its SQL text and every parameter's kind and value (an
// empty value is NULL). The text's hash comes along: a keyed lookup computes it once, not for
// each of the many rows that ask it.
struct LookupKey {
    QString sql;
    std::size_t sqlHash = 0;
    QList<QueryParam> params;

    static std::size_t hashOf(const QString& sql) { return qHash(sql); }
    bool operator==(const LookupKey& other) const;
};

struct LookupKeyHash {
    std::size_t operator()(const LookupKey& key) const;
};

} // namespace db
