#pragma once

#include "Row.h"

#include <QString>

// The row's value in a key column (the report's key, a row lookup's key); empty when the row has
// no such column or its value cannot be read: such a row's line is the substitute line, whose
// reason names the column, and an empty key matches no row.
QString rowKey(const db::Row& row, const QString& column);
