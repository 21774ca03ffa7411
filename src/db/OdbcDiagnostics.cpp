/*
 * Reads a handle's diagnostic records in order, from number 1 until a call yields none or the
 * limit is reached, joining their messages into one text.
 */
#include "OdbcDiagnostics.h"

#include <QStringList>

#include <sqlext.h>

#include <algorithm>

namespace db {

namespace {

constexpr SQLSMALLINT MaxRecords = 16;
constexpr SQLSMALLINT MessageSize = 1024;

} // namespace

static_assert(sizeof(SQLWCHAR) == sizeof(QChar), "the driver manager speaks UTF-16");

OdbcDiagnostics odbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    OdbcDiagnostics diagnostics;
    QStringList messages;
    for (SQLSMALLINT record = 1; record <= MaxRecords; ++record) {
        // Five characters of SQLSTATE and the terminating zero.
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[MessageSize] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecW(handleType, handle, record, state, &native, message,
                                           MessageSize, &length);
        if (!SQL_SUCCEEDED(r))
            break;
        if (record == 1) {
            diagnostics.sqlState = QString(reinterpret_cast<const QChar*>(state), 5);
            diagnostics.nativeError = native;
        }
        // For a message cut to fit the buffer, the driver reports its full length: 3000 is clamped
        // to 1023, the characters there before the terminating zero.
        messages << QString(reinterpret_cast<const QChar*>(message),
                            std::clamp<qsizetype>(length, 0, MessageSize - 1));
    }
    diagnostics.text = messages.join(QStringLiteral("; "));
    return diagnostics;
}

} // namespace db
