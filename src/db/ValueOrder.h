#pragma once

#include <QStringView>

namespace db {

// How the values of a column compare when rows are put in order: the same on every engine and
// whatever a server's collation, from the values' text forms (ValueText). An empty value (NULL)
// is smaller than every other, so it comes first in an ascending order and last in a
// descending one.
enum class ValueOrder {
    // By Unicode code point.
    Text,
    // By value, exactly (decimal texts, never through a double). A text that is no number
    // comes after every number.
    Number,
    // By time: dd.MM.yyyy, optionally followed by hh:mm:ss. A text that is no date comes after
    // every date.
    Time,
};

// Negative, zero or positive as a is ordered before, alike or after b. Zero only for the same
// text: values of the same number or time ("012" and "12") are told apart by their text, so
// that an order never depends on where the rows came from.
int compareValues(QStringView a, QStringView b, ValueOrder order);

// Two texts by Unicode code point (UTF-16 code units order the characters beyond U+FFFF before
// U+E000..U+FFFF).
int compareCodePoints(QStringView a, QStringView b);

} // namespace db
