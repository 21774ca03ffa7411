#pragma once

#include <QList>
#include <QString>

// The seven export files: which table name gives which file, which files exist once per school
// and which source queries are filtered by the school id.
struct ExportFileEntry {
    enum class SchoolFilter { Never, Always, WhenSeveralSchools };

    QString tableName;      // as in the window's table list
    QString baseName;       // file name without school number and ".txt"
    bool numberedPerSchool; // school number behind the base name for schools 2, 3, ...
    SchoolFilter filter;
    QString keyColumn; // the source column that names a row in the export report

    bool filtered(bool severalSchools) const {
        return filter == SchoolFilter::Always ||
               (filter == SchoolFilter::WhenSeveralSchools && severalSchools);
    }
};

const QList<ExportFileEntry>& exportFileTable();
// nullptr for a name that is none of the seven.
const ExportFileEntry* findExportFile(const QString& tableName);
