#include "ExportFile.h"

#include "FileProtection.h"

#include <QStringEncoder>

ExportFile::ExportFile(const QString& fileName) : fileName_(fileName), file_(fileName) {}

bool ExportFile::open() {
    return FileProtection::open(file_, FileProtection::exportMode());
}

void ExportFile::check(bool ok) {
    if (!ok)
        throw ExportError(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
                              .arg(fileName_, file_.errorString()));
}

void ExportFile::write(const QString& text) {
    // Every line of the file is encoded into the same buffer: no allocation per line.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype room = utf8.requiredSpace(text.size());
    if (bytes_.size() < room)
        bytes_.resize(room);
    const qsizetype size = utf8.appendToBuffer(bytes_.data(), text) - bytes_.constData();
    if (utf8.hasError()) {
        // A lone surrogate: written as toUtf8() writes it ("?"), as it always was.
        const QByteArray bytes = text.toUtf8();
        check(file_.write(bytes) == bytes.size());
        return;
    }
    check(file_.write(bytes_.constData(), size) == size);
}

void ExportFile::endLine() {
    check(file_.write("\r\n", 2) == 2);
}

void ExportFile::writeLine(const QString& line) {
    write(line);
    endLine();
}

void ExportFile::copyFrom(QIODevice& source, const std::function<void(int lines)>& progress) {
    // Pieces small enough that the progress display moves while a large file is copied.
    constexpr qint64 ChunkBytes = 1 << 18;
    int lines = 0;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(ChunkBytes);
        if (chunk.isEmpty())
            throw ExportError(QStringLiteral("Die Datei %1 konnte nicht gelesen werden: %2")
                                  .arg(fileName_, source.errorString()));
        check(file_.write(chunk) == chunk.size());
        lines += int(chunk.count('\n'));
        progress(lines);
    }
}

void ExportFile::commit() {
    check(file_.commit());
}
