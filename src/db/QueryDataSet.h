#pragma once

#include "BackgroundCall.h"
#include "ColumnIndex.h"
#include "Connection.h"
#include "KeyedLookup.h"
#include "LookupCache.h"
#include "QueryParam.h"
#include "Row.h"
#include "RowSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>

namespace db {

class OdbcStatement;

// A query data set: a SQL text with bound parameters, run on its own connection, read row by
// row. A source query streams (forward only), so a large table never sits in memory;
// recordCount() is the one operation that reads the rest of the result into memory, and only
// when it is asked. A lookup is fetched whole and, where its reuse allows, remembered. Each
// distinct SQL text with parameters is prepared once per connection and executed again after
// that.
class QueryDataSet : public Row {
public:
    explicit QueryDataSet(QString objectName = {});
    ~QueryDataSet() override;
    QueryDataSet(const QueryDataSet&) = delete;
    QueryDataSet& operator=(const QueryDataSet&) = delete;

    const QString& objectName() const { return objectName_; }

    // While a tick is set, a statement's execution with its first fetch, and the reading of a
    // whole result at once, run on a worker thread while this thread calls the tick about every
    // 50 ms until they are done (their failures come through as ever). The tick must not use
    // this data set. An empty tick runs everything on the calling thread again.
    void setWaitingTick(std::function<void()> tick) { background_.setTick(std::move(tick)); }

    // Connects anew with this connection string (closing any earlier connection).
    void connect(const QString& connectionString);
    void disconnect();
    bool isConnected() const;

    // Replaces the query text; drops the parameters of the previous text.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    void setParameters(QList<QueryParam> params);

    // Runs the query as a source query, streamed, and stands on its first row (or at its end
    // when there is none).
    void open();
    void open(const QString& sql, QList<QueryParam> params = {});
    // Runs a lookup: the driver hands over its result whole. Where reuse allows, the data set
    // reads all of it at once and remembers it, or gives the result it remembers.
    void lookup(const QString& sql, QList<QueryParam> params, Reuse reuse = Reuse::Never);
    // The same for a keyed lookup and one key, its rows in the lookup's row order.
    void lookup(const KeyedLookup& keyedLookup, const QString& key, Reuse reuse);
    // Forgets the remembered lookups of this scope (ForExport: all of them, also prefetched
    // ones).
    void forgetLookups(Reuse scope);
    // Asks a keyed lookup for many keys in as few statements as it takes and keeps each key's
    // rows until forgetPrefetched(): a lookup of the same SQL text and key that may be reused
    // then reads them without asking the database. Keys that cannot be asked together, and all
    // keys of a batch the database refuses, are left to the lookups themselves, which ask the
    // database as before (and meet its error there). Only a lost connection throws.
    void prefetch(const KeyedLookup& keyedLookup, const QStringList& keys);
    // A column of the first prefetched row of a key; empty when the key was not prefetched or
    // has no rows. The key of a lookup that depends on another's row comes from here.
    QString prefetchedField(const KeyedLookup& keyedLookup, const QString& key,
                            QStringView column) const;
    void forgetPrefetched();
    // The prefetched rows, handed to another data set of the same database: a block's lookups
    // may be asked on one connection while the lines of the block before are written with
    // another. The giving data set keeps none.
    PrefetchedRows takePrefetched();
    void usePrefetched(PrefetchedRows rows);
    void close();
    bool isOpen() const { return columns_ != nullptr; }

    // Reads the rest of the result into memory and lets go of its cursor on the server; the
    // data set stays on its row and reads on as before.
    void readRest();

    bool eof() const;
    void next();
    // The number of rows of the whole result, also of rows already passed.
    int recordCount();

    QString field(QStringView name) const override;
    QStringList fieldNames() const;
    RowSnapshot snapshot() const;

    QSqlDatabase database() const { return connection_.database(); }

private:
    enum class Fetch { Streamed, Whole };

    void execute(Fetch fetch);
    // order: the order the rows of a keyed lookup are put in; null for the database's order.
    void lookupBy(LookupKey key, Reuse reuse, const RowOrder* order);
    OdbcStatement& statementFor(const QString& sql, bool keep);
    void showRemembered(const LookupResult& result);
    void bufferRest();
    int columnIndex(QStringView name) const;

    QString objectName_;
    Connection connection_;
    BackgroundCall background_;
    LookupCache lookups_;
    // Statements with parameters stay prepared per SQL text; one without runs once.
    std::unordered_map<QString, std::unique_ptr<OdbcStatement>> statements_;
    std::unique_ptr<OdbcStatement> oneOff_;
    QString sql_;
    QList<QueryParam> params_;

    // The columns of the open result; null while closed.
    std::shared_ptr<const ColumnIndex> columns_;
    // The statement of the open result; null while closed and while a remembered lookup is read.
    OdbcStatement* statement_ = nullptr;
    bool atEnd_ = true;
    int rowsPassed_ = 0;
    // Set once the rest of the result is read into buffer_ (a remembered lookup, or
    // recordCount()).
    bool buffered_ = false;
    QList<QStringList> buffer_;
    qsizetype bufferPos_ = 0;
};

} // namespace db
