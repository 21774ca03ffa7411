#include "Connection.h"

#include "ConnectFailure.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "OdbcDiagnostics.h"
#include "OdbcEnvironment.h"

#include <QFileInfo>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace db {

namespace {

// The PostgreSQL driver's own connection attribute behind its DSN key UseDeclareFetch.
constexpr SQLINTEGER PsqlOdbcUseDeclareFetch = 65539;

// The drivers whose needs the program knows; any other gets the plain ODBC login.
enum class Driver { Sqlite, Postgres, MariaDb, Other };

// By the driver's file name as it reports it ("psqlodbcw.so", "libsqlite3odbc-0.9998.so") or as
// a DSN names it.
Driver driverOf(const QString& fileName) {
    if (fileName.startsWith(QLatin1String("psqlodbc")))
        return Driver::Postgres;
    if (fileName.contains(QLatin1String("sqlite3odbc")))
        return Driver::Sqlite;
    if (fileName.startsWith(QLatin1String("libmaodbc")))
        return Driver::MariaDb;
    return Driver::Other;
}

QString driverName(SQLHDBC hdbc) {
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DRIVER_NAME, name, sizeof name, &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(name));
}

QString wideInfo(SQLHDBC hdbc, SQLUSMALLINT info) {
    SQLWCHAR text[128] = {};
    SQLSMALLINT bytes = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(hdbc, info, text, sizeof text, &bytes)))
        return {};
    return QString(reinterpret_cast<const QChar*>(text),
                   std::clamp<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), 0, 127));
}

QByteArray profileValue(const QByteArray& section, const char* key, const char* file) {
    char value[1024] = {};
    if (SQLGetPrivateProfileString(section.constData(), key, "", value, sizeof value, file) <= 0)
        return {};
    return QByteArray(value);
}

// The Driver entry of a DSN: a path, or the name of a driver of odbcinst.ini.
QByteArray dsnDriver(const QString& dsn) {
    return profileValue(dsn.toUtf8(), "Driver", "ODBC.INI");
}

// The file of the driver that a DSN names; empty when it cannot be told before connecting.
QString dsnDriverFile(const QString& dsn) {
    const QByteArray driver = dsnDriver(dsn);
    const QByteArray file =
        driver.contains('/') ? driver : profileValue(driver, "Driver", "ODBCINST.INI");
    return file.isEmpty() ? QString() : QFileInfo(QString::fromUtf8(file)).fileName();
}

// The PostgreSQL driver takes Debug=1 from its entry in odbcinst.ini before it reads the
// connection's keys, and its log then holds the connection string with the password. The
// section that says so, or nothing.
QString postgresDebugSection(const QString& dsn) {
    QList<QByteArray> sections{"PostgreSQL Unicode", "PostgreSQL ANSI", "PostgreSQL"};
    const QByteArray driver = dsnDriver(dsn);
    if (!driver.isEmpty() && !driver.contains('/'))
        sections.prepend(driver);
    for (const QByteArray& section : sections) {
        if (profileValue(section, "Debug", "ODBCINST.INI").trimmed().toInt() != 0)
            return QString::fromUtf8(section);
    }
    return {};
}

// SQLite runs in this process, in the library its ODBC driver loads, and keeps statistics of
// its memory under one lock for the whole process by default: the threads that ask a SQLite
// database for a block's lookups waited for each other at every allocation. The statistics
// are off before the first connection starts the library; later the call changes nothing.
void leaveSqliteUncounted() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// A value that a driver's parser of "key=value;" could take for more keys.
bool looksLikeKeys(const QString& value) {
    return value.contains(u';') || value.contains(u'{') || value.contains(u'}');
}

// The keys the program adds for the drivers it knows; drivers ignore the keys they do not know.
// The PostgreSQL driver takes its logging from the system's driver entry (Debian's says
// CommLog=1) and the DSN: it would write every statement and every value it hands out to a file
// in /tmp. MariaDB's driver (3.1) leaves the login timeout of ODBC to the TCP connect alone: a
// server that accepts but does not answer keeps the login waiting for good; its own key limits
// the login. The SQLite driver steps through every result (StepAPI), and waits no longer than
// 200 ms for a writer's lock before reporting the database as locked (Timeout; else 100 s, which
// no cancel reaches): the statement is asked again until it runs or is stopped.
QString keysOfOurs(Driver driver, int loginSeconds) {
    QString keys = QStringLiteral(";CommLog=0;Debug=0;CONN_TIMEOUT=%1").arg(loginSeconds);
    if (driver == Driver::Sqlite)
        keys += QStringLiteral(";StepAPI=1;Timeout=200");
    return keys;
}

