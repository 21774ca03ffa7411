#pragma once

#include <QString>

#include <sql.h>

namespace db {

// The driver's messages about an ODBC handle (SQL_HANDLE_STMT, SQL_HANDLE_DBC, ...), joined into
// one text; empty when the driver has none.
QString odbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

} // namespace db
