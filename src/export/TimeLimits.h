#pragma once

#include <QString>

// How long the database may keep the program waiting: a login, and a statement of an export.
// Settings beside the default database password (QSettings, section "database", keys
// loginTimeout and statementTimeout, in seconds); the command line's --login-timeout and
// --statement-timeout take their place. A login always has a limit; a statement has none unless
// one is set (0).
struct TimeLimits {
    int loginSeconds;
    int statementSeconds;
};

TimeLimits timeLimitsFromSettings();

// How the window's user changes the statement time limit, for the message of a statement that
// ran out of it.
QString statementTimeoutSetting();
