#include "RowSnapshot.h"

#include "DbError.h"

namespace db {

QString RowSnapshot::field(QStringView name) const {
    // A snapshot of a closed data set has no columns at all.
    static const ColumnIndex noColumns;
    const int column = (columns_ ? *columns_ : noColumns).requiredIndexOf(name);
    if (column < failures_.size() && !failures_[column].isEmpty())
        throw DbError(failures_[column]);
    return column < values_.size() ? values_[column] : QString();
}

} // namespace db
