#pragma once

#include <QString>

namespace db {

// A bound query parameter, taken as text from a field. An empty key binds as NULL so that it
// matches no row on every database; a number key that is not a whole number binds as NULL too.
struct QueryParam {
    enum class Kind { Text, Number };

    QString value;
    Kind kind = Kind::Text;

    static QueryParam text(const QString& v) { return {v, Kind::Text}; }
    static QueryParam number(const QString& v) { return {v, Kind::Number}; }

    bool operator==(const QueryParam&) const = default;
};

} // namespace db
