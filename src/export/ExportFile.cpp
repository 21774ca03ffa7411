#include "ExportFile.h"

#include "FileProtection.h"

#include <QFile>
#include <QScopeGuard>
#include <QStringEncoder>

#include <algorithm>
#include <chrono>
#include <system_error>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

ExportFile::ExportFile(const QString& fileName) : fileName_(fileName), file_(fileName) {}

bool ExportFile::open() {
    return FileProtection::open(file_, FileProtection::exportMode());
}

void ExportFile::check(bool ok) {
    if (!ok)
        throw ExportError(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
                              .arg(fileName_, file_.errorString()));
}

QByteArrayView ExportFile::encoded(const QString& text) {
    // Every line of the file is encoded into the same buffer: no allocation per line.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype room = utf8.requiredSpace(text.size());
    if (bytes_.size() < room)
        bytes_.resize(room);
    qsizetype size = utf8.appendToBuffer(bytes_.data(), text) - bytes_.constData();
    if (utf8.hasError()) {
        // A lone surrogate: written as toUtf8() writes it ("?"), as it always was.
        const QByteArray bytes = text.toUtf8();
        if (bytes_.size() < bytes.size())
            bytes_.resize(bytes.size());
        std::copy(bytes.begin(), bytes.end(), bytes_.begin());
        size = bytes.size();
    }
    check(file_.write(bytes_.constData(), size) == size);
    return QByteArrayView(bytes_.constData(), size);
}

void ExportFile::write(const QString& text) {
    encoded(text);
}

void ExportFile::endLine() {
    check(file_.write("\r\n", 2) == 2);
    writtenBack();
}

QByteArrayView ExportFile::writeLine(const QString& line) {
    const QByteArrayView bytes = encoded(line);
    endLine();
    return bytes;
}

void ExportFile::copyFrom(QIODevice& source, const std::function<void(QByteArrayView)>& copied,
                          const std::function<void(int lines)>& progress) {
    // Pieces small enough that the progress display moves while a large file is copied.
    constexpr qint64 ChunkBytes = 1 << 18;
    int lines = 0;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(ChunkBytes);
        if (chunk.isEmpty())
            throw ExportError(QStringLiteral("Die Datei %1 konnte nicht gelesen werden: %2")
                                  .arg(fileName_, source.errorString()));
        check(file_.write(chunk) == chunk.size());
        writtenBack();
        if (copied)
            copied(chunk);
        lines += int(chunk.count('\n'));
        progress(lines);
    }
}

void ExportFile::writtenBack() {
    constexpr qint64 Bytes = 4 << 20;
    constexpr qint64 SyncedBytes = 16 << 20;
    const qint64 at = file_.pos();
    if (at - writtenBackTo_ < Bytes || !file_.flush())
        return;
    const int fd = file_.handle();
    // Starts writing back the new bytes; the piece before them is waited for beside the writes,
    // so that never more than two pieces are on their way when the commit syncs.
    ::sync_file_range(fd, writtenBackTo_, at - writtenBackTo_, SYNC_FILE_RANGE_WRITE);
    waitForDisk();
    // Written back is not yet on the disk: a virtual disk may hold hundreds of megabytes in
    // its host's cache, and the commit's sync would wait for all of them at once.
    const bool sync = at - syncedTo_ >= SyncedBytes;
    const auto work = [fd, from = waitedTo_, to = writtenBackTo_, sync] {
        if (to > from)
            ::sync_file_range(fd, from, to - from,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER);
        if (sync)
            ::fdatasync(fd);
    };
    handToDisk(work);
    if (sync)
        syncedTo_ = at;
    waitedTo_ = writtenBackTo_;
    writtenBackTo_ = at;
}

void ExportFile::handToDisk(const std::function<void()>& work) {
    try {
        disk_ = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        // No thread to be had: the disk is waited for here.
        work();
    }
}

void ExportFile::waitForDisk() {
    using namespace std::chrono_literals;
    if (!disk_.valid())
        return;
    while (disk_.wait_for(50ms) != std::future_status::ready) {
        if (waiting_)
            waiting_();
    }
    disk_.get();
}

namespace {

// Pieces in which a replaced file's disk space is given back.
constexpr off_t FreedBytes = 32 << 20;

// The file about to be replaced, opened to be freed in pieces after the commit; -1 where that is
// not worth it (a small file) or not safe: a network file system may refuse to rename onto a file
// that is open (SMB), so only local ones take part. O_NONBLOCK: a FIFO is not waited for.
int openReplaced(const QString& fileName) {
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    struct statfs where {};
    const bool local = ::fstatfs(fd, &where) == 0 &&
                       (where.f_type == EXT4_SUPER_MAGIC || where.f_type == XFS_SUPER_MAGIC ||
                        where.f_type == BTRFS_SUPER_MAGIC || where.f_type == TMPFS_MAGIC ||
                        where.f_type == OVERLAYFS_SUPER_MAGIC);
    if (!local || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size <= FreedBytes) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

void ExportFile::commit(const std::function<void()>& freeing) {
    // The file being replaced is held open across the rename, so that the rename only unlinks
    // it: a file system that discards freed blocks takes a few hundred milliseconds to free a
    // file of hundreds of megabytes at once. Its blocks are then freed a piece at a time, from
    // its end, once no name leads to it any more (a second name keeps it whole).
    const int replaced = openReplaced(fileName_);
    const auto closeReplaced = qScopeGuard([replaced] {
        if (replaced >= 0)
            ::close(replaced);
    });
    // The rest is synced beside, with the progress moving, so that the commit's own sync finds
    // it done; the commit closes the file, which the disk must have done with.
    waitForDisk();
    if (file_.flush()) {
        const int fd = file_.handle();
        handToDisk([fd] { ::fdatasync(fd); });
        waitForDisk();
    }
    check(file_.commit());
    struct stat status {};
    if (replaced < 0 || ::fstat(replaced, &status) != 0 || status.st_nlink != 0)
        return;
    for (off_t size = status.st_size; size > FreedBytes;) {
        size -= FreedBytes;
        if (::ftruncate(replaced, size) != 0)
            return;
        freeing();
    }
}
