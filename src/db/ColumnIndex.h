#pragma once

#include "ValueOrder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

namespace db {

// The columns of a result: their names in order, each name's column found case-insensitively,
// and how each column's values compare. Where two joined tables share a name, the first column
// wins. Shared by a statement, the snapshots of its rows and the remembered results of its
// lookups.
class ColumnIndex {
public:
    ColumnIndex();
    // orders: one per column; missing ones are Text.
    explicit ColumnIndex(QStringList names, QList<ValueOrder> orders = {});
    // The columns of a lookup that was not asked (its key matches no row): it has no row, and
    // every name reads as empty.
    static const std::shared_ptr<const ColumnIndex>& ofUnasked();

    const QStringList& names() const { return names_; }
    int size() const { return int(names_.size()); }

    // The column of a name; -1 when there is none.
    int indexOf(QStringView name) const;
    // The column of a name; throws DbError when there is none.
    int requiredIndexOf(QStringView name) const;
    // How the values of a column compare.
    ValueOrder orderOf(int column) const { return orders_.value(column, ValueOrder::Text); }

private:
    QStringList names_;
    QList<ValueOrder> orders_;
    QHash<QString, int> byLowerName_;
    bool anyName_ = false;
    // Tells this set of columns from every other of the process (a new one may take the memory of
    // one gone).
    quint64 shape_ = 0;
};

} // namespace db
