/*
 * Serves a grid's cells from a limited cache of row pages. When data() misses a page, it notes it
 * in wanted_ and calls pageWanted_; the owner answers through setPage(), which stores the rows and
 * emits dataChanged so that views read the cells again. Each use stamps a page from clock_, and
 * keep() drops the page with the lowest stamp when room is needed.
 */
#include "TableModel.h"

#include <limits>

namespace db {

void TableModel::reset(QStringList columns, QList<QStringList> firstPage, int rows) {
    beginResetModel();
    columns_ = std::move(columns);
    pages_.clear();
    wanted_.clear();
    // The count may lag behind the rows at hand: a count of 0 with 500 rows gives 500.
    rows_ = qMax(rows, int(firstPage.size()));
    keep(0, std::move(firstPage));
    endResetModel();
}

void TableModel::setRowCount(int rows) {
    if (rows > rows_) {
        // Qt takes the first and last new row, both inclusive, before the count changes: growing
        // from 500 to 1200 announces 500 to 1199.
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
}

void TableModel::setPage(int page, QList<QStringList> rows) {
    // Removed before the checks below, so that a page dropped there can be asked for again.
    wanted_.removeAll(page);
    const int first = page * PageRows;
    if (first >= rows_ || columns_.isEmpty())
        return;
    // With 1200 rows, a full page 2 covers 1000 to 1199. An empty page puts last before first, so
    // no change is emitted.
    const int last = qMin(rows_, first + int(rows.size())) - 1;
    keep(page, std::move(rows));
    if (last >= first)
        emit dataChanged(index(first, 0), index(last, int(columns_.size()) - 1));
}

void TableModel::keep(int page, QList<QStringList> rows) {
    // Replacing a page already held needs no room, so nothing is dropped for it.
    if (pages_.size() >= KeptPages && !pages_.contains(page)) {
        int oldest = -1;
        quint64 oldestUse = std::numeric_limits<quint64>::max();
        for (auto it = pages_.cbegin(); it != pages_.cend(); ++it) {
            if (it->used < oldestUse) {
                oldestUse = it->used;
                oldest = it.key();
            }
        }
        pages_.remove(oldest);
    }
    pages_.insert(page, {std::move(rows), ++clock_});
}

void TableModel::clear() {
    beginResetModel();
    columns_.clear();
    pages_.clear();
    wanted_.clear();
    rows_ = 0;
    endResetModel();
}

QModelIndex TableModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    // Fibonacci hashing of the cell's place.
    const quint64 place = (quint64(quint32(row)) << 32) | quint32(column);
    // The multiplier is odd, so where quintptr has 64 bits, different cells keep different ids.
    return createIndex(row, column, quintptr(place * 0x9E3779B97F4A7C15ULL));
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int page = index.row() / PageRows;
    const auto it = pages_.find(page);
    if (it == pages_.end()) {
        if (!wanted_.contains(page)) {
            // Noted before the call, so that an owner who answers at once through setPage() finds
            // the entry to remove.
            wanted_.append(page);
            if (pageWanted_)
                pageWanted_(page);
        }
        return QString();
    }
    it->used = ++clock_;
    // Row 1234 is row 234 of page 2.
    const int inPage = index.row() - page * PageRows;
    if (inPage >= it->rows.size())
        return QString();
    const QStringList& row = it->rows[inPage];
    return index.column() < row.size() ? row[index.column()] : QString();
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columns_.size() ? columns_[section] : QVariant();
    return section + 1;
}

} // namespace db