std::u16string wide(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          std::size_t(text.size()));
}

SQLWCHAR* sqlText(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

// PostgreSQL compiles a statement it estimates as costly to machine code before it runs it (JIT,
// on by default since version 11): a fifth of a second before the first row of a large source
// query, which a scan along an index never wins back. Only this session is changed; a server
// without the setting refuses it and keeps its ways, which changes no result.
void switchOffCompiling(SQLHDBC hdbc) noexcept {
    SQLHSTMT statement = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &statement)))
        return;
    std::u16string text = u"set jit = off";
    // Refused or not, the export goes on as it would have.
    static_cast<void>(SQLExecDirectW(statement, sqlText(text), SQL_NTS));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

// The login's texts are wiped once the driver has them.
void wipe(std::u16string& text) {
    std::fill(text.begin(), text.end(), u'\0');
}

[[noreturn]] void failLogin(SQLHDBC hdbc, const QString& dsn) {
    const OdbcDiagnostics diagnostics = odbcDiagnostics(SQL_HANDLE_DBC, hdbc);
    QString driverText = diagnostics.text;
    if (!diagnostics.sqlState.isEmpty())
        driverText += QStringLiteral(" (SQLSTATE %1)").arg(diagnostics.sqlState);
    throw DbError(QStringLiteral("Verbindung zur Datenquelle \"%1\" fehlgeschlagen: %2")
                      .arg(dsn, connectFailure(driverText, dsn)),
                  diagnostics.sqlState);
}

// Logs in with the login where the driver cannot misread it: the PostgreSQL and MariaDB drivers
// take braced values whole; the SQLite driver knows no braces, needs keys of ours and has no
// logins, so a login it would misread is left out; any other driver gets the login as
// SQLConnect's own arguments, which no driver parses.
void logIn(SQLHDBC hdbc, Driver driver, const QString& dsn, const QString& user,
           const QString& password, int loginSeconds) {
    const bool misreadable = looksLikeKeys(user) || looksLikeKeys(password);
    SQLRETURN r;
    if (driver == Driver::Other) {
        std::u16string name = wide(dsn), uid = wide(user), pwd = wide(password);
        r = SQLConnectW(hdbc, sqlText(name), SQL_NTS, sqlText(uid), SQLSMALLINT(uid.size()),
                        sqlText(pwd), SQLSMALLINT(pwd.size()));
        wipe(pwd);
    } else {
        // The SQLite driver has no logins and knows no braces: a login it would misread stays
        // out of its keys.
        const bool braces = driver != Driver::Sqlite;
        const bool withLogin = braces || !misreadable;
        const auto value = [braces](const QString& v) {
            return braces ? ConnectionString::odbcValue(v) : v;
        };
        const QString login = withLogin ? QStringLiteral(";UID=") + value(user) +
                                              QStringLiteral(";PWD=") + value(password)
                                        : QString();
        std::u16string keys =
            wide(QStringLiteral("DSN=") + value(dsn) + login + keysOfOurs(driver, loginSeconds));
        r = SQLDriverConnectW(hdbc, nullptr, sqlText(keys), SQLSMALLINT(keys.size()), nullptr, 0,
                              nullptr, SQL_DRIVER_NOPROMPT);
        wipe(keys);
    }
    if (!SQL_SUCCEEDED(r))
        failLogin(hdbc, dsn);
}

} // namespace

Connection::~Connection() {
    close();
}

