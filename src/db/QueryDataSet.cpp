#include "QueryDataSet.h"

#include "AbandonedCalls.h"
#include "DbError.h"
#include "OdbcStatement.h"
#include "TableRead.h"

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

QueryDataSet::Link::~Link() {
    // Statements must go before their connection.
    oneOff.reset();
    statements.clear();
}

OdbcStatement& QueryDataSet::Link::statementFor(const QString& sql, bool keep) {
    if (keep) {
        if (const auto it = statements.find(sql); it != statements.end())
            return *it->second;
    }
    std::unique_ptr<OdbcStatement> st = OdbcStatement::prepare(connection, sql);
    if (!keep) {
        oneOff = std::move(st);
        return *oneOff;
    }
    if (statements.size() >= MaxPreparedStatements)
        statements.clear();
    return *statements.emplace(sql, std::move(st)).first->second;
}

QueryDataSet::QueryDataSet(QString objectName)
    : objectName_(std::move(objectName)), link_(std::make_shared<Link>()) {}

QueryDataSet::~QueryDataSet() {
    disconnect();
}

void QueryDataSet::connect(const QString& connectionString) {
    disconnect();
    // Connections of statements given up earlier go once those have returned.
    AbandonedCalls::sweep();
    link_->connection.open(connectionString);
}

void QueryDataSet::disconnect() {
    close();
    lookups_.forget(Reuse::ForExport);
    const std::shared_ptr<Link> link = std::exchange(link_, std::make_shared<Link>());
    if (!link->connection.isOpen())
        return;
    // The statements go first, on a thread of their own: a driver may tell the server goodbye
    // for each and wait for its answer, which a dead network never gives. Given up after the
    // grace, they keep the connection until they are gone.
    auto thread = std::make_unique<CallThread>();
    thread->start([statements = link] {
        statements->oneOff.reset();
        statements->statements.clear();
    });
    if (!thread->waitFor(BackgroundCall::StopGrace))
        AbandonedCalls::add(std::move(thread), link, link->connection.database());
}

bool QueryDataSet::isConnected() const {
    return link_->connection.isOpen();
}

void QueryDataSet::interrupt() {
    link_->connection.gate().stop();
}

void QueryDataSet::resume() {
    link_->connection.gate().open();
}

std::chrono::milliseconds QueryDataSet::runningFor() const {
    return link_->connection.gate().runningFor();
}

