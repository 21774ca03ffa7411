#include "ExportFile.h"

#include "FileProtection.h"

#include <QStringEncoder>

#include <algorithm>

#include <fcntl.h>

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
    const qint64 at = file_.pos();
    if (at - writtenBackTo_ < Bytes || !file_.flush())
        return;
    // Starts writing back the new bytes and waits for those before them, so that never more
    // than two pieces are on their way when the commit syncs; where the kernel cannot, the
    // commit syncs all as before.
    const int fd = file_.handle();
    ::sync_file_range(fd, writtenBackTo_, at - writtenBackTo_, SYNC_FILE_RANGE_WRITE);
    if (waitedTo_ < writtenBackTo_)
        ::sync_file_range(fd, waitedTo_, writtenBackTo_ - waitedTo_,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                              SYNC_FILE_RANGE_WAIT_AFTER);
    waitedTo_ = writtenBackTo_;
    writtenBackTo_ = at;
}

void ExportFile::commit() {
    check(file_.commit());
}
