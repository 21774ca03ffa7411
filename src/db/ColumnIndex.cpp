#include "ColumnIndex.h"

#include "DbError.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace db {

namespace {

std::atomic<quint64> shapes{0};

// Whether a column's name is the name asked for, but for case: ASCII compared at once, anything
// else by Qt's rules.
bool sameName(QStringView columnName, QStringView name) {
    if (columnName.size() != name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t a = columnName[i].unicode();
        const char16_t b = name[i].unicode();
        if (a == b)
            continue;
        if (a >= 0x80 || b >= 0x80)
            return columnName.compare(name, Qt::CaseInsensitive) == 0;
        if ((a | 0x20) != (b | 0x20) || (a | 0x20) < u'a' || (a | 0x20) > u'z')
            return false;
    }
    return true;
}

bool isLowerAscii(QStringView s) {
    for (QChar c : s) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return false;
    }
    return true;
}

} // namespace

ColumnIndex::ColumnIndex() : shape_(++shapes) {}

ColumnIndex::ColumnIndex(QStringList names, QList<ValueOrder> orders)
    : names_(std::move(names)), orders_(std::move(orders)), shape_(++shapes) {
    // Filled from the back so that the first column of a name wins.
    for (qsizetype i = names_.size() - 1; i >= 0; --i)
        byLowerName_.insert(names_[i].toLower(), int(i));
}

const std::shared_ptr<const ColumnIndex>& ColumnIndex::ofUnasked() {
    static const std::shared_ptr<const ColumnIndex> unasked = [] {
        auto columns = std::make_shared<ColumnIndex>();
        columns->anyName_ = true;
        return std::shared_ptr<const ColumnIndex>(std::move(columns));
    }();
    return unasked;
}

int ColumnIndex::indexOf(QStringView name) const {
    // Column 0 of no row: empty.
    if (anyName_)
        return 0;
    // The record builders read the same few names of the same few results for every row, each
    // named by a literal of the code: the column of a name found once is kept per result shape,
    // literal and thread, so that a row's reads need no hashing of names. What the memory of the
    // name holds now is checked against the column found (the same name but for case has the
    // same first column).
    struct Found {
        quint64 shape = 0;
        const QChar* name = nullptr;
        qsizetype size = 0;
        int column = -1;
    };
    constexpr std::size_t Slots = 1024;
    thread_local std::array<Found, Slots> found;
    const std::size_t slot =
        (std::size_t(shape_) * 0x9E3779B97F4A7C15ull ^
         reinterpret_cast<std::uintptr_t>(name.data()) ^ std::size_t(name.size())) &
        (Slots - 1);
    Found& cached = found[slot];
    if (cached.shape == shape_ && cached.name == name.data() && cached.size == name.size() &&
        sameName(names_[cached.column], name))
        return cached.column;
    // Names in the code are lower case already and are looked up without a copy.
    const auto it = isLowerAscii(name)
                        ? byLowerName_.constFind(QString::fromRawData(name.data(), name.size()))
                        : byLowerName_.constFind(name.toString().toLower());
    if (it == byLowerName_.constEnd())
        return -1;
    cached = {shape_, name.data(), name.size(), it.value()};
    return it.value();
}

int ColumnIndex::requiredIndexOf(QStringView name) const {
    const int column = indexOf(name);
    if (column < 0)
        throw DbError(QStringLiteral("Spalte \"%1\" nicht gefunden").arg(name));
    return column;
}

} // namespace db
