#include "LookupCache.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace db {

namespace {

// Remembered key-table results per export file; far more than a school has keys and classes.
constexpr std::size_t MaxRememberedForExport = 20000;

} // namespace

const LookupResult* LookupCache::find(const LookupKey& key, Reuse reuse) const {
    if (reuse == Reuse::Never)
        return nullptr;
    const LookupResults& results = reuse == Reuse::ForRow ? forRow_ : forExport_;
    if (const auto it = results.find(key); it != results.end())
        return &it->second;
    if (const auto it = prefetched_.find(key); it != prefetched_.end())
        return &it->second;
    return nullptr;
}

void LookupCache::remember(LookupKey key, Reuse reuse, LookupResult result) {
    if (reuse == Reuse::Never)
        return;
    LookupResults& results = reuse == Reuse::ForRow ? forRow_ : forExport_;
    if (reuse == Reuse::ForExport && results.size() >= MaxRememberedForExport)
        results.clear();
    results.emplace(std::move(key), std::move(result));
}

QStringList LookupCache::rememberPrefetched(const KeyedLookup& lookup, const QStringList& keys,
                                            const LookupResult& answer) {
    const int keyColumn = answer.columns ? answer.columns->indexOf(lookup.answerColumn()) : -1;
    if (keyColumn < 0)
        return {};
    QHash<QString, QList<QStringList>> rowsOfKey;
    for (const QStringList& row : answer.rows)
        rowsOfKey[row[keyColumn]].append(row);
    QSet<QString> asked(keys.cbegin(), keys.cend());
    QSet<QString> looseFormsLeft;
    for (auto it = rowsOfKey.cbegin(); it != rowsOfKey.cend(); ++it) {
        if (!asked.contains(it.key()))
            looseFormsLeft.insert(KeyedLookup::looseForm(it.key()));
    }
    QStringList kept = keys;
    if (!looseFormsLeft.isEmpty()) {
        QHash<QString, QString> looseFormOf;
        QSet<QString> looseFormsAsked;
        for (const QString& key : keys) {
            const QString form = KeyedLookup::looseForm(key);
            looseFormOf.insert(key, form);
            looseFormsAsked.insert(form);
        }
        // A loosely matched row that belongs to none of the keys: no key can trust its rows.
        for (const QString& form : std::as_const(looseFormsLeft)) {
            if (!looseFormsAsked.contains(form))
                return {};
        }
        kept.removeIf(
            [&](const QString& key) { return looseFormsLeft.contains(looseFormOf.value(key)); });
    }
    for (const QString& key : kept) {
        QList<QStringList> rows = rowsOfKey.value(key);
        lookup.rowOrder().sort(rows, *answer.columns);
        prefetched_.emplace(lookup.keyOf(key), LookupResult{answer.columns, std::move(rows)});
    }
    return kept;
}

void LookupCache::rememberNoRows(const KeyedLookup& lookup, const QStringList& keys,
                                 const std::shared_ptr<const ColumnIndex>& columns) {
    for (const QString& key : keys)
        prefetched_.emplace(lookup.keyOf(key), LookupResult{columns, {}});
}

const LookupResult* LookupCache::findPrefetched(const KeyedLookup& lookup,
                                                const QString& key) const {
    const auto it = prefetched_.find(lookup.keyOf(key));
    return it == prefetched_.end() ? nullptr : &it->second;
}

void LookupCache::forget(Reuse scope) {
    // Asked for every line, mostly with nothing to forget: clearing an empty map still wipes
    // all its buckets.
    if (!forRow_.empty())
        forRow_.clear();
    if (scope == Reuse::ForExport) {
        forExport_.clear();
        prefetched_.clear();
    }
}

void LookupCache::forgetPrefetched() {
    prefetched_.clear();
}

PrefetchedRows LookupCache::takePrefetched() {
    return std::exchange(prefetched_, {});
}

void LookupCache::usePrefetched(PrefetchedRows rows) {
    prefetched_ = std::move(rows);
}

} // namespace db
