#pragma once

#include <QString>

// Where the export path box starts, with its trailing separator: the program's own folder when
// the user may write there (a copy started from a share or a stick), otherwise the folder of the
// last successful export, otherwise the user's documents folder (the home folder where there is
// none).
QString startExportPath(const QString& programFolder);

// Keeps the folder of a successful export for the next start.
void rememberExportFolder(const QString& exportPath);
