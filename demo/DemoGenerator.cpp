/*
 * Streams a demo database to a device as one SQL script: a comment header, dialect settings,
 * optional table definitions, rows, then indexes. One ScriptOutput carries all of it, so the order
 * of the calls is the order of the statements.
 */
#include "DemoGenerator.h"

#include "Schema.h"
#include "generator/GeneratorAreas.h"

namespace demo {

namespace {

void writeData(const DemoOptions& options, ScriptOutput& output) {
    GeneratorContext context(options, output);
    writeKeys(context);
    writeSchools(context);
    writeCompanies(context);
    writeTeachers(context);
    writeClasses(context);
    for (int i = 0; i < options.students; ++i)
        writeStudent(context, i);
    writeMedia(context);
    // Rows are batched up to 500 to a statement, so the last, partly filled batches must go out
    // here, before the caller writes the indexes and COMMIT.
    context.tables.flush();
}

} // namespace

bool writeDemoScript(const DemoOptions& options, QIODevice& device) {
    ScriptOutput output(device);
    output.write("-- Orvandis demo database: " + number(options.students) + " students, " +
                 number(options.schools) + " schools, seed " +
                 QByteArray::number(static_cast<qulonglong>(options.seed)) + ", dialect " +
                 dialectName(options.dialect) + (options.dense ? ", dense" : "") + ".\n");
    output.write("-- Made by orvandis-demo-db; the same options give the same script.\n");
    if (options.dialect == Dialect::PostgreSql)
        output.write("SET client_encoding = 'UTF8';\n");
    // Literals as in plain SQL: "||" joins texts, a backslash is a backslash.
    if (options.dialect == Dialect::MariaDb)
        output.write("SET NAMES utf8mb4;\nSET SESSION sql_mode = CONCAT(@@sql_mode, "
                     "',PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES');\n");
    output.write("BEGIN;\n");

    // Stays empty without withSchema, so the index loop after the rows then writes nothing.
    Schema schema;
    if (options.withSchema) {
        schema = loadSchema();
        // Backwards through the list, so that a table is dropped before those listed ahead of it,
        // which it may refer to.
        for (auto it = schema.tables.crbegin(); it != schema.tables.crend(); ++it)
            output.write("DROP TABLE IF EXISTS " + *it + ";\n");
        for (const QByteArray& statement : schema.createTables)
            output.write(statement);
    }

    writeData(options, output);

    for (const QByteArray& statement : schema.createIndexes)
        output.write(statement);
    output.write("COMMIT;\n");
    // A failed write is remembered and stops later ones, so this single result covers the whole
    // script.
    return output.flush();
}

} // namespace demo
