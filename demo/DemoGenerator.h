#pragma once

#include "SqlScript.h"

#include <QIODevice>

#include <cstdint>

namespace demo {

struct DemoOptions {
    int students = 300;
    int schools = 2;
    std::uint64_t seed = 1;
    Dialect dialect = Dialect::Sqlite;
    // With the schema the script drops and creates the tables first and builds the indexes
    // after the rows; without it the script holds the rows alone.
    bool withSchema = true;
    // Another shape of database: more related persons, school records and media per student
    // (a district's data rather than one school's); off, the script is the demo's.
    bool dense = false;
};

// Writes the demo database as one SQL script whose rows load in one transaction. The same
// options give the same bytes. Returns false when writing to the device failed.
bool writeDemoScript(const DemoOptions& options, QIODevice& device);

} // namespace demo
