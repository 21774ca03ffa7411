#pragma once

#include <QString>

// The database password that fills the window's password box and that the command line uses
// when ORVANDIS_DB_PASSWORD is not set. It is a setting (QSettings, organisation "Orvandis",
// application "Orvandis Export", key "database/defaultPassword"), never a literal in the code
// paths that connect, and it is never logged or shown.
QString defaultDatabasePassword();

// The user name that the window's user box and the command line start with.
QString defaultDatabaseUser();
