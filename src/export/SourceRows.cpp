#include "SourceRows.h"

#include "DbError.h"
#include "ExportLayout.h"
#include "LookupConnections.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <utility>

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

SourceRows::~SourceRows() {
    // A cancel while a statement was waited for: the lane's thread may still use a data set.
    if (laneBusy_) {
        lane_->wait();
        lane_->takeFailure();
    }
    // No cursor nor prepared statement of the lane outlives the file.
    if (usedLane_) {
        usedLane_->data().close();
        usedLane_->data().dropStatements();
    }
}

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
    return countOn(work_);
}

int SourceRows::countOn(db::QueryDataSet& data) {
    counter_ = &data;
    parts_.clear();
    nextPart_ = 0;
    int rows = -1;
    const bool heldWhole =
        rows_.holdsWholeResults() || (!params_.isEmpty() && rows_.holdsParameterisedResults());
    if ((heldWhole || reading_.alwaysInParts) && cutIntoParts(rows))
        return rows;
    parts_.clear();
    // Only the progress display needs the number: a count the database refuses leaves the
    // export to the source query itself.
    rows = -1;
    db::failureOf([&] {
        counter_->lookup(countQuery(sourceQuery_), params_);
        bool ok = false;
        const int n = counter_->field(u"n").toInt(&ok);
        if (ok)
            rows = n;
    });
    // No cursor outlives its work.
    counter_->close();
    return rows;
}

std::optional<db::ValueOrder> SourceRows::columnOrder(const QString& column) {
    std::optional<db::ValueOrder> order;
    db::failureOf([&] {
        work_.lookup(restricted(sourceQuery_, QStringLiteral("1 = 0")), params_);
        const int index = work_.columns()->indexOf(column);
        if (index >= 0)
            order = work_.columns()->orderOf(index);
    });
    work_.close();
    return order;
}

std::optional<std::vector<SourceRows::Bucket>>
SourceRows::buckets(const QString& from, qlonglong low, qlonglong high, qlonglong width) {
    // Buckets of whole ids that the program writes into the text: the rows per bucket and the
    // ids that bound them. "X - X % width" is the same for every id of a bucket on every engine.
    const QString& id = layout_.rowOrder;
    const QString sql =
        QStringLiteral("select min(%1) as lo, max(%1) as hi, count(*) as n ").arg(id) +
        restricted(from, QStringLiteral("%1 >= %2 and %1 <= %3")
                             .arg(id, QString::number(low), QString::number(high))) +
        QStringLiteral(" group by ") + id + QStringLiteral(" - ") + id + QStringLiteral(" % ") +
        QString::number(width);
    std::vector<Bucket> found;
    bool wholeNumbers = true;
    const std::optional<QString> failure = db::failureOf([&] {
        for (counter_->lookup(sql, params_); !counter_->eof() && wholeNumbers; counter_->next()) {
            const QString lo = counter_->field(u"lo");
            const QString hi = counter_->field(u"hi");
            wholeNumbers = isWholeNumber(lo) && isWholeNumber(hi);
            found.push_back({lo.toLongLong(), hi.toLongLong(), counter_->field(u"n").toInt()});
        }
    });
    counter_->close();
    if (failure || !wholeNumbers)
        return std::nullopt;
    std::sort(found.begin(), found.end(),
              [](const Bucket& a, const Bucket& b) { return a.low < b.low; });
    return found;
}

bool SourceRows::cutIntoParts(int& rows) {
    const qsizetype at = sourceQuery_.indexOf(fromClause());
    if (at < 0)
        return false;
    const QString from = sourceQuery_.mid(at);
    const QString& id = layout_.rowOrder;
    // The range of the ids and the rows without one, then the rows per range of ids: a few
    // hundred rows to read whatever the table's size, where reading every id would make a driver
    // that holds results whole hold all of them.
    QString low;
    QString high;
    int withoutId = 0;
    const std::optional<QString> failure = db::failureOf([&] {
        const QString bounds =
            QStringLiteral("select min(%1) as lo, max(%1) as hi, count(*) - count(%1) as nulls ")
                .arg(id);
        counter_->lookup(bounds + from, params_);
        low = counter_->field(u"lo");
        high = counter_->field(u"hi");
        withoutId = counter_->field(u"nulls").toInt();
    });
    counter_->close();
    if (failure)
        return false;
    rows = withoutId;
    if (withoutId > 0)
        parts_.push_back({true, {}, {}});
    if (low.isEmpty() && high.isEmpty())
        return true;
    if (!isWholeNumber(low) || !isWholeNumber(high))
        return false;
    const qlonglong lo = low.toLongLong();
    const qlonglong hi = high.toLongLong();
    const qlonglong partRows = qMax(reading_.partRows, 1);
    // Wide enough that the first buckets are about a thousand at most, and at a million ids as
    // narrow as a part.
    constexpr double MostBuckets = 1024;
    const qlonglong width = qMax<qlonglong>(
        partRows, qlonglong(std::min((double(hi) - double(lo)) / MostBuckets + 1, 4e18)));
    std::optional<std::vector<Bucket>> all = buckets(from, lo, hi, width);
    if (!all)
        return false;
    // A bucket of many more rows than a part is cut finer, as long as it has more than one id.
    std::vector<Bucket> fine;
    const std::function<bool(const std::vector<Bucket>&, qlonglong)> cut =
        [&](const std::vector<Bucket>& coarse, qlonglong coarseWidth) {
            for (const Bucket& bucket : coarse) {
                if (bucket.rows > 2 * partRows && bucket.high > bucket.low && coarseWidth > 1) {
                    const qlonglong finerWidth = qMax<qlonglong>(coarseWidth / 64, 1);
                    const std::optional<std::vector<Bucket>> finer =
                        buckets(from, bucket.low, bucket.high, finerWidth);
                    if (!finer || !cut(*finer, finerWidth))
                        return false;
                } else {
                    fine.push_back(bucket);
                }
            }
            return true;
        };
    if (!cut(*all, width))
        return false;
    // Neighbouring buckets joined into parts of about partRows rows: a part ends where a bucket
    // ends, so the rows of one id stay together.
    Part part;
    qlonglong inPart = 0;
    for (const Bucket& bucket : fine) {
        rows += bucket.rows;
        if (inPart > 0 && inPart + bucket.rows > partRows) {
            parts_.push_back(part);
            inPart = 0;
        }
        if (inPart == 0)
            part = {false, QString::number(bucket.low), {}};
        part.last = QString::number(bucket.high);
        inPart += bucket.rows;
    }
    if (inPart > 0)
        parts_.push_back(part);
    return true;
}

