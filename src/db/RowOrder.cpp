/*
 * Parses an ORDER BY list into terms and sorts rows of text in memory by them, with the remaining
 * columns breaking ties; QueryDataSet::lookup() applies it to a keyed lookup's buffered rows.
 */
#include "RowOrder.h"

#include "ValueOrder.h"

#include <algorithm>

namespace db {

RowOrder RowOrder::parse(QStringView orderByList) {
    QList<Term> terms;
    for (QStringView term : orderByList.split(u',')) {
        const QList<QStringView> words = term.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        // "s.Name DESC" gives column Name, descending: the qualifier is dropped and words after
        // the second are ignored, so terms must be plain column names.
        terms.append({words.front().split(u'.').back().toString(),
                      words.size() > 1 && words[1].compare(u"desc", Qt::CaseInsensitive) == 0});
    }
    return RowOrder(std::move(terms));
}

int RowOrder::compare(const QStringList& a, const QStringList& b,
                      const ColumnIndex& columns) const {
    for (const Term& term : terms_) {
        const int column = columns.requiredIndexOf(term.column);
        // value() reads a column beyond a short row as empty, where [] would be out of range.
        const int c = compareValues(a.value(column), b.value(column), columns.orderOf(column));
        if (c != 0)
            return term.descending ? -c : c;
    }
    // Rows that tie on all terms are ordered by their columns from left to right, ascending.
    const qsizetype count = std::min(a.size(), b.size());
    for (qsizetype column = 0; column < count; ++column) {
        const int c = compareValues(a[column], b[column], columns.orderOf(int(column)));
        if (c != 0)
            return c;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void RowOrder::sort(QList<QStringList>& rows, const ColumnIndex& columns) const {
    // Fewer than two rows return before the name check, so an unknown column throws only from two
    // rows on.
    if (rows.size() < 2)
        return;
    // Fails before sorting rather than in the middle of it.
    for (const Term& term : terms_)
        columns.requiredIndexOf(term.column);
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
        return compare(a, b, columns) < 0;
    });
}

} // namespace db
