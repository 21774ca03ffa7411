#pragma once

#include <QString>
#include <QStringView>

namespace db {

// The current row of a data set, read field by field as text. Names are found
// case-insensitively; where two joined tables share a name, the first column wins. A name that
// the row does not have throws DbError.
class Row {
public:
    virtual ~Row() = default;
    virtual QString field(QStringView name) const = 0;
};

} // namespace db
