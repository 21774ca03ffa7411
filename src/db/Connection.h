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
    // Whether the driver reports the connection as dead (asked after a failure). Like
    // nativeHandle(), also on a thread other than the one that opened the connection.
    bool isDead() const;

    // Whether the next statement may stream its result in blocks. The PostgreSQL driver streams
    // through a server-side cursor with its UseDeclareFetch, switched here whatever the DSN
    // says: right for a source query of any size, but each execution then costs a cursor, a
    // transaction and a planning of the query, which a lookup that runs once per row must not
    // pay. The SQLite driver is told to step through every result when connecting (StepAPI),
    // which costs a lookup nothing. Other drivers stream or not by their DSN alone.
    void allowStreaming(bool allow);

    QSqlDatabase database() const;
    // The ODBC connection handle (SQLHDBC) for statements of the data sets' own; null while
    // closed.
    void* nativeHandle() const { return handle_; }

private:
    QString name_;
    // Kept from the opening: Qt SQL hands out a connection on the thread that opened it only,
    // and a statement may run and fail on another one.
    void* handle_ = nullptr;
    // Whether the driver is switched by the PostgreSQL driver's attribute, and how it is set now.
    bool streamsByAttribute_ = false;
    bool declareFetch_ = false;
};

} // namespace db
