#include "Connection.h"

#include "ConnectFailure.h"
#include "ConnectionString.h"
#include "DbError.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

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

// The driver's file name as it reports it ("psqlodbcw.so", "libsqlite3odbc-0.9998.so", ...).
QByteArray driverName(SQLHDBC hdbc) {
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DRIVER_NAME, name, sizeof name, &length)))
        return {};
    return QByteArray(reinterpret_cast<const char*>(name));
}

bool isPostgresDriver(const QByteArray& name) {
    return name.startsWith("psqlodbc");
}

// The SQLite driver hands out a result whole unless the connection string asks it to step
// through it; only the connection string can say so.
bool isSqliteDriver(const QByteArray& name) {
    return name.contains("sqlite3odbc");
}

bool isMariaDbDriver(const QByteArray& name) {
    return name.startsWith("libmaodbc");
}

// The character set the connection hands out texts in, by its collation ("utf8mb4_general_ci").
QString collation(SQLHDBC hdbc) {
    SQLWCHAR name[128] = {};
    SQLSMALLINT bytes = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(hdbc, SQL_COLLATION_SEQ, name, sizeof name, &bytes)))
        return {};
    return QString(reinterpret_cast<const QChar*>(name),
                   std::clamp<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), 0, 127));
}

// Added to every connection string; drivers ignore the keys they do not know. The PostgreSQL
// driver takes its logging from the system's driver entry (Debian's says CommLog=1) and the DSN:
// it would write every statement and every value it hands out to a file in /tmp. These keys turn
// it off for the connection.
constexpr const char* NoDriverLog = ";CommLog=0;Debug=0";
// MariaDB's driver (3.1) leaves the login timeout of ODBC to the TCP connect alone: a server that
// accepts but does not answer keeps the login waiting for good. Its own key limits the login.
QString mariadbLoginLimit(int seconds) {
    return QStringLiteral(";CONN_TIMEOUT=%1").arg(seconds);
}

// The SQLite driver's keys: step through every result (StepAPI), and wait no longer than 200 ms
// for a writer's lock before reporting the database as locked (Timeout; else 100 s, which no
// cancel reaches): the statement is asked again until it runs or is stopped (see OdbcStatement).
constexpr const char* SqliteOptions = ";StepAPI=1;Timeout=200";

// The file of the driver that a DSN names (its Driver entry: a path, or a driver of
// odbcinst.ini); empty when it cannot be told before connecting.
QByteArray dsnDriverFile(const QString& dsn) {
    char value[1024] = {};
    if (SQLGetPrivateProfileString(dsn.toUtf8().constData(), "Driver", "", value, sizeof value,
                                   "ODBC.INI") <= 0)
        return {};
    const QByteArray driver(value);
    if (driver.contains('/'))
        return driver;
    char file[1024] = {};
    if (SQLGetPrivateProfileString(driver.constData(), "Driver", "", file, sizeof file,
                                   "ODBCINST.INI") <= 0)
        return {};
    return QByteArray(file);
}

// SQLite runs in this process, in the library its ODBC driver loads, and keeps statistics of
// its memory under one lock for the whole process by default: the threads that ask a SQLite
// database for a block's lookups waited for each other at every allocation. The statistics
// are off before the first connection starts the library; later the call changes nothing.
void leaveSqliteUncounted() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

Connection::Connection()
    : name_(QStringLiteral("orvandis-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

Connection::~Connection() {
    close();
}

void Connection::open(const QString& connectionString) {
    close();
    leaveSqliteUncounted();
    const ConnectionString cs(connectionString);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
    // The ODBC plugin joins DSN, UID and PWD into one string without quoting them, so values
    // that hold ";" or braces are braced here to arrive at the driver whole.
    const QString dataSource = ConnectionString::odbcValue(cs.dataSource()) +
                               QLatin1String(NoDriverLog) + mariadbLoginLimit(cs.connectTimeout());
    // The SQLite driver takes its keys at connecting only; where the DSN tells that it is the
    // one, the first connection has them (a second one would meet a writer's lock unprepared).
    const bool sqliteAtOnce = isSqliteDriver(dsnDriverFile(cs.dataSource()));
    db.setDatabaseName(sqliteAtOnce ? dataSource + QLatin1String(SqliteOptions) : dataSource);
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(cs.connectTimeout()));
    db.setUserName(ConnectionString::odbcValue(cs.userId()));
    db.setPassword(ConnectionString::odbcValue(cs.password()));
    const auto fail = [&] {
        const QString reason = connectFailure(db.lastError().text(), cs.dataSource());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw DbError(QStringLiteral("Verbindung zur Datenquelle \"%1\" fehlgeschlagen: %2")
                          .arg(cs.dataSource(), reason));
    };
    if (!db.open())
        fail();
    const QByteArray driver = driverName(odbcHandle(db));
    if (isSqliteDriver(driver) && !sqliteAtOnce) {
        // Again with the keys, whatever the DSN says: the plugin passes "DSN=...;key=value" on
        // as it is.
        db.close();
        db.setDatabaseName(dataSource + QLatin1String(SqliteOptions));
        if (!db.open())
            fail();
    }
    // Forget the password now that the driver has it.
    db.setPassword(QString());
    hdbc_ = odbcHandle(db);
    asksAgainWhenLocked_ = isSqliteDriver(driver);

    // MariaDB's driver converts every text it hands out as UTF-16 through a converter it opens
    // anew for each value, which costs more than the rest of the export together; SQLite's
    // converts each into memory it allocates for the value. Texts that the database holds as
    // UTF-8 are taken as its bytes instead and decoded by Qt: SQLite's always, MariaDB's on a
    // UTF-8 connection (the driver's character set may be any other, its DSN key CHARSET, which
    // it alone converts right).
    holdsWholeResults_ = isMariaDbDriver(driver);
    textsAsUtf8_ = isSqliteDriver(driver) ||
                   (isMariaDbDriver(driver) &&
                    collation(hdbc_).startsWith(QLatin1String("utf8"), Qt::CaseInsensitive));

    // The attribute number is the PostgreSQL driver's own; another driver may mean something
    // else by it. It works whether the DSN set UseDeclareFetch or not.
    streamsByAttribute_ = isPostgresDriver(driver);
    declareFetch_ = false;
    if (streamsByAttribute_) {
        SQLINTEGER value = 0;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(hdbc_, PsqlOdbcUseDeclareFetch, &value, 0, nullptr)))
            declareFetch_ = value != 0;
    }
}

void Connection::close() {
    hdbc_ = nullptr;
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

bool Connection::isOpen() const {
    return hdbc_ != nullptr;
}

bool Connection::isDead() const {
    if (!hdbc_)
        return true;
    // A driver that does not know the attribute counts as alive.
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN r = SQLGetConnectAttr(hdbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(r) && dead == SQL_CD_TRUE;
}

void Connection::allowStreaming(bool allow) {
    if (!streamsByAttribute_ || allow == declareFetch_ || !hdbc_)
        return;
    if (SQL_SUCCEEDED(SQLSetConnectAttr(hdbc_, PsqlOdbcUseDeclareFetch,
                                        reinterpret_cast<SQLPOINTER>(allow ? 1 : 0), 0)))
        declareFetch_ = allow;
}

void* Connection::nativeHandle() const {
    return hdbc_;
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(name_, false);
}

} // namespace db
