#include "FileComparison.h"

#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Only sums of hashes made in one run are compared, so any fixed seed serves.
constexpr size_t HashSeed = 0x4f7276616e646973;

qsizetype columnIndex(QStringView header, const QString& column) {
    // A byte-order mark that another program wrote in front of the first column name.
    if (header.startsWith(QChar(0xfeff)))
        header = header.mid(1);
    return header.split(u'~').indexOf(column);
}

// The field at index of a "~"-separated line; empty when the line has fewer fields.
QStringView fieldAt(QStringView line, qsizetype index) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < index; ++i) {
        const qsizetype separator = line.indexOf(u'~', start);
        if (separator < 0)
            return {};
        start = separator + 1;
    }
    const qsizetype end = line.indexOf(u'~', start);
    return line.mid(start, end < 0 ? line.size() - start : end - start);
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
    void offer(qint32 line, const QString& key) {
        if (int(heap_.size()) == FileChanges::ListedKeys) {
            if (line > heap_.front().first)
                return;
            std::pop_heap(heap_.begin(), heap_.end());
            heap_.pop_back();
        }
        heap_.emplace_back(line, &key);
        std::push_heap(heap_.begin(), heap_.end());
    }
    QStringList keys() {
        std::sort_heap(heap_.begin(), heap_.end());
        QStringList keys;
        for (const auto& [line, key] : heap_)
            keys.append(*key);
        return keys;
    }

private:
    // A heap with the latest line on top, the one to drop for an earlier line.
    std::vector<std::pair<qint32, const QString*>> heap_;
};

} // namespace

FileComparison::FileComparison(const QString& keyColumn, const QString& keyName, QStringView header,
                               const QString& substituteLine)
    : keyColumn_(keyColumn), keyName_(keyName), substituteLine_(substituteLine),
      newKeyIndex_(columnIndex(header, keyColumn)) {}

QStringView FileComparison::keyOf(QStringView line, qsizetype keyIndex) const {
    if (keyIndex < 0 || line == substituteLine_)
        return {};
    return fieldAt(line, keyIndex);
}

void FileComparison::add(Side side, QStringView line, qsizetype keyIndex) {
    Key& key = keys_[keyOf(line, keyIndex).toString()];
    const quint64 hash = qHash(line, HashSeed);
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
    add(Side::New, line, newKeyIndex_);
}

FileComparison::Read FileComparison::readLines(const QString& fileName, Side side) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Read::Unreadable;
    const qsizetype keyIndex = columnIndex(withoutLineEnd(file.readLine()), keyColumn_);
    if (file.error() != QFile::NoError)
        return Read::Unreadable;
    if (keyIndex < 0)
        return Read::NoKeyColumn;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (file.error() != QFile::NoError)
            return Read::Unreadable;
        add(side, withoutLineEnd(line), keyIndex);
    }
    return Read::Done;
}

bool FileComparison::addLinesOf(const QString& fileName) {
    return readLines(fileName, Side::New) == Read::Done;
}

FileChanges FileComparison::compareWith(const QString& earlierFileName) {
    if (!QFile::exists(earlierFileName))
        return notCompared(FileChanges::Against::NoEarlier);
    if (newKeyIndex_ < 0)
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
    for (auto it = keys_.cbegin(); it != keys_.cend(); ++it) {
        const Key& key = it.value();
        if (key.earlierLine == 0) {
            ++changes.added;
            added.offer(key.newLine, it.key());
        } else if (key.newLine == 0) {
            ++changes.removed;
            removed.offer(key.earlierLine, it.key());
        } else if (key.digest != 0 || key.lines != 0) {
            ++changes.changed;
            changed.offer(key.newLine, it.key());
        }
    }
    changes.addedKeys = added.keys();
    changes.removedKeys = removed.keys();
    changes.changedKeys = changed.keys();
    return changes;
}
