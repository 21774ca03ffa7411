/*
 * Sets up one ODBC environment under a once-flag, so that threads calling at the same time wait
 * for and share one outcome.
 */
#include "OdbcEnvironment.h"

#include "DbError.h"

#include <sql.h>
#include <sqlext.h>

#include <mutex>

namespace db {

void* odbcEnvironment() {
    static std::once_flag once;
    static SQLHENV environment = SQL_NULL_HENV;
    std::call_once(once, [] {
        SQLHENV env = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            return;
        // ODBC wants the version declared before a connection handle is allocated from the
        // environment.
        if (!SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
            SQLFreeHandle(SQL_HANDLE_ENV, env);
            return;
        }
        environment = env;
    });
    // A failed setup also uses up the once-flag: later calls throw here again without a new
    // attempt.
    if (!environment)
        throw DbError(QStringLiteral("Der ODBC-Treibermanager steht nicht zur Verfügung."));
    return environment;
}

} // namespace db
