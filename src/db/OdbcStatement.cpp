#include "OdbcStatement.h"

#include "Connection.h"
#include "DbError.h"
#include "OdbcDiagnostics.h"
#include "ValueText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>

namespace db {

namespace {

// Characters read in one go before a long text asks for the rest.
constexpr SQLLEN FirstTextChunk = 512;

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager speaks UTF-16");

QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString(reinterpret_cast<const QChar*>(text), length);
}

// The last piece of a text as the driver handed it over: as long as its length indicator says,
// or up to the terminating zero where that lies further. MariaDB's driver (3.1) tells some texts
// with three-byte UTF-8 characters ("Hà Nội") one character short, though it hands them over
// whole.
QString lastPiece(const SQLWCHAR* piece, qsizetype capacity, SQLLEN indicator) {
    const qsizetype told =
        std::clamp<qsizetype>(qsizetype(indicator / SQLLEN(sizeof(SQLWCHAR))), 0, capacity);
    qsizetype length = told;
    while (length < capacity && piece[length] != 0)
        ++length;
    return fromWide(piece, length < capacity ? length : told);
}

std::u16string wideOf(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          std::size_t(text.size()));
}

} // namespace

// The bound parameters' values, alive from binding until the next binding: the driver keeps
// pointers into them.
struct OdbcStatement::BoundParameters {
    std::vector<std::u16string> texts;
    std::vector<SQLBIGINT> numbers;
    std::vector<SQLLEN> indicators;
};

OdbcStatement::OdbcStatement(const Connection& connection, const QString& owner)
    : connection_(connection), owner_(owner), bound_(std::make_unique<BoundParameters>()),
      columns_(std::make_shared<const ColumnIndex>()) {}

OdbcStatement::~OdbcStatement() {
    if (handle_)
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

std::unique_ptr<OdbcStatement> OdbcStatement::prepare(const Connection& connection,
                                                      const QString& sql, const QString& owner) {
    std::unique_ptr<OdbcStatement> st(new OdbcStatement(connection, owner));
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.nativeHandle(), &handle)))
        st->fail(QStringLiteral("%1: keine Anweisung möglich").arg(owner));
    st->handle_ = handle;
    std::u16string text = wideOf(sql);
    if (!SQL_SUCCEEDED(
            SQLPrepareW(handle, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()))))
        st->fail(QStringLiteral("%1: Abfrage abgelehnt").arg(owner));
    return st;
}

void OdbcStatement::fail(const QString& doing) const {
    const QString reason = handle_ ? odbcDiagnostics(SQL_HANDLE_STMT, handle_)
                                   : odbcDiagnostics(SQL_HANDLE_DBC, connection_.nativeHandle());
    const QString message = reason.isEmpty() ? doing : doing + QStringLiteral(": ") + reason;
    if (connection_.isDead())
        throw ConnectionLost(QStringLiteral("Die Verbindung zur Datenbank ist abgebrochen: ") +
                             message);
    throw DbError(message);
}

void OdbcStatement::bind(const QList<QueryParam>& params) {
    SQLFreeStmt(handle_, SQL_RESET_PARAMS);
    const std::size_t count = std::size_t(params.size());
    // Sized before binding, so that no pointer handed to the driver moves.
    bound_->texts.assign(count, {});
    bound_->numbers.assign(count, 0);
    bound_->indicators.assign(count, SQL_NULL_DATA);
    for (std::size_t i = 0; i < count; ++i) {
        const QueryParam& p = params[qsizetype(i)];
        const auto number = SQLUSMALLINT(i + 1);
        SQLLEN& indicator = bound_->indicators[i];
        SQLRETURN r;
        if (p.kind == QueryParam::Kind::Number) {
            bool ok = false;
            const qlonglong n = p.value.toLongLong(&ok);
            if (ok && !p.value.isEmpty()) {
                bound_->numbers[i] = n;
                indicator = 0;
            }
            r = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                 &bound_->numbers[i], 0, &indicator);
        } else {
            std::u16string& text = bound_->texts[i];
            text = wideOf(p.value);
            if (!p.value.isEmpty())
                indicator = SQLLEN(text.size() * sizeof(char16_t));
            r = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                 std::max<SQLULEN>(1, text.size()), 0, text.data(),
                                 indicator > 0 ? indicator : 0, &indicator);
        }
        if (!SQL_SUCCEEDED(r))
            fail(QStringLiteral("%1: Parameter nicht gebunden").arg(owner_));
    }
}

void OdbcStatement::execute(const QList<QueryParam>& params) {
    bind(params);
    const SQLRETURN r = SQLExecute(handle_);
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        fail(QStringLiteral("%1: Abfrage fehlgeschlagen").arg(owner_));
    if (!described_)
        describe();
    readColumns_ = 0;
}

OdbcStatement::ValueKind OdbcStatement::kindOf(short sqlType) {
    // Integers and everything unknown are read as the driver's text; decimals as a double, so
    // that 12.50 and 12.5 read alike on every database.
    switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        return ValueKind::Number;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return ValueKind::Date;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return ValueKind::Time;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return ValueKind::Timestamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ValueKind::Binary;
    default:
        return ValueKind::Text;
    }
}

