#include "OIWriteExport.h"

#include "ExportFileTable.h"
#include "ExportLayout.h"
#include "OVD.h"

const QString OIWriteExport::CannotCreateMessage =
    QStringLiteral("Fehler beim erzeugen der Datei! Geben Sie bitte einen gültigen Pfad an.");

const ExportLayout& OIWriteExport::layoutFor(const QString& tableName) {
    const ExportLayout* layout = findExportLayout(tableName);
    if (!layout)
        throw ExportError(
            QStringLiteral("Für die Tabelle \"%1\" gibt es keinen Export.").arg(tableName));
    return *layout;
}

QString OIWriteExport::exportFileName(const QString& exportPath, const QString& tableName,
                                      int schoolNumber) {
    const ExportFileEntry* entry = findExportFile(tableName);
    if (!entry)
        throw ExportError(QStringLiteral("Unbekannte Tabelle \"%1\".").arg(tableName));
    QString base = entry->baseName;
    if (entry->numberedPerSchool && schoolNumber != 1)
        base += QString::number(schoolNumber);
    return exportPath + base + QStringLiteral(".txt");
}

void OIWriteExport::WriteHeader(ExportFile& file, const QString& tableName, const QString& schoolId,
                                bool severalSchools, QString& sourceQuery,
                                QList<db::QueryParam>& params) {
    const ExportLayout& layout = layoutFor(tableName);
    for (const QString& chunk : layout.headerChunks)
        file.write(chunk);
    file.endLine();
    params.clear();
    const ExportFileEntry* entry = findExportFile(tableName);
    if (entry && entry->filtered(severalSchools)) {
        sourceQuery = layout.schoolQuery;
        params.append(db::QueryParam::text(schoolId));
    } else {
        sourceQuery = layout.sourceQuery;
    }
}

bool OIWriteExport::WriteExportFile(db::QueryDataSet& work, db::QueryDataSet& rows,
                                    const QString& exportPath, const QString& tableName,
                                    const QString& schoolId, int schoolNumber,
                                    bool severalSchools) {
    const ExportLayout& layout = layoutFor(tableName);
    ExportFile file(exportFileName(exportPath, tableName, schoolNumber));
    if (!file.open()) {
        messenger_.show(Messenger::Kind::Error, CannotCreateMessage);
        return false;
    }
    OVD ovd;
    QString sourceQuery;
    QList<db::QueryParam> params;
    WriteHeader(file, tableName, schoolId, severalSchools, sourceQuery, params);
    rows.open(sourceQuery, params);
    int rowNumber = 0;
    while (!rows.eof()) {
        // Every row counts, also one that gets its substitute line.
        ++rowNumber;
        file.writeLine(layout.build(ovd, work, rows, rowNumber));
        rows.next();
    }
    file.commit();
    return true;
}
