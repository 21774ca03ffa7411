// The database layer on every engine through the same calls: each case runs on SQLite and on
// the test run's PostgreSQL and MariaDB servers and must give the same text, also where a
// statement runs on a worker thread while the calling thread ticks. Then what only a server has:
// passwords that must arrive whole, and a connection that dies.
#include "ConnectionString.h"
#include "DbError.h"
#include "QueryDataSet.h"
#include "Secrets.h"
#include "SqlText.h"
#include "StatementWatchdog.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <thread>

using Backend = TestDatabase::Backend;
using db::ConnectionString;
using db::QueryDataSet;
using db::QueryParam;

// Runs the same queries, lookups and prefetches through QueryDataSet against one prepared database
// per engine and compares the text that comes back. initTestCase fills dbs_ once; after that a
// _data function lists engines and inputs as rows, and the test body fetches a row, skips it if
// the engine is absent and opens a connection of its own. The databases live for the whole run, so
// the prefetch tests that change data do it in tables they create under a counted name, and the
// common tables keep the rows other tests count on. The server tests at the end add logins and
// DSNs, and one has its connection ended from a second one.
Q_DECLARE_METATYPE(QueryParam)
Q_DECLARE_METATYPE(QueryParam::Kind)

namespace {

// A reference keeps the array type. A plain auto would decay to a pointer, and std::size and the
// range loops below could no longer tell the length.
constexpr auto& AllBackends = TestDatabase::AllBackends;
constexpr auto& ServerBackends = TestDatabase::ServerBackends;

// Mixes characters of two UTF-8 bytes (ü, ß, Cyrillic) with one of four, which is also two units
// in a QString. Code that takes bytes, units and characters for the same count gives a wrong
// length here.
const QString Unicode = QStringLiteral("Müller Жуков ß 😀");
// Text that would end or change a statement if it were ever pasted into SQL.
const QString Hostile = QStringLiteral("O'Brien\"; drop table werte; -- /* x */ ~");

// One mebibyte of text with umlauts, quotes, semicolons and comment marks.
QString megabyteText() {
    // The running number makes the pieces differ from each other, so a block that is lost, doubled
    // or swapped on the way changes the text and cannot pass unnoticed.
    QString text;
    const QString piece = QStringLiteral("Zeile %1: Äöü 'x'; -- /* ");
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += piece.arg(i);
    // The last piece overshoots, so the text is cut to exactly 1024 * 1024 QString units. Each
    // character in it is a single unit, so the cut cannot split one. In UTF-8 the text is longer
    // than a mebibyte, because each umlaut takes two bytes.
    text.truncate(1024 * 1024);
    return text;
}

// Characters of four and two UTF-8 bytes, long enough that the pieces a driver hands out end
// within a character.
QString longUnicodeText() {
    // One pair is three QString units and six UTF-8 bytes, so the text has 3000 units and 6000
    // bytes. A cut after n bytes splits a character unless n mod 6 is 0 or 4: after 1023 bytes the
    // remainder is 3, inside the emoji.
    return QStringLiteral("😀ä").repeated(1000);
}

// Texts about as long as the buffer that a fetch fills for a text column (256 bytes with its
// zero): they fit it, fill it, or go one unit (a byte of UTF-8, a unit of UTF-16) beyond; a
// character of two bytes may end exactly at its end or cross it.
struct BufferText {
    int id;
    const char* name;
    QString text;
};
const BufferText BufferTexts[] = {
    {1, "text of 127 letters", QString(127, u'a')},
    {2, "text of 128 letters", QString(128, u'a')},
    {3, "text of 255 letters", QString(255, u'a')},
    {4, "text of 256 letters", QString(256, u'a')},
    {5, "umlauts ending at a byte of 255", QString(127, u'ä') + u'a'},
    {6, "umlauts of 256 bytes", QString(128, u'ä')},
    {7, "umlaut crossing the buffer's end", QString(254, u'a') + u'ä'},
};

// A decimal longer than any piece in which a driver hands out a value: PostgreSQL's numeric has
// no limit (MariaDB's decimal ends at 65 digits, SQLite's at a double).
const QString LongDecimal = QString(1200, u'9') + QStringLiteral(".125");

QStringList layerStatements(Backend backend) {
    QStringList longDecimal;
    if (backend == Backend::PostgreSql)
        longDecimal = {QStringLiteral("create table lange_zahl (id INTEGER, wert NUMERIC)"),
                       QStringLiteral("insert into lange_zahl values (1, %1)").arg(LongDecimal)};
    // 5000 numbered rows cross the PostgreSQL driver's fetch blocks twice.
    QStringList bufferTexts;
    for (const BufferText& t : BufferTexts)
        bufferTexts.append(
            QStringLiteral("insert into grenzen values (%1, %2)").arg(t.id).arg(sqlText(t.text)));
    return longDecimal +
           QStringList{
               QStringLiteral("create table werte (id INTEGER, name VARCHAR(80), tag DATE, "
                              "zeit TIMESTAMP, nummer INTEGER, gross BIGINT, klein SMALLINT, "
                              "betrag NUMERIC(10,2), lang %1)")
                   .arg(longTextType(backend)),
               QStringLiteral(
                   "insert into werte values (1, %1, '2005-08-01', '2005-08-01 00:00:00', "
                   "NULL, 12345678901, 3, 12.5, NULL)")
                   .arg(sqlText(Unicode)),
               QStringLiteral(
                   "insert into werte values (2, '', '2001-03-05', '2001-03-05 13:04:05', "
                   "-7, -9000000000, -2, 0.25, %1)")
                   .arg(sqlText(megabyteText())),
               QStringLiteral(
                   "insert into werte values (3, NULL, NULL, NULL, 0, NULL, NULL, NULL, '')"),
               QStringLiteral(
                   "insert into werte values (4, %1, '1999-12-31', NULL, 4, 0, 0, 100, %2)")
                   .arg(sqlText(Hostile), sqlText(longUnicodeText())),
               QStringLiteral(
                   "insert into werte values (5, 'Müller ', NULL, NULL, 5, NULL, NULL, NULL, "
                   "NULL)"),
               QStringLiteral(
                   "insert into werte values (6, 'Hà Nội', NULL, NULL, 6, NULL, NULL, NULL, "
                   "'Trần Hà Nội')"),
               // No column of the schema is boolean; a database of the school may still have some.
               QStringLiteral("create table schalter (id INTEGER, aktiv BOOLEAN)"),
               QStringLiteral("insert into schalter values (1, TRUE), (2, FALSE), (3, NULL)"),
               QStringLiteral(
                   "create table links (id INTEGER, name VARCHAR(20), nur_links VARCHAR(5))"),
               QStringLiteral("create table rechts (id INTEGER, name VARCHAR(20), nur_rechts "
                              "VARCHAR(5))"),
               QStringLiteral("insert into links values (1, 'links', 'L')"),
               QStringLiteral("insert into rechts values (1, 'rechts', 'R')"),
               // A column of each type with edge values, the same text on every engine. 18
               // significant digits fit SQLite's integers; its decimals with a fraction are doubles
               // (15 digits).
               QStringLiteral(
                   "create table typen (id INTEGER, dez NUMERIC(18,0), dez2 DECIMAL(12,3), "
                   "gleit DOUBLE PRECISION, einfach REAL, gross BIGINT, klein SMALLINT, "
                   "fest CHAR(4), zeit TIME, stempel TIMESTAMP)"),
               QStringLiteral("insert into typen values (1, 1000000, 12.5, 1000000.0, 0.1, "
                              "9223372036854775807, 32767, 'ab', '13:04:05', "
                              "'2005-08-01 00:00:00.250')"),
               QStringLiteral("insert into typen values (2, 123456789012345678, -0.5, 0.1, -2.25, "
                              "-9223372036854775807, -32768, 'abcd', '00:00:00', "
                              "'2001-03-05 13:04:05.999')"),
               QStringLiteral(
                   "insert into typen values (3, 0, 0, 0, 0, 0, 0, '', '23:59:59', NULL)"),
               QStringLiteral(
                   "insert into typen values (4, -12345678901234567, 100, -1234.5678, 1.5, "
                   "NULL, NULL, NULL, NULL, '1999-12-31 23:59:59')"),
               QStringLiteral("insert into typen values (5, NULL, 0.001, 12345678.875, NULL, 1, 1, "
                              "NULL, NULL, NULL)"),
               QStringLiteral("create table grenzen (id INTEGER, lang %1)")
                   .arg(longTextType(backend)),
               QStringLiteral("create table zahlen (n INTEGER)"),
               // 1 to 5000 from four digits; MariaDB stops a recursive query after 1000 rounds.
               QStringLiteral("create table ziffern (d INTEGER)"),
               QStringLiteral(
                   "insert into ziffern values (0), (1), (2), (3), (4), (5), (6), (7), (8), "
                   "(9)"),
               QStringLiteral(
                   "insert into zahlen select 1 + a.d + 10 * b.d + 100 * c.d + 1000 * e.d "
                   "from ziffern a, ziffern b, ziffern c, ziffern e where e.d < 5"),
           } +
           bufferTexts;
}

} // namespace

