#pragma once

#include "ExportObserver.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class Spool;

// Compares an export file with the file of the same name that it replaces, by the key of its
// lines: the value under one header column. The new file's lines are told as they are written
// (UTF-8, as the file holds them); the earlier file is read in a stream just before it is
// replaced, and its key column is found by name in its own header, so that a file of another
// layout is still read right or said to lack the column.
//
// Per line only a small entry is kept: the hash of its key, the hash of the line, its line
// number and where its key's text is. The entries are sorted by key, in runs of a fixed size
// that go to a spool file when there are more, and merged at the end: per key the sum of its
// lines' hashes, added for the new file and subtracted for the earlier one, and the difference
// of their line counts. A key whose lines are the same in both files ends at zero, whatever
// their order and wherever in the files they stand (a changed one only by a 64-bit
// coincidence); so a key of several lines (duplicate ids, the lines without a key) is compared
// as a whole, and memory does not grow with the files.
class FileComparison {
public:
    // keyColumn: the header column that holds the key; keyName: how the report names it.
    // substituteLine: the file's fixed line of a row that could not be built, which has no key
    // whatever stands in its key column. numberColumn: a column that numbers the lines, left out
    // of the comparison (empty for none).
    FileComparison(const QString& keyColumn, const QString& keyName, QStringView header,
                   const QString& substituteLine, const QString& numberColumn = {});
    ~FileComparison();
    FileComparison(const FileComparison&) = delete;
    FileComparison& operator=(const FileComparison&) = delete;

    // One record line of the new file, without its line end.
    void addLine(QByteArrayView line);
    // Record lines of the new file as a file holds them, with their line ends, in pieces of any
    // size (a file written before, which the new file repeats).
    void addBytes(QByteArrayView bytes);
    // Compares with the earlier file of that name; call it before the new file replaces it.
    FileChanges compareWith(const QString& earlierFileName);
    // The outcome of a file that is not compared line by line, for that reason.
    FileChanges notCompared(FileChanges::Against why) const;
    // Called again and again while a file is read, so that the progress display moves (and a
    // cancel may stop the comparison by throwing).
    void setProgress(std::function<void()> progress) { progress_ = std::move(progress); }

    // Entries sorted in memory before they go to the spool as a run (4 MB).
    static constexpr std::size_t RunEntries = 1 << 17;
    // Fewer, so that small files take the way of large ones (for tests).
    void setRunEntries(std::size_t entries) { runEntries_ = std::max<std::size_t>(entries, 1); }

private:
    struct Entry {
        quint64 key = 0;  // the hash of the key's text
        quint64 line = 0; // the hash of the line, without the number column
        // The line's number among the record lines, from 1: positive in the new file, negative in
        // the earlier one.
        qint32 number = 0;
        qint32 textSize = 0;
        // The key's text: its bytes where it has at most 8, else where it is in keyTexts_.
        quint64 text = 0;
    };
    // Where a file's header has the key and the number column; -1 where it has none.
    struct Columns {
        qsizetype key = -1;
        qsizetype number = -1;
    };
    enum class Side { New, Earlier };
    enum class Read { Done, NoKeyColumn, Unreadable };
    struct Run {
        qint64 at = 0;
        std::size_t entries = 0;
    };

    Columns columnsOf(QStringView header) const;
    void add(Side side, QByteArrayView line, Columns columns);
    // Sorts the entries in memory and puts them into the spool as a run.
    void spill();
    Read readEarlier(const QString& fileName);
    // Every entry of both files in the order of their keys, to take(const Entry&).
    template <typename Take> bool merge(Take&& take);
    QString keyText(const Entry& entry) const;
    FileChanges counted();
    void progress(std::size_t done) const;

    QString keyColumn_;
    QString keyName_;
    QByteArray substituteLine_;
    QString numberColumn_;
    Columns newColumns_; // of the new file's lines
    qint32 newLines_ = 0;
    qint32 earlierLines_ = 0;
    QByteArray partial_; // the start of a line that the next piece of addBytes() ends
    std::size_t runEntries_ = RunEntries;
    std::vector<Entry> entries_;
    std::vector<Run> runs_;
    std::unique_ptr<Spool> runSpool_;
    std::unique_ptr<Spool> keyTexts_;
    std::function<void()> progress_;
};
