#include "QueryDataSet.h"

#include "DbError.h"
#include "OdbcStatement.h"
#include "TableRead.h"
#include "ValueText.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace db {

namespace {

// Prepared statements kept per connection, those used last: the program's fixed lookups and the
// source queries of the file being written. A prepared statement can hold much memory in the
// driver (MariaDB's: hundreds of kilobytes for a wide query; 128 kept took 40 MB more at 50
// schools), and every school has source queries of its own; the export lets go of them after
// every file (dropStatements()).
constexpr std::size_t MaxPreparedStatements = 32;
// Keys asked together by prefetch(): one prepared statement serves every batch, and its
// parameters stay far below the 2000 that SQL Server allows in one statement.
constexpr int BatchKeys = 1000;
// Whole-number keys of a batch that lie this close together are asked as their range: at least
// so many keys, spread over at most half as many numbers again.
constexpr qsizetype MinRangeKeys = 16;

// Whether the batch's keys (whole numbers, ascending) are asked better as their range.
bool closeTogether(const QStringList& batch) {
    if (batch.size() < MinRangeKeys)
        return false;
    // The difference of two 64-bit numbers, the first not below the second, fits unsigned.
    const auto span = static_cast<unsigned long long>(batch.last().toLongLong()) -
                      static_cast<unsigned long long>(batch.first().toLongLong());
    return span < static_cast<unsigned long long>(batch.size() + batch.size() / 2);
}

// The keys of a prefetch that can be asked together, each once: whole numbers in their numeric
// order, texts in their first order, no two of them alike in a loose comparison; none that binds
// as NULL (never asked).
QStringList prefetchKeys(const KeyedLookup& lookup, const QStringList& keys) {
    QStringList together;
    if (lookup.column() == KeyedLookup::Column::WholeNumbers) {
        // In their numeric order, so that a batch holds keys that lie together; a whole number
        // written as the database writes it has one text, so equal numbers are equal keys (and
        // such a key is what isBatchable() takes).
        std::vector<std::pair<qlonglong, const QString*>> numbers;
        numbers.reserve(std::size_t(keys.size()));
        for (const QString& key : keys) {
            if (const std::optional<qlonglong> number = wholeNumber(key))
                numbers.emplace_back(*number, &key);
        }
        std::sort(numbers.begin(), numbers.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        numbers.erase(std::unique(numbers.begin(), numbers.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      numbers.end());
        together.reserve(qsizetype(numbers.size()));
        for (const auto& number : numbers)
            together.append(*number.second);
        return together;
    }
    QSet<QString> seen;
    QHash<QString, QString> looseFormOf;
    QHash<QString, int> looseFormCount;
    for (const QString& key : keys) {
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (lookup.isBatchable(key)) {
            together.append(key);
            const QString form = KeyedLookup::looseForm(key);
            looseFormOf.insert(key, form);
            ++looseFormCount[form];
        }
    }
    together.removeIf(
        [&](const QString& key) { return looseFormCount.value(looseFormOf.value(key)) > 1; });
    return together;
}

} // namespace

OdbcStatement& QueryDataSet::statementFor(const QString& sql, bool keep) {
    if (keep) {
        if (const auto it = statements_.find(sql); it != statements_.end()) {
            statementUse_.splice(statementUse_.begin(), statementUse_, it->second.used);
            return *it->second.statement;
        }
    }
    std::unique_ptr<OdbcStatement> st = OdbcStatement::prepare(connection_, sql);
    if (!keep) {
        oneOff_ = std::move(st);
        return *oneOff_;
    }
    // The open result was closed before: no statement that goes is in use.
    if (statements_.size() >= MaxPreparedStatements) {
        statements_.erase(statementUse_.back());
        statementUse_.pop_back();
    }
    statementUse_.push_front(sql);
    Prepared& prepared = statements_[sql];
    prepared = {std::move(st), statementUse_.begin()};
    return *prepared.statement;
}

QueryDataSet::QueryDataSet(QString objectName) : objectName_(std::move(objectName)) {}

QueryDataSet::~QueryDataSet() {
    disconnect();
}

void QueryDataSet::connect(const QString& connectionString) {
    disconnect();
    connection_.open(connectionString);
}

void QueryDataSet::dropStatements() noexcept {
    close();
    oneOff_.reset();
    statements_.clear();
    statementUse_.clear();
}

void QueryDataSet::disconnect() noexcept {
    lookups_.forget(Reuse::ForExport);
    numberKeys_.clear();
    // Statements must go before their connection.
    dropStatements();
    connection_.close();
}

void QueryDataSet::setSql(const QString& sql) {
    close();
    sql_ = sql;
    params_.clear();
}

void QueryDataSet::setParameters(QList<QueryParam> params) {
    params_ = std::move(params);
}

void QueryDataSet::execute(Fetch fetch) {
    close();
    if (!connection_.isOpen())
        throw ConnectionLost(QStringLiteral("Keine Verbindung zur Datenbank."));
    // Set before prepare and execute: the driver decides at both how the statement runs.
    connection_.allowStreaming(fetch == Fetch::Streamed);
    OdbcStatement& st = statementFor(sql_, !params_.isEmpty());
    try {
        st.execute(params_);
        atEnd_ = !st.fetch();
    } catch (...) {
        st.closeCursor();
        throw;
    }
    statement_ = &st;
    columns_ = statement_->columns();
    streamed_ = fetch == Fetch::Streamed;
}

void QueryDataSet::open() {
    execute(Fetch::Streamed);
}

void QueryDataSet::open(const QString& sql, QList<QueryParam> params) {
    setSql(sql);
    setParameters(std::move(params));
    execute(Fetch::Streamed);
}

void QueryDataSet::lookup(const QString& sql, QList<QueryParam> params) {
    setSql(sql);
    setParameters(std::move(params));
    execute(Fetch::Whole);
}

void QueryDataSet::lookup(const KeyedLookup& keyedLookup, const QString& key, Reuse reuse) {
    // A key that binds as NULL (empty, or a number key that is no number) matches no row on
    // every database: it is not asked, so that not even a table that lacks a column of the
    // lookup fails the line, and every column reads empty.
    if (keyedLookup.matchesNothing(key)) {
        close();
        columns_ = ColumnIndex::ofUnasked();
        buffered_ = true;
        return;
    }
    const LookupKey lookupKey = keyedLookup.keyOf(key);
    if (const std::optional<LookupRows> remembered = lookups_.find(lookupKey, reuse)) {
        show(*remembered);
        return;
    }
    lookup(keyedLookup.sql(), {keyedLookup.param(key)});
    bufferRest();
    keyedLookup.rowOrder().sort(ownRows_, *columns_);
    rows_ = ownRows_.constData();
    lookups_.remember(lookupKey, reuse, columns_, ownRows_);
}

void QueryDataSet::show(const LookupRows& rows) {
    close();
    columns_ = *rows.columns;
    buffered_ = true;
    rows_ = rows.rows;
    rowCount_ = rows.count;
}

QList<QStringList> QueryDataSet::takeRows() {
    QList<QStringList> rows = std::move(ownRows_);
    close();
    return rows;
}

// The rows a cache holds may be read in place: the data set lets go of them before the cache
// does.

void QueryDataSet::forgetLookups(Reuse scope) {
    close();
    lookups_.forget(scope);
}

void QueryDataSet::forgetPrefetched() {
    close();
    lookups_.forgetPrefetched();
}

PrefetchedRows QueryDataSet::takePrefetched() {
    close();
    return lookups_.takePrefetched();
}

void QueryDataSet::usePrefetched(PrefetchedRows rows) {
    close();
    lookups_.usePrefetched(std::move(rows));
}

void QueryDataSet::prefetch(const KeyedLookup& keyedLookup, const QStringList& keys) {
    // What an earlier block asked for keys that come again is taken again, not asked.
    const QStringList wanted = lookups_.reuseCarried(keyedLookup, prefetchKeys(keyedLookup, keys));
    const bool wholeNumbers = keyedLookup.column() == KeyedLookup::Column::WholeNumbers;
    const QString batchSql = keyedLookup.batchSql(BatchKeys);
    for (qsizetype from = 0; from < wanted.size(); from += BatchKeys) {
        const QStringList batch = wanted.mid(from, BatchKeys);
        const auto known = numberKeys_.find(&keyedLookup);
        const bool byRange =
            wholeNumbers && known != numberKeys_.end() && known->second && closeTogether(batch);
        QList<QueryParam> params;
        QString sql = batchSql;
        if (byRange) {
            sql = keyedLookup.rangeSql();
            params = {QueryParam::number(batch.first()), QueryParam::number(batch.last())};
        } else {
            for (const QString& key : batch)
                params.append(keyedLookup.param(key));
            // The last batch fills up with NULL, which matches no row.
            while (params.size() < BatchKeys)
                params.append(keyedLookup.param(QString()));
        }

        const std::optional<QString> failure = failureOf([&] {
            lookup(sql, std::move(params));
            bufferRest();
            const std::shared_ptr<const ColumnIndex> columns = columns_;
            if (known == numberKeys_.end()) {
                const int keyColumn = columns->indexOf(keyedLookup.answerColumn());
                numberKeys_[&keyedLookup] =
                    keyColumn >= 0 && columns->orderOf(keyColumn) == ValueOrder::Number;
            }
            lookups_.rememberPrefetched(keyedLookup, batch, columns, takeRows(),
                                        byRange ? LookupCache::Answered::Range
                                                : LookupCache::Answered::Keys);
        });
        close();
        // The lines ask for themselves what was not kept.
        if (failure)
            return;
    }
}

QString QueryDataSet::prefetchedField(const KeyedLookup& keyedLookup, const QString& key,
                                      QStringView column) const {
    const std::optional<LookupRows> rows = lookups_.findPrefetched(keyedLookup.keyOf(key));
    if (!rows || rows->count == 0 || !*rows->columns)
        return {};
    const int index = (*rows->columns)->indexOf(column);
    return index < 0 ? QString() : rows->rows[0][index];
}

void QueryDataSet::close() noexcept {
    // Closing a server's cursor halfway may be a round trip; a stop reaches it as any statement.
    if (OdbcStatement* const statement = std::exchange(statement_, nullptr))
        statement->closeCursor();
    columns_.reset();
    atEnd_ = true;
    rowsPassed_ = 0;
    buffered_ = false;
    ownRows_.clear();
    rows_ = nullptr;
    rowCount_ = 0;
    rowPos_ = 0;
}

bool QueryDataSet::eof() const {
    if (buffered_)
        return rowPos_ >= rowCount_;
    return atEnd_;
}

void QueryDataSet::next() {
    if (eof())
        throw DbError(QStringLiteral("Das Ende der Daten ist erreicht."));
    ++rowsPassed_;
    if (buffered_) {
        ++rowPos_;
        return;
    }
    atEnd_ = !statement_->fetch();
}

void QueryDataSet::bufferRest() {
    if (buffered_ || !statement_)
        return;
    QList<QStringList> rows;
    while (!atEnd_) {
        rows.append(statement_->values());
        atEnd_ = !statement_->fetch();
    }
    ownRows_ = std::move(rows);
    rows_ = ownRows_.constData();
    rowCount_ = ownRows_.size();
    buffered_ = true;
    rowPos_ = 0;
}

QList<RowSnapshot> QueryDataSet::readBlock(int count, Together together) {
    const auto goesOn = [&](const QList<RowSnapshot>& rows, const RowSnapshot& next) {
        return rows.size() < count || (together && together(rows.back(), next));
    };
    QList<RowSnapshot> block;
    if (buffered_ || !statement_) {
        while (!eof()) {
            RowSnapshot row = snapshot();
            if (!goesOn(block, row))
                break;
            block.append(std::move(row));
            next();
        }
        return block;
    }
    block.reserve(count);
    while (!atEnd_) {
        RowSnapshot row = snapshotOf(*statement_, columns_);
        if (!goesOn(block, row))
            break;
        block.append(std::move(row));
        atEnd_ = !statement_->fetch();
    }
    rowsPassed_ += int(block.size());
    return block;
}

void QueryDataSet::readRest() {
    bufferRest();
}

int QueryDataSet::recordCount() {
    if (!isOpen())
        return 0;
    bufferRest();
    return rowsPassed_ + int(rowCount_ - rowPos_);
}

int QueryDataSet::columnIndex(QStringView name) const {
    if (!columns_)
        throw DbError(QStringLiteral("Die Abfrage ist geschlossen."));
    return columns_->requiredIndexOf(name);
}

const QString& QueryDataSet::field(QStringView name) const {
    const int index = columnIndex(name);
    if (eof())
        return empty(); // a lookup that found no row reads every column as empty
    if (buffered_)
        return rows_[rowPos_][index];
    return statement_->value(index);
}

QStringList QueryDataSet::fieldNames() const {
    return columns_ ? columns_->names() : QStringList();
}

RowSnapshot QueryDataSet::snapshot() const {
    if (!columns_)
        return {};
    if (eof())
        return RowSnapshot(columns_, {});
    if (buffered_)
        return RowSnapshot(columns_, rows_[rowPos_]);
    return snapshotOf(*statement_, columns_);
}

RowSnapshot QueryDataSet::snapshotOf(OdbcStatement& statement,
                                     const std::shared_ptr<const ColumnIndex>& columns) {
    // A value the driver cannot convert fails the line that reads it, not the whole result.
    QStringList failures;
    for (int column = 0; column < columns->size(); ++column) {
        const QString& failure = statement.failure(column);
        if (!failure.isEmpty()) {
            if (failures.isEmpty())
                failures = QStringList(columns->size());
            failures[column] = failure;
        }
    }
    return RowSnapshot(columns, statement.valuesRead(), std::move(failures));
}

} // namespace db
