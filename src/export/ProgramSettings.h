#pragma once

#include <QString>
#include <functional>

class QSettings;

// Where the program keeps its settings with QSettings: on Linux
// ~/.config/Orvandis/Orvandis Export.conf.
inline const QString SettingsOrganization = QStringLiteral("Orvandis");
inline const QString SettingsApplication = QStringLiteral("Orvandis Export");

// Changes the settings and writes them at once. The file is rw------- afterwards, also when it
// was readable by others before: it may hold the database password.
bool changeSettings(const std::function<void(QSettings&)>& change);
