#pragma once

#include <QByteArray>
#include <QDate>
#include <QIODevice>

#include <initializer_list>
#include <vector>

namespace demo {

enum class Dialect { Sqlite, PostgreSql, MariaDb };

// The dialect's name on the command line and in the script's head.
const char* dialectName(Dialect dialect);

// Buffered writing of the script to a device. A failed write is remembered and ends all
// further writing; ok() tells the caller at the end.
class ScriptOutput {
public:
    explicit ScriptOutput(QIODevice& device) : device_(device) {}
    ScriptOutput(const ScriptOutput&) = delete;
    ScriptOutput& operator=(const ScriptOutput&) = delete;

    void write(QByteArrayView bytes);
    bool flush();
    bool ok() const { return ok_; }

private:
    QIODevice& device_;
    QByteArray buffer_;
    bool ok_ = true;
};

// Collects the rows of one table and writes them as INSERT statements of up to
// RowsPerStatement rows each. Values are literals of the dialect: text in single quotes with
// quotes doubled and line breaks as char()/chr() expressions joined with "||" (which a MariaDB
// script switches on first), dates as 'YYYY-MM-DD'.
class InsertBatch {
public:
    static constexpr int RowsPerStatement = 500;

    InsertBatch(ScriptOutput& output, Dialect dialect, const char* table,
                std::initializer_list<const char*> columns);
    InsertBatch(const InsertBatch&) = delete;
    InsertBatch& operator=(const InsertBatch&) = delete;

    // One row; its values follow in column order. The row ends when the object goes out of
    // scope; a row with the wrong number of values is a programming error and aborts.
    class Row {
    public:
        ~Row();
        Row(const Row&) = delete;
        Row& operator=(const Row&) = delete;

        Row& integer(qint64 value);
        // An id; 0 stands for "none" and is written as NULL.
        Row& id(qint64 value);
        // nullptr is NULL; "" is the empty text.
        Row& text(const char* value);
        // A null QByteArray is NULL; an empty one is the empty text.
        Row& text(const QByteArray& value);
        // An invalid date is NULL.
        Row& date(QDate value);
        Row& null();

    private:
        friend class InsertBatch;
        explicit Row(InsertBatch& batch);
        void separator();

        InsertBatch& batch_;
        int values_ = 0;
    };

    Row row();
    // Writes the rows collected so far.
    void flush();

private:
    void appendText(QByteArrayView value);

    ScriptOutput& output_;
    Dialect dialect_;
    QByteArray table_;
    QByteArray head_;
    int columnCount_;
    QByteArray statement_;
    int rowsInStatement_ = 0;
};

} // namespace demo
