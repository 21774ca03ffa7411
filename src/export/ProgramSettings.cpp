#include "ProgramSettings.h"

#include "FileProtection.h"

#include <QFile>
#include <QSettings>

#include <sys/stat.h>

bool changeSettings(const std::function<void(QSettings&)>& change) {
    QSettings settings(SettingsOrganization, SettingsApplication);
    // QSettings' own save file takes the rights of the file it replaces: narrowed first, so that
    // the new contents are never readable by others, not even for a moment.
    ::chmod(QFile::encodeName(settings.fileName()).constData(), FileProtection::OwnerOnly);
    change(settings);
    return FileProtection::create(settings.fileName(), FileProtection::OwnerOnly, [&settings] {
        settings.sync();
        return settings.status() == QSettings::NoError;
    });
}
