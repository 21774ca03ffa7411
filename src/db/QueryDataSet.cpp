#include "QueryDataSet.h"

#include "DbError.h"
#include "ValueText.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>
#include <vector>

namespace db {

namespace {

// Prepared statements kept per connection; the program uses a few dozen fixed SQL texts.
constexpr std::size_t MaxCachedStatements = 128;
// Remembered key-table results per export file; far more than a school has keys and classes.
constexpr std::size_t MaxRememberedForExport = 20000;
// Keys asked together by prefetch(): one prepared statement serves every batch.
constexpr int BatchKeys = 256;
// Characters read in one go before a long text asks for the rest.
constexpr SQLLEN FirstTextChunk = 512;

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager speaks UTF-16");

// How a column's value becomes text. Integers and everything unknown are read as the driver's
// text; decimals as a double, so that 12.50 and 12.5 read alike on every database.
enum class Kind { Text, Number, Date, Time, Timestamp, Binary };

Kind kindOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        return Kind::Number;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return Kind::Date;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return Kind::Time;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return Kind::Timestamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return Kind::Binary;
    default:
        return Kind::Text;
    }
}

QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString(reinterpret_cast<const QChar*>(text), length);
}

// The driver's messages about a handle, one text.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    QStringList messages;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN r =
            SQLGetDiagRecW(type, handle, record, state, &native, message, 1024, &length);
        if (!SQL_SUCCEEDED(r))
            break;
        messages << fromWide(message, std::clamp<qsizetype>(length, 0, 1023));
    }
    return messages.join(QStringLiteral("; "));
}

QString missingColumn(QStringView name) {
    return QStringLiteral("Spalte \"%1\" nicht gefunden").arg(name);
}

bool isLowerAscii(QStringView s) {
    for (QChar c : s) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return false;
    }
    return true;
}

// The column of a name, case-insensitively; -1 when there is none. Names in the code are lower
// case already and are looked up without a copy.
int findColumn(const ColumnIndex& columns, QStringView name) {
    const auto it = isLowerAscii(name)
                        ? columns.constFind(QString::fromRawData(name.data(), name.size()))
                        : columns.constFind(name.toString().toLower());
    return it == columns.constEnd() ? -1 : it.value();
}

// What a remembered result is found by: the SQL text and every parameter's kind, NULL-ness and
// value.
QString memoryKey(const QString& sql, const QList<QueryParam>& params) {
    QString key = sql;
    for (const QueryParam& p : params) {
        key += p.kind == QueryParam::Kind::Number ? u'\x1' : u'\x2';
        key += p.value.isEmpty() ? QStringLiteral("\x3") : p.value;
    }
    return key;
}

} // namespace

struct QueryDataSet::Statement {
    ~Statement() {
        if (handle != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }

    SQLHSTMT handle = SQL_NULL_HSTMT;
    bool described = false;
    std::vector<Kind> kinds;
    std::shared_ptr<ColumnIndex> columns = std::make_shared<ColumnIndex>();
    QStringList names;
    // The bound parameters' values, alive from binding until execution.
    std::vector<std::u16string> texts;
    std::vector<SQLBIGINT> numbers;
    std::vector<SQLLEN> indicators;
};

QString RowSnapshot::field(QStringView name) const {
    const int column = columns_ ? findColumn(*columns_, name) : -1;
    if (column < 0)
        throw DbError(missingColumn(name));
    return column < values_.size() ? values_[column] : QString();
}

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
    forgetLookups(Reuse::ForExport);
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

void QueryDataSet::fail(void* handle, const QString& doing) const {
    const QString reason = handle ? diagnostics(SQL_HANDLE_STMT, handle)
                                  : diagnostics(SQL_HANDLE_DBC, connection_.nativeHandle());
    const QString message = reason.isEmpty() ? doing : doing + QStringLiteral(": ") + reason;
    if (connection_.isDead())
        throw ConnectionLost(QStringLiteral("Die Verbindung zur Datenbank ist abgebrochen: ") +
                             message);
    throw DbError(message);
}

QueryDataSet::Statement& QueryDataSet::statementFor(const QString& sql, bool reuse) {
    if (reuse) {
        if (const auto it = statements_.find(sql); it != statements_.end())
            return *it->second;
    }
    auto st = std::make_unique<Statement>();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_.nativeHandle(), &st->handle))) {
        st->handle = SQL_NULL_HSTMT;
        fail(nullptr, QStringLiteral("%1: keine Anweisung möglich").arg(objectName_));
    }
    std::u16string text(reinterpret_cast<const char16_t*>(sql.utf16()), std::size_t(sql.size()));
    if (!SQL_SUCCEEDED(SQLPrepareW(st->handle, reinterpret_cast<SQLWCHAR*>(text.data()),
                                   SQLINTEGER(text.size()))))
        fail(st->handle, QStringLiteral("%1: Abfrage abgelehnt").arg(objectName_));
    if (!reuse) {
        oneOff_ = std::move(st);
        return *oneOff_;
    }
    if (statements_.size() >= MaxCachedStatements) {
        forgetLookups(Reuse::ForExport); // they point to the statements
        statements_.clear();
    }
    return *statements_.emplace(sql, std::move(st)).first->second;
}

