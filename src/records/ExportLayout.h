#pragma once

#include "OVD.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the export driver needs of one file's record builder: the header, the source query and
// the builder itself. Each builder's source file defines its file's layout; the file's name and
// whether it is filtered by school are the driver's own table.
struct ExportLayout {
    QString tableName;        // as in the window's table list
    QStringList headerChunks; // joined with nothing between them
    QString sourceQuery;      // unfiltered
    QString schoolQuery;      // filtered by the school id as its one parameter; empty if never
    QString (*build)(OVD& ovd, db::QueryDataSet& work, const db::Row& row, int rowNumber);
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
