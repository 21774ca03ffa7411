#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace db {

// Rows read into memory for a grid to show, as the layer's text: the grid scrolls through them
// without a cursor on the database.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void reset(QStringList columns, QList<QStringList> rows);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList columns_;
    QList<QStringList> rows_;
};

} // namespace db
