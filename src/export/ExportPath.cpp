/*
 * Settles which folder an export path means: a trailing slash marks a folder, otherwise the last
 * part is a file-name prefix.
 */
#include "ExportPath.h"

#include <QDir>
#include <QFileInfo>

QString resolvedExportPath(const QString& typed) {
    if (typed.isEmpty() || typed.endsWith(u'/') || !QFileInfo(typed).isDir())
        return typed;
    return typed + u'/';
}

QString exportFolderOf(const QString& exportPath) {
    if (exportPath.endsWith(u'/'))
        return QDir(exportPath).absolutePath();
    return QFileInfo(exportPath).absolutePath();
}
