#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace db {

// The connection string of the data sets: "Provider=...;Password=...;User ID=...;Data
// Source=...". Values that hold a separator or a quote are quoted by the usual
// connection-string rules, so a typed password always stays one value.
class ConnectionString {
public:
    static constexpr const char* DefaultDataSource = "Orvandis";
    // Seconds a login may take when the string names no "Connect Timeout": a server that does not
    // answer never keeps a connection waiting for good.
    static constexpr int DefaultConnectTimeout = 15;

    // The string the window builds from its user name and password boxes.
    static QString build(const QString& password, const QString& userName,
                         const QString& dataSource = QString::fromLatin1(DefaultDataSource));

    // The string with "Connect Timeout" (seconds a login may take) set to seconds.
    static QString withConnectTimeout(const QString& connectionString, int seconds);

    // Quotes one value if it needs it: in double quotes, else in single quotes when the value
    // holds a double quote, else in double quotes with the double quotes doubled.
    static QString quoteValue(const QString& value);

    // Splits a connection string into its key/value pairs, undoing quoteValue(). Keys keep their
    // spelling; value() looks them up case-insensitively.
    static QList<QPair<QString, QString>> parse(const QString& connectionString);

    explicit ConnectionString(const QString& text);
    QString value(const QString& key) const;
    QString dataSource() const { return value(QStringLiteral("Data Source")); }
    QString userId() const { return value(QStringLiteral("User ID")); }
    QString password() const { return value(QStringLiteral("Password")); }
    // Seconds a login may take: "Connect Timeout", else DefaultConnectTimeout.
    int connectTimeout() const;

    // ODBC's form of a connection-string value: braced when it holds ; { } = or outer blanks,
    // with a closing brace doubled.
    static QString odbcValue(const QString& value);

private:
    QList<QPair<QString, QString>> pairs_;
};

} // namespace db
