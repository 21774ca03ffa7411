#pragma once

#include <QByteArray>
#include <QDate>

namespace demo {

// The data stands on 1 October of the first calendar year of the current school year.
constexpr int CurrentYear = 2024;
inline QDate referenceDay() {
    return QDate(CurrentYear, 10, 1);
}

// Every table's ids start at a base of their own, so that a query joining on the wrong id
// finds nothing instead of some unrelated row.
constexpr qint64 KlIdBase = 100000;
constexpr qint64 LeIdBase = 200000;
constexpr qint64 LsIdBase = 300000;
constexpr qint64 BtIdBase = 400000;
constexpr qint64 ArIdBase = 500000;
constexpr qint64 UnIdBase = 600000;
constexpr qint64 PuIdBase = 1000000;
constexpr qint64 PjIdBase = 2000000;
constexpr qint64 AdIdBase = 4000000;
// A publisher id that no company has.
constexpr qint64 MissingPublisher = BtIdBase - 1;

inline QByteArray number(qint64 value) {
    return QByteArray::number(value);
}

// "2024/25"
inline QByteArray schoolYear(int startYear) {
    return number(startYear) + '/' + number((startYear + 1) % 100).rightJustified(2, '0');
}

// First school day of a school year.
inline QDate schoolStart(int year) {
    return QDate(year, 9, 9 + year % 5);
}

} // namespace demo
