#include "FileComparison.h"

#include "Spool.h"

#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Only sums of hashes made in one run are compared, so any fixed seed serves.
constexpr size_t HashSeed = 0x4f7276616e646973;
constexpr size_t KeySeed = 0x4578706f72744b65;
// Bytes of a file read in one go, and lines between two calls of the progress callback.
constexpr qint64 ReadBytes = 1 << 18;
constexpr int ProgressLines = 4096;
// Entries of a run read from the spool in one go while the runs are merged.
constexpr std::size_t MergeEntries = 4096;
constexpr std::size_t InlineText = sizeof(quint64);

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
std::pair<qsizetype, qsizetype> fieldSpan(QByteArrayView line, qsizetype index) {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* start = begin;
    for (qsizetype i = 0; i < index; ++i) {
        const auto* separator =
            static_cast<const char*>(std::memchr(start, '~', std::size_t(end - start)));
        if (!separator)
            return {-1, -1};
        start = separator + 1;
    }
    const auto* stop = static_cast<const char*>(std::memchr(start, '~', std::size_t(end - start)));
    return {start - begin, (stop ? stop : end) - begin};
}

quint64 hashOf(QByteArrayView bytes, size_t seed) {
    return qHashBits(bytes.data(), std::size_t(bytes.size()), seed);
}

// The hash of a line, without the field at index where it has one.
quint64 hashWithout(QByteArrayView line, qsizetype index) {
    if (index >= 0) {
        const auto [start, end] = fieldSpan(line, index);
        if (start >= 0)
            return hashOf(line.sliced(end), hashOf(line.first(start), HashSeed));
    }
    return hashOf(line, HashSeed);
}

QByteArrayView withoutCarriageReturn(QByteArrayView line) {
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// Hands each whole line of bytes, without its line end, to take; the start of a line that the
// bytes do not end stays in partial for the next piece.
template <typename Take> void splitLines(QByteArray& partial, QByteArrayView bytes, Take&& take) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        const auto* lineEnd =
            static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
        if (!lineEnd) {
            partial.append(at, end - at);
            return;
        }
        if (partial.isEmpty()) {
            take(withoutCarriageReturn(QByteArrayView(at, lineEnd - at)));
        } else {
            partial.append(at, lineEnd - at);
            take(withoutCarriageReturn(partial));
            partial.clear();
        }
        at = lineEnd + 1;
    }
}

template <typename Entry> bool byKey(const Entry& a, const Entry& b) {
    return a.key < b.key;
}

} // namespace

// The first keys of one kind by their line, without holding all keys of that kind.
template <typename Entry> class FirstKeys {
public:
    void offer(qint32 line, const Entry& entry) {
        if (int(heap_.size()) == FileChanges::ListedKeys) {
            if (line > heap_.front().first)
                return;
            std::pop_heap(heap_.begin(), heap_.end(), byLine);
            heap_.pop_back();
        }
        heap_.emplace_back(line, entry);
        std::push_heap(heap_.begin(), heap_.end(), byLine);
    }
    template <typename Text> QStringList keys(Text&& text) {
        std::sort_heap(heap_.begin(), heap_.end(), byLine);
        QStringList keys;
        for (const auto& [line, entry] : heap_)
            keys.append(text(entry));
        return keys;
    }

private:
    static bool byLine(const std::pair<qint32, Entry>& a, const std::pair<qint32, Entry>& b) {
        return a.first < b.first;
    }
    // A heap with the latest line on top, the one to drop for an earlier line.
    std::vector<std::pair<qint32, Entry>> heap_;
};

FileComparison::FileComparison(const QString& keyColumn, const QString& keyName, QStringView header,
                               const QString& substituteLine, const QString& numberColumn)
    : keyColumn_(keyColumn), keyName_(keyName), substituteLine_(substituteLine.toUtf8()),
      numberColumn_(numberColumn), newColumns_(columnsOf(header)) {}

FileComparison::~FileComparison() = default;

FileComparison::Columns FileComparison::columnsOf(QStringView header) const {
    return {columnIndex(header, keyColumn_), columnIndex(header, numberColumn_)};
}

