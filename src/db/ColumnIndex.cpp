#include "ColumnIndex.h"

#include "DbError.h"

namespace db {

namespace {

bool isLowerAscii(QStringView s) {
    for (QChar c : s) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return false;
    }
    return true;
}

} // namespace

ColumnIndex::ColumnIndex(QStringList names, QList<ValueOrder> orders)
    : names_(std::move(names)), orders_(std::move(orders)) {
    // Filled from the back so that the first column of a name wins.
    for (qsizetype i = names_.size() - 1; i >= 0; --i)
        byLowerName_.insert(names_[i].toLower(), int(i));
}

int ColumnIndex::indexOf(QStringView name) const {
    // Names in the code are lower case already and are looked up without a copy.
    const auto it = isLowerAscii(name)
                        ? byLowerName_.constFind(QString::fromRawData(name.data(), name.size()))
                        : byLowerName_.constFind(name.toString().toLower());
    return it == byLowerName_.constEnd() ? -1 : it.value();
}

int ColumnIndex::requiredIndexOf(QStringView name) const {
    const int column = indexOf(name);
    if (column < 0)
        throw DbError(QStringLiteral("Spalte \"%1\" nicht gefunden").arg(name));
    return column;
}

} // namespace db
