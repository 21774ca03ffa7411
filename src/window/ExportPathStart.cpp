/*
 * Chooses the folder in which an export path starts, with a closing slash: the program's folder if
 * writable, else the one remembered from an earlier export path, else the documents folder, else
 * the home folder.
 */
#include "ExportPathStart.h"

#include "ExportPath.h"
#include "ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString LastFolderKey = QStringLiteral("export/lastFolder");

QString withSeparator(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString startExportPath(const QString& programFolder) {
    const QFileInfo program(programFolder);
    if (program.isDir() && program.isWritable())
        return withSeparator(programFolder);
    const QString last =
        QSettings(SettingsOrganization, SettingsApplication).value(LastFolderKey).toString();
    // The remembered folder may have been deleted or its drive removed since, so it counts only
    // while it exists.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return withSeparator(last);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return withSeparator(QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

void rememberExportFolder(const QString& exportPath) {
    const QString folder = exportFolderOf(resolvedExportPath(exportPath));
    changeSettings([&folder](QSettings& settings) { settings.setValue(LastFolderKey, folder); });
}
