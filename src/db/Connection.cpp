#include "Connection.h"

#include "ConnectionString.h"
#include "DbError.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

namespace db {

namespace {

QAtomicInt connectionCounter;

// The PostgreSQL driver's own connection attribute behind its DSN key UseDeclareFetch.
constexpr SQLINTEGER PsqlOdbcUseDeclareFetch = 65539;

SQLHDBC odbcHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || !handle.constData())
        return nullptr;
    return *static_cast<const SQLHDBC*>(handle.constData());
}

bool isPostgresDriver(SQLHDBC hdbc) {
    SQLCHAR name[64] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DRIVER_NAME, name, sizeof name, &length)))
        return false;
    return QByteArray(reinterpret_cast<const char*>(name)).startsWith("psqlodbc");
}

} // namespace

Connection::Connection()
    : name_(QStringLiteral("orvandis-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

Connection::~Connection() {
    close();
}

void Connection::open(const QString& connectionString) {
    close();
    const ConnectionString cs(connectionString);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
    // The ODBC plugin joins DSN, UID and PWD into one string without quoting them, so values
    // that hold ";" or braces are braced here to arrive at the driver whole.
    db.setDatabaseName(ConnectionString::odbcValue(cs.dataSource()));
    db.setUserName(ConnectionString::odbcValue(cs.userId()));
    db.setPassword(ConnectionString::odbcValue(cs.password()));
    if (!db.open()) {
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw DbError(QStringLiteral("Verbindung zur Datenquelle \"%1\" fehlgeschlagen: %2")
                          .arg(cs.dataSource(), reason));
    }
    // Forget the password now that the driver has it.
    db.setPassword(QString());

    declareFetchByDsn_ = false;
    const SQLHDBC hdbc = odbcHandle(db);
    // The attribute number is the PostgreSQL driver's own; another driver may mean something
    // else by it.
    if (hdbc && isPostgresDriver(hdbc)) {
        SQLINTEGER value = 0;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(hdbc, PsqlOdbcUseDeclareFetch, &value, 0, nullptr)))
            declareFetchByDsn_ = value != 0;
    }
    declareFetch_ = declareFetchByDsn_;
}

void Connection::close() {
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

bool Connection::isOpen() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

bool Connection::isDead() const {
    if (!QSqlDatabase::contains(name_))
        return true;
    const QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (!db.isOpen())
        return true;
    // A driver that does not know the attribute counts as alive.
    const SQLHDBC hdbc = odbcHandle(db);
    if (!hdbc)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN r = SQLGetConnectAttr(hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(r) && dead == SQL_CD_TRUE;
}

void Connection::allowStreaming(bool allow) {
    const bool wanted = allow && declareFetchByDsn_;
    if (wanted == declareFetch_ || !isOpen())
        return;
    const SQLHDBC hdbc = odbcHandle(database());
    if (hdbc && SQL_SUCCEEDED(SQLSetConnectAttr(hdbc, PsqlOdbcUseDeclareFetch,
                                                reinterpret_cast<SQLPOINTER>(wanted ? 1 : 0), 0)))
        declareFetch_ = wanted;
}

void* Connection::nativeHandle() const {
    return isOpen() ? odbcHandle(database()) : nullptr;
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(name_, false);
}

} // namespace db
