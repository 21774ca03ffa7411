#include "QueryDataSet.h"

#include "DbError.h"
#include "ValueText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace db {

namespace {

// Prepared statements kept per connection; the program uses a few dozen fixed SQL texts.
constexpr std::size_t MaxCachedStatements = 128;

QVariant bindable(const QueryParam& p) {
    if (p.value.isEmpty())
        return p.kind == QueryParam::Kind::Number ? QVariant(QMetaType::fromType<qlonglong>())
                                                  : QVariant(QMetaType::fromType<QString>());
    if (p.kind == QueryParam::Kind::Number) {
        bool ok = false;
        const qlonglong n = p.value.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(QMetaType::fromType<qlonglong>());
    }
    return QVariant(p.value);
}

bool isLowerAscii(QStringView s) {
    for (QChar c : s) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return false;
    }
    return true;
}

QString missingColumn(QStringView name) {
    return QStringLiteral("Spalte \"%1\" nicht gefunden").arg(name);
}

} // namespace

struct QueryDataSet::Statement {
    explicit Statement(const QSqlDatabase& db) : query(db) {}
    QSqlQuery query;
    bool described = false;
    // Lower-cased column name -> first column of that name.
    std::shared_ptr<QHash<QString, int>> columns = std::make_shared<QHash<QString, int>>();
    QStringList names;
};

QString RowSnapshot::field(QStringView name) const {
    if (!columns_)
        throw DbError(missingColumn(name));
    const auto it = columns_->constFind(name.toString().toLower());
    if (it == columns_->constEnd())
        throw DbError(missingColumn(name));
    return it.value() < values_.size() ? values_[it.value()] : QString();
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

QueryDataSet::Statement& QueryDataSet::statementFor(const QString& sql, bool reuse) {
    if (reuse) {
        if (const auto it = statements_.find(sql); it != statements_.end())
            return *it->second;
    }
    auto st = std::make_unique<Statement>(connection_.database());
    st->query.setForwardOnly(true);
    if (!st->query.prepare(sql))
        fail(st->query.lastError());
    if (!reuse) {
        oneOff_ = std::move(st);
        return *oneOff_;
    }
    if (statements_.size() >= MaxCachedStatements)
        statements_.clear();
    return *statements_.emplace(sql, std::move(st)).first->second;
}

void QueryDataSet::open(Fetch fetch) {
    close();
    if (!connection_.isOpen())
        throw ConnectionLost(QStringLiteral("%1: keine Verbindung zur Datenbank").arg(objectName_));
    // Set before prepare and execute: the driver decides at both how the statement runs.
    connection_.allowStreaming(fetch == Fetch::Streamed);
    // Only statements with parameters are kept: they are the lookups that run once per row.
    // (The SQLite driver in step mode returns no rows when a parameterless statement is
    // executed a third time, and those run once per file anyway.)
    Statement& st = statementFor(sql_, !params_.isEmpty());
    for (int i = 0; i < params_.size(); ++i)
        st.query.bindValue(i, bindable(params_[i]));
    if (!st.query.exec())
        fail(st.query.lastError());
    if (!st.described) {
        const QSqlRecord rec = st.query.record();
        // Filled from the back so that the first column of a name wins.
        for (int i = rec.count() - 1; i >= 0; --i)
            st.columns->insert(rec.fieldName(i).toLower(), i);
        for (int i = 0; i < rec.count(); ++i)
            st.names.append(rec.fieldName(i));
        st.described = true;
    }
    active_ = &st;
    rowsPassed_ = 0;
    atEnd_ = !st.query.next();
    if (atEnd_ && st.query.lastError().isValid())
        fail(st.query.lastError());
}

void QueryDataSet::open(const QString& sql, QList<QueryParam> params, Fetch fetch) {
    setSql(sql);
    setParameters(std::move(params));
    open(fetch);
}

void QueryDataSet::close() {
    if (active_)
        active_->query.finish();
    active_ = nullptr;
    atEnd_ = true;
    rowsPassed_ = 0;
    buffered_ = false;
    buffer_.clear();
    bufferPos_ = 0;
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
    atEnd_ = !active_->query.next();
    if (atEnd_ && active_->query.lastError().isValid())
        fail(active_->query.lastError());
}

void QueryDataSet::bufferRest() {
    if (buffered_ || !active_)
        return;
    QSqlQuery& q = active_->query;
    const int columns = int(active_->names.size());
    while (!atEnd_) {
        QStringList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(valueText(q.value(i)));
        buffer_.append(std::move(row));
        atEnd_ = !q.next();
    }
    if (q.lastError().isValid())
        fail(q.lastError());
    buffered_ = true;
    bufferPos_ = 0;
}

void QueryDataSet::fail(const QSqlError& error) const {
    if (connection_.isDead())
        throw ConnectionLost(QStringLiteral("Die Verbindung zur Datenbank ist abgebrochen: ") +
                             error.text());
    throw DbError(error.text());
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
    const QHash<QString, int>& columns = *active_->columns;
    // Field names in the code are lower case already; only other spellings pay for toLower().
    const auto it = isLowerAscii(name) ? columns.constFind(name.toString())
                                       : columns.constFind(name.toString().toLower());
    if (it == columns.constEnd())
        throw DbError(missingColumn(name));
    return it.value();
}

QString QueryDataSet::field(QStringView name) const {
    const int index = columnIndex(name);
    if (eof())
        return {}; // a lookup that found no row reads every column as empty
    if (buffered_)
        return buffer_[bufferPos_][index];
    return valueText(active_->query.value(index));
}

QStringList QueryDataSet::fieldNames() const {
    return active_ ? active_->names : QStringList();
}

RowSnapshot QueryDataSet::snapshot() const {
    if (!active_)
        return {};
    QStringList values;
    if (!eof()) {
        for (int i = 0; i < active_->names.size(); ++i)
            values.append(buffered_ ? buffer_[bufferPos_][i] : valueText(active_->query.value(i)));
    }
    return RowSnapshot(active_->columns, values);
}

} // namespace db
