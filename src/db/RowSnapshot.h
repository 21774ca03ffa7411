#pragma once

#include "ColumnIndex.h"
#include "Row.h"

#include <QStringList>
#include <memory>

namespace db {

// A copy of one row, for code that must keep a row after its data set moved on.
class RowSnapshot : public Row {
public:
    RowSnapshot() = default;
    RowSnapshot(std::shared_ptr<const ColumnIndex> columns, QStringList values)
        : columns_(std::move(columns)), values_(std::move(values)) {}
    QString field(QStringView name) const override;

private:
    std::shared_ptr<const ColumnIndex> columns_;
    QStringList values_;
};

} // namespace db
