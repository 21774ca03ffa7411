#pragma once

#include "OVD.h"

#include <QList>
#include <QString>
#include <QStringList>

// A lookup that the builder runs for every row, keyed by one of the row's columns. The driver
// asks it for a block of rows at once before it builds their lines; the lines then find their
// rows without asking the database. A key the driver did not ask for is asked by the line.
struct RowLookup {
    const db::KeyedLookup* lookup;
    QString keyColumn;
};

// What the export driver needs of one file's record builder: the header, the source query and
// the builder itself. Each builder's source file defines its file's layout; the file's name and
// whether it is filtered by school are the driver's own table.
struct ExportLayout {
    QString tableName;        // as in the window's table list
    QStringList headerChunks; // joined with nothing between them
    QString sourceQuery;      // unfiltered
    QString schoolQuery;      // filtered by the school id as its one parameter; empty if never
    QString (*build)(OVD& ovd, db::QueryDataSet& work, const db::Row& row, int rowNumber);
    QList<RowLookup> rowLookups = {};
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

// The layout for a table name of the window's list; nullptr for a table without a builder.
const ExportLayout* findExportLayout(const QString& tableName);
