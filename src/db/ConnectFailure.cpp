/*
 * Turns a driver's connection error into a German sentence that names the likely cause, with the
 * driver's own words in brackets behind it. It searches the text for known phrases and error
 * codes, and text that fits none is returned as it came.
 */
#include "ConnectFailure.h"

#include <QRegularExpression>

namespace db {

QString connectFailure(const QString& driverText, const QString& dataSource) {
    struct Cause {
        const char* pattern;
        const char* reason;
    };
    // The driver manager's and the drivers' words (unixODBC, psqlODBC, SQLite, MariaDB).
    static const Cause causes[] = {
        {"can't open lib|file not found|IM003",
         "Der ODBC-Treiber der Datenquelle \"%1\" ist nicht installiert."},
        {"data source name not found|IM002", "Die Datenquelle \"%1\" ist nicht eingerichtet."},
        {"too many (client )?connections|53300|remaining connection slots",
         "Der Datenbankserver nimmt keine weiteren Verbindungen an."},
        {"database \"[^\"]*\" does not exist|unknown database|3D000",
         "Die Datenbank der Datenquelle \"%1\" gibt es auf dem Server nicht."},
        {"password authentication failed|access denied|28P01|28000",
         "Benutzername oder Passwort wurden abgelehnt."},
        {"connection refused|could not connect|can't connect|could not translate host|no such "
         "host",
         "Der Datenbankserver der Datenquelle \"%1\" ist nicht erreichbar."},
    };
    // The first match wins, so the order decides when a text fits several causes: one with both
    // "IM002" and "connection refused" is reported as a data source that is not set up.
    for (const Cause& cause : causes) {
        const QRegularExpression pattern(QString::fromLatin1(cause.pattern),
                                         QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(driverText).hasMatch()) {
            const QString reason =
                QString::fromUtf8(cause.reason).replace(QStringLiteral("%1"), dataSource);
            return driverText.isEmpty()
                       ? reason
                       : reason + QStringLiteral(" (") + driverText.trimmed() + u')';
        }
    }
    // Empty text also ends here, since every pattern needs at least one character.
    return driverText;
}

} // namespace db
