#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

// One ODBC connection, opened from a connection string: the DSN named by "Data Source", with
// "User ID" and "Password" passed to the driver separately. Each data set owns one.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection; throws DbError with the driver's reason (never the password).
    void open(const QString& connectionString);
    void close();
    bool isOpen() const;
    // Whether the driver reports the connection as dead (asked after a failure).
    bool isDead() const;

    QSqlDatabase database() const;

private:
    QString name_;
};

} // namespace db