class TestEngines : public QObject {
    Q_OBJECT

    QHash<Backend, TestDatabase> dbs_;

    // The layer's database of that backend, or nullptr when the backend is not there.
    const TestDatabase* database(Backend backend) const {
        // Looks up without inserting, so an absent engine stays absent. The pointer leads into the
        // hash itself and stays valid because dbs_ does not change after initTestCase.
        const auto it = dbs_.constFind(backend);
        return it == dbs_.constEnd() ? nullptr : &it.value();
    }
    // Hides QObject::connect within this class. A failing QVERIFY returns from this helper but not
    // from the test that called it, which would go on with an unconnected data set; a test
    // therefore runs SKIP_WITHOUT before it comes here.
    void connect(QueryDataSet& q, Backend backend) {
        const TestDatabase* db = database(backend);
        QVERIFY(db);
        q.connect(db->connectionString());
    }
    // Puts the engine's name before the case's name, so that the rows of one case on several
    // engines have different names in the report and can be picked singly on the command line.
    static QString tag(Backend backend, const char* name) {
        return TestDatabase::backendName(backend) + u'/' + QString::fromUtf8(name);
    }

private slots:
    void initTestCase();

    void valueText_data();
    void valueText();
    void booleanText_data();
    void booleanText();
    void keys_data();
    void keys();
    void columnNames_data();
    void columnNames();
    void streamsPastFetchBlocks_data();
    void streamsPastFetchBlocks();
    void stopEndsTheRunningStatementOnly_data();
    void stopEndsTheRunningStatementOnly();
    void timeLimitStopsTheGroup_data();
    void timeLimitStopsTheGroup();
    void failingStatementFailsAsInline_data();
    void failingStatementFailsAsInline();
    void recordCountAndReuse_data();
    void recordCountAndReuse();
    void postgresCompilesNoStatement();
    void manyStatementsTakeTurns_data();
    void manyStatementsTakeTurns();
    void rejectedQueryLeavesConnectionUsable_data();
    void rejectedQueryLeavesConnectionUsable();
    void prefetchGivesWhatEachLookupGives_data();
    void prefetchGivesWhatEachLookupGives();
    void prefetchOfTextKeysGivesWhatEachLookupGives_data();
    void prefetchOfTextKeysGivesWhatEachLookupGives();
    void prefetchOfRefusedLookupLeavesItToTheLine_data();
    void prefetchOfRefusedLookupLeavesItToTheLine();

    void passwordArrivesWhole_data();
    void passwordArrivesWhole();
    void wrongPasswordIsNotShown_data();
    void wrongPasswordIsNotShown();
    void missingDatabaseIsNamed_data();
    void missingDatabaseIsNamed();
    void lostConnectionIsNotARowFailure_data();
    void lostConnectionIsNotARowFailure();
    void latin1ConnectionReadsUmlauts();
};

// An engine that is not available gets no entry. database() then returns nullptr for it and
// SKIP_WITHOUT skips its cases, so a machine without the servers still runs the SQLite part.
void TestEngines::initTestCase() {
    for (Backend backend : AllBackends) {
        if (TestDatabase::available(backend))
            dbs_.insert(backend, TestDatabase::create(backend,
                                                      QStringLiteral("layer_") +
                                                          TestDatabase::backendName(backend),
                                                      layerStatements(backend)));
    }
}

// Rows of both ways to run a statement: on the calling thread, and on a worker while the calling
// thread ticks.
// Each backend twice: statements on the thread that connected, and on another one, as an export
// runs on connections that the window's database thread opened.
void addRowsOnBothThreads(const Backend* backends, std::size_t count) {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("elsewhere");
    for (std::size_t i = 0; i < count; ++i) {
        for (const bool elsewhere : {false, true}) {
            QTest::addRow("%s, %s", qPrintable(TestDatabase::backendName(backends[i])),
                          elsewhere ? "other thread" : "same thread")
                << backends[i] << elsewhere;
        }
    }
}