void QueryDataSet::runWaiting(std::function<void()> call) {
    const std::shared_ptr<Link> link = link_;
    // A stop meant for the statement before is over; a data set that runs inline on another
    // thread is stopped and resumed by the thread that waits for it.
    if (background_.waits())
        link->connection.gate().open();
    const auto giveUp = [&] {
        std::unique_ptr<CallThread> thread = background_.takeAbandoned();
        if (!thread)
            return;
        // The statement still runs on the connection: the data set goes on without either.
        statement_ = nullptr;
        close();
        AbandonedCalls::add(std::move(thread), link, link->connection.database());
        link_ = std::make_shared<Link>();
    };
    try {
        background_.run(std::move(call), [link] { link->connection.gate().stop(); });
    } catch (const StatementTimedOut& e) {
        giveUp();
        throw StatementTimedOut(tableReadBy(sql_), e.seconds());
    } catch (...) {
        giveUp();
        throw;
    }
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
    const std::shared_ptr<Link> link = link_;
    if (!link->connection.isOpen())
        throw ConnectionLost(QStringLiteral("Keine Verbindung zur Datenbank."));
    // Set before prepare and execute: the driver decides at both how the statement runs.
    link->connection.allowStreaming(fetch == Fetch::Streamed);
    struct Executed {
        OdbcStatement* statement = nullptr;
        bool atEnd = true;
    };
    const auto executed = std::make_shared<Executed>();
    // A server may take long to prepare (a lock) and to answer, and a driver may read the whole
    // result here.
    try {
        runWaiting([link, sql = sql_, params = params_, executed] {
            OdbcStatement& st = link->statementFor(sql, !params.isEmpty());
            try {
                st.execute(params);
                executed->statement = &st;
                executed->atEnd = !st.fetch();
            } catch (...) {
                st.closeCursor();
                throw;
            }
        });
    } catch (...) {
        // Cancelled after the statement had answered: its cursor goes now.
        if (link == link_ && executed->statement)
            executed->statement->closeCursor();
        throw;
    }
    statement_ = executed->statement;
    columns_ = statement_->columns();
    atEnd_ = executed->atEnd;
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
    PrefetchKeys wanted = prefetchKeys(keyedLookup, keys);
    // What an earlier block asked for keys that come again is taken again, not asked.
    wanted.together = lookups_.reuseCarried(keyedLookup, wanted.together);
    const QString batchSql = keyedLookup.batchSql(BatchKeys);
    // Keys that match nothing are not asked; they take the columns of the lookup's answers, of
    // the first answer, or of a batch of NULLs when there is none.
    bool noRowsKept = wanted.matchingNothing.isEmpty();
    if (!noRowsKept) {
        if (const auto columns = lookups_.carriedColumns(keyedLookup)) {
            lookups_.rememberNoRows(keyedLookup, wanted.matchingNothing, columns);
            noRowsKept = true;
        }
    }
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
            const std::shared_ptr<const ColumnIndex> columns = columns_;
            lookups_.rememberPrefetched(keyedLookup, batch, columns, takeRows());
            if (!noRowsKept) {
                lookups_.rememberNoRows(keyedLookup, wanted.matchingNothing, columns);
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
    const std::optional<LookupRows> rows = lookups_.findPrefetched(keyedLookup.keyOf(key));
    if (!rows || rows->count == 0 || !*rows->columns)
        return {};
    const int index = (*rows->columns)->indexOf(column);
    return index < 0 ? QString() : rows->rows[0][index];
}

void QueryDataSet::close() noexcept {
    if (OdbcStatement* const statement = std::exchange(statement_, nullptr)) {
        // Closing a server's cursor halfway is a round trip, which a dead network would keep
        // waiting: while waiting is watched, it is stopped and given up like a statement.
        if (streamed_ && !atEnd_ && background_.waits()) {
            try {
                runWaiting([statement] { statement->closeCursor(); });
            } catch (...) {
                // A cursor that cannot be closed belongs to a connection that is gone.
            }
        } else {
            statement->closeCursor();
        }
    }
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
    const auto rows = std::make_shared<QList<QStringList>>();
    runWaiting([statement = statement_, rows, atEnd = atEnd_]() mutable {
        while (!atEnd) {
            rows->append(statement->values());
            atEnd = !statement->fetch();
        }
    });
    ownRows_ = std::move(*rows);
    rows_ = ownRows_.constData();
    rowCount_ = ownRows_.size();
    atEnd_ = true;
    buffered_ = true;
    rowPos_ = 0;
}

QList<RowSnapshot> QueryDataSet::readBlock(int count, Together together) {
    const auto goesOn = [together, count](const QList<RowSnapshot>& rows, const RowSnapshot& next) {
        return rows.size() < count || (together && together(rows.back(), next));
    };
    if (buffered_ || !statement_) {
        QList<RowSnapshot> block;
        while (!eof()) {
            RowSnapshot row = snapshot();
            if (!goesOn(block, row))
                break;
            block.append(std::move(row));
            next();
        }
        return block;
    }
    struct Read {
        QList<RowSnapshot> rows;
        bool atEnd = false;
    };
    const auto read = std::make_shared<Read>();
    read->atEnd = atEnd_;
    // A driver that fetches in blocks makes some rows wait for the server.
    runWaiting([statement = statement_, columns = columns_, read, count, goesOn] {
        read->rows.reserve(count);
        while (!read->atEnd) {
            RowSnapshot row = snapshotOf(*statement, columns);
            if (!goesOn(read->rows, row))
                break;
            read->rows.append(std::move(row));
            read->atEnd = !statement->fetch();
        }
    });
    atEnd_ = read->atEnd;
    rowsPassed_ += int(read->rows.size());
    return std::move(read->rows);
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

QString QueryDataSet::field(QStringView name) const {
    const int index = columnIndex(name);
    if (eof())
        return {}; // a lookup that found no row reads every column as empty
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
