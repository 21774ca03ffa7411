#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace db {

// Every failure of the database layer: a connection that cannot be made, a query the
// database rejects, a column that the current row does not have, a value the driver cannot
// convert.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, QString sqlState = {})
        : std::runtime_error(message.toStdString()), message_(message),
          sqlState_(std::move(sqlState)) {}
    const QString& message() const { return message_; }
    // The driver's SQLSTATE of the failure (its first diagnostic record); empty when the failure
    // is not the driver's.
    const QString& sqlState() const { return sqlState_; }

private:
    QString message_;
    QString sqlState_;
};

// The connection itself is gone (the server stopped, the network broke; the driver says so by
// SQL_ATTR_CONNECTION_DEAD or an SQLSTATE of class 08): nothing more can be read on it, so no
// caller may take this for the failure of a single row.
class ConnectionLost : public DbError {
public:
    using DbError::DbError;
};

// Runs work() and catches every failure but a lost connection, which ends the whole export and
// so is never the failure of one row or one lookup. Gives the failure's text, or nothing when
// work() succeeded.
template <typename Work> std::optional<QString> failureOf(Work&& work) {
    try {
        std::forward<Work>(work)();
        return std::nullopt;
    } catch (const ConnectionLost&) {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace db
