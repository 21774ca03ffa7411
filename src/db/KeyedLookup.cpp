/*
 * Cuts the text of a one-key query around its key comparison once, on construction, so that
 * batchSql() and rangeSql() only have to put another comparison between the two pieces. The sort
 * order is parsed out of the tail and left out of both. isBatchable() and looseForm() tell a
 * caller which keys may share such a statement.
 */
#include "KeyedLookup.h"

#include "ValueText.h"

#include <QRegularExpression>
#include <stdexcept>

namespace db {

KeyedLookup::KeyedLookup(QString sql, QString keyColumn, QueryParam::Kind kind, Column column)
    : sql_(std::move(sql)), kind_(kind), column_(column) {
    const QString comparison = keyColumn + QStringLiteral(" = ?");
    const qsizetype at = sql_.indexOf(comparison);
    // The count also sees a question mark inside a quoted literal, so the text may hold none.
    if (at < 0 || sql_.indexOf(comparison, at + 1) >= 0 || sql_.count(u'?') != 1)
        throw std::logic_error("a keyed lookup compares its key column once and has one parameter");
    answerColumn_ = keyColumn.section(u'.', -1);
    before_ = sql_.left(at) + keyColumn;
    const QString after = sql_.mid(at + comparison.size());
    static const QString orderBy = QStringLiteral(" order by ");
    condition_ = after;
    // Found in lower case only; the last one counts, so an earlier one in a subquery stays in the
    // condition.
    if (const qsizetype orderAt = after.lastIndexOf(orderBy); orderAt >= 0) {
        rowOrder_ = RowOrder::parse(QStringView(after).mid(orderAt + orderBy.size()));
        condition_ = after.left(orderAt);
    }
}

KeyedLookup KeyedLookup::byText(QString sql, QString keyColumn) {
    return {std::move(sql), std::move(keyColumn), QueryParam::Kind::Text, Column::Texts};
}

QString KeyedLookup::batchSql(int keys) const {
    // At least one mark, since SQL refuses an empty "in ()".
    QStringList marks(qMax(keys, 1), QStringLiteral("?"));
    return before_ + QStringLiteral(" in (") + marks.join(u',') + u')' + condition_;
}

QString KeyedLookup::rangeSql() const {
    return before_ + QStringLiteral(" between ? and ?") + condition_;
}

bool KeyedLookup::isBatchable(const QString& key) const {
    if (matchesNothing(key))
        return false;
    return column_ == Column::Texts || wholeNumber(key).has_value();
}

bool KeyedLookup::matchesNothing(const QString& key) const {
    if (key.isEmpty())
        return true;
    if (kind_ != QueryParam::Kind::Number)
        return false;
    bool ok = false;
    // " 12" and "012" convert, so they can match rows though isBatchable() refuses them; "abc" or
    // a number beyond 64 bits does not.
    key.toLongLong(&ok);
    return !ok;
}

QString KeyedLookup::looseForm(const QString& text) {
    // Accents go with the decomposition; letters that some collations spell out or merge
    // become one form.
    static const QRegularExpression marks(QStringLiteral("\\p{M}+"));
    static const QRegularExpression esses(QStringLiteral("s+"));
    static const QRegularExpression trailingBlanks(QStringLiteral("\\s+$"));
    QString form = text.normalized(QString::NormalizationForm_KD).remove(marks).toCaseFolded();
    form.replace(u'ß', u's')
        .replace(QStringLiteral("æ"), QStringLiteral("ae"))
        .replace(QStringLiteral("œ"), QStringLiteral("oe"))
        .replace(u'ø', u'o')
        .replace(u'đ', u'd')
        .replace(u'ł', u'l')
        .replace(QStringLiteral("þ"), QStringLiteral("th"));
    // "Straße" and "Strasse" both end as "strase"; merging too much only keeps keys apart.
    form.replace(esses, QStringLiteral("s"));
    form.remove(trailingBlanks);
    return form;
}

} // namespace db
