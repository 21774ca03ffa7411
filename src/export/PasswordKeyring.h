#pragma once

#include <QString>
#include <functional>

class QObject;

// The database password of a login in the desktop's keyring (Secret Service, as GNOME's keyring
// offers it, or KWallet), through QtKeychain: service "Orvandis Export", key "user@dsn", one
// entry per user and data source. Every call is asynchronous: done is called later from the
// event loop of the calling thread, and not at all once context is destroyed (a job still
// running then ends on its own).
namespace PasswordKeyring {

enum class Status {
    Done,
    // Read or forget: the keyring holds no password for the login.
    NotFound,
    // No keyring answers (no desktop session, no Secret Service, no KWallet).
    Unavailable,
    // The keyring is there but refused (locked and not opened, access denied).
    Refused,
};

struct Answer {
    Status status = Status::Unavailable;
    // Read: the password, when Done.
    QString password;
};

void read(const QString& dataSource, const QString& user, QObject* context,
          const std::function<void(const Answer&)>& done);
void store(const QString& dataSource, const QString& user, const QString& password,
           QObject* context, const std::function<void(const Answer&)>& done);
void forget(const QString& dataSource, const QString& user, QObject* context,
            const std::function<void(const Answer&)>& done);

// Why a keyring that did not do what was asked did not, in German, for the user.
QString reason(Status status);

} // namespace PasswordKeyring
