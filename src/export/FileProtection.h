#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

class QSaveFile;

// Who may read the files the program writes. The export files and their temporary files, the
// report (which quotes names and phone numbers) and the lock hold personal data; the settings
// file may hold the database password. Every one of them is created readable and writable by its
// owner alone, whatever the umask, and only then given a wider mode where one was asked for: a
// file never exists for a moment with more rights than it ends with.
namespace FileProtection {

// rw------- : what every file starts as.
inline constexpr mode_t OwnerOnly = 0600;

// The mode of the files an export creates: --file-mode, else the setting fileMode in [export],
// else OwnerOnly. An invalid setting counts as OwnerOnly (see settingProblem()).
mode_t exportMode();
// --file-mode: takes the setting's place for this process.
void setExportMode(mode_t mode);

// A mode written in octal ("0640", "640"), or nullopt with the reason in German. The owner keeps
// read and write; the group may get read and write; others and execute bits are refused, since
// export files are data that nobody runs and that no account outside the school's group reads.
std::optional<mode_t> parseMode(const QString& text, QString* problem);
// When the setting fileMode is there but refused: what to tell the user; empty otherwise.
QString settingProblem();
// What the window does instead of a refused setting.
inline const QString OwnerOnlyInstead =
    QStringLiteral(" Die Dateien werden nur für ihren Eigentümer lesbar angelegt (0600).");
// "0640".
QString modeText(mode_t mode);

// Opens file (a QSaveFile, so the file replaces its predecessor only on commit) for writing. Its
// temporary file is created rw------- and then gets the mode of the file it replaces, widened by
// mode (a file opened to a group on purpose stays so), or mode for a new file. A replaced file's
// group is kept where the user belongs to it; where not, the new file gives its group nothing,
// so that group rights never pass to another group.
bool open(QSaveFile& file, mode_t mode);

// Runs create, which makes path by other means than a QSaveFile of ours (QLockFile, QSettings),
// so that path is created rw------- and has mode once create succeeded.
bool create(const QString& path, mode_t mode, const std::function<bool()>& create);

} // namespace FileProtection
