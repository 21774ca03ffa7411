/*
 * Runs each keyring request as a QtKeychain job of its own and hands the outcome to the caller's
 * callback as an Answer. The three public operations differ only in the job they create; run gives
 * it its key, connects its end and starts it, and statusOf reduces the library's errors to a
 * Status. No state is kept between calls.
 */
#include "PasswordKeyring.h"

#include "ProgramSettings.h"

#include <QObject>
#include <qt6keychain/keychain.h>

namespace PasswordKeyring {

namespace {

PasswordKeyring::Status statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return Status::Done;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Status::Refused;
    default:
        // Without a session bus or a Secret Service, QtKeychain says OtherError.
        return Status::Unavailable;
    }
}

// The job deletes itself once finished; it is not a child of context, since QtKeychain's
// backends call back into a job that must still exist.
void run(QKeychain::Job* job, const QString& dataSource, const QString& user, QObject* context,
         const std::function<void(const Answer&)>& done) {
    // Never a plain file in place of the keyring.
    job->setInsecureFallback(false);
    // Built only here, so that a password is looked up under the key it was stored with: user
    // "anna" on data source "schule" gives "anna@schule". Another format would no longer find
    // existing entries.
    job->setKey(user + u'@' + dataSource);
    // The lambda holds its own copy of done, because the caller's reference may be gone when the
    // job finishes.
    QObject::connect(job, &QKeychain::Job::finished, context, [done](QKeychain::Job* finished) {
        Answer answer{statusOf(finished->error()), {}};
        // The cast yields null for write and delete jobs, whose answer keeps an empty password.
        if (const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished);
            read && answer.status == Status::Done)
            answer.password = read->textData();
        done(answer);
    });
    job->start();
}

} // namespace

void read(const QString& dataSource, const QString& user, QObject* context,
          const std::function<void(const Answer&)>& done) {
    run(new QKeychain::ReadPasswordJob(SettingsApplication), dataSource, user, context, done);
}

void store(const QString& dataSource, const QString& user, const QString& password,
           QObject* context, const std::function<void(const Answer&)>& done) {
    auto* job = new QKeychain::WritePasswordJob(SettingsApplication);
    // Set before run, which starts the job.
    job->setTextData(password);
    run(job, dataSource, user, context, done);
}

void forget(const QString& dataSource, const QString& user, QObject* context,
            const std::function<void(const Answer&)>& done) {
    run(new QKeychain::DeletePasswordJob(SettingsApplication), dataSource, user, context, done);
}

QString reason(Status status) {
    switch (status) {
    // Neither status has a text: both leave the switch for the empty string at the end.
    case Status::Done:
    case Status::NotFound:
        break;
    case Status::Refused:
        return QStringLiteral("Der Schlüsselbund hat den Zugriff verweigert (gesperrt oder "
                              "abgelehnt).");
    case Status::Unavailable:
        return QStringLiteral("Es ist kein Schlüsselbund erreichbar (Secret Service wie der "
                              "GNOME-Schlüsselbund, oder KWallet).");
    }
    return {};
}

} // namespace PasswordKeyring
