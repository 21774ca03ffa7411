/*
 * Turns the command line into DemoOptions and has writeDemoScript write the script to standard
 * output or to a file. The arguments are checked before any output is opened, so a wrong call
 * leaves an existing script untouched. Messages go to stderr, which keeps them out of a script
 * that is piped into a database. The exit status is 0 for success or help, 1 for failed output and
 * 2 for wrong usage.
 */
#include "DemoGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

// Returns the exit status, so that main can report and leave in one statement.
int usageError(const QString& message) {
    std::fprintf(stderr, "orvandis-demo-db: %s\n", qPrintable(message));
    std::fprintf(stderr, "Try 'orvandis-demo-db --help'.\n");
    return 2;
}

// Sets value even when it returns false: "300x" leaves 0 and 1000001 is stored as it is, so the
// caller must not go on with it.
bool readCount(const QString& text, int low, int high, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

int main(int argc, char* argv[]) {
    // Has to exist before QCoreApplication::arguments() is called further down.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvandis-demo-db"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a demo school-administration database as one SQL script. In one transaction\n"
        "it drops and creates the source tables, inserts the rows and builds the indexes.\n"
        "Load it with\n"
        "  sqlite3 demo.db < demo.sql\n"
        "or\n"
        "  psql -v ON_ERROR_STOP=1 -f demo.sql DATABASE\n"
        "or\n"
        "  mariadb --default-character-set=utf8mb4 DATABASE < demo.sql\n"
        "The same options always give the same script, byte for byte."));
    parser.addHelpOption();
    const QCommandLineOption students(
        QStringLiteral("students"),
        QStringLiteral("Number of students, 0 to 1000000 (default 300)."), QStringLiteral("count"),
        QStringLiteral("300"));
    const QCommandLineOption schools(QStringLiteral("schools"),
                                     QStringLiteral("Number of own schools, 1 to 99 (default 2); "
                                                    "the students are spread over them."),
                                     QStringLiteral("count"), QStringLiteral("2"));
    const QCommandLineOption seed(
        QStringLiteral("seed"), QStringLiteral("Seed of the random data, 0 to 2^64-1 (default 1)."),
        QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption dialect(
        QStringLiteral("dialect"),
        QStringLiteral("SQL dialect: sqlite (default), postgresql or mariadb."),
        QStringLiteral("name"), QStringLiteral("sqlite"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Script file to write; '-' or none for "
                                                "standard output."),
                                 QStringLiteral("file"), QStringLiteral("-"));
    const QCommandLineOption noSchema(
        QStringLiteral("no-schema"),
        QStringLiteral("Rows only: no DROP, CREATE TABLE or CREATE INDEX, for a database that "
                       "already holds the schema."));
    const QCommandLineOption dense(
        QStringLiteral("dense"),
        QStringLiteral("Another shape of data: more related persons, school records and media "
                       "per student."));
    parser.addOptions({students, schools, seed, dialect, out, noSchema, dense});

    // parse() only reports an error, whereas process() would end the program itself with status 1.
    // That is why the help option is handled by hand below. An unknown option next to --help is
    // still an error, as this check comes first.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    // showHelp() ends the process and does not return.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    // Catches a file name given without --out, which would otherwise be ignored while the script
    // went to standard output.
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'")
                              .arg(parser.positionalArguments().constFirst()));

    demo::DemoOptions options;
    // An option that is not given yields its default text, here "300", which passes through the
    // same check.
    if (!readCount(parser.value(students), 0, 1000000, options.students))
        return usageError(QStringLiteral("--students takes a whole number from 0 to 1000000"));
    if (!readCount(parser.value(schools), 1, 99, options.schools))
        return usageError(QStringLiteral("--schools takes a whole number from 1 to 99"));
    bool seedOk = false;
    // Read apart from readCount because the seed uses the full unsigned 64-bit range, which an int
    // cannot hold.
    options.seed = parser.value(seed).toULongLong(&seedOk);
    if (!seedOk)
        return usageError(QStringLiteral("--seed takes a whole number from 0 to 2^64-1"));
    const QString dialectName = parser.value(dialect);
    // The names are compared exactly, so "SQLite" is refused.
    if (dialectName == QLatin1String("sqlite"))
        options.dialect = demo::Dialect::Sqlite;
    else if (dialectName == QLatin1String("postgresql"))
        options.dialect = demo::Dialect::PostgreSql;
    else if (dialectName == QLatin1String("mariadb"))
        options.dialect = demo::Dialect::MariaDb;
    else
        return usageError(QStringLiteral("--dialect takes sqlite, postgresql or mariadb"));
    options.withSchema = !parser.isSet(noSchema);
    options.dense = parser.isSet(dense);

    const QString path = parser.value(out);
    // This is also the default. A file really called "-" can be named as "./-".
    if (path == QLatin1String("-")) {
        QFile standardOutput;
        // The chain stops at the first failure. The flush belongs to it because a write error on
        // bytes still in the buffer would otherwise surface only in the destructor, where nobody
        // could report it.
        if (!standardOutput.open(stdout, QIODevice::WriteOnly) ||
            !demo::writeDemoScript(options, standardOutput) || !standardOutput.flush()) {
            std::fprintf(stderr, "orvandis-demo-db: cannot write to standard output\n");
            return 1;
        }
        return 0;
    }
    // The file appears only when the whole script was written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "orvandis-demo-db: cannot create %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return 1;
    }
    // commit() moves the temporary file into place. When the writing fails it is not called, the
    // temporary file is discarded and an older script at this path stays as it was.
    if (!demo::writeDemoScript(options, file) || !file.commit()) {
        std::fprintf(stderr, "orvandis-demo-db: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