void QueryDataSet::bindParameters(Statement& st) {
    SQLFreeStmt(st.handle, SQL_RESET_PARAMS);
    const std::size_t count = std::size_t(params_.size());
    // Sized before binding: the driver keeps pointers into these until the execution.
    st.texts.assign(count, {});
    st.numbers.assign(count, 0);
    st.indicators.assign(count, SQL_NULL_DATA);
    for (std::size_t i = 0; i < count; ++i) {
        const QueryParam& p = params_[qsizetype(i)];
        const auto number = SQLUSMALLINT(i + 1);
        SQLRETURN r;
        if (p.kind == QueryParam::Kind::Number) {
            bool ok = false;
            const qlonglong n = p.value.toLongLong(&ok);
            if (ok && !p.value.isEmpty()) {
                st.numbers[i] = n;
                st.indicators[i] = 0;
            }
            r = SQLBindParameter(st.handle, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0,
                                 0, &st.numbers[i], 0, &st.indicators[i]);
        } else {
            st.texts[i] = std::u16string(reinterpret_cast<const char16_t*>(p.value.utf16()),
                                         std::size_t(p.value.size()));
            if (!p.value.isEmpty())
                st.indicators[i] = SQLLEN(st.texts[i].size() * sizeof(char16_t));
            r = SQLBindParameter(st.handle, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                 std::max<SQLULEN>(1, st.texts[i].size()), 0, st.texts[i].data(),
                                 st.indicators[i] > 0 ? st.indicators[i] : 0, &st.indicators[i]);
        }
        if (!SQL_SUCCEEDED(r))
            fail(st.handle, QStringLiteral("%1: Parameter nicht gebunden").arg(objectName_));
    }
}

void QueryDataSet::open(Fetch fetch) {
    close();
    if (!connection_.isOpen())
        throw ConnectionLost(QStringLiteral("%1: keine Verbindung zur Datenbank").arg(objectName_));
    // Set before prepare and execute: the driver decides at both how the statement runs.
    connection_.allowStreaming(fetch == Fetch::Streamed);
    Statement& st = statementFor(sql_, !params_.isEmpty());
    bindParameters(st);
    const SQLRETURN r = SQLExecute(st.handle);
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        fail(st.handle, QStringLiteral("%1: Abfrage fehlgeschlagen").arg(objectName_));
    if (!st.described) {
        SQLSMALLINT count = 0;
        SQLNumResultCols(st.handle, &count);
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            SQLDescribeColW(st.handle, i, name, 256, &nameLength, &type, &size, &digits, &nullable);
            st.names.append(fromWide(name, std::clamp<qsizetype>(nameLength, 0, 255)));
            st.kinds.push_back(kindOf(type));
        }
        // Filled from the back so that the first column of a name wins.
        for (qsizetype i = st.names.size() - 1; i >= 0; --i)
            st.columns->insert(st.names[i].toLower(), int(i));
        st.described = true;
    }
    active_ = &st;
    rowsPassed_ = 0;
    row_ = QStringList(st.names.size());
    fetchRow();
}

void QueryDataSet::open(const QString& sql, QList<QueryParam> params, Fetch fetch) {
    setSql(sql);
    setParameters(std::move(params));
    open(fetch);
}

void QueryDataSet::open(const QString& sql, QList<QueryParam> params, Reuse reuse) {
    // Only statements with parameters stay prepared (and so can be pointed to).
    if (reuse == Reuse::Never || params.isEmpty()) {
        open(sql, std::move(params), Fetch::Whole);
        return;
    }
    QString key = memoryKey(sql, params);
    Memory& memory = reuse == Reuse::ForRow ? rowMemory_ : exportMemory_;
    const Remembered* remembered = nullptr;
    if (const auto it = memory.find(key); it != memory.end())
        remembered = &it->second;
    else if (const auto pre = prefetched_.find(key);
             reuse == Reuse::ForRow && pre != prefetched_.end())
        remembered = &pre->second;
    if (remembered) {
        setSql(sql);
        setParameters(std::move(params));
        active_ = remembered->statement;
        buffered_ = true;
        buffer_ = remembered->rows;
        return;
    }
    open(sql, std::move(params), Fetch::Whole);
    bufferRest();
    if (reuse == Reuse::ForExport && memory.size() >= MaxRememberedForExport)
        memory.clear();
    memory.emplace(std::move(key), Remembered{active_, buffer_});
}

