#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

namespace db {

// A table for a grid, held in pages of rows as the layer's text: the grid scrolls through a
// table of any size while only the pages it showed last are in memory. A row whose page is not
// there reads empty and asks for it (pageWanted); the owner reads it elsewhere and hands it in.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageRows = 500;
    // Pages kept at most; the one shown longest ago goes first.
    static constexpr int KeptPages = 40;

    using QAbstractTableModel::QAbstractTableModel;

    // Called for a page that a row shown needs, once until it is handed in or the table changes.
    void setPageWanted(std::function<void(int page)> wanted) { pageWanted_ = std::move(wanted); }

    // A new table with its first page; rows: as many as known so far.
    void reset(QStringList columns, QList<QStringList> firstPage, int rows);
    void setRowCount(int rows);
    void setPage(int page, QList<QStringList> rows);
    void clear();

    // Every cell's index carries a spread internal id: Qt hashes an index by (row << 4) + column
    // + internal id, which for a table of more than 16 columns puts tens of thousands of cells on
    // a few thousand neighbouring values. The persistent indexes that a screen reader keeps, one
    // per cell it read, then took seconds to drop when the grid changed its table.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Page {
        QList<QStringList> rows;
        quint64 used = 0;
    };
    void keep(int page, QList<QStringList> rows);

    std::function<void(int page)> pageWanted_;
    QStringList columns_;
    int rows_ = 0;
    mutable QHash<int, Page> pages_;
    mutable QList<int> wanted_;
    mutable quint64 clock_ = 0;
};

} // namespace db