// Runs work here, or on a thread of its own and waits for it; what it throws comes back here.
template <typename Work> void runOn(bool elsewhere, Work&& work) {
    if (!elsewhere) {
        work();
        return;
    }
    std::exception_ptr failure;
    std::thread thread([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Cases of a backend that is not there are skipped.
#define SKIP_WITHOUT(backend)                                                                      \
    if (!database(backend))                                                                        \
    QSKIP(qPrintable(TestDatabase::missing(backend)))

void TestEngines::valueText_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    struct Case {
        const char* name;
        int id;
        const char* column;
        QString expected;
        const char* table = "werte";
    };
    const Case cases[] = {
        {"integer", 2, "nummer", QStringLiteral("-7")},
        {"zero", 3, "nummer", QStringLiteral("0")},
        {"null integer", 1, "nummer", QString()},
        {"bigint", 1, "gross", QStringLiteral("12345678901")},
        {"negative bigint", 2, "gross", QStringLiteral("-9000000000")},
        {"smallint", 2, "klein", QStringLiteral("-2")},
        {"unicode text", 1, "name", Unicode},
        {"empty text", 2, "name", QString()},
        {"null text", 3, "name", QString()},
        {"text with quotes and comments", 4, "name", Hostile},
        {"trailing blank kept", 5, "name", QStringLiteral("Müller ")},
        {"three-byte characters", 6, "name", QStringLiteral("Hà Nội")},
        {"three-byte characters, long column", 6, "lang", QStringLiteral("Trần Hà Nội")},
        {"megabyte of text", 2, "lang", megabyteText()},
        {"long text of four-byte characters", 4, "lang", longUnicodeText()},
        {"date", 1, "tag", QStringLiteral("01.08.2005")},
        {"null date", 3, "tag", QString()},
        {"timestamp at midnight", 1, "zeit", QStringLiteral("01.08.2005")},
        {"timestamp with time", 2, "zeit", QStringLiteral("05.03.2001 13:04:05")},
        {"numeric", 1, "betrag", QStringLiteral("12.5")},
        {"numeric below one", 2, "betrag", QStringLiteral("0.25")},
        {"whole numeric", 4, "betrag", QStringLiteral("100")},
        {"round decimal, no exponent", 1, "dez", QStringLiteral("1000000"), "typen"},
        {"decimal of 18 digits", 2, "dez", QStringLiteral("123456789012345678"), "typen"},
        {"negative decimal of 17 digits", 4, "dez", QStringLiteral("-12345678901234567"), "typen"},
        {"zero decimal", 3, "dez", QStringLiteral("0"), "typen"},
        {"null decimal", 5, "dez", QString(), "typen"},
        {"decimal, trailing zeros dropped", 1, "dez2", QStringLiteral("12.5"), "typen"},
        {"negative decimal below one", 2, "dez2", QStringLiteral("-0.5"), "typen"},
        {"zero decimal with scale", 3, "dez2", QStringLiteral("0"), "typen"},
        {"whole decimal with scale", 4, "dez2", QStringLiteral("100"), "typen"},
        {"small decimal", 5, "dez2", QStringLiteral("0.001"), "typen"},
        {"round double, no exponent", 1, "gleit", QStringLiteral("1000000"), "typen"},
        {"double tenth", 2, "gleit", QStringLiteral("0.1"), "typen"},
        {"zero double", 3, "gleit", QStringLiteral("0"), "typen"},
        {"negative double", 4, "gleit", QStringLiteral("-1234.5678"), "typen"},
        {"double with fraction", 5, "gleit", QStringLiteral("12345678.875"), "typen"},
        {"real tenth", 1, "einfach", QStringLiteral("0.1"), "typen"},
        {"negative real", 2, "einfach", QStringLiteral("-2.25"), "typen"},
        {"zero real", 3, "einfach", QStringLiteral("0"), "typen"},
        {"null real", 5, "einfach", QString(), "typen"},
        {"largest bigint", 1, "gross", QStringLiteral("9223372036854775807"), "typen"},
        {"negative bigint of 19 digits", 2, "gross", QStringLiteral("-9223372036854775807"),
         "typen"},
        {"largest smallint", 1, "klein", QStringLiteral("32767"), "typen"},
        {"smallest smallint", 2, "klein", QStringLiteral("-32768"), "typen"},
        {"full char", 2, "fest", QStringLiteral("abcd"), "typen"},
        {"time", 1, "zeit", QStringLiteral("13:04:05"), "typen"},
        {"midnight time", 2, "zeit", QStringLiteral("00:00:00"), "typen"},
        {"null time", 4, "zeit", QString(), "typen"},
        {"timestamp at midnight with fraction", 1, "stempel", QStringLiteral("01.08.2005"),
         "typen"},
        {"timestamp with fraction", 2, "stempel", QStringLiteral("05.03.2001 13:04:05"), "typen"},
        {"timestamp at the end of a day", 4, "stempel", QStringLiteral("31.12.1999 23:59:59"),
         "typen"},
    };
    for (Backend b : AllBackends) {
        for (const Case& c : cases)
            QTest::newRow(qPrintable(tag(b, c.name)))
                << b << QString::fromLatin1(c.table) << c.id << QString::fromLatin1(c.column)
                << c.expected;
        for (const BufferText& t : BufferTexts)
            QTest::newRow(qPrintable(tag(b, t.name)))
                << b << QStringLiteral("grenzen") << t.id << QStringLiteral("lang") << t.text;
    }
    // Read in pieces: the driver's total is in bytes, the pieces in characters.
    QTest::newRow(qPrintable(tag(Backend::PostgreSql, "decimal longer than a piece")))
        << Backend::PostgreSql << QStringLiteral("lange_zahl") << 1 << QStringLiteral("wert")
        << LongDecimal;
}

// Reads one field of one row. The table's name is put into the SQL because a name cannot be a
// bound parameter, while the id travels as one.
void TestEngines::valueText() {
    QFETCH(Backend, backend);
    QFETCH(QString, table);
    QFETCH(int, id);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    SKIP_WITHOUT(backend);
    QueryDataSet q;
    connect(q, backend);
    q.open(QStringLiteral("select * from %1 where id = ?").arg(table),
           {QueryParam::number(QString::number(id))});
    // A field of an empty result reads as empty text too, as the test keys relies on. Without this
    // check a missing row would pass for a NULL.
    QVERIFY(!q.eof());
    const QString value = q.field(column);
    // The length is compared first, so that a text cut short is reported as two numbers before the
    // texts themselves, up to a mebibyte long, are compared.
    QCOMPARE(value.size(), expected.size());
    QCOMPARE(value, expected);
}

// The engines keep a boolean differently: PostgreSQL has a type of its own, while MariaDB and
// SQLite store a number. The layer has to give 1, 0 or empty text for each of them.
void TestEngines::booleanText_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    for (Backend b : AllBackends) {
        // A char literal streamed into a row is stored as a QString by QtTest, so it fits the
        // column declared as QString.
        QTest::newRow(qPrintable(tag(b, "true"))) << b << 1 << "1";
        QTest::newRow(qPrintable(tag(b, "false"))) << b << 2 << "0";
        QTest::newRow(qPrintable(tag(b, "null"))) << b << 3 << "";
    }
}

void TestEngines::booleanText() {
    QFETCH(Backend, backend);
    QFETCH(int, id);
    QFETCH(QString, expected);
    SKIP_WITHOUT(backend);
    QueryDataSet q;
    connect(q, backend);
    q.open(QStringLiteral("select aktiv from schalter where id = ?"),
           {QueryParam::number(QString::number(id))});
    QCOMPARE(q.field(u"aktiv"), expected);
}

// Each case is a statement with one parameter, the key bound to it and the id of the row it must
// find. The cases cover a key whose kind differs from the column's type, and keys that must find
// nothing.
void TestEngines::keys_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QueryParam>("key");
    QTest::addColumn<QString>("expectedId"); // empty: no row
    const QString byName = QStringLiteral("select id from werte where name = ?");
    const QString byNumber = QStringLiteral("select id from werte where nummer = ?");
    const QString byId = QStringLiteral("select id from werte where id = ?");
    struct Case {
        const char* name;
        QString sql;
        QueryParam key;
        QString expectedId;
    };
    // The stored name in row 5 is 'Müller ' with a blank, so neither 'Müller' nor 'müller ' may
    // find it. An empty key finds no row, although row 2 holds an empty name. The number key '1 or
    // 1=1' would match all six rows if it became part of the SQL; as a bound value it must match
    // none, and without an error.
    const Case cases[] = {
        {"text key, integer column", byNumber, QueryParam::text(QStringLiteral("-7")), "2"},
        {"number key, integer column", byNumber, QueryParam::number(QStringLiteral("4")), "4"},
        {"text key, text column", byName, QueryParam::text(Unicode), "1"},
        {"key with quotes and comments", byName, QueryParam::text(Hostile), "4"},
        {"whole text only", byName, QueryParam::text(QStringLiteral("Müller")), QString()},
        {"case counts", byName, QueryParam::text(QStringLiteral("müller ")), QString()},
        {"empty key, text column holding empty text", byName, QueryParam::text(QString()),
         QString()},
        {"empty text key, integer column", byNumber, QueryParam::text(QString()), QString()},
        {"empty number key, integer column", byNumber, QueryParam::number(QString()), QString()},
        {"number key that is no number", byId, QueryParam::number(QStringLiteral("1 or 1=1")),
         QString()},
        {"megabyte key", QStringLiteral("select id from werte where lang = ?"),
         QueryParam::text(megabyteText()), "2"},
    };
    for (Backend b : AllBackends) {
        for (const Case& c : cases)
            QTest::newRow(qPrintable(tag(b, c.name))) << b << c.sql << c.key << c.expectedId;
    }
}

