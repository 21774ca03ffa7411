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
}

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
    // The ODBC plugin hands out its connection handle; a driver that does not know the
    // attribute counts as alive.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || !handle.constData())
        return false;
    SQLHDBC hdbc = *static_cast<const SQLHDBC*>(handle.constData());
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN r = SQLGetConnectAttr(hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(r) && dead == SQL_CD_TRUE;
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(name_, false);
}

} // namespace db
