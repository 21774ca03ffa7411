#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <optional>

namespace db {

// The text form of a database value, the same on every engine and driver:
// NULL gives the empty text; integers plain decimal; a date dd.MM.yyyy; a time hh:mm:ss; a
// timestamp at midnight the date alone, any other dd.MM.yyyy hh:mm:ss (a fraction of a second
// dropped); a floating-point number its shortest text that reads back as the same value,
// without an exponent.
QString valueText(const QVariant& value);
// A date and a timestamp as valueText() writes them.
QString dateText(QDate date);
QString timestampText(QDate date, QTime time);

// An exact decimal (NUMERIC, DECIMAL) from the driver's text of it: plain digits with "." as the
// decimal point, no exponent, no leading "+", trailing zeros of the fraction and a bare point
// dropped (12.50 gives "12.5", 1E+6 gives "1000000", -0.00 gives "0"). Takes "," for the point
// too, as some drivers write it by their locale. Nothing when the text is no number.
std::optional<QString> decimalText(QStringView driverText);

// The whole number a text holds where the text is written exactly as the program writes that
// number ("12", "-7", "0"; not "012", "+1", " 12", "-0"): the text and the number then stand for
// each other, and the number may go into a SQL text in place of the text.
std::optional<qlonglong> wholeNumber(QStringView text);

// The shortest fixed-point text that reads back as the same double.
QString doubleText(double value);
// A REAL column's value as the driver hands it out widened to a double: the shortest text of
// the single-precision value (0.1f gives "0.1") where the value is one, else doubleText().
QString realText(double value);

} // namespace db
