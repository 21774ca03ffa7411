#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <functional>
#include <future>
#include <stdexcept>

// A failure while writing an export file (disk full, device lost).
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One export file being written: UTF-8 without byte-order mark, CR LF line ends. The file
// replaces its predecessor only when commit() succeeds; a file abandoned midway leaves the
// previous file as it was and no partial file behind. It is created with the export's mode
// (FileProtection), its temporary file too.
class ExportFile {
public:
    explicit ExportFile(const QString& fileName);

    // False when the file cannot be created (missing or read-only folder, read-only file).
    bool open();
    // Writes text as it stands, without a line end.
    void write(const QString& text);
    void endLine();
    // The line's bytes as written, without the line end: valid until the next write.
    QByteArrayView writeLine(const QString& line);
    // Writes the rest of source as it stands, handing each piece to copied; after each piece,
    // progress hears how many lines were copied so far.
    void copyFrom(QIODevice& source, const std::function<void(QByteArrayView)>& copied,
                  const std::function<void(int lines)>& progress);
    // Puts the file in its predecessor's place; throws ExportError when it cannot be written to
    // its end. freeing is called between the pieces in which a large predecessor's disk space is
    // given back.
    void commit(const std::function<void()>& freeing);

    const QString& fileName() const { return fileName_; }
    // Called every 50 ms while the disk keeps the file waiting (it may throw, to cancel).
    void setWaiting(std::function<void()> waiting) { waiting_ = std::move(waiting); }

private:
    void check(bool ok);
    // Starts writing back what was written since the last time, every 4 MB, and syncs every
    // 16 MB: the commit then waits for a few megabytes to reach the disk, not for the whole
    // file. The waits run on a thread beside the writes (disk_).
    void writtenBack();
    // Runs work on a thread of its own (here where no thread can be had); one at a time, after
    // waitForDisk().
    void handToDisk(const std::function<void()>& work);
    // Until the disk has done what was last handed to it, calling waiting_ meanwhile.
    void waitForDisk();
    // Writes text, and gives its bytes.
    QByteArrayView encoded(const QString& text);

    QString fileName_;
    QSaveFile file_;
    QByteArray bytes_;
    qint64 writtenBackTo_ = 0;
    qint64 waitedTo_ = 0;
    qint64 syncedTo_ = 0;
    std::function<void()> waiting_;
    // The wait for the piece written back before the last, and the sync, on a thread of its own:
    // a virtual disk busy with a flush keeps it a few hundred milliseconds, in which the lines
    // go on. After file_, so that it is waited for before the file closes.
    std::future<void> disk_;
};