// Checks both the row found and the number of rows, because a field alone would not show that a
// key matched more than one.
void TestEngines::keys() {
    QFETCH(Backend, backend);
    QFETCH(QString, sql);
    QFETCH(QueryParam, key);
    QFETCH(QString, expectedId);
    SKIP_WITHOUT(backend);
    QueryDataSet q;
    connect(q, backend);
    // Twice: the second run re-executes the statement prepared by the first.
    for (int round = 0; round < 2; ++round) {
        q.open(sql, {key});
        // With no row the data set is at its end and the field reads as empty text, so the same
        // line serves the cases that find something and those that do not.
        QCOMPARE(q.field(u"id"), expectedId);
        QCOMPARE(q.recordCount(), expectedId.isEmpty() ? 0 : 1);
    }
    // Nothing that travelled as a key changed the table.
    q.open(QStringLiteral("select id from werte"));
    // Six is the number of rows layerStatements puts into werte; the hostile key contains a drop
    // of just this table.
    QCOMPARE(q.recordCount(), 6);
}

// One row per engine and no other column. Other tests call this function for their own rows, so a
// column added here reaches them as well.
void TestEngines::columnNames_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend b : AllBackends) {
        QTest::newRow(qPrintable(TestDatabase::backendName(b))) << b;
    }
}

// Column names are found in any case, on an open data set and on its snapshot alike, and a name
// that is not in the result is an error.
void TestEngines::columnNames() {
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend);
    QueryDataSet q;
    connect(q, backend);
    // Both tables have id and name, so the result carries these names twice. The texts 'links' and
    // 'rechts' show which of the two columns was read.
    q.open(QStringLiteral("select * from links, rechts where links.id = rechts.id"));
    QVERIFY(!q.eof());
    QCOMPARE(q.field(u"name"), QStringLiteral("links")); // the first table's column wins
    QCOMPARE(q.field(u"NAME"), QStringLiteral("links"));
    QCOMPARE(q.field(u"Nur_Rechts"), QStringLiteral("R"));
    QCOMPARE(q.snapshot().field(u"Name"), QStringLiteral("links"));
    // An unknown column throws and does not read as empty, so a misspelt name cannot be mistaken
    // for a NULL.
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.field(u"fehlt"));
    // Aliases in any case: PostgreSQL folds unquoted names to lower case, SQLite keeps them.
    q.open(QStringLiteral("select id as \"Kennung\", name as NAME_GROSS from links"));
    // The quoted alias keeps its capital K even on PostgreSQL, and the unquoted one comes back
    // there in lower case. The layer must find both by a name written otherwise.
    QCOMPARE(q.field(u"kennung"), QStringLiteral("1"));
    QCOMPARE(q.field(u"name_gross"), QStringLiteral("links"));
    QCOMPARE(q.field(u"NAME_GROSS"), QStringLiteral("links"));
}

void TestEngines::streamsPastFetchBlocks_data() {
    addRowsOnBothThreads(AllBackends, std::size(AllBackends));
}

void TestEngines::streamsPastFetchBlocks() {
    QFETCH(Backend, backend);
    QFETCH(bool, elsewhere);
    SKIP_WITHOUT(backend);
    // The row query reads 5000 rows while the work query runs a lookup per row on its own
    // connection, as an export does.
    QueryDataSet rows(QStringLiteral("Query1"));
    QueryDataSet work(QStringLiteral("Querytmp"));
    connect(rows, backend);
    connect(work, backend);
    int read = 0;
    QStringList wrong;
    runOn(elsewhere, [&] {
        rows.open(QStringLiteral("select n from zahlen order by n"));
        for (; !rows.eof(); rows.next()) {
            ++read;
            if (rows.field(u"n") != QString::number(read))
                wrong << rows.field(u"n");
            if (read % 250 == 0) {
                work.lookup(QStringLiteral("select n from zahlen where n = ?"),
                            {QueryParam::text(rows.field(u"n"))});
                if (work.field(u"n") != QString::number(read))
                    wrong << work.field(u"n");
            }
        }
    });
    QCOMPARE(read, 5000);
    QCOMPARE(wrong, QStringList());
}

void TestEngines::stopEndsTheRunningStatementOnly_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // Each keeps its engine busy for a while inside the execution (%1: how long): SQLite
    // counting, the servers sleeping.
    QTest::newRow("sqlite") << Backend::Sqlite
                            << QStringLiteral("with recursive c(i) as (select 1 union all select "
                                              "i + 1 from c where i < %1) "
                                              "select count(*) as n from c")
                            << QStringLiteral("n");
    QTest::newRow("postgresql") << Backend::PostgreSql
                                << QStringLiteral("select count(*) as n from (select pg_sleep(%1) "
                                                  "from zahlen where n <= 1) t")
                                << QStringLiteral("s");
    QTest::newRow("mariadb") << Backend::MariaDb << QStringLiteral("select 1 + sleep(%1) as n")
                             << QStringLiteral("s");
}

void TestEngines::stopEndsTheRunningStatementOnly() {
    QFETCH(Backend, backend);
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    SKIP_WITHOUT(backend);
    // How long the statement runs: a count for SQLite, seconds for the servers.
    const bool counts = expected == u"n";
    const auto lasting = [&](double seconds) {
        return sql.arg(counts ? QString::number(qint64(seconds * 4000000))
                              : QString::number(seconds));
    };
    QueryDataSet q;
    connect(q, backend);
    db::StatementWatchdog watchdog;
    watchdog.watch(q.canceller());
    // A statement of many seconds, stopped from this thread while it runs on another.
    QElapsedTimer took;
    took.start();
    std::exception_ptr failure;
    std::thread running([&] {
        try {
            q.lookup(lasting(20));
        } catch (...) {
            failure = std::current_exception();
        }
    });
    while (!q.canceller().running() && took.elapsed() < 10000)
        QThread::msleep(10);
    QThread::msleep(200);
    q.canceller().stop();
    running.join();
    QVERIFY2(took.elapsed() < 10000, "the stop did not reach the statement");
    QVERIFY(failure);
    QVERIFY_THROWS_EXCEPTION(db::StatementStopped, std::rethrow_exception(failure));
    // Until the owner goes on, nothing more starts; then the stop, and the cancels it repeats
    // while it waits, reach no later statement, also one that takes a while.
    QVERIFY_THROWS_EXCEPTION(db::StatementStopped, q.lookup(lasting(0.01)));
    q.canceller().resume();
    q.lookup(lasting(0.6));
    QVERIFY(!q.eof());
    // A stop asked for while nothing runs stops nothing that comes after the owner went on.
    q.canceller().stop();
    QThread::msleep(2 * db::StatementWatchdog::RepeatCancel.count());
    q.canceller().resume();
    q.lookup(lasting(0.4));
    QVERIFY(!q.eof());
    watchdog.unwatch(q.canceller());
}

