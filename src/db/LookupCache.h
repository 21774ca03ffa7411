#pragma once

#include "ColumnIndex.h"
#include "KeyedLookup.h"
#include "LookupKey.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>

namespace db {

// How long the rows of a keyed lookup may be given again for the same key, without asking the
// database: never, until forget(ForRow) (the lookups of one export line), or until
// forget(ForExport) (key tables, which do not change while a file is written).
enum class Reuse { Never, ForRow, ForExport };

// A lookup's rows as a cache holds them, in the lookup's row order: read in place, valid until
// the cache forgets them.
struct LookupRows {
    const std::shared_ptr<const ColumnIndex>* columns = nullptr;
    const QStringList* rows = nullptr;
    qsizetype count = 0;
};

// The rows that keyed lookups were asked for ahead, for the rows of one block: each answer's
// rows grouped by key, and each key's stretch of them. Handed whole from the connection that
// asked to the one that reads.
class PrefetchedRows {
public:
    bool empty() const { return keys_.isEmpty(); }
    // The values of all rows (rows times their columns): what the rows take in memory, roughly.
    qsizetype values() const;

private:
    friend class LookupCache;
    struct Answer {
        std::shared_ptr<const ColumnIndex> columns;
        QList<QStringList> rows;
    };
    struct Stretch {
        int answer = 0;
        qsizetype begin = 0;
        qsizetype count = 0;
    };
    // A deque: the rows of an answer stay where they are while more answers come.
    std::deque<Answer> answers_;
    QHash<LookupKey, Stretch> keys_;
};

// The remembered rows of keyed lookups, by lookup and key, each in its reuse scope, and the rows
// that keyed lookups were asked for ahead.
class LookupCache {
public:
    // The rows remembered under key for this reuse (a lookup that may be reused also finds the
    // rows asked ahead); nothing when there are none.
    std::optional<LookupRows> find(const LookupKey& key, Reuse reuse) const;
    // Keeps a lookup's rows, already in its row order, for this reuse.
    void remember(const LookupKey& key, Reuse reuse,
                  const std::shared_ptr<const ColumnIndex>& columns, QList<QStringList> rows);

    // Keeps the answer of a keyed lookup asked for the keys at once as each key's own rows (the
    // rows whose key reads exactly as the key), in the lookup's row order. A row whose key reads
    // as none of the keys was matched loosely (case, accents, trailing blanks): the keys of its
    // loose form are not kept, and when there is none such, or the answer lacks the key column,
    // nothing is; the others are asked alone. The keys it kept are carried into the next blocks
    // (reuseCarried).
    // An answer for a range of keys (KeyedLookup::rangeSql()) also holds rows of keys that were
    // not asked: they are left out.
    enum class Answered { Keys, Range };
    void rememberPrefetched(const KeyedLookup& lookup, const QStringList& keys,
                            const std::shared_ptr<const ColumnIndex>& columns,
                            QList<QStringList> rows, Answered answered = Answered::Keys);
    // The rows of a key asked ahead; nothing when the key was not.
    std::optional<LookupRows> findPrefetched(const LookupKey& key) const;

    // Rows asked ahead for earlier blocks, carried into the next ones where keys come again (a
    // class, a key code shared by many rows): the carried rows of these keys join the rows asked
    // ahead as one answer, and the keys left are given back to be asked. A lookup whose keys
    // rarely come again (a row's own id) is no longer carried.
    QStringList reuseCarried(const KeyedLookup& lookup, const QStringList& keys);

    // Forgets the rows of this scope (ForExport: all of them, also those asked ahead and
    // carried).
    void forget(Reuse scope);
    void forgetPrefetched();
    // The rows asked ahead, handed over whole (this cache then has none).
    PrefetchedRows takePrefetched();
    void usePrefetched(PrefetchedRows rows);

private:
    struct Remembered {
        std::shared_ptr<const ColumnIndex> columns;
        QList<QStringList> rows;
    };
    static LookupRows rowsOf(const Remembered& remembered);

    struct Carrying {
        bool off = false;
        qsizetype keys = 0;
    };
    // Carries a key's stretch of an answer just asked ahead into the next blocks.
    void carry(const KeyedLookup& lookup, Carrying& carrying, const LookupKey& key,
               const PrefetchedRows::Answer& answer, qsizetype begin, qsizetype count);
    void stopCarrying(const KeyedLookup& lookup, Carrying& carrying);

    QHash<LookupKey, Remembered> forRow_;
    QHash<LookupKey, Remembered> forExport_;
    PrefetchedRows prefetched_;
    QHash<LookupKey, Remembered> carried_;
    QHash<const KeyedLookup*, Carrying> carrying_;
};

} // namespace db
