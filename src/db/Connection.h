#pragma once

#include "StatementGate.h"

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

    // Opens the connection; throws DbError with the driver's reason (never the password). The
    // login waits no longer than the string's "Connect Timeout". Whatever the system's driver
    // entry or the DSN say, the PostgreSQL driver writes no log of the connection's traffic.
    void open(const QString& connectionString);
    void close();
    bool isOpen() const;
    // Whether the driver reports the connection as dead (asked after a failure).
    bool isDead() const;

    // Whether the next statement may stream its result in blocks. The PostgreSQL driver streams
    // through a server-side cursor with its UseDeclareFetch, switched here whatever the DSN
    // says: right for a source query of any size, but each execution then costs a cursor, a
    // transaction and a planning of the query, which a lookup that runs once per row must not
    // pay. The SQLite driver is told to step through every result when connecting (StepAPI),
    // which costs a lookup nothing. Other drivers stream or not by their DSN alone.
    void allowStreaming(bool allow);

    // Whether a statement that finds the database locked by a writer is asked again: the SQLite
    // driver waits for the lock in a loop that no cancel reaches, so it is told to give up after
    // a moment and the statement is asked again until it runs or is stopped.
    bool asksAgainWhenLocked() const { return asksAgainWhenLocked_; }

    // Lets the thread that waits for this connection's statements stop them.
    const StatementGate& gate() const { return gate_; }

    // Whether texts are read as the UTF-8 bytes the driver holds rather than converted by it to
    // UTF-16 (see open()).
    bool textsAsUtf8() const { return textsAsUtf8_; }

    // Whether the driver holds every result whole in memory, whatever it is told: MariaDB's (3.1)
    // has no way to stream. A large result is then better read in parts.
    bool holdsWholeResults() const { return holdsWholeResults_; }

    QSqlDatabase database() const;
    // The ODBC connection handle (SQLHDBC) for statements of the data sets' own; null while
    // closed. Unlike database(), it serves any thread (one at a time).
    void* nativeHandle() const;

private:
    QString name_;
    // Kept from opening: Qt hands out a database only to the thread that opened it.
    void* hdbc_ = nullptr;
    // Whether the driver is switched by the PostgreSQL driver's attribute, and how it is set now.
    bool streamsByAttribute_ = false;
    bool declareFetch_ = false;
    bool textsAsUtf8_ = false;
    bool holdsWholeResults_ = false;
    bool asksAgainWhenLocked_ = false;
    StatementGate gate_;
};

} // namespace db
