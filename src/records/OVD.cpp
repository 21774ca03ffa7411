#include "OVD.h"

void OVD::runLookup(db::QueryDataSet& work, const QString& sql, QList<db::QueryParam> params) {
    work.lookup(sql, std::move(params), db::Reuse::ForRow);
}

void OVD::runLookup(db::QueryDataSet& work, const db::KeyedLookup& lookup, const QString& key) {
    work.lookup(lookup.sql(), {lookup.param(key)}, db::Reuse::ForRow);
}

void OVD::runKeyLookup(db::QueryDataSet& work, const QString& sql, QList<db::QueryParam> params) {
    work.lookup(sql, std::move(params), db::Reuse::ForExport);
}
