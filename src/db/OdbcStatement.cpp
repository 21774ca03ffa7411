#include "OdbcStatement.h"

#include "Connection.h"
#include "DbError.h"
#include "OdbcDiagnostics.h"
#include "TableRead.h"
#include "ValueText.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>
#include <type_traits>

namespace db {

namespace {

// Characters read in one go before a long text asks for the rest.
constexpr SQLLEN FirstTextChunk = 512;
// Bytes of a bound text column's buffer, with its terminating zero: most names, codes and keys
// fit; a longer text is read again with SQLGetData.
constexpr SQLLEN BoundTextBytes = 256;
// Bytes of a binary value read in one go.
constexpr SQLLEN BinaryChunk = 4096;
// SQLite's code for a database that a writer holds (SQLITE_BUSY), the driver's native error.
constexpr long SqliteBusy = 5;

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager speaks UTF-16");
static_assert(std::is_same_v<SQLLEN, long>, "the header names SQLLEN as long");

QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString(reinterpret_cast<const QChar*>(text), length);
}

// The length of a text's last piece as the driver handed it over, in units: as long as its
// length indicator says, or up to the terminating zero where that lies further. MariaDB's driver
// (3.1) tells some texts with three-byte UTF-8 characters ("Hà Nội") one character short as
// UTF-16, though it hands them over whole.
template <typename Unit>
qsizetype lastPieceLength(const Unit* piece, qsizetype capacity, SQLLEN indicator) {
    const qsizetype told =
        std::clamp<qsizetype>(qsizetype(indicator / SQLLEN(sizeof(Unit))), 0, capacity);
    qsizetype length = told;
    while (length < capacity && piece[length] != 0)
        ++length;
    return length < capacity ? length : told;
}

std::u16string wideOf(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          std::size_t(text.size()));
}

// Characters a text parameter's buffer holds at least: most keys fit, so that the next
// execution finds its buffers bound already.
constexpr std::size_t MinTextParameterChars = 64;

} // namespace

// The bound parameters' values, alive from binding until the next binding: the driver keeps
// pointers into them. A statement executed again with parameters of the same kinds whose texts
// fit the buffers only writes the new values into them: a block lookup binds a thousand
// parameters, which some drivers take one by one at some cost.
struct OdbcStatement::BoundParameters {
    std::vector<QueryParam::Kind> kinds;
    std::vector<std::vector<char16_t>> texts;
    std::vector<SQLBIGINT> numbers;
    std::vector<SQLLEN> indicators;

    bool fits(const QList<QueryParam>& params) const {
        if (std::size_t(params.size()) != kinds.size())
            return false;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const QueryParam& p = params[qsizetype(i)];
            if (p.kind != kinds[i] ||
                (p.kind == QueryParam::Kind::Text && std::size_t(p.value.size()) > texts[i].size()))
                return false;
        }
        return true;
    }

    // Writes the parameter's value into its buffer; an empty value, or a number key that is
    // not a whole number, is NULL.
    void write(std::size_t i, const QueryParam& p) {
        SQLLEN& indicator = indicators[i];
        indicator = SQL_NULL_DATA;
        if (p.kind == QueryParam::Kind::Number) {
            bool ok = false;
            const qlonglong n = p.value.toLongLong(&ok);
            if (ok && !p.value.isEmpty()) {
                numbers[i] = n;
                indicator = 0;
            }
        } else if (!p.value.isEmpty()) {
            std::copy_n(reinterpret_cast<const char16_t*>(p.value.utf16()), p.value.size(),
                        texts[i].data());
            indicator = SQLLEN(std::size_t(p.value.size()) * sizeof(char16_t));
        }
    }
};

// The text columns' buffers, one stretch of BoundTextBytes per bound column, alive as long as the
// statement: the driver writes into them at every fetch.
struct OdbcStatement::BoundColumns {
    SQLSMALLINT cType = SQL_C_CHAR;
    std::vector<char16_t> buffer; // char16_t: aligned for SQLWCHAR as well as for bytes
    std::vector<SQLLEN> indicators;
    // Per column its stretch of the buffer, or -1 where the column is read with SQLGetData.
    std::vector<int> slotOf;

    char* at(int slot) {
        return reinterpret_cast<char*>(buffer.data()) + std::size_t(slot) * BoundTextBytes;
    }
};

OdbcStatement::OdbcStatement(const Connection& connection, const QString& sql)
    : connection_(connection), sql_(sql), bound_(std::make_unique<BoundParameters>()),
      boundColumns_(std::make_unique<BoundColumns>()),
      columns_(std::make_shared<const ColumnIndex>()) {
    table_ = tableReadBy(sql);
    if (!table_.isEmpty())
        source_ = QStringLiteral("Tabelle ") + table_;
}

