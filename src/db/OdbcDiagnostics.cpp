#include "OdbcDiagnostics.h"

#include <QStringList>

#include <sqlext.h>

#include <algorithm>

namespace db {

static_assert(sizeof(SQLWCHAR) == sizeof(QChar), "the driver manager speaks UTF-16");

QString odbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    QStringList messages;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN r =
            SQLGetDiagRecW(handleType, handle, record, state, &native, message, 1024, &length);
        if (!SQL_SUCCEEDED(r))
            break;
        messages << QString(reinterpret_cast<const QChar*>(message),
                            std::clamp<qsizetype>(length, 0, 1023));
    }
    return messages.join(QStringLiteral("; "));
}

} // namespace db
