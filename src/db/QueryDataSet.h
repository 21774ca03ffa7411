#pragma once

#include "Connection.h"
#include "KeyedLookup.h"
#include "QueryParam.h"
#include "Row.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>

namespace db {

// How a query's result travels: streamed in blocks while it is read (a source query, however
// large), or whole at once (a lookup that runs once per row and finds a row or a few).
enum class Fetch { Streamed, Whole };

// How long the result of a lookup may be given again for the same SQL text and keys, without
// asking the database: never, until forgetLookups(ForRow) (the lookups of one export line), or
// until forgetLookups(ForExport) (key tables, which do not change while a file is written).
enum class Reuse { Never, ForRow, ForExport };

// Column names (lower case) and the first column of each name, shared by a statement and the
// snapshots of its rows.
using ColumnIndex = QHash<QString, int>;

// A copy of one row, for code that must keep a row after its data set moved on.
class RowSnapshot : public Row {
public:
    RowSnapshot() = default;
    RowSnapshot(std::shared_ptr<const ColumnIndex> columns, QStringList values)
        : columns_(std::move(columns)), values_(std::move(values)) {}
    QString field(QStringView name) const override;

private:
    std::shared_ptr<const ColumnIndex> columns_;
    QStringList values_;
};

// A query data set: a SQL text with bound parameters, run on its own connection, read row by
// row. It streams (forward only), so a large table never sits in memory; recordCount() is the
// one operation that reads the rest of the result into memory, and only when it is asked.
// Each distinct SQL text is prepared once per connection and re-executed after that. The
// statements are ODBC statements of its own on the connection: a lookup that runs once per row
// describes its columns once, and each value of a row is fetched once, when it is first read.
class QueryDataSet : public Row {
public:
    explicit QueryDataSet(QString objectName = {});
    ~QueryDataSet() override;
    QueryDataSet(const QueryDataSet&) = delete;
    QueryDataSet& operator=(const QueryDataSet&) = delete;

    const QString& objectName() const { return objectName_; }

    // Connects anew with this connection string (closing any earlier connection).
    void connect(const QString& connectionString);
    void disconnect();
    bool isConnected() const;

    // Replaces the query text; drops the parameters of the previous text.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    void setParameters(QList<QueryParam> params);

    // Runs the query and stands on its first row (or at its end when there is none).
    void open(Fetch fetch = Fetch::Streamed);
    void open(const QString& sql, QList<QueryParam> params = {}, Fetch fetch = Fetch::Streamed);
    // A lookup: the driver hands over its result whole; where reuse allows, the data set reads
    // all of it at once and remembers it.
    void open(const QString& sql, QList<QueryParam> params, Reuse reuse);
    // Forgets the remembered results of this scope (ForExport: all of them, also prefetched
    // ones).
    void forgetLookups(Reuse scope);
    // Asks a keyed lookup for many keys in as few statements as it takes and keeps each key's
    // rows until forgetPrefetched(): a lookup with Reuse::ForRow of the same SQL text and key
    // then reads them without asking the database. Keys that cannot be asked together, and all
    // keys of a batch the database refuses, are left to the lookups themselves, which ask the
    // database as before (and meet its error there). Only a lost connection throws.
    void prefetch(const KeyedLookup& lookup, const QStringList& keys);
    void forgetPrefetched();
    void close();
    bool isOpen() const { return active_ != nullptr; }

    bool eof() const;
    void next();
    // The number of rows of the whole result, also of rows already passed.
    int recordCount();

    QString field(QStringView name) const override;
    QStringList fieldNames() const;
    RowSnapshot snapshot() const;

    QSqlDatabase database() const { return connection_.database(); }

private:
    struct Statement;
    Statement& statementFor(const QString& sql, bool reuse);
    void bindParameters(Statement& st);
    void fetchRow();
    // Reads the current row's columns up to and including this one.
    void readUpTo(int column) const;
    QString readValue(int column) const;
    QString readText(int column) const;
    int columnIndex(QStringView name) const;
    void bufferRest();
    // Throws the failure of the statement (or of the connection when handle is null):
    // ConnectionLost when the connection is gone with it.
    [[noreturn]] void fail(void* handle, const QString& doing) const;

    struct Remembered {
        Statement* statement;
        QList<QStringList> rows;
    };
    using Memory = std::unordered_map<QString, Remembered>;

    QString objectName_;
    Connection connection_;
    Memory rowMemory_;
    Memory exportMemory_;
    Memory prefetched_;
    std::unordered_map<QString, std::unique_ptr<Statement>> statements_;
    std::unique_ptr<Statement> oneOff_;
    QString sql_;
    QList<QueryParam> params_;

    Statement* active_ = nullptr;
    bool atEnd_ = true;
    int rowsPassed_ = 0;
    // The current row: the values read so far (the first readColumns_ columns).
    mutable QStringList row_;
    mutable int readColumns_ = 0;
    // Set once recordCount() has read the rest of the result.
    bool buffered_ = false;
    QList<QStringList> buffer_;
    qsizetype bufferPos_ = 0;
};

} // namespace db
