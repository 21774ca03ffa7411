#pragma once

#include <QString>

namespace db {

// Why a connection to the data source could not be made, in German for the user, followed by
// the driver's own words: a driver that is not installed, a DSN that is not defined, a server
// that cannot be reached or takes no more connections, a database that does not exist, a
// refused login. Other failures give the driver's words alone.
QString connectFailure(const QString& driverText, const QString& dataSource);

} // namespace db
