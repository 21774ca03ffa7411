/*
 * Settles two things before an export: the password for the database and the mode of the files it
 * writes. Both come from a ranked list of sources, where a source named explicitly, by environment
 * or option, decides alone and the stored ones serve only without it. Reasons for a refusal go to
 * the Messenger, and the caller learns only from false or an empty optional that it cannot go on.
 */
#include "PrivacyOptions.h"

#include "DefaultPassword.h"
#include "FileProtection.h"
#include "Messenger.h"
#include "PasswordKeyring.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <sys/stat.h>

namespace {

const char* const PasswordVariable = "ORVANDIS_DB_PASSWORD";

// A password is one line; anything longer than this is not a password file.
constexpr qint64 PasswordFileMaxBytes = 4096;

// The first line of the file, or nothing with the reason shown. Checked on the open file, so
// that the file checked is the file read.
std::optional<QString> readPasswordFile(const QString& path, Messenger& messenger) {
    const QString shown = QDir::toNativeSeparators(path);
    // Returns nullopt, so that each check below can show its reason and leave in one statement.
    const auto refuse = [&](const QString& why) {
        messenger.show(Messenger::Kind::Error,
                       QStringLiteral("Die Passwortdatei %1 %2").arg(shown, why));
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.exists() ? QStringLiteral("kann nicht gelesen werden.")
                                    : QStringLiteral("gibt es nicht."));
    struct stat info {};
    // Asks the open descriptor, not the path. A FIFO or a device is refused; a symbolic link was
    // followed by open(), so its target is what counts.
    if (::fstat(file.handle(), &info) != 0 || !S_ISREG(info.st_mode))
        return refuse(QStringLiteral("ist keine gewöhnliche Datei."));
    // A single bit for group or others is enough: 0640 is refused, 0600 and 0400 pass. The mask
    // 07777 in the message cuts off the file type.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        return refuse(QStringLiteral("darf nur für ihren Eigentümer lesbar sein (Rechte %1); "
                                     "sie wird nicht benutzt. Bitte mit „chmod 600 %2“ schützen.")
                          .arg(FileProtection::modeText(info.st_mode & 07777), shown));
    // One byte more than allowed shows that a file is too long without reading it all: 4096 bytes
    // pass, 4097 do not. The limit holds for the whole file, so a short first line does not help
    // if much text follows.
    const QByteArray bytes = file.read(PasswordFileMaxBytes + 1);
    if (bytes.size() > PasswordFileMaxBytes)
        return refuse(QStringLiteral("ist zu groß für ein Passwort (eine Zeile erwartet)."));
    QByteArray line = bytes.left(bytes.indexOf('\n'));
    // A line ending of CR LF leaves the CR behind. Blanks are kept, since they may belong to the
    // password.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return refuse(QStringLiteral("ist leer; ihre erste Zeile muss das Passwort sein."));
    return QString::fromUtf8(line);
}

// The keyring's entry of the login, waited for with a limit; nothing where the keyring has none
// or does not answer.
std::optional<QString> readKeyring(const QString& dataSource, const QString& user,
                                   Messenger& messenger) {
    // A local event loop turns the asynchronous read into a call that waits. The callback writes
    // to locals of this function, so it must not run after the return.
    QEventLoop loop;
    std::optional<PasswordKeyring::Answer> answer;
    PasswordKeyring::read(dataSource, user, &loop, [&](const PasswordKeyring::Answer& a) {
        answer = a;
        loop.quit();
    });
    // The timer is tied to the loop, so it lapses with it when the answer comes sooner.
    QTimer::singleShot(PrivacyOptions::KeyringWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    const QString fallback = QStringLiteral(" Es gilt das Standardpasswort aus den Einstellungen.");
    // Both the callback and the timer end the loop with quit(), so an empty answer is the only
    // sign that the time ran out.
    if (!answer) {
        messenger.show(Messenger::Kind::Warning,
                       QStringLiteral("Der Schlüsselbund hat nicht binnen %1 Sekunden "
                                      "geantwortet.")
                               .arg(PrivacyOptions::KeyringWaitMs / 1000) +
                           fallback);
        return std::nullopt;
    }
    switch (answer->status) {
    case PasswordKeyring::Status::Done:
        return answer->password;
    case PasswordKeyring::Status::Refused:
        messenger.show(Messenger::Kind::Warning,
                       PasswordKeyring::reason(answer->status) + fallback);
        break;
    case PasswordKeyring::Status::NotFound:
    case PasswordKeyring::Status::Unavailable:
        // The usual case of a scheduled export without a desktop session: nothing to tell.
        break;
    }
    return std::nullopt;
}

} // namespace

// The same option objects are registered through options() and looked up later, so a parser passed
// to the methods below must have been given them first.
PrivacyOptions::PrivacyOptions()
    : passwordFile_(QStringLiteral("password-file"),
                    QStringLiteral("Datei, deren erste Zeile das Passwort der Datenbank ist; "
                                   "nur für den Eigentümer lesbar (chmod 600), sonst wird sie "
                                   "abgelehnt."),
                    QStringLiteral("DATEI")),
      fileMode_(QStringLiteral("file-mode"),
                QStringLiteral("Rechte der neu angelegten Exportdateien, des Protokolls und der "
                               "Sperre, oktal (Standard: Einstellung fileMode, sonst 0600; etwa "
                               "0640 für die Gruppe des Einlesenden)."),
                QStringLiteral("MODUS")) {}

bool PrivacyOptions::applyFileMode(const QCommandLineParser& parser, Messenger& messenger) const {
    // Without the option the configured mode is still checked, and a bad one stops the export here
    // instead of being replaced silently.
    if (!parser.isSet(fileMode_)) {
        const QString problem = FileProtection::settingProblem();
        if (!problem.isEmpty())
            messenger.show(Messenger::Kind::Error, problem);
        return problem.isEmpty();
    }
    QString problem;
    const std::optional<mode_t> mode = FileProtection::parseMode(parser.value(fileMode_), &problem);
    if (!mode) {
        messenger.show(Messenger::Kind::Error,
                       QStringLiteral("--file-mode %1 ist nicht erlaubt: %2")
                           .arg(parser.value(fileMode_), problem));
        return false;
    }
    // Reached only with a mode that parseMode accepted; a refused one changes nothing.
    FileProtection::setExportMode(*mode);
    return true;
}

std::optional<QString> PrivacyOptions::password(const QCommandLineParser& parser,
                                                const QString& dataSource, const QString& user,
                                                Messenger& messenger) const {
    // Being set is what counts, not the content: an empty variable gives an empty password and the
    // other sources are not asked.
    if (qEnvironmentVariableIsSet(PasswordVariable))
        return qEnvironmentVariable(PasswordVariable);
    // The result is returned even when the file was refused, so a mistake in it does not lead to a
    // login with some other password.
    if (parser.isSet(passwordFile_))
        return readPasswordFile(parser.value(passwordFile_), messenger);
    // Here an empty result means going on to the default. The wait of up to ten seconds arises
    // only when neither the variable nor the file option is given.
    if (std::optional<QString> stored = readKeyring(dataSource, user, messenger))
        return stored;
    return defaultDatabasePassword();
}
