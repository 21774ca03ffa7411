/*
 * Turns the built-in SQL text into lists of table names, CREATE TABLE statements and CREATE INDEX
 * statements. Lines are gathered until one ends in a semicolon, and the first two words of the
 * finished statement choose its list. A missing resource, another kind of statement or an
 * unfinished end stops the program through qFatal.
 */
#include "Schema.h"

#include <QFile>

namespace demo {

Schema loadSchema() {
    QFile file(QStringLiteral(":/demo/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("demo data: the built-in schema is missing");

    Schema schema;
    QByteArray statement;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith("--"))
            continue;
        statement += line + '\n';
        // A semicolon counts only as the last character of a trimmed line.
        if (!trimmed.endsWith(';'))
            continue;
        const QList<QByteArray> words = statement.simplified().split(' ');
        const QByteArray kind = words.size() > 2 ? (words[0] + ' ' + words[1]).toUpper() : "";
        if (kind == "CREATE TABLE") {
            // The third word is taken as the name, so a space must follow it before the
            // parenthesis.
            schema.tables.append(words[2]);
            schema.createTables.append(statement);
        } else if (kind == "CREATE INDEX") {
            schema.createIndexes.append(statement);
        } else {
            qFatal("demo data: unexpected statement in the schema: %s", statement.constData());
        }
        statement.clear();
    }
    if (!statement.trimmed().isEmpty())
        qFatal("demo data: the schema ends inside a statement");
    return schema;
}

} // namespace demo
