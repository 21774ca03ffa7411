/*
 * Turns codes and names into keys through hash maps filled from the static row tables. Each map is
 * built on first use and then kept unchanged. Stored keys and looked-up texts pass through the
 * same AnsiLower, so changing the folding on one side alone would make lookups miss.
 */
#include "KeyTables.h"

#include "Converters.h"
#include "KeyTableData.h"

#include <QHash>

namespace {

using KeyMap = QHash<QString, QString>;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Adds a key unless it is empty; a later insert replaces an earlier one, which gives the tables'
// "last matching row decides".
void add(KeyMap& map, const char* key, const char* result) {
    // Without this test, rows lacking a name would all be stored under the empty text, and an
    // empty input would find the last of them.
    if (*key != '\0')
        map.insert(Converters::AnsiLower(text(key)), text(result));
}

const KeyMap& nationalityMap() {
    static const KeyMap map = [] {
        KeyMap m;
        for (const auto& row : keytables::nationalityRows())
            add(m, row.key, row.statisticsKey);
        return m;
    }();
    return map;
}

const KeyMap& countryIdMap() {
    static const KeyMap map = [] {
        KeyMap m;
        for (const auto& row : keytables::countryRows()) {
            add(m, row.statisticsKey, row.id);
            add(m, row.name, row.id);
            add(m, row.fullName, row.id);
        }
        return m;
    }();
    return map;
}

const KeyMap& languageMap() {
    static const KeyMap map = [] {
        KeyMap m;
        for (const auto& row : keytables::languageRows()) {
            add(m, row.code, row.name);
            // The name is a key as well, so "F" and "französisch" both give "französisch".
            add(m, row.name, row.name);
        }
        return m;
    }();
    return map;
}

KeyMap subjectMap(std::span<const keytables::SubjectRow> rows) {
    KeyMap m;
    for (const auto& row : rows) {
        add(m, row.key, row.id);
        add(m, row.name, row.id);
        add(m, row.longName, row.id);
    }
    return m;
}

} // namespace

QString KeyTables::ConvertStaat(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("000");
    // A text of digits is taken to be a statistics key already.
    if (Converters::IsNumeric(text))
        return text;
    // The default stands only for a name that is not in the map; one listed with an empty
    // statistics key gives an empty text, not "000".
    return nationalityMap().value(Converters::AnsiLower(text), QStringLiteral("000"));
}

QString KeyTables::ConvertStaatId(const QString& text) {
    return countryIdMap().value(Converters::AnsiLower(text));
}

QString KeyTables::ConvertSprache(const QString& text) {
    return languageMap().value(Converters::AnsiLower(text), QStringLiteral("sonstige Sprache"));
}

QString KeyTables::ConvertFach(const QString& text) {
    // The parts need separate maps: within one map the last matching row wins, but a match in the
    // first part must win over one in the second.
    static const KeyMap firstPart =
        subjectMap(keytables::subjectRows().first(keytables::subjectFirstPartSize()));
    static const KeyMap secondPart =
        subjectMap(keytables::subjectRows().subspan(keytables::subjectFirstPartSize()));
    const QString key = Converters::AnsiLower(text);
    const auto hit = firstPart.constFind(key);
    if (hit != firstPart.constEnd())
        return *hit;
    return secondPart.value(key);
}
