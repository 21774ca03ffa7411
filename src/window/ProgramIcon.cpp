/*
 * Builds the icon from every file in the resource folder ":/icons".
 */
#include "ProgramIcon.h"

#include <QDir>

QIcon programIcon() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& name : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(name));
    return icon;
}
