#include "ExportFolderLock.h"

#include "ExportPath.h"
#include "FileProtection.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

namespace {

// The folders that exports of this process hold now.
QSet<QString>& foldersHeldHere() {
    static QSet<QString> folders;
    return folders;
}

} // namespace

const QString ExportFolderLock::FileName = QStringLiteral("Exportsperre.lock");

ExportFolderLock::ExportFolderLock(const QString& exportPath)
    : folder_(exportFolderOf(exportPath)), file_(QDir(folder_).filePath(FileName)) {
    // An export runs as long as it runs: only a dead holder makes the lock stale, never its age.
    file_.setStaleLockTime(0);
}

ExportFolderLock::~ExportFolderLock() {
    release();
}

void ExportFolderLock::release() {
    if (!locked_)
        return;
    foldersHeldHere().remove(folder_);
    file_.unlock();
    locked_ = false;
    lockedAt_ = {};
}

ExportFolderLock::Result ExportFolderLock::tryLock() {
    // The lock names the program and the machine; it gets the export files' mode.
    const auto take = [this] {
        return FileProtection::create(QDir(folder_).filePath(FileName),
                                      FileProtection::exportMode(),
                                      [this] { return file_.tryLock(0); });
    };
    if (!take()) {
        if (file_.error() != QLockFile::LockFailedError)
            return Result::Unavailable;
        // A lock of this process that no export holds any more was left behind because the
        // folder could not be written at the export's end; the process itself counts as alive.
        qint64 pid = 0;
        if (!file_.getLockInfo(&pid, nullptr, nullptr) ||
            pid != QCoreApplication::applicationPid() || foldersHeldHere().contains(folder_) ||
            !file_.removeStaleLockFile() || !take())
            return Result::Busy;
    }
    locked_ = true;
    lockedAt_ = QDateTime::currentDateTime();
    foldersHeldHere().insert(folder_);
    return Result::Locked;
}

QString ExportFolderLock::busyMessage() const {
    qint64 pid = 0;
    QString host;
    QString program;
    QString holder;
    if (file_.getLockInfo(&pid, &host, &program))
        holder = QStringLiteral(" (%1, Prozess %2 auf %3)").arg(program).arg(pid).arg(host);
    return QStringLiteral("In den Ordner %1 exportiert gerade ein anderer Export%2. Dieser Export "
                          "wurde nicht begonnen; im Ordner wurde nichts verändert. Bitte starten "
                          "Sie ihn erneut, wenn der andere fertig ist. Läuft dort kein Export "
                          "mehr, löschen Sie die Datei %3.")
        .arg(QDir::toNativeSeparators(folder_), holder,
             QDir::toNativeSeparators(QDir(folder_).filePath(FileName)));
}
