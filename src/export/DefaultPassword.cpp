#include "DefaultPassword.h"

#include "ProgramSettings.h"

#include <QSettings>

namespace {

const QString PasswordKey = QStringLiteral("database/defaultPassword");

} // namespace

QString defaultDatabasePassword() {
    const QSettings settings(SettingsOrganization, SettingsApplication);
    // The value the tool has always shipped with; a site changes it in the settings file.
    return settings.value(PasswordKey, QStringLiteral("qzo")).toString();
}

bool removeDefaultPasswordSetting() {
    // Also without the key: the file is narrowed all the same.
    return changeSettings([](QSettings& settings) { settings.remove(PasswordKey); });
}

QString defaultDatabaseUser() {
    return QStringLiteral("dba");
}
