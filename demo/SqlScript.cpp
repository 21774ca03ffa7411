/*
 * Turns rows of values into INSERT statements and passes them to a device through two stages of
 * buffering. A Row appends its literals straight to its batch's current statement, and its
 * destructor closes the row and flushes the batch once the statement is full. Neither the batch
 * nor the output flushes on destruction, so at the end each batch must be flushed first and the
 * output after it.
 */
#include "SqlScript.h"

namespace demo {

namespace {

constexpr qsizetype FlushSize = 1 << 20;

// Digits are collected from the lowest up and then written in reverse after the zeros: 7 with
// width 2 gives "07". A longer value is not cut. The value must not be negative.
void appendPadded(QByteArray& out, int value, int width) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 11);
    for (int i = n; i < width; ++i)
        out += '0';
    while (n > 0)
        out += digits[--n];
}

} // namespace

const char* dialectName(Dialect dialect) {
    switch (dialect) {
    case Dialect::Sqlite:
        return "sqlite";
    case Dialect::PostgreSql:
        return "postgresql";
    case Dialect::MariaDb:
        break;
    }
    return "mariadb";
}

void ScriptOutput::write(QByteArrayView bytes) {
    if (!ok_)
        return;
    buffer_.append(bytes);
    if (buffer_.size() >= FlushSize)
        flush();
}

bool ScriptOutput::flush() {
    if (ok_ && !buffer_.isEmpty()) {
        // A short write counts as a failure too. The buffer is emptied either way, so nothing is
        // retried.
        ok_ = device_.write(buffer_) == buffer_.size();
        buffer_.clear();
    }
    return ok_;
}

InsertBatch::InsertBatch(ScriptOutput& output, Dialect dialect, const char* table,
                         std::initializer_list<const char*> columns)
    : output_(output), dialect_(dialect), table_(table),
      columnCount_(static_cast<int>(columns.size())) {
    head_ = "INSERT INTO " + table_ + " (";
    bool first = true;
    for (const char* column : columns) {
        if (!first)
            head_ += ", ";
        head_ += column;
        first = false;
    }
    head_ += ") VALUES\n";
}

InsertBatch::Row InsertBatch::row() {
    return Row(*this);
}

void InsertBatch::flush() {
    // Without rows there is no head to complete, so a repeated flush writes nothing.
    if (rowsInStatement_ == 0)
        return;
    statement_ += ";\n";
    output_.write(statement_);
    statement_.clear();
    rowsInStatement_ = 0;
}

void InsertBatch::appendText(QByteArrayView value) {
    // Line breaks cannot stand inside a literal of a line-oriented script, so a value with
    // breaks becomes a concatenation: 'a'||char(13)||char(10)||'b'.
    const char* breakFunction = dialect_ == Dialect::Sqlite ? "char(" : "chr(";
    // True while a quoted literal is unclosed. A value ending in a break, such as "a\n", becomes
    // 'a'||char(10) in SQLite and needs no closing quote.
    bool open = true;
    statement_ += '\'';
    for (const char c : value) {
        if (c == '\r' || c == '\n') {
            if (open) {
                statement_ += '\'';
                open = false;
            }
            statement_ += "||";
            statement_ += breakFunction;
            statement_ += c == '\r' ? "13)" : "10)";
            continue;
        }
        if (!open) {
            statement_ += "||'";
            open = true;
        }
        if (c == '\'')
            statement_ += "''";
        else
            statement_ += c;
    }
    if (open)
        statement_ += '\'';
}

InsertBatch::Row::Row(InsertBatch& batch) : batch_(batch) {
    // The first row of a statement brings the head, later ones a comma. Rows share the statement
    // text, so one must end before the next begins.
    batch_.statement_ += batch_.rowsInStatement_ == 0 ? batch_.head_ : QByteArray(",\n");
    batch_.statement_ += '(';
}

InsertBatch::Row::~Row() {
    if (values_ != batch_.columnCount_)
        qFatal("demo data: table %s gets %d values for %d columns", batch_.table_.constData(),
               values_, batch_.columnCount_);
    batch_.statement_ += ')';
    if (++batch_.rowsInStatement_ == RowsPerStatement)
        batch_.flush();
}

// Also counts the value for the check in the destructor, so it must run exactly once per value.
// Methods that hand over to null() therefore return before calling it.
void InsertBatch::Row::separator() {
    if (values_++ > 0)
        batch_.statement_ += ", ";
}

InsertBatch::Row& InsertBatch::Row::integer(qint64 value) {
    separator();
    batch_.statement_ += QByteArray::number(value);
    return *this;
}

InsertBatch::Row& InsertBatch::Row::id(qint64 value) {
    return value == 0 ? null() : integer(value);
}

InsertBatch::Row& InsertBatch::Row::text(const char* value) {
    if (value == nullptr)
        return null();
    separator();
    batch_.appendText(QByteArrayView(value));
    return *this;
}

InsertBatch::Row& InsertBatch::Row::text(const QByteArray& value) {
    if (value.isNull())
        return null();
    separator();
    batch_.appendText(value);
    return *this;
}

InsertBatch::Row& InsertBatch::Row::date(QDate value) {
    if (!value.isValid())
        return null();
    separator();
    QByteArray& out = batch_.statement_;
    out += '\'';
    appendPadded(out, value.year(), 4);
    out += '-';
    appendPadded(out, value.month(), 2);
    out += '-';
    appendPadded(out, value.day(), 2);
    out += '\'';
    return *this;
}

InsertBatch::Row& InsertBatch::Row::null() {
    separator();
    batch_.statement_ += "NULL";
    return *this;
}

} // namespace demo