OdbcStatement::~OdbcStatement() {
    if (handle_)
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

std::unique_ptr<OdbcStatement> OdbcStatement::prepare(const Connection& connection,
                                                      const QString& sql) {
    std::unique_ptr<OdbcStatement> st(new OdbcStatement(connection, sql));
    st->prepareHandle();
    return st;
}

void OdbcStatement::prepareHandle() {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_.handle(), &handle)))
        fail(u"keine Anweisung möglich");
    handle_ = handle;
    // Bound anew at the next execution.
    bound_->kinds.clear();
    columnsBound_ = false;
    std::u16string text = wideOf(sql_);
    // A server may prepare at once, and wait for a lock on the table meanwhile.
    const StatementCanceller::Running running(connection_.canceller(), handle, table_);
    SQLRETURN r;
    do {
        r = SQLPrepareW(handle, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()));
    } while (!SQL_SUCCEEDED(r) && lockedByWriter());
    check(r, u"Abfrage abgelehnt");
}

bool OdbcStatement::lockedByWriter() const {
    return connection_.asksAgainWhenLocked() && !connection_.canceller().stopped() &&
           odbcDiagnostics(SQL_HANDLE_STMT, handle_).nativeError == SqliteBusy;
}

void OdbcStatement::fail(const char16_t* doing) const {
    const QString what = source_.isEmpty()
                             ? QString::fromUtf16(doing)
                             : source_ + QStringLiteral(": ") + QString::fromUtf16(doing);
    const OdbcDiagnostics diagnostics = handle_
                                            ? odbcDiagnostics(SQL_HANDLE_STMT, handle_)
                                            : odbcDiagnostics(SQL_HANDLE_DBC, connection_.handle());
    const QString message =
        diagnostics.text.isEmpty() ? what : what + QStringLiteral(": ") + diagnostics.text;
    // A statement that was stopped fails however the driver words it.
    if (connection_.canceller().stopped())
        connection_.canceller().throwStopped(message);
    // Class 08 is the connection's failure; some drivers say so without marking it dead.
    if (diagnostics.sqlState.startsWith(QLatin1String("08")) || connection_.isDead())
        throw ConnectionLost(QStringLiteral("Die Verbindung zur Datenbank ist abgebrochen: ") +
                                 message,
                             diagnostics.sqlState);
    throw DbError(message, diagnostics.sqlState);
}

void OdbcStatement::check(short result, const char16_t* doing) const {
    if (!SQL_SUCCEEDED(result))
        fail(doing);
}

OdbcStatement::Got OdbcStatement::getData(int column, short cType, void* target, SQLLEN size,
                                          SQLLEN& indicator) const {
    const SQLRETURN r =
        SQLGetData(handle_, SQLUSMALLINT(column + 1), cType, target, size, &indicator);
    if (r == SQL_NO_DATA || (SQL_SUCCEEDED(r) && indicator == SQL_NULL_DATA))
        return Got::Nothing;
    check(r, u"Wert nicht lesbar");
    // Only a cut piece has more to come; a warning of any other kind leaves the value whole.
    if (r == SQL_SUCCESS_WITH_INFO &&
        odbcDiagnostics(SQL_HANDLE_STMT, handle_).sqlState == QLatin1String("01004"))
        return Got::Part;
    return Got::Whole;
}

void OdbcStatement::bind(const QList<QueryParam>& params) {
    BoundParameters& bound = *bound_;
    if (bound.fits(params)) {
        for (std::size_t i = 0; i < bound.kinds.size(); ++i)
            bound.write(i, params[qsizetype(i)]);
        return;
    }
    bound.kinds.clear();
    check(SQLFreeStmt(handle_, SQL_RESET_PARAMS), u"Parameter nicht gelöst");
    const std::size_t count = std::size_t(params.size());
    // Sized before binding, so that no pointer handed to the driver moves.
    bound.texts.assign(count, {});
    bound.numbers.assign(count, 0);
    bound.indicators.assign(count, SQL_NULL_DATA);
    for (std::size_t i = 0; i < count; ++i) {
        const QueryParam& p = params[qsizetype(i)];
        const auto number = SQLUSMALLINT(i + 1);
        SQLRETURN r;
        if (p.kind == QueryParam::Kind::Number) {
            r = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                 &bound.numbers[i], 0, &bound.indicators[i]);
        } else {
            std::vector<char16_t>& text = bound.texts[i];
            text.resize(std::max(MinTextParameterChars, std::size_t(p.value.size())));
            r = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                 text.size(), 0, text.data(),
                                 SQLLEN(text.size() * sizeof(char16_t)), &bound.indicators[i]);
        }
        check(r, u"Parameter nicht gebunden");
        bound.write(i, p);
    }
    for (const QueryParam& p : params)
        bound.kinds.push_back(p.kind);
}

