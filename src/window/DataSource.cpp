/*
 * Points the grid at the model of the chosen data set and moves it when the choice changes.
 */
#include "DataSource.h"

#include <QAbstractItemView>

DataSource::DataSource(QAbstractItemModel& browseTable) : browseTable_(browseTable) {}

void DataSource::setGrid(QAbstractItemView* grid) {
    grid_ = grid;
    if (grid_)
        grid_->setModel(model());
}

void DataSource::setDataSet(DataSet dataSet) {
    dataSet_ = dataSet;
    // Without a grid the choice is only kept; the next setGrid applies it.
    if (grid_ && grid_->model() != model())
        grid_->setModel(model());
}

QAbstractItemModel* DataSource::model() {
    return dataSet_ == DataSet::BrowseTable ? &browseTable_
                                            : static_cast<QAbstractItemModel*>(&rowQueryStandIn_);
}
