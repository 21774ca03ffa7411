/*
 * Holds the fixed list of export tables and answers lookups on it. The list is built on the first
 * call of exportTables() and lives until the program ends, so the pointers that findExportTable()
 * gives out stay valid. Its own order is the one shown to the user, while fullExportTableNames()
 * sorts by a position stored in each entry.
 */
#include "ExportTables.h"

#include <algorithm>

const QList<ExportTable>& exportTables() {
    using F = ExportTable::SchoolFilter;
    // The values are matched to the fields of ExportTable by position alone, so a field added in
    // the middle shifts them all. The layout is stored as a function and not called here.
    static const QList<ExportTable> tables = {
        {QStringLiteral("lehrer"), QStringLiteral("Lehrer"), true, F::Always,
         QStringLiteral("le_id"), QStringLiteral("LehrerKZ"), QStringLiteral("LehrerKZ"), 1,
         &layouts::lehrer},
        {QStringLiteral("schueler"), QStringLiteral("Schueler"), true, F::WhenSeveralSchools,
         QStringLiteral("pu_id"), QStringLiteral("SchuelerID"), QStringLiteral("pu_id"), 4,
         &layouts::schueler},
        {QStringLiteral("klasse"), QStringLiteral("Klasse"), true, F::Always,
         QStringLiteral("kl_id"), QStringLiteral("KLLangBezeichnung"),
         QStringLiteral("KLLangBezeichnung"), 3, &layouts::klasse},
        {QStringLiteral("betrieb"), QStringLiteral("Betriebe"), false, F::Never,
         QStringLiteral("bt_id"), QStringLiteral("FirmaId"), QStringLiteral("bt_id"), 2,
         &layouts::betrieb},
        {QStringLiteral("artikel"), QStringLiteral("artikel"), false, F::Never,
         QStringLiteral("ar_id"), QStringLiteral("InventarNr"), QStringLiteral("InventarNr"), 5,
         &layouts::artikel},
        {QStringLiteral("schule"), QStringLiteral("Umgebungsschulen"), false, F::Never,
         QStringLiteral("schul_nr"), QStringLiteral("Kuerzel"), QStringLiteral("schul_nr"), 6,
         &layouts::schule},
        {QStringLiteral("Laufbahn"), QStringLiteral("Laufbahn"), false, F::Never,
         QStringLiteral("pu_id"), QStringLiteral("SCHUELERID"), QStringLiteral("pu_id"), 7,
         &layouts::laufbahn, QStringLiteral("LAUFBAHNID")},
    };
    return tables;
}

const ExportTable* findExportTable(const QString& tableName) {
    for (const ExportTable& table : exportTables()) {
        // The match is exact, case included: "Laufbahn" is found, "laufbahn" is not.
        if (table.tableName == tableName)
            return &table;
    }
    return nullptr;
}

QStringList exportTableNames() {
    QStringList names;
    for (const ExportTable& table : exportTables())
        names.append(table.tableName);
    return names;
}

QStringList fullExportTableNames() {
    QList<const ExportTable*> order;
    for (const ExportTable& table : exportTables())
        order.append(&table);
    // Sorts pointers, which leaves the registry untouched. The positions must differ, as std::sort
    // gives equal ones no fixed order; now lehrer (1) comes first, then betrieb (2) and klasse
    // (3).
    std::sort(order.begin(), order.end(), [](const ExportTable* a, const ExportTable* b) {
        return a->fullExportPosition < b->fullExportPosition;
    });
    QStringList names;
    for (const ExportTable* table : order)
        names.append(table->tableName);
    return names;
}
