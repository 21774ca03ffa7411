#pragma once

#include <cstddef>
#include <span>

// The rows of the four key tables in list order, UTF-8. The lookups in KeyTables.cpp build their
// maps from them; an empty text means the row has no such name.
namespace keytables {

struct CountryRow {
    const char* id; // the row's place in the list, "1".."207"
    const char* statisticsKey;
    const char* name;
    const char* fullName; // empty where the name is the full name
};

struct NationalityRow {
    const char* key;
    const char* statisticsKey; // empty for the one row that maps a name to nothing
};

struct LanguageRow {
    const char* code;
    const char* name;
};

struct SubjectRow {
    const char* id;
    const char* key;
    const char* name;
    const char* longName;
};

std::span<const CountryRow> countryRows();
std::span<const NationalityRow> nationalityRows();
std::span<const LanguageRow> languageRows();
std::span<const SubjectRow> subjectRows();
// Rows [0, subjectFirstPartSize()) form the first part of the subject list; the rest is only
// searched when the first part has no match.
std::size_t subjectFirstPartSize();

} // namespace keytables
