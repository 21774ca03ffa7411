#include "TableRead.h"

#include <QRegularExpression>

namespace db {

QString tableReadBy(const QString& sql) {
    // "from (" opens a derived table or a join in parentheses: the next "from", or the first
    // name inside, is the table.
    static const QRegularExpression from(
        QStringLiteral("\\bfrom\\s*\\(*\\s*([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = from.globalMatch(sql);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (name.compare(QLatin1String("select"), Qt::CaseInsensitive) != 0)
            return name;
    }
    return {};
}

} // namespace db