void TestEngines::timeLimitStopsTheGroup_data() {
    stopEndsTheRunningStatementOnly_data();
}

void TestEngines::timeLimitStopsTheGroup() {
    QFETCH(Backend, backend);
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    SKIP_WITHOUT(backend);
    const bool counts = expected == u"n";
    QueryDataSet slow;
    QueryDataSet other;
    connect(slow, backend);
    connect(other, backend);
    db::StatementWatchdog watchdog;
    watchdog.setTimeLimit(1);
    watchdog.watch(slow.canceller());
    watchdog.watch(other.canceller());
    QElapsedTimer took;
    took.start();
    try {
        slow.lookup(sql.arg(counts ? QStringLiteral("200000000") : QStringLiteral("30")));
        QFAIL("the statement ran to its end");
    } catch (const db::StatementTimedOut& e) {
        QCOMPARE(e.seconds(), 1);
    }
    QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
    // Every connection of the group is stopped, with the same reason.
    QVERIFY_THROWS_EXCEPTION(db::StatementTimedOut,
                             other.lookup(QStringLiteral("select 1 as n from zahlen where n = ?"),
                                          {QueryParam::number(QStringLiteral("1"))}));
    watchdog.unwatch(slow.canceller());
    watchdog.unwatch(other.canceller());
}

// Pairs an error in the statement itself with one that arises from the data while the statement
// runs. Each statement takes one parameter, which the test body binds to id 1, a row that exists,
// so that the expression behind it is really evaluated.
void TestEngines::failingStatementFailsAsInline_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("sql");
    const QString missingColumn = QStringLiteral("select nichtda from werte where id = ?");
    // Refused while it runs, not when it is prepared.
    const QString twoRowsForOne =
        QStringLiteral("select id from werte where id = ? and nummer = (select nummer from werte)");
    QTest::newRow("sqlite/missing column") << Backend::Sqlite << missingColumn;
    // The inner expression is the smallest 64-bit integer, -9223372036854775808. It has no
    // positive counterpart in 64 bits, so SQLite's abs reports an integer overflow.
    QTest::newRow("sqlite/overflow")
        << Backend::Sqlite
        << QStringLiteral("select abs(-9223372036854775807 - 1) as n from werte where id = ?");
    // The second statement is for the servers only: SQLite takes the first row of a subquery that
    // yields several and does not reject it.
    for (Backend b : ServerBackends) {
        QTest::addRow("%s/missing column", qPrintable(TestDatabase::backendName(b)))
            << b << missingColumn;
        QTest::addRow("%s/two rows for one", qPrintable(TestDatabase::backendName(b)))
            << b << twoRowsForOne;
    }
}

void TestEngines::failingStatementFailsAsInline() {
    QFETCH(Backend, backend);
    QFETCH(QString, sql);
    SKIP_WITHOUT(backend);
    // The same rejection, with the same SQLSTATE and text, whichever thread ran the statement;
    // never taken for a lost connection.
    const auto rejection = [&](bool elsewhere) -> QString {
        QueryDataSet q(QStringLiteral("Querytmp"));
        connect(q, backend);
        try {
            runOn(elsewhere, [&] { q.lookup(sql, {QueryParam::text(QStringLiteral("1"))}); });
        } catch (const db::ConnectionLost& e) {
            return QStringLiteral("lost: ") + e.message();
        } catch (const db::DbError& e) {
            // The connection is still usable.
            q.lookup(QStringLiteral("select id from werte where id = ?"),
                     {QueryParam::text(QStringLiteral("3"))});
            if (q.field(u"id") != u"3")
                return QStringLiteral("unusable");
            return e.sqlState() + u' ' + e.message();
        }
        return QStringLiteral("ran");
    };
    const QString inlineFailure = rejection(false);
    QVERIFY2(!inlineFailure.startsWith(u"lost") && inlineFailure != u"ran" &&
                 inlineFailure != u"unusable",
             qPrintable(inlineFailure));
    QVERIFY2(!inlineFailure.startsWith(u' '), "no SQLSTATE");
    QCOMPARE(rejection(true), inlineFailure);
}

void TestEngines::recordCountAndReuse_data() {
    columnNames_data();
}

// Checks that a lookup, a streamed query and a count leave nothing behind on the connection that
// changes the answer of the next.
void TestEngines::recordCountAndReuse() {
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend);
    // Lookups fetched whole and streamed queries take turns on one connection.
    QueryDataSet q;
    connect(q, backend);
    const QString lookup = QStringLiteral("select id, nummer from werte where id = ?");
    // In the second and third round each statement runs again after the others have used the
    // connection in between.
    for (int round = 0; round < 3; ++round) {
        // Row 1 has NULL in nummer and row 3 has 0: the first must read as empty and the second as
        // 0, also straight after a row with a value.
        for (const auto& [id, nummer] : {std::pair{"1", ""}, {"2", "-7"}, {"3", "0"}}) {
            q.lookup(lookup, {QueryParam::text(QString::fromLatin1(id))});
            QCOMPARE(q.field(u"nummer"), QString::fromLatin1(nummer));
        }
        q.open(QStringLiteral("select id from werte order by id"));
        QCOMPARE(q.field(u"id"), QStringLiteral("1"));
        q.next();
        // Counting takes in the whole result but must not move the current row: after next() the
        // data set stands on id 2 and still does after the count.
        QCOMPARE(q.recordCount(), 6);
        QCOMPARE(q.field(u"id"), QStringLiteral("2"));
        q.open(QStringLiteral("select n from zahlen where n > ?"),
               {QueryParam::number(QStringLiteral("10"))});
        // The numbers 11 to 5000 are left, which makes 5000 - 10 = 4990 rows.
        QCOMPARE(q.recordCount(), 4990);
    }
}

// The large source queries start at once: PostgreSQL compiles none of them to machine code first.
void TestEngines::postgresCompilesNoStatement() {
    SKIP_WITHOUT(Backend::PostgreSql);
    QueryDataSet q;
    connect(q, Backend::PostgreSql);
    q.lookup(QStringLiteral("select current_setting('jit') as jit"));
    QCOMPARE(q.field(u"jit"), QStringLiteral("off"));
}

void TestEngines::manyStatementsTakeTurns_data() {
    columnNames_data();
}

void TestEngines::manyStatementsTakeTurns() {
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend);
    // More SQL texts with parameters than a connection keeps prepared, each asked again after
    // the others, and one of them asked between every two: the ones let go are prepared anew,
    // the ones kept give their own answers.
    QueryDataSet q;
    connect(q, backend);
    const QString often = QStringLiteral("select n from zahlen where n = ?");
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 80; ++i) {
            q.lookup(QStringLiteral("select n + %1 as m from zahlen where n = ?").arg(i),
                     {QueryParam::number(QString::number(i + 1))});
            QCOMPARE(q.field(u"m"), QString::number(2 * i + 1));
            q.lookup(often, {QueryParam::number(QString::number(round + 1))});
            QCOMPARE(q.field(u"n"), QString::number(round + 1));
        }
    }
}

void TestEngines::rejectedQueryLeavesConnectionUsable_data() {
    columnNames_data();
}

