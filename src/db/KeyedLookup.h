#pragma once

#include "LookupKey.h"
#include "QueryParam.h"
#include "RowOrder.h"

#include <QString>
#include <QStringList>

namespace db {

// A lookup of the rows that carry one key, e.g.
//   "select * from schue_sj where pj_id = ? order by vorgang_schuljahr desc"
// A line asks it for its own key. The same text with "pj_id in (?, ?, ...)" asks it for the
// keys of many lines in one statement, which a server answers in one round trip instead of one
// per line. The rows of each key are put in the order of the text's "order by" by the program
// itself (RowOrder), since engines place NULL, compare texts and break ties each their own way:
// they come in the same order either way, on every engine.
class KeyedLookup {
public:
    // What the key column holds, which decides what keys can be asked together.
    enum class Column {
        // Whole numbers: only a key written as the database writes the number back is asked
        // together with others.
        WholeNumbers,
        // Texts, which the database may compare case-insensitively or without trailing blanks:
        // every non-empty key is asked together, but no two keys that such a comparison could
        // take for the same.
        Texts,
    };

    // sql compares keyColumn (which may carry its table's name, "klasse.kl_id") with "= ?"
    // exactly once, has no other parameter, and selects the key column (or "*"). The key binds
    // as the given kind, as the line binds it.
    KeyedLookup(QString sql, QString keyColumn, QueryParam::Kind kind,
                Column column = Column::WholeNumbers);
    // A lookup keyed by a text column; the key binds as text.
    static KeyedLookup byText(QString sql, QString keyColumn);

    const QString& sql() const { return sql_; }
    // The key column's name in the answer, without its table's name.
    const QString& answerColumn() const { return answerColumn_; }
    QueryParam param(const QString& key) const { return {key, kind_}; }
    // What the lookup's rows for a key are remembered by.
    LookupKey keyOf(const QString& key) const { return LookupKey(*this, key); }
    Column column() const { return column_; }
    // The order of a key's rows: the text's "order by", then every column.
    const RowOrder& rowOrder() const { return rowOrder_; }
    // Whether the lines read no more than a key's first row (in rowOrder()): then only that row
    // is kept of what was asked ahead or carried, however many rows the key has (a class name
    // that every school and year has).
    bool firstRowOnly() const { return firstRowOnly_; }
    KeyedLookup& keepFirstRowOnly() {
        firstRowOnly_ = true;
        return *this;
    }

    // The same lookup for `keys` keys at once, without its "order by": the program puts each
    // key's rows in order, and an engine told to sort the whole answer may choose to walk the
    // sort column's index through the table instead of seeking the keys.
    QString batchSql(int keys) const;
    // The same lookup for every key from one whole number to another ("k between ? and ?"),
    // without its "order by": the program puts the rows in order. For keys that lie close
    // together, which the database then reads along its index instead of seeking each one.
    QString rangeSql() const;

    // Whether a key can be asked together with others, so that each row of the answer finds the
    // key it belongs to by its exact text. Any other key (a number key " 12", "012" or "abc")
    // is asked on its own, as the line asks it.
    bool isBatchable(const QString& key) const;
    // Whether the key binds as NULL, which matches no row: such a key needs no asking.
    bool matchesNothing(const QString& key) const;
    // What a database comparing texts loosely (case, accents, trailing blanks) could take for
    // the same text: two keys of one form are never asked together.
    static QString looseForm(const QString& text);

private:
    QString sql_;
    QString answerColumn_;
    QueryParam::Kind kind_;
    Column column_;
    bool firstRowOnly_ = false;
    RowOrder rowOrder_;
    QString before_;    // the text up to the key comparison (with the key column)
    QString condition_; // the text behind it up to its "order by"
};

} // namespace db