SourceRows::PartQuery SourceRows::queryOf(const Part& part) const {
    const QString& id = layout_.rowOrder;
    if (part.withoutId)
        return {layout_.orderedQuery(restricted(sourceQuery_, id + QStringLiteral(" is null"))),
                params_};
    if (part.first.isEmpty())
        return {restricted(sourceQuery_, id + QStringLiteral(" is not null")) +
                    QStringLiteral(" order by ") + id,
                params_};
    QList<db::QueryParam> params = params_;
    params << db::QueryParam::number(part.first) << db::QueryParam::number(part.last);
    return {layout_.orderedQuery(
                restricted(sourceQuery_, QStringLiteral("%1 >= ? and %1 <= ?").arg(id))),
            params};
}

void SourceRows::openOnLane(LookaheadLane* lane, std::function<void()> waiting) {
    lane_ = lane;
    waiting_ = std::move(waiting);
}

void SourceRows::open() {
    if (parts_.empty())
        parts_ = {Part{true, {}, {}}, Part{}};
    nextPart_ = 0;
    current_ = &rows_;
    const PartQuery first = queryOf(parts_[nextPart_++]);
    // A lane still logging in is waited for, as the lookups' lanes are at a file's first block.
    if (lane_ && lane_->loggingIn())
        waitForLane();
    if (lane_ && lane_->ready()) {
        // A database that sorts or joins the whole source before its first row keeps the
        // statement waiting: it runs on the lane's thread, and the progress moves meanwhile.
        startOnLane([this, first] { rows_.open(first.sql, first.params); });
        if (const std::exception_ptr failure = waitForLane())
            std::rethrow_exception(failure);
    } else {
        rows_.open(first.sql, first.params);
    }
    openNextAhead();
}

void SourceRows::openNextAhead() {
    // A lane still logging in takes the part after the next.
    if (!lane_ || nextPart_ >= parts_.size() || !lane_->ready())
        return;
    db::QueryDataSet& next = current_ == &rows_ ? lane_->data() : rows_;
    // The text is made here: the lane's thread runs the statement only.
    startOnLane(
        [&next, query = queryOf(parts_[nextPart_])] { next.open(query.sql, query.params); });
    ++nextPart_;
    ahead_ = &next;
    usedLane_ = lane_;
}

void SourceRows::startOnLane(std::function<void()> statement) {
    lane_->start(std::move(statement));
    laneBusy_ = true;
}

std::exception_ptr SourceRows::waitForLane() {
    while (!lane_->waitFor(std::chrono::milliseconds(WaitingMs))) {
        if (waiting_)
            waiting_();
    }
    laneBusy_ = false;
    return lane_->takeFailure();
}

void SourceRows::takeNextPart() {
    db::QueryDataSet* const read = current_;
    if (ahead_) {
        // A cancel while waiting leaves the task to the destructor.
        const std::exception_ptr failure = waitForLane();
        db::QueryDataSet* const opened = std::exchange(ahead_, nullptr);
        if (failure && opened == &rows_)
            std::rethrow_exception(failure);
        read->close();
        if (!failure) {
            current_ = opened;
            openNextAhead();
            return;
        }
        // The lane's connection failed (lost, refused): its part, and every later one, opens
        // on the row query; only the row query's failures end the export.
        opened->close();
        lane_ = nullptr;
        --nextPart_;
    } else {
        read->close();
    }
    current_ = &rows_;
    const PartQuery next = queryOf(parts_[nextPart_++]);
    rows_.open(next.sql, next.params);
    openNextAhead();
}

QList<db::RowSnapshot> SourceRows::readBlock(int count,
                                             const db::QueryDataSet::Together& together) {
    QList<db::RowSnapshot> block = current_->readBlock(count, together);
    // A part that ends within the block: the next part goes on where it ended (no id crosses
    // from one part to the next).
    while (block.size() < count && current_->eof() && (ahead_ || nextPart_ < parts_.size())) {
        takeNextPart();
        block += current_->readBlock(count - int(block.size()), together);
    }
    return block;
}
