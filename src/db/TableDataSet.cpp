/*
 * Reads a table in parts through one query object; each call opens its own statement and closes it
 * before returning. readPage() steps from the table's start to the first wanted row, so later
 * parts pass over more rows.
 */
#include "TableDataSet.h"

#include "DbError.h"

namespace db {

TableDataSet::TableDataSet() : query_(QStringLiteral("TableX")) {}

void TableDataSet::connect(const QString& connectionString) {
    query_.connect(connectionString);
}

void TableDataSet::disconnect() noexcept {
    query_.disconnect();
}

TablePage TableDataSet::readPage(const QString& table, int first, int count) {
    if (!query_.isConnected())
        throw DbError(QStringLiteral("keine Verbindung zur Datenbank"));
    TablePage page;
    try {
        query_.open(QStringLiteral("select * from ") + query_.quotedIdentifier(table));
        page.columns = query_.fieldNames();
        // The rows before the part are stepped over without reading their values.
        for (int skipped = 0; skipped < first && !query_.eof(); ++skipped)
            query_.next();
        // With first 1000 and count 500, the rows at 1000 to 1499 are kept, or fewer if the table
        // ends sooner.
        for (; int(page.rows.size()) < count && !query_.eof(); query_.next())
            page.rows.append(query_.snapshot().values());
    } catch (...) {
        // A failed read must not leave its cursor open either.
        query_.close();
        throw;
    }
    query_.close();
    return page;
}

int TableDataSet::countRows(const QString& table) {
    query_.lookup(QStringLiteral("select count(*) as n from ") + query_.quotedIdentifier(table));
    const int rows = query_.field(u"n").toInt();
    query_.close();
    return rows;
}

} // namespace db