void Connection::open(const QString& connectionString) {
    close();
    leaveSqliteUncounted();
    const ConnectionString cs(connectionString);
    const QString dsn = cs.dataSource();
    const int loginSeconds = cs.connectTimeout();

    SQLHDBC hdbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, odbcEnvironment(), &hdbc)))
        throw DbError(QStringLiteral("Verbindung zur Datenquelle \"%1\" fehlgeschlagen: keine "
                                     "Verbindung möglich")
                          .arg(dsn));
    // Freed again unless the connection is made.
    struct Handle {
        SQLHDBC hdbc;
        bool connected = false;
        ~Handle() {
            if (!hdbc)
                return;
            if (connected)
                SQLDisconnect(hdbc);
            SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
        }
    } handle{hdbc};
    SQLSetConnectAttr(hdbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(SQLULEN(loginSeconds)), 0);
    // The SQLite driver takes its keys at connecting only; where the DSN tells that it is the
    // one, the first connection has them (a second one would meet a writer's lock unprepared).
    const Driver expected = driverOf(dsnDriverFile(dsn));
    if (expected == Driver::Postgres) {
        const QString section = postgresDebugSection(dsn);
        if (!section.isEmpty())
            throw DbError(
                QStringLiteral("Verbindung zur Datenquelle \"%1\" abgelehnt: Der PostgreSQL-ODBC-"
                               "Treiber ist in der odbcinst.ini (Abschnitt [%2]) mit Debug=1 "
                               "eingerichtet und schriebe das Passwort in sein Protokoll. Bitte "
                               "dort Debug=0 eintragen.")
                    .arg(dsn, section));
    }
    logIn(hdbc, expected, dsn, cs.userId(), cs.password(), loginSeconds);
    handle.connected = true;
    const Driver driver = driverOf(driverName(hdbc));
    if (driver == Driver::Sqlite && expected != Driver::Sqlite) {
        // Again with its keys, whatever the DSN says.
        SQLDisconnect(hdbc);
        handle.connected = false;
        logIn(hdbc, driver, dsn, cs.userId(), cs.password(), loginSeconds);
        handle.connected = true;
    }
    asksAgainWhenLocked_ = driver == Driver::Sqlite;
    freesToClose_ = driver == Driver::Sqlite;

    // MariaDB's driver converts every text it hands out as UTF-16 through a converter it opens
    // anew for each value, which costs more than the rest of the export together; SQLite's
    // converts each into memory it allocates for the value. Texts that the database holds as
    // UTF-8 are taken as its bytes instead and decoded by Qt: SQLite's always, MariaDB's on a
    // UTF-8 connection (the driver's character set may be any other, its DSN key CHARSET, which
    // it alone converts right).
    holdsWholeResults_ = driver == Driver::MariaDb;
    holdsParameterisedResults_ = holdsWholeResults_ || driver == Driver::Sqlite;
    textsAsUtf8_ =
        driver == Driver::Sqlite ||
        (driver == Driver::MariaDb &&
         wideInfo(hdbc, SQL_COLLATION_SEQ).startsWith(QLatin1String("utf8"), Qt::CaseInsensitive));
    identifierQuote_ = wideInfo(hdbc, SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    SQLUINTEGER getData = 0;
    bindsTextColumns_ = SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_GETDATA_EXTENSIONS, &getData,
                                                 sizeof getData, nullptr)) &&
                        (getData & SQL_GD_ANY_COLUMN) && (getData & SQL_GD_BOUND);

    // The attribute number is the PostgreSQL driver's own; another driver may mean something
    // else by it. It works whether the DSN set UseDeclareFetch or not.
    streamsByAttribute_ = driver == Driver::Postgres;
    declareFetch_ = false;
    if (streamsByAttribute_) {
        SQLINTEGER value = 0;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(hdbc, PsqlOdbcUseDeclareFetch, &value, 0, nullptr)))
            declareFetch_ = value != 0;
    }
    if (driver == Driver::Postgres)
        switchOffCompiling(hdbc);
    handle.hdbc = nullptr;
    hdbc_ = hdbc;
    canceller_.resume();
}

void Connection::close() noexcept {
    if (!hdbc_)
        return;
    SQLHDBC hdbc = std::exchange(hdbc_, nullptr);
    SQLDisconnect(hdbc);
    SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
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

QString Connection::quotedIdentifier(const QString& name) const {
    if (identifierQuote_.isEmpty())
        return name;
    QString quoted = name;
    quoted.replace(identifierQuote_, identifierQuote_ + identifierQuote_);
    return identifierQuote_ + quoted + identifierQuote_;
}

} // namespace db
