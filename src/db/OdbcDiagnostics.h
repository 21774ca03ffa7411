#pragma once

#include <QString>

#include <sql.h>

namespace db {

// The driver's messages about an ODBC handle (SQL_HANDLE_STMT, SQL_HANDLE_DBC, ...).
struct OdbcDiagnostics {
    // The messages joined into one text; empty when the driver has none.
    QString text;
    // The SQLSTATE of the first record ("08S01", "01004", ...); empty without one.
    QString sqlState;
    // The driver's own error number of the first record; 0 without one.
    long nativeError = 0;
};

// Reads at most a few records: a driver in trouble may keep handing out more.
OdbcDiagnostics odbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

} // namespace db