void QueryDataSet::forgetLookups(Reuse scope) {
    rowMemory_.clear();
    if (scope == Reuse::ForExport) {
        exportMemory_.clear();
        prefetched_.clear();
    }
}

void QueryDataSet::forgetPrefetched() {
    prefetched_.clear();
}

void QueryDataSet::prefetch(const KeyedLookup& lookup, const QStringList& keys) {
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& key : keys) {
        if (KeyedLookup::isBatchable(key) && !seen.contains(key)) {
            seen.insert(key);
            wanted.append(key);
        }
    }
    const QString batchSql = lookup.batchSql(BatchKeys);
    for (qsizetype from = 0; from < wanted.size(); from += BatchKeys) {
        const QStringList batch = wanted.mid(from, BatchKeys);
        QList<QueryParam> params;
        for (const QString& key : batch)
            params.append(lookup.param(key));
        // The last batch fills up with NULL, which matches no row.
        while (params.size() < BatchKeys)
            params.append(lookup.param(QString()));

        QHash<QString, QList<QStringList>> rowsOfKey;
        try {
            open(batchSql, std::move(params), Fetch::Whole);
            bufferRest();
            const int keyColumn = findColumn(*active_->columns, lookup.keyColumn());
            if (keyColumn < 0) {
                close();
                return;
            }
            // Rows keep the order of the answer, so each key's rows keep the lookup's order.
            for (const QStringList& row : std::as_const(buffer_))
                rowsOfKey[row[keyColumn]].append(row);
        } catch (const ConnectionLost&) {
            throw;
        } catch (const std::exception&) {
            close();
            return;
        }
        // A row whose key reads otherwise than any key asked for would be lost to its key (and
        // that key would seem to have no rows): then the lines ask for themselves.
        qsizetype matched = 0;
        for (const QString& key : batch)
            matched += rowsOfKey.value(key).size();
        if (matched != buffer_.size()) {
            close();
            return;
        }
        for (const QString& key : batch) {
            prefetched_.emplace(memoryKey(lookup.sql(), {lookup.param(key)}),
                                Remembered{active_, rowsOfKey.value(key)});
        }
        close();
    }
}

void QueryDataSet::close() {
    if (active_)
        SQLFreeStmt(active_->handle, SQL_CLOSE);
    active_ = nullptr;
    atEnd_ = true;
    rowsPassed_ = 0;
    readColumns_ = 0;
    buffered_ = false;
    buffer_.clear();
    bufferPos_ = 0;
}

void QueryDataSet::fetchRow() {
    readColumns_ = 0;
    if (active_->names.isEmpty()) {
        atEnd_ = true;
        return;
    }
    const SQLRETURN r = SQLFetch(active_->handle);
    atEnd_ = r == SQL_NO_DATA;
    if (!atEnd_ && !SQL_SUCCEEDED(r))
        fail(active_->handle, QStringLiteral("%1: nächste Zeile nicht lesbar").arg(objectName_));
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
    fetchRow();
}

QString QueryDataSet::readText(int column) const {
    const auto number = SQLUSMALLINT(column + 1);
    SQLWCHAR first[FirstTextChunk];
    SQLLEN indicator = 0;
    SQLRETURN r = SQLGetData(active_->handle, number, SQL_C_WCHAR, first, sizeof first, &indicator);
    if (r == SQL_NO_DATA || indicator == SQL_NULL_DATA)
        return {};
    if (!SQL_SUCCEEDED(r))
        fail(active_->handle, QStringLiteral("%1: Wert nicht lesbar").arg(objectName_));
    if (r == SQL_SUCCESS)
        return fromWide(first, qsizetype(indicator / SQLLEN(sizeof(SQLWCHAR))));
    // A long text: the first piece, then the rest in one piece where the driver tells its
    // length (some drivers convert the whole value again for every piece they hand out).
    QString text = fromWide(first, FirstTextChunk - 1);
    SQLLEN rest = indicator == SQL_NO_TOTAL
                      ? FirstTextChunk
                      : indicator / SQLLEN(sizeof(SQLWCHAR)) - (FirstTextChunk - 1);
    while (r == SQL_SUCCESS_WITH_INFO && rest > 0) {
        std::vector<SQLWCHAR> chunk(std::size_t(rest + 1));
        r = SQLGetData(active_->handle, number, SQL_C_WCHAR, chunk.data(),
                       SQLLEN(chunk.size() * sizeof(SQLWCHAR)), &indicator);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            fail(active_->handle, QStringLiteral("%1: Wert nicht lesbar").arg(objectName_));
        if (r == SQL_SUCCESS) {
            text += fromWide(chunk.data(), qsizetype(indicator / SQLLEN(sizeof(SQLWCHAR))));
            break;
        }
        text += fromWide(chunk.data(), qsizetype(chunk.size() - 1));
        rest = indicator == SQL_NO_TOTAL ? rest * 2 : indicator / SQLLEN(sizeof(SQLWCHAR)) - rest;
    }
    return text;
}

