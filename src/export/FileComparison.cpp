#include "FileComparison.h"

#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Only sums of hashes made in one run are compared, so any fixed seed serves.
constexpr size_t HashSeed = 0x4f7276616e646973;
constexpr size_t KeySeed = 0x4578706f72744b65;

qsizetype columnIndex(QStringView header, const QString& column) {
    if (column.isEmpty())
        return -1;
    // A byte-order mark that another program wrote in front of the first column name.
    if (header.startsWith(QChar(0xfeff)))
        header = header.mid(1);
    return header.split(u'~').indexOf(column);
}

// Where the field at index of a "~"-separated line starts and ends; both -1 when the line has
// fewer fields.
std::pair<qsizetype, qsizetype> fieldSpan(QStringView line, qsizetype index) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < index; ++i) {
        const qsizetype separator = line.indexOf(u'~', start);
        if (separator < 0)
            return {-1, -1};
        start = separator + 1;
    }
    const qsizetype end = line.indexOf(u'~', start);
    return {start, end < 0 ? line.size() : end};
}

// The hash of a line, without the field at index where it has one.
quint64 hashWithout(QStringView line, qsizetype index) {
    if (index >= 0) {
        const auto [start, end] = fieldSpan(line, index);
        if (start >= 0)
            return qHashMulti(HashSeed, line.first(start), line.sliced(end));
    }
    return qHash(line, HashSeed);
}

// A line of a file as read, without its line end.
QString withoutLineEnd(QByteArray line) {
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// The first keys of one kind by their line, without holding all keys of that kind.
class FirstKeys {
public:
    // The key must outlive keys().
    void offer(qint32 line, QStringView key) {
        if (int(heap_.size()) == FileChanges::ListedKeys) {
            if (line > heap_.front().first)
                return;
            std::pop_heap(heap_.begin(), heap_.end(), byLine);
            heap_.pop_back();
        }
        heap_.emplace_back(line, key);
        std::push_heap(heap_.begin(), heap_.end(), byLine);
    }
    QStringList keys() {
        std::sort_heap(heap_.begin(), heap_.end(), byLine);
        QStringList keys;
        for (const auto& [line, key] : heap_)
            keys.append(key.toString());
        return keys;
    }

private:
    static bool byLine(const std::pair<qint32, QStringView>& a,
                       const std::pair<qint32, QStringView>& b) {
        return a.first < b.first;
    }
    // A heap with the latest line on top, the one to drop for an earlier line.
    std::vector<std::pair<qint32, QStringView>> heap_;
};

} // namespace

FileComparison::FileComparison(const QString& keyColumn, const QString& keyName, QStringView header,
                               const QString& substituteLine, const QString& numberColumn)
    : keyColumn_(keyColumn), keyName_(keyName), substituteLine_(substituteLine),
      numberColumn_(numberColumn), newColumns_(columnsOf(header)) {}

FileComparison::Columns FileComparison::columnsOf(QStringView header) const {
    return {columnIndex(header, keyColumn_), columnIndex(header, numberColumn_)};
}

void FileComparison::add(Side side, QStringView line, Columns columns) {
    QStringView keyText;
    if (columns.key >= 0 && line != substituteLine_) {
        const auto [start, end] = fieldSpan(line, columns.key);
        if (start >= 0)
            keyText = line.sliced(start, end - start);
    }
    // Keys are held by a hash of their text, which is kept once in the pool of key texts: a
    // hundred thousand keys then cost a few megabytes. Two keys of one hash (a 64-bit
    // coincidence) would count as one.
    const quint64 id = qHash(keyText, KeySeed);
    auto entry = keys_.find(id);
    if (entry == keys_.end()) {
        Key fresh;
        fresh.textAt = qint32(keyTexts_.size());
        fresh.textSize = qint32(keyText.size());
        keyTexts_.append(keyText);
        entry = keys_.insert(id, fresh);
    }
    Key& key = entry.value();
    const quint64 hash = hashWithout(line, columns.number);
    if (side == Side::New) {
        ++newLines_;
        key.digest += hash;
        ++key.lines;
        if (key.newLine == 0)
            key.newLine = newLines_;
    } else {
        ++earlierLines_;
        key.digest -= hash;
        --key.lines;
        if (key.earlierLine == 0)
            key.earlierLine = earlierLines_;
    }
}

void FileComparison::addLine(QStringView line) {
    add(Side::New, line, newColumns_);
}

FileComparison::Read FileComparison::readLines(const QString& fileName, Side side) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Read::Unreadable;
    const Columns columns = columnsOf(withoutLineEnd(file.readLine()));
    if (file.error() != QFile::NoError)
        return Read::Unreadable;
    if (columns.key < 0)
        return Read::NoKeyColumn;
    // Lines between two calls of the progress callback.
    constexpr int ProgressLines = 4096;
    for (int lines = 1; !file.atEnd(); ++lines) {
        const QByteArray line = file.readLine();
        if (file.error() != QFile::NoError)
            return Read::Unreadable;
        add(side, withoutLineEnd(line), columns);
        if (lines % ProgressLines == 0 && progress_)
            progress_();
    }
    return Read::Done;
}

bool FileComparison::addLinesOf(const QString& fileName) {
    return readLines(fileName, Side::New) == Read::Done;
}

FileChanges FileComparison::compareWith(const QString& earlierFileName) {
    if (!QFile::exists(earlierFileName))
        return notCompared(FileChanges::Against::NoEarlier);
    if (newColumns_.key < 0)
        return notCompared(FileChanges::Against::NoKeyColumn);
    switch (readLines(earlierFileName, Side::Earlier)) {
    case Read::Done:
        return counted();
    case Read::NoKeyColumn:
        return notCompared(FileChanges::Against::NoKeyColumn);
    case Read::Unreadable:
        break;
    }
    return notCompared(FileChanges::Against::Unreadable);
}

FileChanges FileComparison::notCompared(FileChanges::Against why) const {
    FileChanges changes;
    changes.against = why;
    changes.keyColumn = keyColumn_;
    changes.keyName = keyName_;
    return changes;
}

FileChanges FileComparison::counted() const {
    FileChanges changes = notCompared(FileChanges::Against::Earlier);
    FirstKeys added;
    FirstKeys removed;
    FirstKeys changed;
    for (const Key& key : keys_) {
        const QStringView text = QStringView(keyTexts_).mid(key.textAt, key.textSize);
        if (key.earlierLine == 0) {
            ++changes.added;
            added.offer(key.newLine, text);
        } else if (key.newLine == 0) {
            ++changes.removed;
            removed.offer(key.earlierLine, text);
        } else if (key.digest != 0 || key.lines != 0) {
            ++changes.changed;
            changed.offer(key.newLine, text);
        }
    }
    changes.addedKeys = added.keys();
    changes.removedKeys = removed.keys();
    changes.changedKeys = changed.keys();
    return changes;
}
