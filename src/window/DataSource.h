#pragma once

#include <QStandardItemModel>

class QAbstractItemModel;
class QAbstractItemView;

// The grid's data source: which data set the grid shows. The browse table backs the grid
// directly. The row query streams forward only and cannot back a grid, so while an export has it
// bound the grid shows an empty stand-in.
class DataSource {
public:
    enum class DataSet { BrowseTable, RowQuery };

    explicit DataSource(QAbstractItemModel& browseTable);
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    // The grid that follows this data source from now on.
    void setGrid(QAbstractItemView* grid);
    void setDataSet(DataSet dataSet);
    DataSet dataSet() const { return dataSet_; }
    QAbstractItemModel* model();

private:
    QAbstractItemModel& browseTable_;
    QStandardItemModel rowQueryStandIn_;
    QAbstractItemView* grid_ = nullptr;
    DataSet dataSet_ = DataSet::BrowseTable;
};
