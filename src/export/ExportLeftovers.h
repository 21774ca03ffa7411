#pragma once

#include <QDateTime>
#include <QStringList>

// An export file is written under a temporary name beside its final one and renamed at its end
// (QSaveFile). Where the file system has no unnamed temporary files (a share, a stick), an export
// that dies (killed, a power cut) leaves that file behind, "Schueler.txt.aB3xYz", with the
// students' names and addresses in it. An export that holds the folder removes the leftovers of
// its own naming (the export path's prefix, an export file's or the report's name, six letters or
// digits) that are older than its lock: no running export can own them.
// Gives the names of the files removed.
QStringList removeExportLeftovers(const QString& exportPath, const QDateTime& lockedAt);