QString QueryDataSet::readValue(int column) const {
    const SQLHSTMT h = active_->handle;
    const auto number = SQLUSMALLINT(column + 1);
    SQLLEN indicator = 0;
    SQLRETURN r = SQL_ERROR;
    QVariant value;
    switch (active_->kinds[std::size_t(column)]) {
    case Kind::Text:
        return readText(column);
    case Kind::Number: {
        SQLDOUBLE d = 0;
        r = SQLGetData(h, number, SQL_C_DOUBLE, &d, sizeof d, &indicator);
        value = double(d);
        break;
    }
    case Kind::Date: {
        SQL_DATE_STRUCT d{};
        r = SQLGetData(h, number, SQL_C_DATE, &d, sizeof d, &indicator);
        value = QDate(d.year, d.month, d.day);
        break;
    }
    case Kind::Time: {
        SQL_TIME_STRUCT t{};
        r = SQLGetData(h, number, SQL_C_TIME, &t, sizeof t, &indicator);
        value = QTime(t.hour, t.minute, t.second);
        break;
    }
    case Kind::Timestamp: {
        SQL_TIMESTAMP_STRUCT t{};
        r = SQLGetData(h, number, SQL_C_TIMESTAMP, &t, sizeof t, &indicator);
        value = QDateTime(QDate(t.year, t.month, t.day),
                          QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)));
        break;
    }
    case Kind::Binary: {
        QByteArray bytes;
        char chunk[4096];
        while ((r = SQLGetData(h, number, SQL_C_BINARY, chunk, sizeof chunk, &indicator)) ==
                   SQL_SUCCESS_WITH_INFO &&
               indicator != SQL_NULL_DATA)
            bytes.append(chunk, sizeof chunk);
        if (r == SQL_SUCCESS && indicator > 0)
            bytes.append(chunk, qsizetype(indicator));
        value = bytes;
        break;
    }
    }
    if (r == SQL_NO_DATA || indicator == SQL_NULL_DATA)
        return {};
    // A value the driver cannot convert reads as empty, as it always did; a lost connection
    // does not.
    if (!SQL_SUCCEEDED(r)) {
        if (connection_.isDead())
            fail(h, QStringLiteral("%1: Wert nicht lesbar").arg(objectName_));
        return {};
    }
    return valueText(value);
}

void QueryDataSet::readUpTo(int column) const {
    // The driver hands out a row's values in column order, each once.
    for (; readColumns_ <= column; ++readColumns_)
        row_[readColumns_] = readValue(readColumns_);
}

void QueryDataSet::bufferRest() {
    if (buffered_ || !active_)
        return;
    const int columns = int(active_->names.size());
    while (!atEnd_) {
        readUpTo(columns - 1);
        buffer_.append(row_);
        fetchRow();
    }
    buffered_ = true;
    bufferPos_ = 0;
}

int QueryDataSet::recordCount() {
    if (!active_)
        return 0;
    bufferRest();
    return rowsPassed_ + int(buffer_.size() - bufferPos_);
}

int QueryDataSet::columnIndex(QStringView name) const {
    if (!active_)
        throw DbError(QStringLiteral("%1: Datenmenge ist geschlossen").arg(objectName_));
    const int column = findColumn(*active_->columns, name);
    if (column < 0)
        throw DbError(missingColumn(name));
    return column;
}

QString QueryDataSet::field(QStringView name) const {
    const int index = columnIndex(name);
    if (eof())
        return {}; // a lookup that found no row reads every column as empty
    if (buffered_)
        return buffer_[bufferPos_][index];
    readUpTo(index);
    return row_[index];
}

QStringList QueryDataSet::fieldNames() const {
    return active_ ? active_->names : QStringList();
}

RowSnapshot QueryDataSet::snapshot() const {
    if (!active_)
        return {};
    QStringList values;
    if (!eof()) {
        if (buffered_) {
            values = buffer_[bufferPos_];
        } else {
            readUpTo(int(active_->names.size()) - 1);
            values = row_;
        }
    }
    return RowSnapshot(active_->columns, values);
}

} // namespace db
