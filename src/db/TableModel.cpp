/*
 * Serves rows held in memory to Qt's views. Columns and rows are replaced together between the
 * begin and end of a model reset, so a view drops its old indexes and never pairs new headers with
 * old rows.
 */
#include "TableModel.h"

namespace db {

void TableModel::reset(QStringList columns, QList<QStringList> rows) {
    beginResetModel();
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    endResetModel();
}

void TableModel::clear() {
    reset({}, {});
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QStringList& row = rows_[index.row()];
    // A row with fewer values than there are columns shows empty text there.
    return index.column() < row.size() ? row[index.column()] : QString();
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columns_.size() ? columns_[section] : QVariant();
    // Row headers count from 1.
    return section + 1;
}

} // namespace db
