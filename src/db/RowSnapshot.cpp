#include "RowSnapshot.h"

#include "DbError.h"

namespace db {

const ColumnIndex& RowSnapshot::columns() const {
    // A snapshot of a closed data set has no columns at all.
    static const ColumnIndex noColumns;
    return columns_ ? *columns_ : noColumns;
}

const QString& RowSnapshot::field(QStringView name) const {
    const int column = columns().requiredIndexOf(name);
    if (column < failures_.size() && !failures_[column].isEmpty())
        throw DbError(failures_[column]);
    return column < values_.size() ? values_[column] : empty();
}

} // namespace db
