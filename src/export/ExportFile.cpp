#include "ExportFile.h"

ExportFile::ExportFile(const QString& fileName) : fileName_(fileName), file_(fileName) {}

bool ExportFile::open() {
    return file_.open(QIODevice::WriteOnly);
}

void ExportFile::check(bool ok) {
    if (!ok)
        throw ExportError(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
                              .arg(fileName_, file_.errorString()));
}

void ExportFile::write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    check(file_.write(bytes) == bytes.size());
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