void OdbcStatement::describe() {
    SQLSMALLINT count = 0;
    SQLNumResultCols(handle_, &count);
    QStringList names;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLDescribeColW(handle_, i, name, 256, &nameLength, &type, &size, &digits, &nullable);
        names.append(fromWide(name, std::clamp<qsizetype>(nameLength, 0, 255)));
        kinds_.push_back(kindOf(type));
    }
    row_ = QStringList(names.size());
    columns_ = std::make_shared<const ColumnIndex>(std::move(names));
    described_ = true;
}

bool OdbcStatement::fetch() {
    readColumns_ = 0;
    if (columns_->size() == 0)
        return false;
    const SQLRETURN r = SQLFetch(handle_);
    if (r == SQL_NO_DATA)
        return false;
    if (!SQL_SUCCEEDED(r))
        fail(QStringLiteral("%1: nächste Zeile nicht lesbar").arg(owner_));
    return true;
}

void OdbcStatement::closeCursor() {
    SQLFreeStmt(handle_, SQL_CLOSE);
}

const QString& OdbcStatement::value(int column) {
    for (; readColumns_ <= column; ++readColumns_)
        row_[readColumns_] = readValue(readColumns_);
    return row_[column];
}

const QStringList& OdbcStatement::values() {
    if (!row_.isEmpty())
        value(int(row_.size()) - 1);
    return row_;
}

QString OdbcStatement::readText(int column) {
    const auto number = SQLUSMALLINT(column + 1);
    SQLWCHAR first[FirstTextChunk];
    SQLLEN indicator = 0;
    SQLRETURN r = SQLGetData(handle_, number, SQL_C_WCHAR, first, sizeof first, &indicator);
    if (r == SQL_NO_DATA || indicator == SQL_NULL_DATA)
        return {};
    if (!SQL_SUCCEEDED(r))
        fail(QStringLiteral("%1: Wert nicht lesbar").arg(owner_));
    if (r == SQL_SUCCESS)
        return lastPiece(first, FirstTextChunk, indicator);
    // A long text: the first piece, then the rest in one piece where the driver tells its
    // length (some drivers convert the whole value again for every piece they hand out).
    QString text = fromWide(first, FirstTextChunk - 1);
    SQLLEN rest = indicator == SQL_NO_TOTAL
                      ? FirstTextChunk
                      : indicator / SQLLEN(sizeof(SQLWCHAR)) - (FirstTextChunk - 1);
    while (r == SQL_SUCCESS_WITH_INFO && rest > 0) {
        std::vector<SQLWCHAR> chunk(std::size_t(rest + 1));
        r = SQLGetData(handle_, number, SQL_C_WCHAR, chunk.data(),
                       SQLLEN(chunk.size() * sizeof(SQLWCHAR)), &indicator);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            fail(QStringLiteral("%1: Wert nicht lesbar").arg(owner_));
        if (r == SQL_SUCCESS) {
            text += lastPiece(chunk.data(), qsizetype(chunk.size()), indicator);
            break;
        }
        text += fromWide(chunk.data(), qsizetype(chunk.size() - 1));
        rest = indicator == SQL_NO_TOTAL ? rest * 2 : indicator / SQLLEN(sizeof(SQLWCHAR)) - rest;
    }
    return text;
}

QString OdbcStatement::readValue(int column) {
    const auto number = SQLUSMALLINT(column + 1);
    SQLLEN indicator = 0;
    SQLRETURN r = SQL_ERROR;
    QVariant value;
    switch (kinds_[std::size_t(column)]) {
    case ValueKind::Text:
        return readText(column);
    case ValueKind::Number: {
        SQLDOUBLE d = 0;
        r = SQLGetData(handle_, number, SQL_C_DOUBLE, &d, sizeof d, &indicator);
        value = double(d);
        break;
    }
    case ValueKind::Date: {
        SQL_DATE_STRUCT d{};
        r = SQLGetData(handle_, number, SQL_C_DATE, &d, sizeof d, &indicator);
        value = QDate(d.year, d.month, d.day);
        break;
    }
    case ValueKind::Time: {
        SQL_TIME_STRUCT t{};
        r = SQLGetData(handle_, number, SQL_C_TIME, &t, sizeof t, &indicator);
        value = QTime(t.hour, t.minute, t.second);
        break;
    }
    case ValueKind::Timestamp: {
        SQL_TIMESTAMP_STRUCT t{};
        r = SQLGetData(handle_, number, SQL_C_TIMESTAMP, &t, sizeof t, &indicator);
        value = QDateTime(QDate(t.year, t.month, t.day),
                          QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)));
        break;
    }
    case ValueKind::Binary: {
        QByteArray bytes;
        char chunk[4096];
        while ((r = SQLGetData(handle_, number, SQL_C_BINARY, chunk, sizeof chunk, &indicator)) ==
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
            fail(QStringLiteral("%1: Wert nicht lesbar").arg(owner_));
        return {};
    }
    return valueText(value);
}

} // namespace db
