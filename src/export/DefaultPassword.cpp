#include "DefaultPassword.h"

#include "ProgramSettings.h"

#include <QSettings>

QString defaultDatabasePassword() {
    const QSettings settings(SettingsOrganization, SettingsApplication);
    // The value the tool has always shipped with; a site changes it in the settings file.
    return settings.value(QStringLiteral("database/defaultPassword"), QStringLiteral("qzo"))
        .toString();
}

QString defaultDatabaseUser() {
    return QStringLiteral("dba");
}
