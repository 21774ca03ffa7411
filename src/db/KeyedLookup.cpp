#include "KeyedLookup.h"

#include <QStringList>
#include <stdexcept>

namespace db {

KeyedLookup::KeyedLookup(QString sql, QString keyColumn, QueryParam::Kind kind)
    : sql_(std::move(sql)), keyColumn_(std::move(keyColumn)), kind_(kind) {
    const QString comparison = keyColumn_ + QStringLiteral(" = ?");
    const qsizetype at = sql_.indexOf(comparison);
    if (at < 0 || sql_.indexOf(comparison, at + 1) >= 0 || sql_.count(u'?') != 1)
        throw std::logic_error("a keyed lookup compares its key column once and has one parameter");
    before_ = sql_.left(at);
    after_ = sql_.mid(at + comparison.size());
}

QString KeyedLookup::batchSql(int keys) const {
    QStringList marks(qMax(keys, 1), QStringLiteral("?"));
    return before_ + keyColumn_ + QStringLiteral(" in (") + marks.join(u',') + u')' + after_;
}

bool KeyedLookup::isBatchable(const QString& key) {
    bool ok = false;
    const qlonglong n = key.toLongLong(&ok);
    return ok && QString::number(n) == key;
}

} // namespace db