void FileComparison::add(Side side, QByteArrayView line, Columns columns) {
    QByteArrayView keyText;
    if (columns.key >= 0 && line != QByteArrayView(substituteLine_)) {
        const auto [start, end] = fieldSpan(line, columns.key);
        if (start >= 0)
            keyText = line.sliced(start, end - start);
    }
    Entry entry;
    // Two keys of one hash (a 64-bit coincidence) would count as one.
    entry.key = hashOf(keyText, KeySeed);
    entry.line = hashWithout(line, columns.number);
    entry.number = side == Side::New ? ++newLines_ : -++earlierLines_;
    entry.textSize = qint32(keyText.size());
    if (std::size_t(keyText.size()) <= InlineText) {
        std::memcpy(&entry.text, keyText.data(), std::size_t(keyText.size()));
    } else {
        if (!keyTexts_)
            keyTexts_ = std::make_unique<Spool>();
        entry.text = quint64(keyTexts_->size());
        keyTexts_->append(keyText);
    }
    // Never more room than a run takes: a read for many schools holds one comparison per
    // school, each with runs of their share.
    if (entries_.size() == entries_.capacity())
        entries_.reserve(
            std::min(runEntries_, std::max<std::size_t>(2 * entries_.capacity(), 1024)));
    entries_.push_back(entry);
    if (entries_.size() >= runEntries_)
        spill();
}

void FileComparison::spill() {
    std::sort(entries_.begin(), entries_.end(), byKey<Entry>);
    if (!runSpool_)
        runSpool_ = std::make_unique<Spool>();
    runs_.push_back({runSpool_->size(), entries_.size()});
    runSpool_->append(QByteArrayView(reinterpret_cast<const char*>(entries_.data()),
                                     qsizetype(entries_.size() * sizeof(Entry))));
    entries_.clear();
}

void FileComparison::addLine(QByteArrayView line) {
    add(Side::New, line, newColumns_);
}

void FileComparison::addBytes(QByteArrayView bytes) {
    splitLines(partial_, bytes, [&](QByteArrayView line) { add(Side::New, line, newColumns_); });
}

void FileComparison::progress(std::size_t done) const {
    if (progress_ && done % ProgressLines == 0)
        progress_();
}

FileComparison::Read FileComparison::readEarlier(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Read::Unreadable;
    bool header = true;
    Columns columns;
    QByteArray partial;
    std::size_t lines = 0;
    const auto take = [&](QByteArrayView line) {
        if (header) {
            columns = columnsOf(QString::fromUtf8(line));
            header = false;
        } else if (columns.key >= 0) {
            add(Side::Earlier, line, columns);
            progress(++lines);
        }
    };
    while (!file.atEnd()) {
        const QByteArray bytes = file.read(ReadBytes);
        if (bytes.isEmpty() || file.error() != QFile::NoError)
            return Read::Unreadable;
        splitLines(partial, bytes, take);
        if (!header && columns.key < 0)
            return Read::NoKeyColumn;
    }
    // A last line without its line end, or a file without even a header.
    if (!partial.isEmpty() || header)
        take(withoutCarriageReturn(partial));
    return columns.key < 0 ? Read::NoKeyColumn : Read::Done;
}

