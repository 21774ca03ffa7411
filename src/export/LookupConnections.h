#pragma once

#include "QueryDataSet.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

// The data sets on which an export asks the row lookups of the blocks ahead (BlockLookups),
// each on a connection of its own: two, so that while one waits for the database the other's
// answer is read, and the lines of a block are written meanwhile.
class LookupConnections {
public:
    static constexpr int Count = 2;

    LookupConnections();
    // Connects those that the database lets connect; never fails.
    void connect(const QString& connectionString);
    void close();
    QList<db::QueryDataSet*> dataSets() const;

private:
    std::vector<std::unique_ptr<db::QueryDataSet>> dataSets_;
};
