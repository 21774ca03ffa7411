#include "ExportLeftovers.h"

#include "ExportPath.h"
#include "ExportReport.h"
#include "ExportTables.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The names of a dead export's temporary files with this prefix: an export file (with its school
// number where the table has one per school) or the report, then QSaveFile's six characters.
QRegularExpression leftoverName(const QString& prefix) {
    QStringList numbered;
    QStringList single;
    for (const ExportTable& table : exportTables())
        (table.numberedPerSchool ? numbered : single) << QRegularExpression::escape(table.baseName);
    const QString names = QStringLiteral("(?:(?:%1)[0-9]*\\.txt|(?:%2)\\.txt|%3)")
                              .arg(numbered.join(u'|'), single.join(u'|'),
                                   QRegularExpression::escape(ExportReport::FileName));
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix) + names +
                              QStringLiteral("\\.[A-Za-z0-9]{6}$"));
}

} // namespace

QStringList removeExportLeftovers(const QString& exportPath, const QDateTime& lockedAt) {
    const QString prefix = exportPath.endsWith(u'/') ? QString() : QFileInfo(exportPath).fileName();
    const QRegularExpression name = leftoverName(prefix);
    const QDir folder(exportFolderOf(exportPath));
    QStringList removed;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!name.match(file.fileName()).hasMatch() || file.lastModified() >= lockedAt)
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            removed << file.absoluteFilePath();
    }
    return removed;
}
