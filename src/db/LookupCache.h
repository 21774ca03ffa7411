#pragma once

#include "ColumnIndex.h"
#include "KeyedLookup.h"
#include "LookupKey.h"
#include "QueryParam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>

namespace db {

// How long the result of a lookup may be given again for the same SQL text and keys, without
// asking the database: never, until forget(ForRow) (the lookups of one export line), or until
// forget(ForExport) (key tables, which do not change while a file is written).
enum class Reuse { Never, ForRow, ForExport };

// A lookup's whole result, with the columns it was read with.
struct LookupResult {
    std::shared_ptr<const ColumnIndex> columns;
    QList<QStringList> rows;
};

// Lookup results by SQL text and parameters.
using LookupResults = std::unordered_map<LookupKey, LookupResult, LookupKeyHash>;
// The rows that keyed lookups were asked for ahead, by SQL text and key.
using PrefetchedRows = LookupResults;

// The remembered results of lookups, by SQL text and parameters, each in its reuse scope, and
// the rows that a keyed lookup was asked for ahead, per key.
class LookupCache {
public:
    // The result remembered under key for this reuse (a lookup that may be reused also finds
    // prefetched rows); null when there is none.
    const LookupResult* find(const LookupKey& key, Reuse reuse) const;
    void remember(LookupKey key, Reuse reuse, LookupResult result);

    // Keeps the answer of a keyed lookup asked for the keys at once as each key's own rows (the
    // rows whose key reads exactly as the key), in the lookup's row order. A row whose key reads
    // as none of the keys was matched loosely (case, accents, trailing blanks): the keys of its
    // loose form are not kept, and when there is none such, or the answer lacks the key column,
    // nothing is. Gives the keys it kept; the others are asked alone.
    QStringList rememberPrefetched(const KeyedLookup& lookup, const QStringList& keys,
                                   const LookupResult& answer);
    // Keeps no rows for keys that bind as NULL, with the columns of the lookup's answer.
    void rememberNoRows(const KeyedLookup& lookup, const QStringList& keys,
                        const std::shared_ptr<const ColumnIndex>& columns);
    // The prefetched rows of a keyed lookup's key; null when the key was not prefetched.
    const LookupResult* findPrefetched(const KeyedLookup& lookup, const QString& key) const;

    // Forgets the results of this scope (ForExport: all of them, also prefetched ones).
    void forget(Reuse scope);
    void forgetPrefetched();
    // The prefetched rows, handed over whole (this cache then has none).
    PrefetchedRows takePrefetched();
    void usePrefetched(PrefetchedRows rows);

private:
    LookupResults forRow_;
    LookupResults forExport_;
    PrefetchedRows prefetched_;
};

} // namespace db
