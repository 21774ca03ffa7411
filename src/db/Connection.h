#pragma once

#include "StatementCanceller.h"

#include <QString>

namespace db {

// One ODBC connection of our own, opened from a connection string: the DSN named by "Data
// Source", with "User ID" and "Password" passed to the driver as the login, never as keys it
// could misread (see open()). Each data set owns one; its statements run on one thread at a
// time, and its canceller stops them from any thread.
class Connection {
public:
    Connection() = default;
    // Closes the connection; may wait for the driver to say goodbye to the server.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection; throws DbError with the driver's reason (never the password). The
    // login waits no longer than the string's "Connect Timeout". Whatever the system's driver
    // entry or the DSN say, the PostgreSQL driver writes no log of the connection's traffic.
    // A user name or password that the driver would read as further keys of the connection
    // (";", "{", "}" for a driver that knows no braces) never reaches its parser of keys.
    void open(const QString& connectionString);
    // Never fails: a connection that cannot say goodbye is gone anyway.
    void close() noexcept;
    bool isOpen() const { return hdbc_ != nullptr; }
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

    // Whether a cursor left before its last row is closed only by freeing its statement: the
    // SQLite driver keeps such a statement stepping in the database, which holds the database's
    // read lock (another program's writes wait) until the statement is freed.
    bool freesToClose() const { return freesToClose_; }

    // Stops this connection's statements from any thread.
    StatementCanceller& canceller() const { return canceller_; }

    // Whether texts are read as the UTF-8 bytes the driver holds rather than converted by it to
    // UTF-16 (see open()).
    bool textsAsUtf8() const { return textsAsUtf8_; }

    // Whether a statement's texts may be bound to buffers that the fetch fills (SQLBindCol): the
    // driver reads the other columns with SQLGetData in any order and reads a bound one again
    // with it, where a text was longer than its buffer (SQL_GD_ANY_COLUMN and SQL_GD_BOUND).
    bool bindsTextColumns() const { return bindsTextColumns_; }

    // Whether the driver holds every result whole in memory, whatever it is told: MariaDB's (3.1)
    // has no way to stream. A large result is then better read in parts.
    bool holdsWholeResults() const { return holdsWholeResults_; }
    // Whether it holds the whole result of a statement with parameters: SQLite's steps through a
    // result (StepAPI) only where the statement has none.
    bool holdsParameterisedResults() const { return holdsParameterisedResults_; }

    // A table's name as the database quotes identifiers ("schue_sc" → "\"schue_sc\"").
    QString quotedIdentifier(const QString& name) const;

    // The ODBC connection handle (SQLHDBC) for the statements of the data set; null while
    // closed.
    void* handle() const { return hdbc_; }

private:
    void* hdbc_ = nullptr;
    // Whether the driver is switched by the PostgreSQL driver's attribute, and how it is set now.
    bool streamsByAttribute_ = false;
    bool declareFetch_ = false;
    bool textsAsUtf8_ = false;
    bool bindsTextColumns_ = false;
    bool holdsWholeResults_ = false;
    bool holdsParameterisedResults_ = false;
    bool asksAgainWhenLocked_ = false;
    bool freesToClose_ = false;
    QString identifierQuote_;
    mutable StatementCanceller canceller_;
};

} // namespace db
