#pragma once

#include "ColumnIndex.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace db {

// The order of rows that no database decides for us: the columns of an "order by", each by its
// column's ValueOrder (an empty value first, numbers by value, times by time, texts by code
// point), and behind them every column of the row from the first, so that only rows alike in
// every value are ever alike. Rows put in this order come out the same whatever order the
// database delivered them in, on every engine and whatever its collation or plan.
class RowOrder {
public:
    struct Term {
        QString column; // without its table's name
        bool descending = false;
    };

    RowOrder() = default;
    explicit RowOrder(QList<Term> terms) : terms_(std::move(terms)) {}
    // The terms of an "order by" clause's list: "vorgang_schuljahr desc, kl_ls.ls_id".
    static RowOrder parse(QStringView orderByList);

    const QList<Term>& terms() const { return terms_; }

    // Negative, zero or positive as row a goes before, alike or after row b. Throws DbError
    // when a column of the order is not among the columns.
    int compare(const QStringList& a, const QStringList& b, const ColumnIndex& columns) const;
    // Sorts rows stably.
    void sort(QList<QStringList>& rows, const ColumnIndex& columns) const;

private:
    QList<Term> terms_;
};

} // namespace db
