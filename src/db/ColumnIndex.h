#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace db {

// The columns of a result: their names in order, and each name's column found
// case-insensitively. Where two joined tables share a name, the first column wins. Shared by a
// statement, the snapshots of its rows and the remembered results of its lookups.
class ColumnIndex {
public:
    ColumnIndex() = default;
    explicit ColumnIndex(QStringList names);

    const QStringList& names() const { return names_; }
    int size() const { return int(names_.size()); }

    // The column of a name; -1 when there is none.
    int indexOf(QStringView name) const;
    // The column of a name; throws DbError when there is none.
    int requiredIndexOf(QStringView name) const;

private:
    QStringList names_;
    QHash<QString, int> byLowerName_;
};

} // namespace db
