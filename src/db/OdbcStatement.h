#pragma once

#include "ColumnIndex.h"
#include "QueryParam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace db {

class Connection;

// One ODBC statement of our own on a connection: prepared once, executed again with other
// parameters, its columns described at the first execution. The values of the current row are
// read as text, each fetched once when it is first asked for (the driver hands them out in
// column order, each once). Every failure throws DbError, naming the table the statement reads
// and the driver's words; ConnectionLost when the connection is gone with it, StatementStopped
// when the connection's canceller stopped it. A value the driver cannot convert throws DbError with
// the driver's reason whenever it is asked for; the other values of the row stay readable.
// Preparing, executing and fetching may wait for the database: each runs as a statement of the
// connection's canceller, so that any thread can stop it.
class OdbcStatement {
public:
    // Prepares sql on the connection.
    static std::unique_ptr<OdbcStatement> prepare(const Connection& connection, const QString& sql);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // Binds the parameters and executes; the cursor then stands before the first row.
    void execute(const QList<QueryParam>& params);
    // Moves to the next row; false at the end of the result, whose cursor is then closed (which
    // also lets the driver end the transaction it ran the cursor in); the statement stays
    // prepared.
    bool fetch();
    // A value of the current row as text (see valueText()); NULL reads as empty.
    const QString& value(int column);
    // Every value of the current row.
    const QStringList& values();
    // The reason why the driver could not convert a value of the current row; empty when it
    // could. Reads the values up to that column.
    const QString& failure(int column);
    // The values of the current row read so far, those the driver could not convert empty.
    const QStringList& valuesRead() const { return row_; }
    // Ends the current result, so that the statement can be executed again. Never fails: a
    // driver that reports the close as failed has lost its connection, which the next statement
    // meets. Where the driver keeps a statement left before its end open in the database
    // (Connection::freesToClose()), the statement is freed and prepared again when it runs next.
    void closeCursor() noexcept;

    // The columns as described at the first execution.
    const std::shared_ptr<const ColumnIndex>& columns() const { return columns_; }

private:
    enum class ValueKind { Text, Decimal, Double, Real, Date, Time, Timestamp, Binary };
    struct BoundParameters;
    struct BoundColumns;
    // What SQLGetData handed over: nothing (NULL, or no more of the value), the value or its last
    // piece, or a piece that the driver cut off for want of room (SQLSTATE 01004).
    enum class Got { Nothing, Whole, Part };

    OdbcStatement(const Connection& connection, const QString& sql);
    // Allocates the handle and prepares the SQL text on it.
    void prepareHandle();
    // How a column's values are read, by its SQL type and the database's name of its type.
    static ValueKind kindOf(short sqlType, const QString& typeName);
    // How a column's values compare when rows are put in order.
    static ValueOrder orderOf(short sqlType, ValueKind kind);
    void bind(const QList<QueryParam>& params);
    void describe();
    // Binds the text columns to the buffers that each fetch fills, where the driver allows it
    // (Connection::bindsTextColumns()): one call per row instead of one per value.
    void bindColumns();
    // A bound text column's value from its buffer; read again with SQLGetData where it was longer.
    QString readBoundText(int column, int slot);
    void readUpTo(int column);
    QString readValue(int column);
    QString readText(int column);
    QString readWideText(int column);
    QString readUtf8Text(int column);
    // A text in pieces of Unit (cType: SQL_C_WCHAR or SQL_C_CHAR), decoded by decode(units,
    // length); a null QString for NULL.
    template <typename Unit, typename Decode>
    QString readPieces(int column, short cType, Decode decode);
    QString readDecimal(int column);
    QByteArray readBinary(int column);
    // Throws the failure of this statement (of the connection while it has no handle), as
    // "Tabelle t: doing: the driver's diagnostics". Its text is put together only then: check()
    // runs for every value read.
    [[noreturn]] void fail(const char16_t* doing) const;
    // Checks an ODBC return code: anything but success throws the statement's failure.
    void check(short result, const char16_t* doing) const;
    // SQLGetData of a column into target (size in bytes, indicator in bytes); throws when the
    // driver fails.
    Got getData(int column, short cType, void* target, long size, long& indicator) const;
    // Whether the last call failed because a writer holds the database, and is to be asked again.
    bool lockedByWriter() const;

    const Connection& connection_;
    QString sql_;
    // The table the statement reads ("schueler"), and "Tabelle schueler": what the messages name.
    QString table_;
    QString source_;
    void* handle_ = nullptr;
    std::unique_ptr<BoundParameters> bound_;
    std::unique_ptr<BoundColumns> boundColumns_;
    // Whether the columns are bound on the current handle.
    bool columnsBound_ = false;
    bool described_ = false;
    std::shared_ptr<const ColumnIndex> columns_;
    std::vector<ValueKind> kinds_;
    // The current row: the values read so far (the first readColumns_ columns), and the reasons
    // of those the driver could not convert.
    QStringList row_;
    QStringList failures_;
    int readColumns_ = 0;
    bool cursorOpen_ = false;
    // Whether a row was fetched since the statement was executed.
    bool fetched_ = false;
};

} // namespace db