// Two rejections follow each other on one connection, the first without and the second with a
// parameter, and then a valid query must work without connecting again.
void TestEngines::rejectedQueryLeavesConnectionUsable() {
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend);
    QueryDataSet q;
    connect(q, backend);
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.open(QStringLiteral("select * from gibtsnicht")));
    // After a rejected open there is no result, not even an empty one, so a caller cannot read on
    // as if the query had found nothing.
    QVERIFY(!q.isOpen());
    // Written out by hand so that a query that ran and a connection reported as lost each fail
    // with a text of their own.
    try {
        q.open(QStringLiteral("select nichtda from werte where id = ?"),
               {QueryParam::text(QStringLiteral("1"))});
        QFAIL("a query on a missing column ran");
    } catch (const db::ConnectionLost&) {
        QFAIL("a rejected query was taken for a lost connection");
    } catch (const db::DbError&) {
    }
    q.open(QStringLiteral("select id from werte where id = ?"),
           {QueryParam::text(QStringLiteral("3"))});
    QCOMPARE(q.field(u"id"), QStringLiteral("3"));
}

void TestEngines::prefetchGivesWhatEachLookupGives_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QueryParam::Kind>("kind");
    QTest::addColumn<QString>("keyType");
    QTest::addColumn<int>("spread");
    const struct {
        const char* name;
        const char* sql;
    } lookups[] = {
        {"unordered", "select * from %1 where k = ?"},
        {"ordered", "select * from %1 where k = ? order by seq desc"},
        {"some columns and a condition", "select name, k from %1 where k = ? and seq > 0"},
    };
    // Keys close together are asked as their range, keys far apart (every fifth number) each
    // by itself; a range of numbers never reaches a column of texts, which orders "10" before
    // "9" (SQLite compares its texts with a number key as texts).
    const struct {
        const char* name;
        const char* keyType;
        int spread;
    } keyShapes[] = {
        {"keys close together", "INTEGER", 1},
        {"keys far apart", "INTEGER", 5},
        {"keys close together in a text column", "VARCHAR(10)", 1},
    };
    for (Backend b : AllBackends) {
        for (const auto& lookup : lookups) {
            for (const auto& [kindName, kind] :
                 {std::pair{"number", QueryParam::Kind::Number}, {"text", QueryParam::Kind::Text}})
                QTest::newRow(qPrintable(tag(b, lookup.name) + u'/' + QLatin1String(kindName)))
                    << b << QString::fromLatin1(lookup.sql) << kind << QStringLiteral("INTEGER")
                    << 1;
        }
        for (const auto& shape : keyShapes)
            QTest::newRow(qPrintable(tag(b, shape.name)))
                << b << QStringLiteral("select * from %1 where k = ? order by seq desc")
                << QueryParam::Kind::Number << QString::fromLatin1(shape.keyType) << shape.spread;
    }
}

void TestEngines::prefetchGivesWhatEachLookupGives() {
    QFETCH(Backend, backend);
    QFETCH(QString, sql);
    QFETCH(QueryParam::Kind, kind);
    QFETCH(QString, keyType);
    QFETCH(int, spread);
    SKIP_WITHOUT(backend);
    // 600 keys: every third key has no row, every third three rows, inserted out of order;
    // some rows have no key at all.
    static int tables = 0;
    const QString table = QStringLiteral("reihe%1").arg(++tables);
    QStringList values;
    for (int k = 1; k <= 600; ++k) {
        const QString name = QStringLiteral("'n%1-%2'").arg(k * spread);
        const QString key = keyType.startsWith(u"VARCHAR") ? sqlText(QString::number(k * spread))
                                                           : QString::number(k * spread);
        if (k % 3 == 1)
            values << QStringLiteral("(%1, 1, %2)").arg(key).arg(name.arg(1));
        if (k % 3 == 2) {
            for (int seq : {2, 3, 1})
                values << QStringLiteral("(%1, %2, %3)").arg(key).arg(seq).arg(name.arg(seq));
        }
    }
    values << QStringLiteral("(NULL, 1, 'ohne')");
    database(backend)->exec(
        {QStringLiteral("create table %1 (k %2, seq INTEGER, name VARCHAR(20))")
             .arg(table, keyType),
         QStringLiteral("insert into %1 values ").arg(table) + values.join(u',')});
    const db::KeyedLookup lookup(sql.arg(table), QStringLiteral("k"), kind);

    QueryDataSet q;
    connect(q, backend);
    const auto rowsOf = [&](const QString& key, db::Reuse reuse) {
        QStringList names;
        try {
            q.lookup(lookup, key, reuse);
            for (; !q.eof(); q.next())
                names << q.field(u"name") + u'/' + q.field(u"k");
        } catch (const db::DbError&) {
            return QStringLiteral("Fehler");
        }
        return names.join(u' ');
    };
    // Two blocks of 300 keys each, out of order: the first answer tells what the key column
    // holds, from then on keys close together are asked as their range (here from one digit to
    // three, where an order of texts differs).
    QList<QStringList> blocks(2);
    for (int k = 600; k >= 1; --k)
        blocks[k > 300 ? 0 : 1] << QString::number(k * spread);
    // Asked twice, no key, no number, not as the database writes it, no row.
    for (QStringList& block : blocks)
        block << QString::number(2 * spread) << QString() << QStringLiteral("abc")
              << QStringLiteral("007") << QStringLiteral(" 8") << QStringLiteral("-1")
              << QStringLiteral("99999");
    QHash<QString, QString> before;
    for (const QStringList& block : std::as_const(blocks)) {
        for (const QString& key : block)
            before.insert(key, rowsOf(key, db::Reuse::Never));
    }
    if (keyType == u"INTEGER") {
        const QString two = QString::number(2 * spread);
        QCOMPARE(before.value(two).count(u' '), 2);
        if (sql.contains(u"order by"))
            QCOMPARE(before.value(two), QStringLiteral("n%1-3/%1 n%1-2/%1 n%1-1/%1").arg(two));
    }

    for (const QStringList& block : std::as_const(blocks)) {
        q.prefetch(lookup, block);
        for (const QString& key : block)
            QCOMPARE(rowsOf(key, db::Reuse::ForRow), before.value(key));
        q.forgetLookups(db::Reuse::ForRow);
        q.forgetPrefetched();
    }
    q.prefetch(lookup, blocks[1]);
    // What changes now does not reach the prefetched keys: they do not ask again.
    database(backend)->exec({QStringLiteral("update %1 set name = 'neu'").arg(table)});
    for (const QString& key : std::as_const(blocks[1])) {
        const QString expected = lookup.isBatchable(key) || lookup.matchesNothing(key)
                                     ? before.value(key)
                                     : rowsOf(key, db::Reuse::Never);
        QCOMPARE(rowsOf(key, db::Reuse::ForRow), expected);
    }
    q.forgetPrefetched();
    QCOMPARE(rowsOf(QString::number(spread), db::Reuse::ForRow),
             QStringLiteral("neu/%1").arg(spread));
}

