#include "QueryDataSet.h"

#include "DbError.h"
#include "OdbcStatement.h"

#include <QHash>
#include <QSet>

namespace db {

namespace {

// Prepared statements kept per connection; the program uses a few dozen fixed SQL texts.
constexpr std::size_t MaxPreparedStatements = 128;
// Keys asked together by prefetch(): one prepared statement serves every batch, and its
// parameters stay far below the 2000 that SQL Server allows in one statement.
constexpr int BatchKeys = 1000;

// The keys of a prefetch, each once, in their first order: those that can be asked together
// (no two of them alike in a loose comparison of texts), and those that bind as NULL.
struct PrefetchKeys {
    QStringList together;
    QStringList matchingNothing;
};

PrefetchKeys prefetchKeys(const KeyedLookup& lookup, const QStringList& keys) {
    PrefetchKeys sorted;
    QSet<QString> seen;
    QHash<QString, QString> looseFormOf;
    QHash<QString, int> looseFormCount;
    const bool texts = lookup.column() == KeyedLookup::Column::Texts;
    for (const QString& key : keys) {
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (lookup.matchesNothing(key)) {
            sorted.matchingNothing.append(key);
        } else if (lookup.isBatchable(key)) {
            sorted.together.append(key);
            if (texts) {
                const QString form = KeyedLookup::looseForm(key);
                looseFormOf.insert(key, form);
                ++looseFormCount[form];
            }
        }
    }
    // Whole numbers asked as the database writes them never look alike.
    if (texts) {
        sorted.together.removeIf(
            [&](const QString& key) { return looseFormCount.value(looseFormOf.value(key)) > 1; });
    }
    return sorted;
}

} // namespace

QueryDataSet::QueryDataSet(QString objectName) : objectName_(std::move(objectName)) {}

QueryDataSet::~QueryDataSet() {
    disconnect();
}

void QueryDataSet::connect(const QString& connectionString) {
    disconnect();
    connection_.open(connectionString);
}

void QueryDataSet::disconnect() {
    close();
    lookups_.forget(Reuse::ForExport);
    // Statements must go before their connection.
    oneOff_.reset();
    statements_.clear();
    connection_.close();
}

bool QueryDataSet::isConnected() const {
    return connection_.isOpen();
}

void QueryDataSet::setSql(const QString& sql) {
    close();
    sql_ = sql;
    params_.clear();
}

void QueryDataSet::setParameters(QList<QueryParam> params) {
    params_ = std::move(params);
}

OdbcStatement& QueryDataSet::statementFor(const QString& sql, bool keep) {
    if (keep) {
        if (const auto it = statements_.find(sql); it != statements_.end())
            return *it->second;
    }
    std::unique_ptr<OdbcStatement> st = OdbcStatement::prepare(connection_, sql, objectName_);
    if (!keep) {
        oneOff_ = std::move(st);
        return *oneOff_;
    }
    if (statements_.size() >= MaxPreparedStatements)
        statements_.clear();
    return *statements_.emplace(sql, std::move(st)).first->second;
}

void QueryDataSet::execute(Fetch fetch) {
    close();
    if (!connection_.isOpen())
        throw ConnectionLost(QStringLiteral("%1: keine Verbindung zur Datenbank").arg(objectName_));
    // Set before prepare and execute: the driver decides at both how the statement runs.
    connection_.allowStreaming(fetch == Fetch::Streamed);
    OdbcStatement& st = statementFor(sql_, !params_.isEmpty());
    // A server may take long to answer, and a driver may read the whole result here.
    background_.run([&] {
        st.execute(params_);
        statement_ = &st;
        columns_ = st.columns();
        atEnd_ = !st.fetch();
    });
}

void QueryDataSet::open() {
    execute(Fetch::Streamed);
}

void QueryDataSet::open(const QString& sql, QList<QueryParam> params) {
    setSql(sql);
    setParameters(std::move(params));
    execute(Fetch::Streamed);
}

void QueryDataSet::lookup(const QString& sql, QList<QueryParam> params, Reuse reuse) {
    if (reuse == Reuse::Never) {
        setSql(sql);
        setParameters(std::move(params));
        execute(Fetch::Whole);
        return;
    }
    lookupBy(LookupKey{sql, LookupKey::hashOf(sql), std::move(params)}, reuse, nullptr);
}

void QueryDataSet::lookup(const KeyedLookup& keyedLookup, const QString& key, Reuse reuse) {
    lookupBy(keyedLookup.keyOf(key), reuse, &keyedLookup.rowOrder());
}

void QueryDataSet::lookupBy(LookupKey key, Reuse reuse, const RowOrder* order) {
    const LookupResult* remembered = lookups_.find(key, reuse);
    setSql(key.sql);
    setParameters(key.params);
    if (remembered) {
        showRemembered(*remembered);
        return;
    }
    execute(Fetch::Whole);
    if (reuse == Reuse::Never && !order)
        return;
    bufferRest();
    if (order)
        order->sort(buffer_, *columns_);
    lookups_.remember(std::move(key), reuse, {columns_, buffer_});
}

void QueryDataSet::showRemembered(const LookupResult& result) {
    columns_ = result.columns;
    buffered_ = true;
    buffer_ = result.rows;
}

void QueryDataSet::forgetLookups(Reuse scope) {
    lookups_.forget(scope);
}

void QueryDataSet::forgetPrefetched() {
    lookups_.forgetPrefetched();
}

PrefetchedRows QueryDataSet::takePrefetched() {
    return lookups_.takePrefetched();
}

void QueryDataSet::usePrefetched(PrefetchedRows rows) {
    lookups_.usePrefetched(std::move(rows));
}

void QueryDataSet::prefetch(const KeyedLookup& keyedLookup, const QStringList& keys) {
    const PrefetchKeys wanted = prefetchKeys(keyedLookup, keys);
    const QString batchSql = keyedLookup.batchSql(BatchKeys);
    // Keys that match nothing are not asked; they take the columns of the first answer, or of
    // a batch of NULLs when there is none.
    bool noRowsKept = wanted.matchingNothing.isEmpty();
    for (qsizetype from = 0; from < qMax<qsizetype>(wanted.together.size(), noRowsKept ? 0 : 1);
         from += BatchKeys) {
        const QStringList batch = wanted.together.mid(from, BatchKeys);
        QList<QueryParam> params;
        for (const QString& key : batch)
            params.append(keyedLookup.param(key));
        // The last batch fills up with NULL, which matches no row.
        while (params.size() < BatchKeys)
            params.append(keyedLookup.param(QString()));

        const std::optional<QString> failure = failureOf([&] {
            lookup(batchSql, std::move(params));
            bufferRest();
            lookups_.rememberPrefetched(keyedLookup, batch, {columns_, buffer_});
            if (!noRowsKept) {
                lookups_.rememberNoRows(keyedLookup, wanted.matchingNothing, columns_);
                noRowsKept = true;
            }
        });
        close();
        // The lines ask for themselves what was not kept.
        if (failure)
            return;
    }
}

QString QueryDataSet::prefetchedField(const KeyedLookup& keyedLookup, const QString& key,
                                      QStringView column) const {
    const LookupResult* result = lookups_.findPrefetched(keyedLookup, key);
    if (!result || result->rows.isEmpty() || !result->columns)
        return {};
    const int index = result->columns->indexOf(column);
    return index < 0 ? QString() : result->rows.first()[index];
}

void QueryDataSet::close() {
    if (statement_)
        statement_->closeCursor();
    statement_ = nullptr;
    columns_.reset();
    atEnd_ = true;
    rowsPassed_ = 0;
    buffered_ = false;
    buffer_.clear();
    bufferPos_ = 0;
}

bool QueryDataSet::eof() const {
    if (buffered_)
        return bufferPos_ >= buffer_.size();
    return atEnd_;
}

void QueryDataSet::next() {
    if (eof())
        throw DbError(QStringLiteral("%1: Ende der Daten erreicht").arg(objectName_));
    ++rowsPassed_;
    if (buffered_) {
        ++bufferPos_;
        return;
    }
    atEnd_ = !statement_->fetch();
}

void QueryDataSet::bufferRest() {
    if (buffered_ || !statement_)
        return;
    background_.run([&] {
        while (!atEnd_) {
            buffer_.append(statement_->values());
            atEnd_ = !statement_->fetch();
        }
    });
    buffered_ = true;
    bufferPos_ = 0;
}

void QueryDataSet::readRest() {
    bufferRest();
}

int QueryDataSet::recordCount() {
    if (!isOpen())
        return 0;
    bufferRest();
    return rowsPassed_ + int(buffer_.size() - bufferPos_);
}

int QueryDataSet::columnIndex(QStringView name) const {
    if (!columns_)
        throw DbError(QStringLiteral("%1: Datenmenge ist geschlossen").arg(objectName_));
    return columns_->requiredIndexOf(name);
}

QString QueryDataSet::field(QStringView name) const {
    const int index = columnIndex(name);
    if (eof())
        return {}; // a lookup that found no row reads every column as empty
    if (buffered_)
        return buffer_[bufferPos_][index];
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
        return RowSnapshot(columns_, buffer_[bufferPos_]);
    // A value the driver cannot convert fails the line that reads it, not the whole result.
    QStringList values;
    QStringList failures;
    for (int column = 0; column < columns_->size(); ++column) {
        const QString& failure = statement_->failure(column);
        if (!failure.isEmpty()) {
            if (failures.isEmpty())
                failures = QStringList(columns_->size());
            failures[column] = failure;
        }
    }
    values = statement_->valuesRead();
    return RowSnapshot(columns_, std::move(values), std::move(failures));
}

} // namespace db
