#include "OVD.h"

void OVD::runLookup(db::QueryDataSet& work, const QString& sql, QList<db::QueryParam> params) {
    // Within one line the same lookup gives the same rows: the student line asks for the same
    // school-year, company and school records several times.
    work.open(sql, std::move(params), db::Reuse::ForRow);
}

void OVD::runKeyLookup(db::QueryDataSet& work, const QString& sql, QList<db::QueryParam> params) {
    work.open(sql, std::move(params), db::Reuse::ForExport);
}
