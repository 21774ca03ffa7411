#include "LookupConnections.h"

#include "DbError.h"

LookupConnections::LookupConnections() {
    for (int i = 1; i <= Count; ++i)
        dataSets_.push_back(
            std::make_unique<db::QueryDataSet>(QStringLiteral("QueryVoraus%1").arg(i)));
}

void LookupConnections::connect(const QString& connectionString) {
    // They only speed the export up: a server that takes no more connections leaves the lookups
    // to the work query, asked between blocks.
    for (const auto& dataSet : dataSets_) {
        try {
            dataSet->connect(connectionString);
        } catch (const db::DbError&) {
            dataSet->disconnect();
        }
    }
}

void LookupConnections::close() {
    for (const auto& dataSet : dataSets_)
        dataSet->close();
}

QList<db::QueryDataSet*> LookupConnections::dataSets() const {
    QList<db::QueryDataSet*> list;
    for (const auto& dataSet : dataSets_)
        list.append(dataSet.get());
    return list;
}
