#pragma once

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
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

namespace db {

class OdbcStatement;

// A query data set: a SQL text with bound parameters, run on its own connection, read row by
// row. A source query streams (forward only), so a large table never sits in memory;
// recordCount() is the one operation that reads the rest of the result into memory, and only
// when it is asked. A lookup is fetched whole and, where its reuse allows, remembered. Each
// distinct SQL text with parameters is prepared once per connection and executed again after
// that, as long as it is among the statements used last. Messages name the table a statement
// reads, never the data set.
class QueryDataSet : public Row {
public:
    explicit QueryDataSet(QString objectName = {});
    ~QueryDataSet() override;
    QueryDataSet(const QueryDataSet&) = delete;
    QueryDataSet& operator=(const QueryDataSet&) = delete;

    const QString& objectName() const { return objectName_; }

    // Stops this data set's statements from any thread (see StatementCanceller).
    StatementCanceller& canceller() const { return connection_.canceller(); }

    // Connects anew with this connection string (closing any earlier connection).
    void connect(const QString& connectionString);
    // Never fails; may wait for the driver to say goodbye to the server.
    void disconnect() noexcept;
    bool isConnected() const { return connection_.isOpen(); }
    // Whether the driver holds every result whole in memory (Connection::holdsWholeResults()).
    bool holdsWholeResults() const { return connection_.holdsWholeResults(); }
    bool holdsParameterisedResults() const { return connection_.holdsParameterisedResults(); }
    // A table's name as the database quotes identifiers.
    QString quotedIdentifier(const QString& name) const {
        return connection_.quotedIdentifier(name);
    }

    // Replaces the query text; drops the parameters of the previous text.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    void setParameters(QList<QueryParam> params);

    // Runs the query as a source query, streamed, and stands on its first row (or at its end
    // when there is none).
    void open();
    void open(const QString& sql, QList<QueryParam> params = {});
    // Runs a lookup: the driver hands over its result whole.
    void lookup(const QString& sql, QList<QueryParam> params = {});
    // The same for a keyed lookup and one key, its rows in the lookup's row order, read whole.
    // Where reuse allows, the data set remembers them, or gives the rows it remembers (or that
    // were asked ahead) without asking the database.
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
    // Never fails: a cursor that cannot be closed belongs to a lost connection.
    void close() noexcept;
    // Closes and lets go of the statements kept prepared: an export file's statements serve that
    // file, and a driver may hold buffers for each (MariaDB's: hundreds of kilobytes for a wide
    // query) until it goes.
    void dropStatements() noexcept;
    bool isOpen() const { return columns_ != nullptr; }
    // The columns of the open result (their names and how their values compare); null while
    // closed.
    const std::shared_ptr<const ColumnIndex>& columns() const { return columns_; }

    // Reads the rest of the result into memory and lets go of its cursor on the server; the
    // data set stays on its row and reads on as before.
    void readRest();
    // Copies of count rows from the current one on, moving past them (fewer at the end), and of
    // the rows after them that go together with the last one (together(last, next)).
    using Together = std::function<bool(const RowSnapshot& last, const RowSnapshot& next)>;
    QList<RowSnapshot> readBlock(int count, Together together = {});

    bool eof() const;
    void next();
    // The number of rows of the whole result, also of rows already passed.
    int recordCount();

    const QString& field(QStringView name) const override;
    QStringList fieldNames() const;
    RowSnapshot snapshot() const;

private:
    enum class Fetch { Streamed, Whole };

    // Statements with parameters stay prepared per SQL text; one without runs once.
    OdbcStatement& statementFor(const QString& sql, bool keep);
    void execute(Fetch fetch);
    // Reads rows that a cache holds, in place.
    void show(const LookupRows& rows);
    // Reads the rest of the result into rows of its own.
    void bufferRest();
    // The rows of its own, handed over; the data set is closed.
    QList<QStringList> takeRows();
    int columnIndex(QStringView name) const;
    static RowSnapshot snapshotOf(OdbcStatement& statement,
                                  const std::shared_ptr<const ColumnIndex>& columns);

    QString objectName_;
    // The connection goes after its statements.
    Connection connection_;
    struct Prepared {
        std::unique_ptr<OdbcStatement> statement;
        std::list<QString>::iterator used;
    };
    std::unordered_map<QString, Prepared> statements_;
    // The SQL texts of the kept statements, the one used last first.
    std::list<QString> statementUse_;
    std::unique_ptr<OdbcStatement> oneOff_;
    LookupCache lookups_;
    // Per keyed lookup, once its first answer told: whether its key column holds numbers in the
    // database, so that a range of whole numbers means the same keys to it as to the program
    // (a column of texts would compare "10" before "9").
    std::unordered_map<const KeyedLookup*, bool> numberKeys_;
    QString sql_;
    QList<QueryParam> params_;

    // The columns of the open result; null while closed.
    std::shared_ptr<const ColumnIndex> columns_;
    // The statement of the open result; null while closed and while a remembered lookup is read.
    OdbcStatement* statement_ = nullptr;
    bool atEnd_ = true;
    // Whether the open result streams from a cursor on the server.
    bool streamed_ = false;
    int rowsPassed_ = 0;
    // Set once the result is read from rows in memory: its own (the rest of a result read at
    // once) or a cache's (a remembered lookup), which rows_ points to.
    bool buffered_ = false;
    QList<QStringList> ownRows_;
    const QStringList* rows_ = nullptr;
    qsizetype rowCount_ = 0;
    qsizetype rowPos_ = 0;
};

} // namespace db
