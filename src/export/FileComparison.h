#pragma once

#include "ExportObserver.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>

// Compares an export file with the file of the same name that it replaces, by the key of its
// lines: the value under one header column. The new file's lines are told as they are written;
// the earlier file is read in a stream just before it is replaced, and its key column is found by
// name in its own header, so that a file of another layout is still read right or said to lack
// the column.
//
// Per key only a digest is held, never a line: the sum of its lines' hashes, added for the new
// file and subtracted for the earlier one, and the difference of their line counts. A key whose
// lines are the same in both files ends at zero, whatever their order and wherever in the files
// they stand (a changed one only by a 64-bit coincidence); so a key of several lines (duplicate
// ids, the lines without a key) is compared as a whole, and two files of 100,000 lines cost one
// small entry per key instead of their text.
class FileComparison {
public:
    // keyColumn: the header column that holds the key; keyName: how the report names it.
    // substituteLine: the file's fixed line of a row that could not be built, which has no key
    // whatever stands in its key column. numberColumn: a column that numbers the lines, left out
    // of the comparison (empty for none).
    FileComparison(const QString& keyColumn, const QString& keyName, QStringView header,
                   const QString& substituteLine, const QString& numberColumn = {});

    // One record line of the new file, without its line end.
    void addLine(QStringView line);
    // The record lines of a file written before, which the new file repeats; false when it
    // cannot be read to its end.
    bool addLinesOf(const QString& fileName);
    // Compares with the earlier file of that name; call it before the new file replaces it.
    FileChanges compareWith(const QString& earlierFileName);
    // The outcome of a file that is not compared line by line, for that reason.
    FileChanges notCompared(FileChanges::Against why) const;
    // Called again and again while a file is read, so that the progress display moves (and a
    // cancel may stop the comparison by throwing).
    void setProgress(std::function<void()> progress) { progress_ = std::move(progress); }

private:
    struct Key {
        quint64 digest = 0;     // hashes of the new lines minus those of the earlier ones
        qint32 lines = 0;       // new lines minus earlier lines
        qint32 newLine = 0;     // the key's first record line in the new file, from 1; 0: none
        qint32 earlierLine = 0; // the same in the earlier file
        qint32 textAt = 0;      // the key's text in keyTexts_
        qint32 textSize = 0;
    };
    // Where a file's header has the key and the number column; -1 where it has none.
    struct Columns {
        qsizetype key = -1;
        qsizetype number = -1;
    };
    enum class Side { New, Earlier };
    enum class Read { Done, NoKeyColumn, Unreadable };

    Columns columnsOf(QStringView header) const;
    void add(Side side, QStringView line, Columns columns);
    Read readLines(const QString& fileName, Side side);
    FileChanges counted() const;

    QString keyColumn_;
    QString keyName_;
    QString substituteLine_;
    QString numberColumn_;
    Columns newColumns_; // of the new file's lines
    qint32 newLines_ = 0;
    qint32 earlierLines_ = 0;
    QHash<quint64, Key> keys_;
    // The texts of the keys, one after the other.
    QString keyTexts_;
    std::function<void()> progress_;
};
