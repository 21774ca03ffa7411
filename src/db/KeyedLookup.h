#pragma once

#include "QueryParam.h"

#include <QString>

namespace db {

// A lookup of the rows that carry one whole-number key, e.g.
//   "select * from schue_sj where pj_id = ? order by vorgang_schuljahr desc"
// A line asks it for its own key. The same text with "pj_id in (?, ?, ...)" asks it for the
// keys of many lines in one statement, which a server answers in one round trip instead of one
// per line; the rows of each key come in the same order either way.
class KeyedLookup {
public:
    // sql compares keyColumn with "= ?" exactly once, has no other parameter, and selects the
    // key column (or "*"). The key binds as the given kind, as the line binds it.
    KeyedLookup(QString sql, QString keyColumn, QueryParam::Kind kind);

    const QString& sql() const { return sql_; }
    const QString& keyColumn() const { return keyColumn_; }
    QueryParam param(const QString& key) const { return {key, kind_}; }

    // The same lookup for `keys` keys at once.
    QString batchSql(int keys) const;

    // Whether a key can be asked together with others: a whole number written as the database
    // writes it back, so that each row of the answer finds the key it belongs to by its text.
    // Any other key (empty, " 12", "012", "abc") is asked on its own, as the line asks it.
    static bool isBatchable(const QString& key);

private:
    QString sql_;
    QString keyColumn_;
    QueryParam::Kind kind_;
    QString before_; // the text up to the key comparison
    QString after_;  // the text behind it
};

} // namespace db
