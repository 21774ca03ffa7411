#pragma once

#include <QString>
#include <QVariant>

namespace db {

// The text form of a database value: NULL gives the empty text, integers plain decimal, a date
// dd.MM.yyyy, a timestamp at midnight the date alone, any other timestamp dd.MM.yyyy hh:mm:ss.
QString valueText(const QVariant& value);

} // namespace db
