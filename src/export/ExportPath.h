#pragma once

#include <QString>

// The export path as the front ends take it: the folder of the files, optionally followed by a
// prefix of their names ("/srv/export/neu_" writes "/srv/export/neu_Lehrer.txt").

// An existing folder typed without its trailing separator gets it, so that the files land
// inside it; any other path is used as typed.
QString resolvedExportPath(const QString& typed);

// The absolute folder that the files of an export path land in, without a trailing separator.
QString exportFolderOf(const QString& exportPath);