// Each lookup runs on a column that compares exactly and on one that ignores case. The grouped
// count matters because a batch may put spellings into one group that belong to different keys.
void TestEngines::prefetchOfTextKeysGivesWhatEachLookupGives_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("loose");
    const struct {
        const char* name;
        const char* sql;
    } lookups[] = {
        {"rows", "select * from %1 where k = ?"},
        {"ordered", "select * from %1 where k = ? order by seq desc"},
        {"grouped count", "select k, count(*) as n from %1 where k = ? group by k"},
    };
    for (Backend b : AllBackends) {
        for (const auto& lookup : lookups) {
            for (bool loose : {false, true})
                QTest::newRow(
                    qPrintable(tag(b, lookup.name) + (loose ? QStringLiteral("/case-insensitive")
                                                            : QStringLiteral("/exact"))))
                    << b << QString::fromLatin1(lookup.sql) << loose;
        }
    }
}

// The engines do not agree on which keys are alike: SQLite's NOCASE folds only ASCII letters, so
// Müller and MÜLLER stay apart, while MariaDB's general_ci also takes ü for u. The expected
// answers are therefore recorded from single lookups on the same engine and not written down here.
void TestEngines::prefetchOfTextKeysGivesWhatEachLookupGives() {
    QFETCH(Backend, backend);
    QFETCH(QString, sql);
    QFETCH(bool, loose);
    SKIP_WITHOUT(backend);
    // A column that compares case-insensitively, as many a school's database does: the answer of
    // a block then holds rows whose key reads otherwise than the key asked for.
    QString collation;
    if (loose && backend == Backend::Sqlite)
        collation = QStringLiteral(" COLLATE NOCASE");
    // MariaDB gets a collation in both cases, because its usual default ignores case. For the
    // exact case the other two can keep their default.
    if (backend == Backend::MariaDb)
        collation = loose ? QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                          : QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_bin");
    // PostgreSQL ignores case in a comparison only with a nondeterministic collation, which has to
    // be created first. Strength level2 ignores case but keeps accents apart. It is created only
    // if it does not exist yet, as several rows of test data share the database.
    if (loose && backend == Backend::PostgreSql) {
        database(backend)->exec(
            {QStringLiteral("create collation if not exists ohne_fall (provider = icu, "
                            "locale = 'und-u-ks-level2', deterministic = false)")});
        collation = QStringLiteral(" COLLATE ohne_fall");
    }
    static int tables = 0;
    const QString table = QStringLiteral("texte%1").arg(++tables);
    database(backend)->exec(
        {QStringLiteral("create table %1 (k VARCHAR(20)%2, seq INTEGER, name VARCHAR(20))")
             .arg(table, collation),
         QStringLiteral("insert into %1 values ('Abc', 1, 'a1'), ('abc', 2, 'a2'), "
                        "('Abc', 3, 'a3'), ('ABC ', 4, 'a4'), ('xyz', 5, 'x1'), "
                        "('Xyz', 6, 'x2'), ('solo', 7, 's1'), ('solo', 8, 's2'), "
                        "('Müller', 9, 'm1'), ('Muller', 10, 'm2'), ('MÜLLER', 11, 'm3'), "
                        "(NULL, 12, 'ohne'), ('', 13, 'leer'), ('allein', 14, 'e1'), "
                        "('gleich', 15, 'g1'), ('gleich', 15, 'g2')")
             .arg(table)});
    // The key column here is text, so a key can equal a stored value and still be written
    // otherwise. Rows of a batch cannot simply be handed out by comparing the two texts.
    const db::KeyedLookup lookup = db::KeyedLookup::byText(sql.arg(table), QStringLiteral("k"));

    QueryDataSet q;
    connect(q, backend);
    // Takes the columns from the result itself, so it also serves the grouped count, which has no
    // name or seq. As k is among them, the spelling the database returns is compared too: in the
    // exact case the count for Abc gives Abc/2.
    const auto rowsOf = [&](const QString& key, db::Reuse reuse) {
        QStringList values;
        q.lookup(lookup, key, reuse);
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (const QString& column : q.fieldNames())
                row << q.field(column);
            values << row.join(u'/');
        }
        return values.join(u' ');
    };
    // Alike but for case, accents or trailing blanks; asked twice; no key; no row; one of a kind
    // whose only row reads otherwise (case-insensitively); rows alike in the order.
    const QStringList keys = {
        QStringLiteral("Abc"),    QStringLiteral("abc"),
        QStringLiteral("ABC "),   QStringLiteral("xyz"),
        QStringLiteral("solo"),   QStringLiteral("solo"),
        QStringLiteral("Müller"), QStringLiteral("MÜLLER"),
        QStringLiteral("Muller"), QString(),
        QStringLiteral("keiner"), QStringLiteral("ALLEIN"),
        QStringLiteral(" solo"),  QStringLiteral("gleich"),
    };
    // A key listed twice overwrites its entry with the same answer, as nothing has changed in
    // between.
    QHash<QString, QString> before;
    for (const QString& key : keys)
        before.insert(key, rowsOf(key, db::Reuse::Never));

    q.prefetch(lookup, keys);
    // Compared before the table changes. Keys that the batch leaves open and that ask the database
    // again must give the recorded answer as well.
    for (const QString& key : keys)
        QCOMPARE(rowsOf(key, db::Reuse::ForRow), before.value(key));
    // A key of its own kind was asked in the block: a change now does not reach it.
    database(backend)->exec({QStringLiteral("update %1 set name = 'neu', seq = 0").arg(table)});
    // The table holds solo in one spelling only, so its rows can be assigned to the key even where
    // case is ignored. Had it been asked again, the plain row lookups would show the new name.
    QCOMPARE(rowsOf(QStringLiteral("solo"), db::Reuse::ForRow),
             before.value(QStringLiteral("solo")));
}

void TestEngines::prefetchOfRefusedLookupLeavesItToTheLine_data() {
    columnNames_data();
}

// A prefetch is only a preparation, so its failure must not surface where it is called. The error
// has to reach the line that needs the value.
void TestEngines::prefetchOfRefusedLookupLeavesItToTheLine() {
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend);
    // The database refuses the batch (no such column): nothing is kept, the line's own lookup
    // meets the refusal, and the connection goes on.
    QueryDataSet q;
    connect(q, backend);
    const db::KeyedLookup refused(QStringLiteral("select * from werte where nichtda = ?"),
                                  QStringLiteral("nichtda"), QueryParam::Kind::Number);
    // Must return normally: an exception here would end the test as failed.
    q.prefetch(refused, {QStringLiteral("1"), QStringLiteral("2")});
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             q.lookup(refused, QStringLiteral("1"), db::Reuse::ForRow));
    q.lookup(QStringLiteral("select id from werte where id = ?"),
             {QueryParam::number(QStringLiteral("3"))});
    QCOMPARE(q.field(u"id"), QStringLiteral("3"));
}

// The passwords contain characters with a meaning in an ODBC connection string: a semicolon ends a
// value, braces enclose one, and an equals sign follows a key. One of them reads like further keys
// and would change the user if it were split. Quotes and backslashes also have to survive the
// statement that creates the login.
void TestEngines::passwordArrivesWhole_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("password");
    for (Backend b : ServerBackends) {
        QTest::newRow(qPrintable(tag(b, "semicolon and closing brace"))) << b << "ge;heim}42";
        QTest::newRow(qPrintable(tag(b, "braces and equals"))) << b << "{x}=y;z";
        QTest::newRow(qPrintable(tag(b, "blank at its end"))) << b << "a;b} ";
        QTest::newRow(qPrintable(tag(b, "blank at its start"))) << b << " Pass;wort";
        QTest::newRow(qPrintable(tag(b, "looks like more keys"))) << b << "x;UID=postgres;PWD=";
        QTest::newRow(qPrintable(tag(b, "quotes"))) << b << "it's \"q\";}";
        QTest::newRow(qPrintable(tag(b, "backslashes"))) << b << "a\\b\\';c";
    }
}

