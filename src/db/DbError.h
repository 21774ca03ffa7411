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

// The program stopped the statement: the user cancelled, or the statement ran out of its time.
// Like a lost connection it ends the whole command, never one row or one lookup.
class StatementStopped : public DbError {
public:
    using DbError::DbError;
};

// A statement that ran longer than the statement time limit. The export names the table being
// read and the setting to the user.
class StatementTimedOut : public StatementStopped {
public:
    StatementTimedOut(const QString& table, int seconds)
        : StatementStopped(
              table.isEmpty()
                  ? QStringLiteral("Die Datenbank hat nicht innerhalb von %1 Sekunden geantwortet.")
                        .arg(seconds)
                  : QStringLiteral("Die Datenbank hat beim Lesen der Tabelle %1 nicht innerhalb "
                                   "von %2 Sekunden geantwortet.")
                        .arg(table)
                        .arg(seconds)),
          table_(table), seconds_(seconds) {}
    const QString& table() const { return table_; }
    int seconds() const { return seconds_; }

private:
    QString table_;
    int seconds_;
};

// Runs work() and catches every failure but those that end the whole export (a lost connection,
// a stopped statement), which are never the failure of one row or one lookup. Gives the failure's
// text, or nothing when work() succeeded.
template <typename Work> std::optional<QString> failureOf(Work&& work) {
    try {
        std::forward<Work>(work)();
        return std::nullopt;
    } catch (const ConnectionLost&) {
        throw;
    } catch (const StatementStopped&) {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace db
