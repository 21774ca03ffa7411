#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>

// Keeps a second export (another window, a scheduled command line) out of the folder that an
// export writes into, so that the files of two exports never mix. The lock is a file in the
// export folder; a lock whose process has died (a crashed export) is taken over.
class ExportFolderLock {
public:
    static const QString FileName;

    enum class Result {
        Locked,
        // Another export holds the folder.
        Busy,
        // No lock can be made there (no such folder, no right to write): the export goes on and
        // fails on its first file as before.
        Unavailable,
    };

    explicit ExportFolderLock(const QString& exportPath);
    ExportFolderLock(const ExportFolderLock&) = delete;
    ExportFolderLock& operator=(const ExportFolderLock&) = delete;
    ~ExportFolderLock();

    Result tryLock();
    // Gives the folder free again (also before the end of the program that holds it).
    void release();
    // The absolute folder of the export path.
    const QString& folder() const { return folder_; }
    // When tryLock() took the folder; invalid while it holds none.
    const QDateTime& lockedAt() const { return lockedAt_; }
    // After Busy: who holds the folder, and what to do.
    QString busyMessage() const;

private:
    QString folder_;
    QLockFile file_;
    bool locked_ = false;
    QDateTime lockedAt_;
};
