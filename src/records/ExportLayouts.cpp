/*
 * Finds the export layout for a table name by exact comparison.
 */
#include "ExportLayout.h"

#include <array>

const ExportLayout* findExportLayout(const QString& tableName) {
    static const std::array<const ExportLayout*, 7> all = {
        &layouts::lehrer(),  &layouts::schueler(), &layouts::klasse(),   &layouts::betrieb(),
        &layouts::artikel(), &layouts::schule(),   &layouts::laufbahn(),
    };
    for (const ExportLayout* layout : all) {
        // A layout without a build function gives null, just like an unknown name.
        if (layout->tableName == tableName)
            return layout->build ? layout : nullptr;
    }
    return nullptr;
}
