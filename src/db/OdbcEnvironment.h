#pragma once

namespace db {

// The process's ODBC environment (SQLHENV, ODBC 3), allocated at the first call. It is never
// freed: a connection that the program stopped waiting for may use it until the process ends.
void* odbcEnvironment();

} // namespace db
