/*
 * Reads the database time limits from the program's settings and names their file for the timeout
 * message.
 */
#include "TimeLimits.h"

#include "ConnectionString.h"
#include "ProgramSettings.h"

#include <QSettings>

TimeLimits timeLimitsFromSettings() {
    const QSettings settings(SettingsOrganization, SettingsApplication);
    const auto seconds = [&](const char* key, int byDefault, int least) {
        bool ok = false;
        const int value = settings.value(QLatin1String(key), byDefault).toInt(&ok);
        // Text that is no integer, or a value below least, gives the default: 0 fails as a login
        // timeout (0 >= 1) but passes as a statement timeout.
        return ok && value >= least ? value : byDefault;
    };
    return {seconds("database/loginTimeout", db::ConnectionString::DefaultConnectTimeout, 1),
            seconds("database/statementTimeout", 0, 0)};
}

QString statementTimeoutSetting() {
    const QSettings settings(SettingsOrganization, SettingsApplication);
    return QStringLiteral("die Einstellung statementTimeout im Abschnitt [database] von %1")
        .arg(settings.fileName());
}
