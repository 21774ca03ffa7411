#pragma once

#include "ColumnIndex.h"
#include "Row.h"

#include <QStringList>
#include <memory>

namespace db {

// A copy of one row, for code that must keep a row after its data set moved on. A value the
// driver could not convert keeps the driver's reason, and reading it throws DbError with that
// reason, as reading it from the data set would have.
class RowSnapshot : public Row {
public:
    RowSnapshot() = default;
    // failures: empty, or one reason per column (empty where the value was read).
    RowSnapshot(std::shared_ptr<const ColumnIndex> columns, QStringList values,
                QStringList failures = {})
        : columns_(std::move(columns)), values_(std::move(values)), failures_(std::move(failures)) {
    }
    const QString& field(QStringView name) const override;
    // Every value in column order, those the driver could not convert empty.
    const QStringList& values() const { return values_; }
    // The columns of the row; none for a snapshot of a closed data set.
    const ColumnIndex& columns() const;

private:
    std::shared_ptr<const ColumnIndex> columns_;
    QStringList values_;
    QStringList failures_;
};

} // namespace db
