#include "SourceRows.h"

#include "DbError.h"
#include "ExportLayout.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& fromClause() {
    static const QRegularExpression from(QStringLiteral("\\bfrom\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return from;
}

// The source query restricted by one more condition.
QString restricted(const QString& query, const QString& condition) {
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return query + (query.contains(where) ? QStringLiteral(" and ") : QStringLiteral(" where ")) +
           condition;
}

bool isWholeNumber(const QString& text) {
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

} // namespace

SourceRows::SourceRows(db::QueryDataSet& work, db::QueryDataSet& rows, const ExportLayout& layout,
                       QString sourceQuery, QList<db::QueryParam> params, SourceReading reading)
    : work_(work), rows_(rows), layout_(layout), sourceQuery_(std::move(sourceQuery)),
      params_(std::move(params)), reading_(reading) {}

// The rows of the source query, counted without its columns: a join's "select *" names columns
// twice (schueler.pu_id, adresse.pu_id), which MariaDB does not take in a derived table. No
// source query groups or is distinct, so one row stays one row.
QString SourceRows::countQuery(const QString& sourceQuery) {
    const qsizetype at = sourceQuery.indexOf(fromClause());
    const QString rows =
        at < 0 ? sourceQuery : QStringLiteral("select 1 as eins ") + sourceQuery.mid(at);
    return QStringLiteral("select count(*) as n from (") + rows + QStringLiteral(") t");
}

int SourceRows::count() {
    parts_.clear();
    nextPart_ = 0;
    int rows = -1;
    const bool heldWhole = rows_.holdsWholeResults() ||
                           (!params_.isEmpty() && rows_.holdsParameterisedResults());
    if ((heldWhole || reading_.alwaysInParts) && cutIntoParts(rows))
        return rows;
    parts_.clear();
    // Only the progress display needs the number: a count the database refuses leaves the
    // export to the source query itself.
    rows = -1;
    db::failureOf([&] {
        work_.lookup(countQuery(sourceQuery_), params_);
        bool ok = false;
        const int n = work_.field(u"n").toInt(&ok);
        if (ok)
            rows = n;
    });
    // No cursor outlives its work.
    work_.close();
    return rows;
}

bool SourceRows::cutIntoParts(int& rows) {
    const qsizetype at = sourceQuery_.indexOf(fromClause());
    if (at < 0)
        return false;
    const QString ids = layout_.orderedQuery(
        QStringLiteral("select %1 as id ").arg(layout_.rowOrder) + sourceQuery_.mid(at));
    bool wholeNumbers = true;
    rows = 0;
    const std::optional<QString> failure = db::failureOf([&] {
        work_.lookup(ids, params_);
        Part part;
        int partRows = 0;
        QString previous;
        for (; !work_.eof() && wholeNumbers; work_.next(), ++rows) {
            const QString id = work_.field(u"id");
            if (id.isEmpty()) {
                // NULL ids come first, all in one part.
                if (partRows == 0)
                    part.withoutId = true;
                ++partRows;
                continue;
            }
            wholeNumbers = isWholeNumber(id);
            // A part ends where an id ends: the rows of one id stay together.
            if (partRows > 0 &&
                (part.withoutId || (partRows >= reading_.partRows && id != previous))) {
                parts_.push_back(part);
                part = Part();
                partRows = 0;
            }
            if (partRows == 0)
                part.first = id;
            part.last = id;
            previous = id;
            ++partRows;
        }
        if (partRows > 0)
            parts_.push_back(part);
    });
    work_.close();
    return !failure && wholeNumbers;
}

void SourceRows::openPart(const Part& part) {
    const QString& id = layout_.rowOrder;
    QList<db::QueryParam> params = params_;
    if (part.withoutId) {
        rows_.open(layout_.orderedQuery(restricted(sourceQuery_, id + QStringLiteral(" is null"))),
                   params);
    } else if (part.first.isEmpty()) {
        rows_.open(restricted(sourceQuery_, id + QStringLiteral(" is not null")) +
                       QStringLiteral(" order by ") + id,
                   params);
    } else {
        params << db::QueryParam::number(part.first) << db::QueryParam::number(part.last);
        rows_.open(layout_.orderedQuery(
                       restricted(sourceQuery_, QStringLiteral("%1 >= ? and %1 <= ?").arg(id))),
                   params);
    }
}

void SourceRows::open() {
    if (parts_.empty())
        parts_ = {Part{true, {}, {}}, Part{}};
    nextPart_ = 0;
    openPart(parts_[nextPart_++]);
}

QList<db::RowSnapshot> SourceRows::readBlock(int count,
                                             const db::QueryDataSet::Together& together) {
    QList<db::RowSnapshot> block = rows_.readBlock(count, together);
    // A part that ends within the block: the next part goes on where it ended (no id crosses
    // from one part to the next).
    while (block.size() < count && rows_.eof() && nextPart_ < parts_.size()) {
        openPart(parts_[nextPart_++]);
        block += rows_.readBlock(count - int(block.size()), together);
    }
    return block;
}
