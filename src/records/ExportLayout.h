#pragma once

#include "KeyedLookup.h"
#include "QueryDataSet.h"
#include "Row.h"

#include <QList>
#include <QString>
#include <QStringList>

class OVD;

// A lookup that the builder runs for every row, keyed by one of the row's columns, or by a column
// of the first row that another row lookup (listed before it) gives for the row. The driver asks
// it for a block of rows at once before it builds their lines; the lines then find their rows
// without asking the database. A key the driver did not ask for is asked by the line.
struct RowLookup {
    const db::KeyedLookup* lookup;
    QString keyColumn;
    const db::KeyedLookup* via = nullptr; // the lookup whose first row has keyColumn
    QString viaKeyColumn = {};            // the row's column that keys `via`
};

// What the export driver needs of one file's record builder: the header, the source queries,
// the shapes of its lines and the builder itself. Each builder's source file defines its file's
// layout; the table registry (ExportTables) names the file and says how it is filtered.
struct ExportLayout {
    QStringList headerChunks; // joined with nothing between them
    QString sourceQuery;      // unfiltered; empty if never
    QString schoolQuery;      // filtered by the school id as its one parameter; empty if never
    // The source row's column that names its school, where schoolQuery is sourceQuery with
    // "column = ?" added: one read of the source then gives the rows of several schools. Empty
    // where the school query is of another shape.
    QString schoolColumn = {};
    // The driving table's id, qualified by its table ("schueler.pu_id"): the lines of the file
    // come in its order, NULL first, on every engine (orderedQuery()).
    QString rowOrder;
    // Fields of every record line the builder makes; a line of another count is a fault of the
    // builder and becomes the substitute line.
    int recordFields;
    // The fixed line of a row that could not be read; its shape is the importer's, not counted.
    QString substituteLine;
    QString (*build)(OVD& ovd, db::QueryDataSet& work, const db::Row& row, int rowNumber);
    QList<RowLookup> rowLookups = {};

    // A source query with the "order by" of the file's lines. NULL is placed first by hand, as
    // engines place it differently (PostgreSQL last, SQLite and MariaDB first).
    QString orderedQuery(const QString& query) const {
        return query +
               QStringLiteral(" order by case when %1 is null then 0 else 1 end, %1").arg(rowOrder);
    }
    // The driving id's column in a row (without its table's name).
    QString rowOrderColumn() const { return rowOrder.section(u'.', -1); }
};

namespace layouts {
const ExportLayout& schueler();
const ExportLayout& lehrer();
const ExportLayout& klasse();
const ExportLayout& betrieb();
const ExportLayout& artikel();
const ExportLayout& schule();
const ExportLayout& laufbahn();
} // namespace layouts
