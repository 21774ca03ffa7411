#pragma once

#include <QString>
#include <QStringView>

namespace db {

// The current row of a data set, read field by field as text. Names are found
// case-insensitively; where two joined tables share a name, the first column wins. A name that
// the row does not have throws DbError. A value is handed out where the row holds it, valid
// until the row moves on (copy it to keep it): the builders read most values once, straight
// into their line.
class Row {
public:
    virtual ~Row() = default;
    virtual const QString& field(QStringView name) const = 0;

protected:
    // What a column of no row reads as.
    static const QString& empty() {
        static const QString none;
        return none;
    }
};

} // namespace db
