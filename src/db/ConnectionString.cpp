/*
 * Builds, splits and escapes connection strings of key=value pairs. build() and
 * withConnectTimeout() produce text; the constructor has parse() split such text once, and value()
 * and what rests on it then read only those pairs. Two ways of escaping meet here: parse() undoes
 * the quotes of quoteValue(), but not the braces of odbcValue(), which are for text handed on to
 * ODBC.
 */
#include "ConnectionString.h"

namespace db {

QString ConnectionString::build(const QString& password, const QString& userName,
                                const QString& dataSource) {
    // The password is needed only to open the connection; nothing keeps it afterwards.
    return QStringLiteral("Provider=MSDASQL.1;Password=") + quoteValue(password) +
           QStringLiteral(";Persist Security Info=False;User ID=") + quoteValue(userName) +
           QStringLiteral(";Data Source=") + quoteValue(dataSource);
}

// Appends without looking for an earlier setting: value() lets the last occurrence win, so a
// string that says 5 and is extended with 30 reads as 30.
QString ConnectionString::withConnectTimeout(const QString& connectionString, int seconds) {
    return connectionString + QStringLiteral(";Connect Timeout=") + QString::number(seconds);
}

// A missing key reads as an empty text, which toInt() refuses, so it ends at the default just as
// "abc", "0" and "-3" do.
int ConnectionString::connectTimeout() const {
    bool ok = false;
    const int seconds = value(QStringLiteral("Connect Timeout")).toInt(&ok);
    return ok && seconds > 0 ? seconds : DefaultConnectTimeout;
}

QString ConnectionString::quoteValue(const QString& value) {
    // Outer blanks need quotes because parse() trims a bare value. An equals sign needs none: the
    // first one ends the key, and later ones belong to the value.
    const bool outerBlank = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool hasDouble = value.contains(u'"');
    const bool hasSingle = value.contains(u'\'');
    if (!outerBlank && !hasDouble && !hasSingle && !value.contains(u';'))
        return value;
    if (!hasDouble)
        return u'"' + value + u'"';
    if (!hasSingle)
        return u'\'' + value + u'\'';
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QList<QPair<QString, QString>> ConnectionString::parse(const QString& text) {
    QList<QPair<QString, QString>> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && (text[i] == u';' || text[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        // Within quotes a semicolon is plain text and a doubled quote stands for one, so "a;""b"
        // gives a;"b. Without a closing quote the value runs to the end of the text.
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i++];
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            while (i < n && text[i] != u';')
                ++i;
        } else {
            const qsizetype end = text.indexOf(u';', i);
            const qsizetype stop = end < 0 ? n : end;
            value = text.mid(i, stop - i).trimmed();
            i = stop;
        }
        pairs.append({key, value});
    }
    return pairs;
}

ConnectionString::ConnectionString(const QString& text) : pairs_(parse(text)) {}

QString ConnectionString::value(const QString& key) const {
    QString found;
    for (const auto& [k, v] : pairs_) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            found = v; // the last occurrence of a key counts
    }
    return found;
}

// Only the closing brace is doubled, since it alone could end the braced value early: a}b;c
// becomes {a}}b;c}.
QString ConnectionString::odbcValue(const QString& value) {
    static const QString special = QStringLiteral(";{}=");
    bool needsBraces = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    for (QChar c : value)
        needsBraces = needsBraces || special.contains(c);
    if (!needsBraces)
        return value;
    QString escaped = value;
    escaped.replace(u'}', QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}

} // namespace db