void OdbcStatement::execute(const QList<QueryParam>& params) {
    closeCursor();
    if (!handle_)
        prepareHandle();
    bind(params);
    const StatementCanceller::Running running(connection_.canceller(), handle_, table_);
    SQLRETURN r;
    do {
        r = SQLExecute(handle_);
    } while (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA && lockedByWriter());
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        fail(u"Abfrage fehlgeschlagen");
    cursorOpen_ = true;
    fetched_ = false;
    if (!described_)
        describe();
    if (!columnsBound_)
        bindColumns();
    readColumns_ = 0;
}

void OdbcStatement::bindColumns() {
    columnsBound_ = true;
    BoundColumns& bound = *boundColumns_;
    if (bound.slotOf.empty()) {
        bound.slotOf.assign(kinds_.size(), -1);
        if (!connection_.bindsTextColumns())
            return;
        int count = 0;
        for (std::size_t column = 0; column < kinds_.size(); ++column) {
            if (kinds_[column] == ValueKind::Text)
                bound.slotOf[column] = count++;
        }
        bound.cType = connection_.textsAsUtf8() ? SQL_C_CHAR : SQL_C_WCHAR;
        // Sized before binding, so that no pointer handed to the driver moves.
        bound.buffer.assign(std::size_t(count) * BoundTextBytes / sizeof(char16_t), 0);
        bound.indicators.assign(std::size_t(count), SQL_NULL_DATA);
    }
    for (std::size_t column = 0; column < bound.slotOf.size(); ++column) {
        const int slot = bound.slotOf[column];
        if (slot < 0)
            continue;
        check(SQLBindCol(handle_, SQLUSMALLINT(column + 1), bound.cType, bound.at(slot),
                         BoundTextBytes, &bound.indicators[std::size_t(slot)]),
              u"Spalten nicht lesbar");
    }
}

QString OdbcStatement::readBoundText(int column, int slot) {
    BoundColumns& bound = *boundColumns_;
    const SQLLEN indicator = bound.indicators[std::size_t(slot)];
    if (indicator == SQL_NULL_DATA)
        return {};
    const bool utf8 = bound.cType == SQL_C_CHAR;
    const SQLLEN room = BoundTextBytes - (utf8 ? 1 : SQLLEN(sizeof(SQLWCHAR)));
    if (indicator == SQL_NO_TOTAL || indicator > room)
        return readText(column);
    if (utf8) {
        const char* text = bound.at(slot);
        return QString::fromUtf8(text, lastPieceLength(text, BoundTextBytes, indicator));
    }
    const auto* text = reinterpret_cast<const SQLWCHAR*>(bound.at(slot));
    return fromWide(text,
                    lastPieceLength(text, BoundTextBytes / SQLLEN(sizeof(SQLWCHAR)), indicator));
}

OdbcStatement::ValueKind OdbcStatement::kindOf(short sqlType, const QString& typeName) {
    // Integers and everything unknown are read as the driver's text. Decimals too, but
    // normalised, since drivers write them with trailing zeros or an exponent; never through a
    // double, which would lose digits. The SQLite driver describes a NUMERIC column as a double
    // and a DECIMAL one as text, but names the declared type.
    static const QRegularExpression decimalName(QStringLiteral("^\\s*(numeric|decimal)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    if (decimalName.match(typeName).hasMatch())
        return ValueKind::Decimal;
    switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return ValueKind::Decimal;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return ValueKind::Double;
    case SQL_REAL:
        return ValueKind::Real;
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

ValueOrder OdbcStatement::orderOf(short sqlType, ValueKind kind) {
    switch (kind) {
    case ValueKind::Decimal:
    case ValueKind::Double:
    case ValueKind::Real:
        return ValueOrder::Number;
    case ValueKind::Date:
    case ValueKind::Timestamp:
        return ValueOrder::Time;
    default:
        break;
    }
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
        return ValueOrder::Number;
    default:
        return ValueOrder::Text;
    }
}

void OdbcStatement::describe() {
    const char16_t* const doing = u"Spalten nicht lesbar";
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(handle_, &count), doing);
    QStringList names;
    std::vector<ValueKind> kinds;
    QList<ValueOrder> orders;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(std::max<SQLSMALLINT>(count, 0)); ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        check(SQLDescribeColW(handle_, i, name, 256, &nameLength, &type, &size, &digits, &nullable),
              doing);
        names.append(fromWide(name, std::clamp<qsizetype>(nameLength, 0, 255)));
        SQLWCHAR typeName[128] = {};
        SQLSMALLINT typeNameBytes = 0;
        check(SQLColAttributeW(handle_, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                               &typeNameBytes, nullptr),
              doing);
        const QString declared = fromWide(
            typeName, std::clamp<qsizetype>(typeNameBytes / SQLSMALLINT(sizeof(SQLWCHAR)), 0, 127));
        kinds.push_back(kindOf(type, declared));
        orders.append(orderOf(type, kinds.back()));
    }
    kinds_ = std::move(kinds);
    row_ = QStringList(names.size());
    failures_ = QStringList(names.size());
    columns_ = std::make_shared<const ColumnIndex>(std::move(names), std::move(orders));
    described_ = true;
}

