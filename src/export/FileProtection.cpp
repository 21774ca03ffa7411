/*
 * Decides which permission bits export files get and creates them so that group and others have no
 * access until those bits are set. The mode comes from the command-line option if one was stored,
 * else from the settings, else it is OwnerOnly. Files are created under a strict umask first, and
 * only then widened to the wanted mode. An option has to be stored before the mode is asked for,
 * or the settings decide.
 */
#include "FileProtection.h"

#include "ProgramSettings.h"

#include <QFile>
#include <QSaveFile>
#include <QSettings>

#include <atomic>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString ModeKey = QStringLiteral("export/fileMode");

// 0: no --file-mode; the setting counts.
std::atomic<mode_t> modeFromOption{0};

// The umask is the process's: one file at a time is created under the strict one, and the
// umask before is restored exactly. Files that other threads create meanwhile (a driver's log)
// come out stricter than they would, never wider.
template <typename Create> auto ownerOnly(Create&& create) {
    static std::mutex creating;
    const std::lock_guard lock(creating);
    // Masks all group and other bits whatever mode the creating code asks for: 0666 becomes 0600.
    const mode_t before = ::umask(S_IRWXG | S_IRWXO);
    auto result = create();
    ::umask(before);
    return result;
}

std::optional<QString> settingText() {
    const QSettings settings(SettingsOrganization, SettingsApplication);
    if (!settings.contains(ModeKey))
        return std::nullopt;
    return settings.value(ModeKey).toString();
}

} // namespace

namespace FileProtection {

QString modeText(mode_t mode) {
    return QStringLiteral("%1").arg(uint(mode), 4, 8, QLatin1Char('0'));
}

// The checks run in order and the first that fails gives the reason. problem may be null and is
// written only on failure.
std::optional<mode_t> parseMode(const QString& text, QString* problem) {
    const QString digits = text.trimmed();
    // At most five digits, so the conversion below cannot overflow; empty text is refused here
    // too.
    bool octal = !digits.isEmpty() && digits.size() <= 5;
    for (const QChar c : digits)
        octal = octal && c >= u'0' && c <= u'7';
    const mode_t mode = octal ? mode_t(digits.toUInt(nullptr, 8)) : 0;
    QString reason;
    if (!octal)
        reason = QStringLiteral("„%1“ ist keine Oktalzahl wie 0600 oder 0640.").arg(text);
    else if (mode & S_IRWXO)
        reason = QStringLiteral("%1 gäbe allen anderen Benutzern des Rechners Rechte an den "
                                "Dateien mit Schülerdaten.")
                     .arg(modeText(mode));
    else if (mode & (S_IXUSR | S_IXGRP | S_ISUID | S_ISGID | S_ISVTX))
        reason = QStringLiteral("%1 machte die Dateien ausführbar oder gäbe ihnen Sonderrechte.")
                     .arg(modeText(mode));
    else if ((mode & OwnerOnly) != OwnerOnly)
        reason = QStringLiteral("%1 nähme dem Eigentümer das Lesen oder Schreiben; der nächste "
                                "Export könnte die Dateien nicht ersetzen.")
                     .arg(modeText(mode));
    if (reason.isEmpty())
        return mode;
    if (problem)
        *problem = reason + QStringLiteral(" Erlaubt sind 0600 (Standard), 0640 und 0660.");
    return std::nullopt;
}

// Empty when the setting is missing or valid. exportMode() falls back to OwnerOnly without a word,
// so this is where a refused value shows.
QString settingProblem() {
    const std::optional<QString> text = settingText();
    QString problem;
    if (!text || parseMode(*text, &problem))
        return {};
    const QSettings settings(SettingsOrganization, SettingsApplication);
    return QStringLiteral("Die Einstellung fileMode im Abschnitt [export] von %1 ist nicht "
                          "erlaubt: %2")
        .arg(settings.fileName(), problem);
}

mode_t exportMode() {
    if (const mode_t option = modeFromOption.load())
        return option;
    const std::optional<QString> text = settingText();
    return text ? parseMode(*text, nullptr).value_or(OwnerOnly) : OwnerOnly;
}

void setExportMode(mode_t mode) {
    modeFromOption.store(mode);
}

bool open(QSaveFile& file, mode_t mode) {
    struct stat replaced {};
    const bool replacing = ::stat(QFile::encodeName(file.fileName()).constData(), &replaced) == 0;
    if (!ownerOnly([&file] { return file.open(QIODevice::WriteOnly); }))
        return false;
    const int fd = file.handle();
    mode_t target = mode;
    if (replacing) {
        // Bits the replaced file had are kept and mode is added: 0660 replaced with mode 0600
        // stays 0660.
        target = (replaced.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) | mode;
        struct stat created {};
        // Group rights are meant for the replaced file's group. If the new file cannot be given
        // that group, they are dropped, so 0660 becomes 0600.
        if (::fstat(fd, &created) != 0 ||
            (created.st_gid != replaced.st_gid && ::fchown(fd, uid_t(-1), replaced.st_gid) != 0))
            target &= ~mode_t(S_IRWXG);
    }
    // Cancelled on failure, so that a later commit cannot replace the earlier file.
    if (::fchmod(fd, target) != 0) {
        file.cancelWriting();
        return false;
    }
    return true;
}

bool create(const QString& path, mode_t mode, const std::function<bool()>& create) {
    if (!ownerOnly(create))
        return false;
    // The umask has already kept group and others out, so OwnerOnly needs no chmod.
    return mode == OwnerOnly || ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace FileProtection
