#pragma once

#include "ExportLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

// The table registry: one entry per export file, in the order of the window's table list. The
// window's list, the full export's order, the command line's --table, the file names, the school
// filter, the report's key and the record builder all come from here; a new export file is one
// more entry and its builder's source file.
struct ExportTable {
    enum class SchoolFilter { Never, Always, WhenSeveralSchools };

    QString tableName;      // as in the window's table list and the command line's --table
    QString baseName;       // file name without school number and ".txt"
    bool numberedPerSchool; // school number behind the base name for schools 2, 3, ...
    SchoolFilter filter;
    QString keyColumn; // the source column that names a row in the export report
    // The header column that holds a line's key in the file, by which the report compares the
    // file with the one it replaces, and how the report names that key: keyColumn where the
    // file holds its value, the header column where it does not.
    QString fileKeyColumn;
    QString fileKeyName;
    int fullExportPosition; // where the full export writes the file of a school, from 1
    const ExportLayout& (*layout)();
    // A column that numbers the lines (the career file's LAUFBAHNID): left out when the file is
    // compared with the one it replaces, since a line removed renumbers every later one.
    QString lineNumberColumn = {};

    bool filtered(bool severalSchools) const {
        return filter == SchoolFilter::Always ||
               (filter == SchoolFilter::WhenSeveralSchools && severalSchools);
    }
};

const QList<ExportTable>& exportTables();
// nullptr for a name that is none of the registry's.
const ExportTable* findExportTable(const QString& tableName);
// The names in the order of the window's table list.
QStringList exportTableNames();
// The names in the order in which the full export writes the files of a school.
QStringList fullExportTableNames();