bool OdbcStatement::fetch() {
    readColumns_ = 0;
    if (!cursorOpen_ || columns_->size() == 0) {
        closeCursor();
        return false;
    }
    SQLRETURN r;
    {
        // A driver that fetches in blocks asks the server for the next one here.
        const StatementCanceller::Running running(connection_.canceller(), handle_, table_);
        r = SQLFetch(handle_);
        // The SQLite driver steps into the database at the first row, where it may meet a
        // writer's lock: the statement is asked again.
        while (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA && !fetched_ && lockedByWriter()) {
            SQLFreeStmt(handle_, SQL_CLOSE);
            r = SQLExecute(handle_);
            if (SQL_SUCCEEDED(r) || r == SQL_NO_DATA)
                r = SQLFetch(handle_);
        }
    }
    if (r == SQL_NO_DATA) {
        // At its end the statement holds nothing in the database (SQLite's ended its read with
        // its last step): it stays prepared, with its parameters bound, for the next execution.
        cursorOpen_ = false;
        SQLFreeStmt(handle_, SQL_CLOSE);
        return false;
    }
    check(r, u"nächste Zeile nicht lesbar");
    fetched_ = true;
    return true;
}

void OdbcStatement::closeCursor() noexcept {
    if (!cursorOpen_)
        return;
    cursorOpen_ = false;
    if (connection_.freesToClose()) {
        // Prepared again at the next execution.
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
        handle_ = nullptr;
        return;
    }
    SQLFreeStmt(handle_, SQL_CLOSE);
}

void OdbcStatement::readUpTo(int column) {
    for (; readColumns_ <= column; ++readColumns_) {
        failures_[readColumns_].clear();
        try {
            row_[readColumns_] = readValue(readColumns_);
        } catch (const ConnectionLost&) {
            throw;
        } catch (const StatementStopped&) {
            throw;
        } catch (const DbError& e) {
            row_[readColumns_].clear();
            failures_[readColumns_] = e.message();
        }
    }
}

const QString& OdbcStatement::value(int column) {
    readUpTo(column);
    if (!failures_[column].isEmpty())
        throw DbError(failures_[column]);
    return row_[column];
}

const QString& OdbcStatement::failure(int column) {
    readUpTo(column);
    return failures_[column];
}

const QStringList& OdbcStatement::values() {
    for (int column = 0; column < row_.size(); ++column)
        value(column);
    return row_;
}

QString OdbcStatement::readText(int column) {
    return connection_.textsAsUtf8() ? readUtf8Text(column) : readWideText(column);
}

QString OdbcStatement::readUtf8Text(int column) {
    return readPieces<char>(column, SQL_C_CHAR, [](const char* bytes, qsizetype length) {
        return QString::fromUtf8(bytes, length);
    });
}

QString OdbcStatement::readWideText(int column) {
    return readPieces<SQLWCHAR>(column, SQL_C_WCHAR, fromWide);
}

