#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the database layer: a connection that cannot be made, a query the
// database rejects, a column that the current row does not have.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The connection itself is gone (the server stopped, the network broke): nothing more can be
// read on it, so no caller may take this for the failure of a single row.
class ConnectionLost : public DbError {
public:
    using DbError::DbError;
};

} // namespace db
