#pragma once

#include <QString>

// Where the program keeps its settings with QSettings: on Linux
// ~/.config/Orvandis/Orvandis Export.conf.
inline const QString SettingsOrganization = QStringLiteral("Orvandis");
inline const QString SettingsApplication = QStringLiteral("Orvandis Export");