template <typename Unit, typename Decode>
QString OdbcStatement::readPieces(int column, short cType, Decode decode) {
    constexpr SQLLEN UnitSize = sizeof(Unit);
    // Each piece ends with a zero, which the length indicator (in bytes) does not count. A piece
    // the driver cut fills its buffer; the value's last piece is as long as the indicator says,
    // or reaches up to its zero where the driver cannot tell the length (SQL_NO_TOTAL).
    const auto take = [&](Unit* piece, SQLLEN capacity, SQLLEN& indicator) {
        return getData(column, cType, piece, (capacity + 1) * UnitSize, indicator);
    };
    Unit first[FirstTextChunk];
    SQLLEN indicator = 0;
    Got got = take(first, FirstTextChunk - 1, indicator);
    if (got == Got::Nothing)
        return {};
    if (got == Got::Whole)
        return decode(first, lastPieceLength(first, FirstTextChunk, indicator));
    // A long text: its units first, decoded at once (a piece may end within a character), the
    // rest in one piece where the driver tells its length (some drivers convert the whole value
    // again for every piece they hand out).
    std::vector<Unit> units(first, first + FirstTextChunk - 1);
    SQLLEN rest =
        indicator == SQL_NO_TOTAL ? FirstTextChunk : indicator / UnitSize - (FirstTextChunk - 1);
    for (;;) {
        std::vector<Unit> piece(std::size_t(std::max<SQLLEN>(rest, 1) + 1));
        const SQLLEN capacity = SQLLEN(piece.size()) - 1;
        got = take(piece.data(), capacity, indicator);
        if (got == Got::Nothing)
            break;
        if (got == Got::Whole) {
            units.insert(units.end(), piece.data(),
                         piece.data() +
                             lastPieceLength(piece.data(), qsizetype(piece.size()), indicator));
            break;
        }
        units.insert(units.end(), piece.data(), piece.data() + capacity);
        rest = indicator == SQL_NO_TOTAL ? rest * 2 : indicator / UnitSize - capacity;
    }
    return decode(units.data(), qsizetype(units.size()));
}

QString OdbcStatement::readDecimal(int column) {
    // The driver's text, in pieces like any text: a decimal may have more digits than a buffer.
    const QString driverText = readWideText(column);
    if (driverText.isNull())
        return {};
    const std::optional<QString> decimal = decimalText(driverText);
    if (!decimal) {
        const QString what = QStringLiteral("\"%1\" ist keine Zahl").arg(driverText);
        throw DbError(source_.isEmpty() ? what : source_ + QStringLiteral(": ") + what);
    }
    return *decimal;
}

QByteArray OdbcStatement::readBinary(int column) {
    QByteArray bytes;
    char chunk[BinaryChunk];
    for (;;) {
        SQLLEN indicator = 0;
        const Got got = getData(column, SQL_C_BINARY, chunk, sizeof chunk, indicator);
        if (got == Got::Nothing)
            break;
        if (got == Got::Whole) {
            // Binary pieces carry no zero: a driver that cannot tell the length fills nothing
            // beyond what it says.
            bytes.append(chunk,
                         std::clamp<qsizetype>(indicator == SQL_NO_TOTAL ? BinaryChunk : indicator,
                                               0, BinaryChunk));
            break;
        }
        bytes.append(chunk, BinaryChunk);
    }
    return bytes;
}

QString OdbcStatement::readValue(int column) {
    SQLLEN indicator = 0;
    const auto read = [&](SQLSMALLINT type, void* target, SQLLEN size) {
        return getData(column, type, target, size, indicator) != Got::Nothing;
    };
    switch (kinds_[std::size_t(column)]) {
    case ValueKind::Text:
        if (const int slot = boundColumns_->slotOf[std::size_t(column)]; slot >= 0)
            return readBoundText(column, slot);
        return readText(column);
    case ValueKind::Decimal:
        return readDecimal(column);
    case ValueKind::Binary:
        return QString::fromUtf8(readBinary(column));
    case ValueKind::Double:
    case ValueKind::Real: {
        SQLDOUBLE d = 0;
        if (!read(SQL_C_DOUBLE, &d, sizeof d))
            return {};
        return kinds_[std::size_t(column)] == ValueKind::Real ? realText(d) : doubleText(d);
    }
    case ValueKind::Date: {
        SQL_DATE_STRUCT d{};
        if (!read(SQL_C_DATE, &d, sizeof d))
            return {};
        return dateText(QDate(d.year, d.month, d.day));
    }
    case ValueKind::Time: {
        SQL_TIME_STRUCT t{};
        if (!read(SQL_C_TIME, &t, sizeof t))
            return {};
        return valueText(QTime(t.hour, t.minute, t.second));
    }
    case ValueKind::Timestamp: {
        // A fraction of a second is dropped.
        SQL_TIMESTAMP_STRUCT t{};
        if (!read(SQL_C_TIMESTAMP, &t, sizeof t))
            return {};
        return timestampText(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
    }
    }
    return {};
}

} // namespace db
