#include "LookupCache.h"

#include <QHash>

namespace db {

namespace {

// Remembered key-table results per export file; far more than a school has keys and classes.
constexpr std::size_t MaxRememberedForExport = 20000;

} // namespace

QString LookupCache::keyOf(const QString& sql, const QList<QueryParam>& params) {
    QString key = sql;
    for (const QueryParam& p : params) {
        key += p.kind == QueryParam::Kind::Number ? u'\x1' : u'\x2';
        key += p.value.isEmpty() ? QStringLiteral("\x3") : p.value;
    }
    return key;
}

const LookupResult* LookupCache::find(const QString& key, Reuse reuse) const {
    if (reuse == Reuse::Never)
        return nullptr;
    const Results& results = reuse == Reuse::ForRow ? forRow_ : forExport_;
    if (const auto it = results.find(key); it != results.end())
        return &it->second;
    if (reuse == Reuse::ForRow) {
        if (const auto it = prefetched_.find(key); it != prefetched_.end())
            return &it->second;
    }
    return nullptr;
}

void LookupCache::remember(QString key, Reuse reuse, LookupResult result) {
    if (reuse == Reuse::Never)
        return;
    Results& results = reuse == Reuse::ForRow ? forRow_ : forExport_;
    if (reuse == Reuse::ForExport && results.size() >= MaxRememberedForExport)
        results.clear();
    results.emplace(std::move(key), std::move(result));
}

bool LookupCache::rememberPrefetched(const KeyedLookup& lookup, const QStringList& keys,
                                     const LookupResult& answer) {
    const int keyColumn = answer.columns ? answer.columns->indexOf(lookup.keyColumn()) : -1;
    if (keyColumn < 0)
        return false;
    QHash<QString, QList<QStringList>> rowsOfKey;
    for (const QStringList& row : answer.rows)
        rowsOfKey[row[keyColumn]].append(row);
    // A row whose key reads otherwise than any key asked for would be lost to its key (and that
    // key would seem to have no rows).
    qsizetype matched = 0;
    for (const QString& key : keys)
        matched += rowsOfKey.value(key).size();
    if (matched != answer.rows.size())
        return false;
    for (const QString& key : keys) {
        prefetched_.emplace(keyOf(lookup.sql(), {lookup.param(key)}),
                            LookupResult{answer.columns, rowsOfKey.value(key)});
    }
    return true;
}

void LookupCache::forget(Reuse scope) {
    forRow_.clear();
    if (scope == Reuse::ForExport) {
        forExport_.clear();
        prefetched_.clear();
    }
}

void LookupCache::forgetPrefetched() {
    prefetched_.clear();
}

} // namespace db
