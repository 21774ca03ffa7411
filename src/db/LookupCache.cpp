#include "LookupCache.h"

#include "ValueOrder.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace db {

namespace {

// Remembered key-table results per export file; far more than a school has keys and classes.
constexpr qsizetype MaxRememberedForExport = 20000;
// Keys a lookup carries from block to block at most: a school's classes and codes, not its
// students.
constexpr qsizetype MaxCarriedKeys = 5000;

} // namespace

// The result points into the remembered entry and owns nothing; inserting into that hash or
// clearing it can leave the pointers dangling.
LookupRows LookupCache::rowsOf(const Remembered& remembered) {
    return {&remembered.columns, remembered.rows.constData(), remembered.rows.size()};
}

std::optional<LookupRows> LookupCache::find(const LookupKey& key, Reuse reuse) const {
    if (reuse == Reuse::Never)
        return std::nullopt;
    const QHash<LookupKey, Remembered>& remembered = reuse == Reuse::ForRow ? forRow_ : forExport_;
    if (const auto it = remembered.constFind(key); it != remembered.constEnd())
        return rowsOf(it.value());
    return findPrefetched(key);
}

void LookupCache::remember(const LookupKey& key, Reuse reuse,
                           const std::shared_ptr<const ColumnIndex>& columns,
                           QList<QStringList> rows) {
    if (reuse == Reuse::Never)
        return;
    QHash<LookupKey, Remembered>& remembered = reuse == Reuse::ForRow ? forRow_ : forExport_;
    // A full store is emptied as a whole: with 20000 results kept, the next one drops them all and
    // starts again as the only entry.
    if (reuse == Reuse::ForExport && remembered.size() >= MaxRememberedForExport)
        remembered.clear();
    remembered.insert(key, Remembered{columns, std::move(rows)});
}

void LookupCache::rememberPrefetched(const KeyedLookup& lookup, const QStringList& keys,
                                     const std::shared_ptr<const ColumnIndex>& columns,
                                     QList<QStringList> rows, Answered answered) {
    const int keyColumn = columns ? columns->indexOf(lookup.answerColumn()) : -1;
    if (keyColumn < 0)
        return;
    // The rows grouped by the exact text of their key, each key's rows in the lookup's order.
    const RowOrder& order = lookup.rowOrder();
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
        const int byKey = compareCodePoints(a[keyColumn], b[keyColumn]);
        return byKey != 0 ? byKey < 0 : order.compare(a, b, *columns) < 0;
    });
    // The keys asked in the same order, walked side by side with the groups of rows.
    QStringList asked = keys;
    std::sort(asked.begin(), asked.end(),
              [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });
    struct Group {
        QString key;
        qsizetype begin;
        qsizetype count;
    };
    QList<Group> groups;
    QSet<QString> looseFormsLeft;
    qsizetype next = 0;
    for (qsizetype begin = 0; begin < rows.size();) {
        const QString& key = rows[begin][keyColumn];
        qsizetype end = begin + 1;
        while (end < rows.size() && rows[end][keyColumn] == key)
            ++end;
        while (next < asked.size() && compareCodePoints(asked[next], key) < 0)
            groups.append({asked[next++], 0, 0});
        if (next < asked.size() && asked[next] == key)
            groups.append({asked[next++], begin, end - begin});
        else if (answered == Answered::Keys)
            looseFormsLeft.insert(KeyedLookup::looseForm(key));
        begin = end;
    }
    while (next < asked.size())
        groups.append({asked[next++], 0, 0});

    if (!looseFormsLeft.isEmpty()) {
        // A loosely matched row that belongs to none of the keys: no key can trust its rows.
        QSet<QString> looseFormsAsked;
        for (const QString& key : keys)
            looseFormsAsked.insert(KeyedLookup::looseForm(key));
        for (const QString& form : std::as_const(looseFormsLeft)) {
            if (!looseFormsAsked.contains(form))
                return;
        }
        groups.removeIf([&](const Group& group) {
            return looseFormsLeft.contains(KeyedLookup::looseForm(group.key));
        });
    }
    const int answer = int(prefetched_.answers_.size());
    prefetched_.answers_.push_back({columns, std::move(rows)});
    const PrefetchedRows::Answer& kept = prefetched_.answers_.back();
    Carrying& carrying = carrying_[&lookup];
    for (const Group& group : std::as_const(groups)) {
        const LookupKey key(lookup, group.key);
        const qsizetype count =
            lookup.firstRowOnly() ? qMin<qsizetype>(group.count, 1) : group.count;
        carry(lookup, carrying, key, kept, group.begin, count);
        prefetched_.keys_.insert(key, {answer, group.begin, count});
    }
}

