/*
 * Holds the fixed table that maps a source table name to its export file, school filter and key
 * column, and looks entries up in it by name.
 */
#include "ExportFileTable.h"

const QList<ExportFileEntry>& exportFileTable() {
    using F = ExportFileEntry::SchoolFilter;
    // Built once, on the first call, and constant afterwards, so the pointers that
    // findExportFile() returns into it stay valid.
    static const QList<ExportFileEntry> table = {
        {QStringLiteral("schueler"), QStringLiteral("Schueler"), true, F::WhenSeveralSchools,
         QStringLiteral("pu_id")},
        {QStringLiteral("lehrer"), QStringLiteral("Lehrer"), true, F::Always,
         QStringLiteral("le_id")},
        {QStringLiteral("klasse"), QStringLiteral("Klasse"), true, F::Always,
         QStringLiteral("kl_id")},
        {QStringLiteral("betrieb"), QStringLiteral("Betriebe"), false, F::Never,
         QStringLiteral("bt_id")},
        {QStringLiteral("artikel"), QStringLiteral("artikel"), false, F::Never,
         QStringLiteral("ar_id")},
        {QStringLiteral("schule"), QStringLiteral("Umgebungsschulen"), false, F::Never,
         QStringLiteral("schul_nr")},
        {QStringLiteral("Laufbahn"), QStringLiteral("Laufbahn"), false, F::Never,
         QStringLiteral("pu_id")},
    };
    return table;
}

const ExportFileEntry* findExportFile(const QString& tableName) {
    for (const ExportFileEntry& entry : exportFileTable()) {
        // The comparison is case-sensitive: "Laufbahn" is found, "laufbahn" gives nullptr, so
        // callers must check the result.
        if (entry.tableName == tableName)
            return &entry;
    }
    return nullptr;
}