// Creates a login with the password and connects through a DSN registered for it. If a character
// were lost on either way, the server would refuse the login.
void TestEngines::passwordArrivesWhole() {
    QFETCH(Backend, backend);
    QFETCH(QString, password);
    SKIP_WITHOUT(backend);
    if (backend == Backend::MariaDb && password != password.trimmed())
        QSKIP("MariaDB's ODBC driver (3.1) cuts the blanks at the ends of a connection string "
              "value, braces or not: such a password cannot reach the server");
    // Logins belong to the whole server and not to one database. The process id keeps test runs
    // apart that share a server, the counter the cases within one run.
    static int roles = 0;
    const QString role =
        QStringLiteral("pw_%1_%2").arg(QCoreApplication::applicationPid()).arg(++roles);
    const TestDatabase* db = database(backend);
    db->createLogin(role, password);
    const QString dsn = QStringLiteral("pw_dsn_") + role;
    db->registerPasswordDsn(dsn);

    // The server asks for the password: only the whole one lets the role in. MariaDB names
    // the account with its host.
    QueryDataSet q;
    q.connect(ConnectionString::build(password, role, dsn));
    q.open(QStringLiteral("select current_user as wer"));
    // Cuts the name at the first @, which removes the host on MariaDB. PostgreSQL's answer has
    // none and stays whole, as section returns the full text when the separator is missing.
    QCOMPARE(q.field(u"wer").section(u'@', 0, 0), role);
}

void TestEngines::wrongPasswordIsNotShown_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend b : ServerBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(b))) << b;
}

// A driver may quote parts of the connection string in its error text, and the user gets to see
// that text. The check covers both the password that was tried and the one the server has stored.
void TestEngines::wrongPasswordIsNotShown() {
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend);
    const QString role = QStringLiteral("pw_wrong_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(TestDatabase::backendName(backend));
    // Holds separators and braces, so a message cut at one of them would still show a piece. The
    // wrong password differs from it in its letters too, so the two stay different even if a
    // driver drops the blank at the end.
    const QString password = QStringLiteral("Rxqtz;}{=Kw9v ");
    database(backend)->createLogin(role, password);
    const QString dsn = QStringLiteral("pw_dsn_") + role;
    database(backend)->registerPasswordDsn(dsn);

    const QString wrong = QStringLiteral("Fqlzy;}{=Gxhm7 ");
    QueryDataSet q;
    try {
        q.connect(ConnectionString::build(wrong, role, dsn));
        // Returns from the test at once, so an accepted wrong password is not reported as a fault
        // of the message.
        QFAIL("connected with a wrong password");
    } catch (const db::DbError& e) {
        // No piece of either password, in any quoting, shows in the message.
        for (const QString& secret : {wrong, password})
            QVERIFY2(!showsPartOf(e.message(), secret), qPrintable(e.message()));
    }
    // A refused login must leave the data set unconnected and not half set up.
    QVERIFY(!q.isConnected());
}

// Uses the same rows, one per server: a SQLite database is a file and has no server that could
// miss it.
void TestEngines::missingDatabaseIsNamed_data() {
    wrongPasswordIsNotShown_data();
}

void TestEngines::missingDatabaseIsNamed() {
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend);
    // A DSN that names a database the server does not have: the user reads why in German.
    const QString missing = QStringLiteral("gibtsnicht_%1").arg(QCoreApplication::applicationPid());
    const QString dsn = QStringLiteral("ohne_db_") + TestDatabase::backendName(backend);
    // The DSN itself is complete and leads to a running server; just its database is wrong. The
    // connection therefore fails with the server's answer and not because the DSN is unknown.
    TestDatabase::registerDsn(dsn, backend == Backend::PostgreSql
                                       ? TestDatabase::postgresDsnLines(missing)
                                       : TestDatabase::mariadbDsnLines(missing));
    QueryDataSet q;
    try {
        q.connect(ConnectionString::build(QStringLiteral("qzo"), QStringLiteral("dba"), dsn));
        QFAIL("connected to a database that does not exist");
    } catch (const db::DbError& e) {
        const QString reason =
            QStringLiteral("Die Datenbank der Datenquelle \"%1\" gibt es auf dem Server nicht.")
                .arg(dsn);
        // The reason has to appear within the message, which may hold more around it. It names the
        // data source, the name the user knows, and not the database.
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
    QVERIFY(!q.isConnected());
}

// Has no _data function and so runs once, on MariaDB alone.
void TestEngines::latin1ConnectionReadsUmlauts() {
    SKIP_WITHOUT(Backend::MariaDb);
    // A MariaDB DSN may choose the connection's character set: texts then come in Latin-1 and
    // only the driver converts them right.
    const QString dsn = QStringLiteral("latin1_mariadb");
    // Starts from the usual lines for the layer's own database and adds just the character set, so
    // the same rows are read as in the other tests.
    QStringList lines = TestDatabase::mariadbDsnLines(database(Backend::MariaDb)->databaseName());
    lines.append(QStringLiteral("CHARSET = latin1"));
    TestDatabase::registerDsn(dsn, lines);
    QueryDataSet q;
    q.connect(ConnectionString::build(QStringLiteral("qzo"), QStringLiteral("dba"), dsn));
    q.open(QStringLiteral("select name from werte where id = ?"),
           {QueryParam::number(QStringLiteral("5"))});
    // In Latin-1 the ü is the single byte FC, which is not valid UTF-8. Bytes taken over without
    // conversion would not give this text.
    QCOMPARE(q.field(u"name"), QStringLiteral("Müller "));
}

void TestEngines::lostConnectionIsNotARowFailure_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend b : ServerBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(b))) << b;
}

void TestEngines::lostConnectionIsNotARowFailure() {
    QFETCH(Backend, backend);
    SKIP_WITHOUT(backend);
    const bool mariadb = backend == Backend::MariaDb;
    QueryDataSet q(QStringLiteral("Querytmp"));
    connect(q, backend);
    // A result that streams past the driver's first block: its cursor is still open on the
    // server.
    q.open(mariadb ? QStringLiteral("select n, connection_id() as pid from zahlen")
                   : QStringLiteral("select n, pg_backend_pid() as pid from zahlen"));
    const QString pid = q.field(u"pid");
    // The server ends this connection, as it does to every one when it shuts down.
    if (mariadb)
        TestDatabase::mariadbAdmin({QStringLiteral("kill connection %1").arg(pid)});
    else
        TestDatabase::postgresAdmin({QStringLiteral("select pg_terminate_backend(%1)").arg(pid)});
    // Closing the cursor fails on the dead connection, and says nothing: the next statement
    // meets the loss.
    q.close();
    QVERIFY_THROWS_EXCEPTION(db::ConnectionLost,
                             q.open(QStringLiteral("select id from werte where id = ?"),
                                    {QueryParam::text(QStringLiteral("1"))}));
}

// Creates a QCoreApplication without a user interface and runs the class. The generated file is
// included below because a class with Q_OBJECT that is declared in a cpp file needs its moc code
// in the same translation unit.
QTEST_GUILESS_MAIN(TestEngines)
#include "test_engines.moc"