FileChanges FileComparison::compareWith(const QString& earlierFileName) {
    if (!partial_.isEmpty()) {
        add(Side::New, withoutCarriageReturn(partial_), newColumns_);
        partial_.clear();
    }
    if (!QFile::exists(earlierFileName))
        return notCompared(FileChanges::Against::NoEarlier);
    if (newColumns_.key < 0)
        return notCompared(FileChanges::Against::NoKeyColumn);
    switch (readEarlier(earlierFileName)) {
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

template <typename Take> bool FileComparison::merge(Take&& take) {
    if (runs_.empty()) {
        std::sort(entries_.begin(), entries_.end(), byKey<Entry>);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            take(entries_[i]);
            progress(i + 1);
        }
        return true;
    }
    if (!entries_.empty())
        spill();
    // Each run's next entries in memory, the run with the smallest key first.
    struct Cursor {
        Run left;
        std::vector<Entry> entries;
        std::size_t next = 0;
    };
    std::vector<Cursor> cursors;
    cursors.reserve(runs_.size());
    const auto refill = [&](Cursor& cursor) {
        const std::size_t count = std::min(cursor.left.entries, MergeEntries);
        cursor.entries.resize(count);
        cursor.next = 0;
        if (count == 0)
            return true;
        if (!runSpool_->read(cursor.left.at, qint64(count * sizeof(Entry)),
                             reinterpret_cast<char*>(cursor.entries.data())))
            return false;
        cursor.left.at += qint64(count * sizeof(Entry));
        cursor.left.entries -= count;
        return true;
    };
    for (const Run& run : runs_) {
        cursors.push_back({run, {}, 0});
        if (!refill(cursors.back()))
            return false;
    }
    const auto later = [&](std::size_t a, std::size_t b) {
        return cursors[b].entries[cursors[b].next].key < cursors[a].entries[cursors[a].next].key;
    };
    std::vector<std::size_t> heap;
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        if (!cursors[i].entries.empty())
            heap.push_back(i);
    }
    std::make_heap(heap.begin(), heap.end(), later);
    std::size_t done = 0;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Cursor& cursor = cursors[heap.back()];
        take(cursor.entries[cursor.next]);
        progress(++done);
        if (++cursor.next == cursor.entries.size() && !refill(cursor))
            return false;
        if (cursor.entries.empty())
            heap.pop_back();
        else
            std::push_heap(heap.begin(), heap.end(), later);
    }
    return true;
}

QString FileComparison::keyText(const Entry& entry) const {
    QByteArray bytes(entry.textSize, Qt::Uninitialized);
    if (std::size_t(entry.textSize) <= InlineText)
        std::memcpy(bytes.data(), &entry.text, std::size_t(entry.textSize));
    else if (!keyTexts_ || !keyTexts_->read(qint64(entry.text), entry.textSize, bytes.data()))
        return {};
    return QString::fromUtf8(bytes);
}

FileChanges FileComparison::counted() {
    FileChanges changes = notCompared(FileChanges::Against::Earlier);
    FirstKeys<Entry> added;
    FirstKeys<Entry> removed;
    FirstKeys<Entry> changed;
    // One key's entries, summed as they come.
    struct Sum {
        Entry first;
        quint64 digest = 0;
        qint64 lines = 0;
        qint32 newLine = 0;     // the key's first record line in the new file; 0: none
        qint32 earlierLine = 0; // the same in the earlier file
    };
    Sum sum;
    bool any = false;
    const auto close = [&] {
        if (!any)
            return;
        if (sum.earlierLine == 0) {
            ++changes.added;
            added.offer(sum.newLine, sum.first);
        } else if (sum.newLine == 0) {
            ++changes.removed;
            removed.offer(sum.earlierLine, sum.first);
        } else if (sum.digest != 0 || sum.lines != 0) {
            ++changes.changed;
            changed.offer(sum.newLine, sum.first);
        }
    };
    const bool merged = merge([&](const Entry& entry) {
        if (!any || entry.key != sum.first.key) {
            close();
            sum = Sum();
            sum.first = entry;
            any = true;
        }
        if (entry.number > 0) {
            sum.digest += entry.line;
            ++sum.lines;
            if (sum.newLine == 0 || entry.number < sum.newLine)
                sum.newLine = entry.number;
        } else {
            sum.digest -= entry.line;
            --sum.lines;
            if (sum.earlierLine == 0 || -entry.number < sum.earlierLine)
                sum.earlierLine = -entry.number;
        }
    });
    close();
    if (!merged || (runSpool_ && runSpool_->failed()) || (keyTexts_ && keyTexts_->failed()))
        return notCompared(FileChanges::Against::Unreadable);
    const auto text = [this](const Entry& entry) { return keyText(entry); };
    changes.addedKeys = added.keys(text);
    changes.removedKeys = removed.keys(text);
    changes.changedKeys = changed.keys(text);
    return changes;
}