std::optional<LookupRows> LookupCache::findPrefetched(const LookupKey& key) const {
    const auto it = prefetched_.keys_.constFind(key);
    if (it == prefetched_.keys_.constEnd())
        return std::nullopt;
    const PrefetchedRows::Answer& answer = prefetched_.answers_[std::size_t(it->answer)];
    return LookupRows{&answer.columns, answer.rows.constData() + it->begin, it->count};
}

QStringList LookupCache::reuseCarried(const KeyedLookup& lookup, const QStringList& keys) {
    Carrying& carrying = carrying_[&lookup];
    if (carrying.off || keys.isEmpty())
        return keys;
    PrefetchedRows::Answer answer;
    QList<std::pair<LookupKey, PrefetchedRows::Stretch>> found;
    QStringList left;
    for (const QString& key : keys) {
        LookupKey lookupKey(lookup, key);
        const auto it = carried_.constFind(lookupKey);
        if (it == carried_.constEnd()) {
            left.append(key);
            continue;
        }
        if (!answer.columns)
            answer.columns = it->columns;
        found.append({std::move(lookupKey), {0, answer.rows.size(), it->rows.size()}});
        answer.rows.append(it->rows);
    }
    // Keys that rarely come again are not worth keeping, judged once as many keys are carried as
    // the block asks: after the small first block few can have come again (the media's titles,
    // a few hundred shared by two million, were asked again for every block).
    if (carrying.keys >= keys.size() && found.size() * 4 < keys.size())
        stopCarrying(lookup, carrying);
    if (!found.isEmpty()) {
        const int index = int(prefetched_.answers_.size());
        prefetched_.answers_.push_back(std::move(answer));
        for (auto& [lookupKey, stretch] : found) {
            stretch.answer = index;
            prefetched_.keys_.insert(lookupKey, stretch);
        }
    }
    return left;
}

void LookupCache::carry(const KeyedLookup& lookup, Carrying& carrying, const LookupKey& key,
                        const PrefetchedRows::Answer& answer, qsizetype begin, qsizetype count) {
    if (carrying.off)
        return;
    if (carrying.keys >= MaxCarriedKeys) {
        stopCarrying(lookup, carrying);
        return;
    }
    carried_.insert(key, Remembered{answer.columns, answer.rows.mid(begin, count)});
    ++carrying.keys;
}

void LookupCache::stopCarrying(const KeyedLookup& lookup, Carrying& carrying) {
    carrying.off = true;
    carrying.keys = 0;
    carried_.removeIf([&lookup](const QHash<LookupKey, Remembered>::iterator& it) {
        return it.key().lookup == &lookup;
    });
}

// Results for the row go whatever the scope; the wider scope also clears carrying_, so lookups
// that had stopped carrying start afresh.
void LookupCache::forget(Reuse scope) {
    // Asked for every line, mostly with nothing to forget.
    if (!forRow_.isEmpty())
        forRow_.clear();
    if (scope == Reuse::ForExport) {
        forExport_.clear();
        forgetPrefetched();
        carried_.clear();
        carrying_.clear();
    }
}

// Carried rows are copies of their own and stay, which is how they reach the next block.
void LookupCache::forgetPrefetched() {
    prefetched_ = PrefetchedRows();
}

qsizetype PrefetchedRows::values() const {
    qsizetype values = 0;
    for (const Answer& answer : answers_)
        values += answer.rows.size() * (answer.columns ? answer.columns->size() : 0);
    return values;
}

PrefetchedRows LookupCache::takePrefetched() {
    return std::exchange(prefetched_, PrefetchedRows());
}

// Replaces what was prefetched before; the two sets are not merged.
void LookupCache::usePrefetched(PrefetchedRows rows) {
    prefetched_ = std::move(rows);
}

} // namespace db
