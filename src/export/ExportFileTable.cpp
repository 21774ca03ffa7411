#include "ExportFileTable.h"

const QList<ExportFileEntry>& exportFileTable() {
    using F = ExportFileEntry::SchoolFilter;
    static const QList<ExportFileEntry> table = {
        {QStringLiteral("schueler"), QStringLiteral("Schueler"), true, F::WhenSeveralSchools},
        {QStringLiteral("lehrer"), QStringLiteral("Lehrer"), true, F::Always},
        {QStringLiteral("klasse"), QStringLiteral("Klasse"), true, F::Always},
        {QStringLiteral("betrieb"), QStringLiteral("Betriebe"), false, F::Never},
        {QStringLiteral("artikel"), QStringLiteral("artikel"), false, F::Never},
        {QStringLiteral("schule"), QStringLiteral("Umgebungsschulen"), false, F::Never},
        {QStringLiteral("Laufbahn"), QStringLiteral("Laufbahn"), false, F::Never},
    };
    return table;
}

const ExportFileEntry* findExportFile(const QString& tableName) {
    for (const ExportFileEntry& entry : exportFileTable()) {
        if (entry.tableName == tableName)
            return &entry;
    }
    return nullptr;
}
