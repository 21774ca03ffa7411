#pragma once

#include <QString>

// The database password that fills the window's password box and that the command line uses
// when neither ORVANDIS_DB_PASSWORD, a password file nor the keyring gives one. It is a setting
// (QSettings, organisation "Orvandis", application "Orvandis Export", key
// "database/defaultPassword"), never a literal in the code paths that connect, and it is never
// logged or shown.
QString defaultDatabasePassword();

// Removes the password from the settings file once the keyring keeps it; the file is rewritten
// rw-------. False when the file cannot be written.
bool removeDefaultPasswordSetting();

// The user name that the window's user box and the command line start with.
QString defaultDatabaseUser();
