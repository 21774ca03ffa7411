// The database layer against the real SQLite ODBC driver: connection strings, the text form of
// values, field names, parameters, the streaming data set, and long statements run while the
// calling thread ticks.
#include "ConnectionString.h"
#include "DbError.h"
#include "QueryDataSet.h"
#include "RowOrder.h"
#include "RowSnapshot.h"
#include "TableDataSet.h"
#include "TableModel.h"
#include "TestDatabase.h"
#include "ValueOrder.h"
#include "ValueText.h"

#include <QAbstractItemModel>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Runs the database layer's text rules and its reading of rows, each expectation a literal text.
// Where a test has a _data slot, Qt Test runs its body once for each row added there, and the body
// fetches the columns by name. Tests that only read share the db_ source, filled once before the
// first of them; those that change rows between two reads build a TestDatabase of their own. The
// caching tests share one pattern: read a value, change it in the table from outside the data set,
// read it again. The old text then proves that the value came from memory, the new one that the
// database was asked.
Q_DECLARE_METATYPE(db::ValueOrder)

using db::ConnectionString;
using db::QueryDataSet;
using db::QueryParam;
using namespace Qt::StringLiterals;

// Qt Test runs the private slots in the order of their declaration, after initTestCase, and takes
// a slot ending in _data as the row source of its namesake. A new test therefore needs its
// declaration here, and the same stem for both of its slots.
class TestDb : public QObject {
    Q_OBJECT

    TestDatabase db_;

private slots:
    void initTestCase();

    void connectionStringRoundTrip_data();
    void connectionStringRoundTrip();
    void connectionStringKeepsOrder();
    void odbcValue_data();
    void odbcValue();
    void connectFailureIsNamed_data();
    void connectFailureIsNamed();
    void unconvertibleValueFailsItsReader();
    void decimalText_data();
    void decimalText();
    void wholeNumber_data();
    void wholeNumber();
    void keysThatComeAgainAreCarried_data();
    void keysThatComeAgainAreCarried();
    void firstRowOnly_data();
    void firstRowOnly();
    void floatingText_data();
    void floatingText();
    void valueOrder_data();
    void valueOrder();
    void rowOrder();

    void valueText_data();
    void valueText();
    void timestampKeepsWallClock_data();
    void timestampKeepsWallClock();
    void fieldNames();
    void emptyKeyMatchesNoRow_data();
    void emptyKeyMatchesNoRow();
    void reopenWithOtherParameters();
    void recordCountCountsPassedRows();
    void lookupWithoutRowReadsEmpty();
    void rejectedQueryThrows();
    void missingDataSourceThrowsWithoutPassword();
    void tableDataSetReadsInPages();
    void rememberedLookups_data();
    void rememberedLookups();
    void rememberedLookupOutlivesItsStatement();
};

// Runs once before every test, so these rows are shared: a changed value here shows up in several
// expectations. In werte, row 1 has no nummer, row 2 has an empty name and no betrag, and row 3
// has NULL in name, tag and zeit, which gives each column both a value and a gap to read.
void TestDb::initTestCase() {
    db_ = TestDatabase::sqlite(
        QStringLiteral("dbLayer"),
        {QStringLiteral("create table werte (id INTEGER, name VARCHAR(80), tag DATE, "
                        "zeit TIMESTAMP, nummer INTEGER, betrag NUMERIC(10,2))"),
         QStringLiteral("insert into werte values (1, 'Müller Жуков ß 😀', '2005-08-01', "
                        "'2005-08-01 00:00:00', NULL, 12.5)"),
         QStringLiteral("insert into werte values (2, '', '2001-03-05', '2001-03-05 13:04:05', "
                        "-7, NULL)"),
         QStringLiteral("insert into werte values (3, NULL, NULL, NULL, 0, 3)"),
         // SQLite keeps any text in any column; the driver cannot read this one as a number.
         QStringLiteral("create table kaputt (id INTEGER, betrag NUMERIC(10,2), name VARCHAR(9))"),
         QStringLiteral("insert into kaputt values (1, 'zwölf', 'Meier')"),
         QStringLiteral("create table links (id INTEGER, name VARCHAR(20), nur_links VARCHAR(5))"),
         QStringLiteral("create table rechts (id INTEGER, name VARCHAR(20), nur_rechts "
                        "VARCHAR(5))"),
         QStringLiteral("insert into links values (1, 'links', 'L')"),
         QStringLiteral("insert into rechts values (1, 'rechts', 'R')"),
         // Hours that German clocks skip and repeat (the test runs with TZ=Europe/Berlin).
         QStringLiteral("create table uhrzeiten (id INTEGER, zeit TIMESTAMP)"),
         QStringLiteral("insert into uhrzeiten values (1, '2005-03-27 02:30:00')"),
         QStringLiteral("insert into uhrzeiten values (2, '2005-10-30 02:30:00')"),
         QStringLiteral("insert into uhrzeiten values (3, '2005-03-27 00:00:00')")});
}

// Each row holds a character or form that has a meaning in the connection string itself, so a
// value written without quoting would come back changed or cut.
void TestDb::connectionStringRoundTrip_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("user");
    QTest::newRow("plain") << "qzo"
                           << "dba";
    // The semicolon ends a pair, so this password left unquoted would come back as "a".
    QTest::newRow("semicolon") << "a;b"
                               << "dba";
    QTest::newRow("double quote") << "a\"b"
                                  << "x";
    QTest::newRow("single quote") << "it's"
                                  << "o'neil";
    // Whichever quote character encloses the value, the same one also occurs inside it, so
    // choosing the other quote is not enough here and the inner one has to be escaped.
    QTest::newRow("both quotes and semicolon") << "a\"b';c"
                                               << "dba";
    // Blanks at the ends belong to the password and must outlive any trimming around the pairs.
    QTest::newRow("outer blanks") << " pw "
                                  << "dba";
    QTest::newRow("braces and equals") << "{a}=}"
                                       << "dba";
    QTest::newRow("empty") << ""
                           << "";
    // Left unquoted, this password would add a second User ID pair, and the login would no longer
    // be plainly "dba".
    QTest::newRow("looks like a key") << "x;User ID=admin"
                                      << "dba";
}

// Builds and parses in one go, so the two sides only have to agree with each other; the exact
// quoting is not pinned down. The data source is the one that build uses when no third argument
// names another.
void TestDb::connectionStringRoundTrip() {
    QFETCH(QString, password);
    QFETCH(QString, user);
    const ConnectionString cs(ConnectionString::build(password, user));
    QCOMPARE(cs.password(), password);
    QCOMPARE(cs.userId(), user);
    QCOMPARE(cs.dataSource(), QStringLiteral("Orvandis"));
    // The key is written as "Provider" in the string and asked for in lower case, so keys are
    // found whatever their case.
    QCOMPARE(cs.value(QStringLiteral("provider")), QStringLiteral("MSDASQL.1"));
}

// Parsing returns the pairs as a sequence and not sorted by key, so the order in which build wrote
// them can be compared directly.
void TestDb::connectionStringKeepsOrder() {
    const auto pairs =
        ConnectionString::parse(ConnectionString::build(QStringLiteral("p"), QStringLiteral("u")));
    QStringList keys;
    for (const auto& pair : pairs)
        keys << pair.first;
    QCOMPARE(keys, QStringList({QStringLiteral("Provider"), QStringLiteral("Password"),
                                QStringLiteral("Persist Security Info"), QStringLiteral("User ID"),
                                QStringLiteral("Data Source")}));
}

// Values for an ODBC connection string follow other rules than the quoting above: a value goes out
// bare, or inside braces once it holds a special character or a blank at its end.
void TestDb::odbcValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "qzo"
                           << "qzo";
    QTest::newRow("semicolon") << "a;b"
                               << "{a;b}";
    // Inside braces a single closing brace would end the value, so it is doubled: a}b becomes
    // {a}}b}.
    QTest::newRow("closing brace doubled") << "a}b"
                                           << "{a}}b}";
    // An opening brace forces the enclosing braces but is not doubled itself, so {ab gains one
    // brace on each side.
    QTest::newRow("opening brace") << "{ab"
                                   << "{{ab}";
    QTest::newRow("equals") << "a=b"
                            << "{a=b}";
    QTest::newRow("blank at end") << "ab "
                                  << "{ab }";
}

void TestDb::odbcValue() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(ConnectionString::odbcValue(value), expected);
}

void TestDb::connectFailureIsNamed_data() {
    // A DSN as a user writes it wrongly, and the German reason the command line shows.
    QTest::addColumn<QStringList>("dsnLines");
    // The %1 in the reason stands for the data source's name, which is known only when the test
    // body registers it.
    QTest::addColumn<QString>("reason");
    QTest::newRow("driver not installed")
        << QStringList{"Driver = /usr/lib/x86_64-linux-gnu/odbc/libnichtda.so", "Database = x"}
        << "Der ODBC-Treiber der Datenquelle \"%1\" ist nicht installiert.";
    // The PostgreSQL driver has to be installed at this path, since the row is about a driver that
    // loads and then finds no server. Port 1 on the own machine has normally no listener, so the
    // attempt is refused without waiting for a network.
    QTest::newRow("server not reachable")
        << QStringList{"Driver = /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so",
                       "Servername = 127.0.0.1", "Port = 1", "Database = schule"}
        << "Der Datenbankserver der Datenquelle \"%1\" ist nicht erreichbar.";
    // The entry exists but has no Driver line, so there is nothing to load and it counts as not
    // set up.
    QTest::newRow("data source without a driver")
        << QStringList{"Description = kein Treiber eingetragen"}
        << "Die Datenquelle \"%1\" ist nicht eingerichtet.";
}

// Registers the faulty entry, tries to connect and looks for the German reason inside the error's
// message; other text around the reason is allowed.
void TestDb::connectFailureIsNamed() {
    QFETCH(QStringList, dsnLines);
    QFETCH(QString, reason);
    // The counter outlives the single run, so the rows get falsch1, falsch2 and so on, and no row
    // meets an entry registered by an earlier one.
    static int dsns = 0;
    const QString dsn = QStringLiteral("falsch%1").arg(++dsns);
    TestDatabase::registerDsn(dsn, dsnLines);
    QueryDataSet q;
    try {
        q.connect(ConnectionString::build(QStringLiteral("geheim"), QStringLiteral("dba"), dsn));
        QFAIL("connected");
    } catch (const db::DbError& e) {
        QVERIFY2(e.message().contains(reason.arg(dsn)), qPrintable(e.message()));
    }
    // A failed connect must leave the data set unconnected, not half open.
    QVERIFY(!q.isConnected());
}

void TestDb::unconvertibleValueFailsItsReader() {
    // Not read as empty: whoever reads the value meets the reason, the rest of the row reads.
    QueryDataSet q;
    q.connect(db_.connectionString());
    q.open(QStringLiteral("select * from kaputt"));
    // Taking the snapshot already covers the unreadable betrag and must not fail; the error waits
    // until that field is read.
    const db::RowSnapshot row = q.snapshot();
    QCOMPARE(row.field(u"name"), QStringLiteral("Meier"));
    // ConnectionLost is caught ahead of DbError so that it cannot pass for the expected conversion
    // error. The message has to quote the text that could not be read, which lets a user find the
    // row.
    try {
        row.field(u"betrag");
        QFAIL("a value that is no number was read");
    } catch (const db::ConnectionLost&) {
        QFAIL("a value that is no number was taken for a lost connection");
    } catch (const db::DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("zwölf")), qPrintable(e.message()));
    }
    // The data set itself behaves like its snapshot, and the failed read does not spoil the
    // current row: name is still readable afterwards.
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.field(u"betrag"));
    QCOMPARE(q.field(u"name"), QStringLiteral("Meier"));
}

void TestDb::decimalText_data() {
    // The texts drivers hand out for exact decimals; empty expected: no number.
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<QString>("expected");
    // Zeros without value go on both sides, a plus sign and outer blanks go, and a zero loses its
    // minus. A comma counts as the decimal point. An exponent is written out: -2.5E-3 moves the
    // point three places left and gives -0.0025. The 29 digits of the longest case come back
    // unchanged, which a detour through a double would not manage. 1e99999 is well formed but
    // gives no number, so the length of a written-out exponent has a limit.
    const std::pair<const char*, const char*> cases[] = {
        {"12.50", "12.5"},
        {"100.00", "100"},
        {"-0.50", "-0.5"},
        {"1000000", "1000000"},
        {"0.000", "0"},
        {"-0.00", "0"},
        {"+12.5", "12.5"},
        {" 7 ", "7"},
        {"007.10", "7.1"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1E+6", "1000000"},
        {"1.5e+20", "150000000000000000000"},
        {"-2.5E-3", "-0.0025"},
        {"12345678901234567890.123456789", "12345678901234567890.123456789"},
        {"1,25", "1.25"},
        {"", ""},
        {"-", ""},
        {"abc", ""},
        {"1.2.3", ""},
        {"1e", ""},
        {"1e99999", ""},
    };
    for (const auto& [driverText, expected] : cases)
        QTest::newRow(driverText) << QString::fromLatin1(driverText)
                                  << QString::fromLatin1(expected);
}

void TestDb::decimalText() {
    QFETCH(QString, driverText);
    QFETCH(QString, expected);
    const std::optional<QString> text = db::decimalText(driverText);
    QCOMPARE(text.value_or(QString()), expected);
    // Checked apart from the text, because value_or turns a missing result into an empty text and
    // the two would look the same in the comparison above.
    QCOMPARE(text.has_value(), !expected.isEmpty());
}

void TestDb::wholeNumber_data() {
    // A text that stands for a whole number goes into SQL as that number: only the number's own
    // text does; any other form of it is asked as the text it is.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    // The two long accepted texts are the limits of a signed 64-bit number; 9223372036854775808 is
    // one above the upper limit and is refused instead of wrapping round. The refused forms such
    // as 012, +1, -0 or 1.0 have a whole value, but printing that value gives another text.
    const std::pair<const char*, bool> cases[] = {
        {"0", true},
        {"12", true},
        {"-7", true},
        {"9223372036854775807", true},
        {"-9223372036854775808", true},
        {"9223372036854775808", false},
        {"", false},
        {"-", false},
        {"-0", false},
        {"012", false},
        {"+1", false},
        {" 12", false},
        {"12 ", false},
        {"1.0", false},
        {"1e3", false},
        {"abc", false},
    };
    // The empty text cannot serve as a readable row name, so it is listed as "empty".
    for (const auto& [text, whole] : cases)
        QTest::newRow(*text ? text : "empty") << QString::fromLatin1(text) << whole;
}

void TestDb::wholeNumber() {
    QFETCH(QString, text);
    QFETCH(bool, whole);
    const std::optional<qlonglong> number = db::wholeNumber(text);
    QCOMPARE(number.has_value(), whole);
    // The rule behind the table: an accepted number printed again gives exactly the text it came
    // from, so using the number in place of the text loses nothing.
    if (number)
        QCOMPARE(QString::number(*number), text);
}

// Rows asked ahead for keys that come again (a class, a medium's title) are carried into the next
// blocks instead of asked again, also after a first block smaller than the others; keys that do
// not come again (a row's own id) stop being carried. The table changes before the last block:
// its carried rows still read as before.
void TestDb::keysThatComeAgainAreCarried_data() {
    // Each inner list is one block of keys asked ahead together; the last block is the one read
    // after the table has changed.
    QTest::addColumn<QList<QStringList>>("blocks");
    QTest::addColumn<QString>("lastBlockReads");
    // Gives count consecutive keys as text: keys(10, 100) runs from "10" to "109".
    const auto keys = [](int from, int count) {
        QStringList list;
        for (int i = from; i < from + count; ++i)
            list.append(QString::number(i));
        return list;
    };
    QTest::newRow("titles after a small first block")
        << QList<QStringList>{keys(0, 10), keys(0, 100), keys(0, 100)} << u"alt"_s;
    QTest::newRow("titles in blocks of one size")
        << QList<QStringList>{keys(0, 100), keys(0, 100), keys(0, 100)} << u"alt"_s;
    // The blocks cover 0 to 9, 10 to 109 and 110 to 209 without sharing a key, so nothing is worth
    // carrying. When 0 to 9 return at the end they are asked anew and show the changed text.
    QTest::newRow("own ids") << QList<QStringList>{keys(0, 10), keys(10, 100), keys(110, 100),
                                                   keys(0, 10)}
                             << u"neu"_s;
}

// Loads the blocks one after the other through the same lookup and reads every key of each, so
// that a carried row is checked just like a freshly asked one.
void TestDb::keysThatComeAgainAreCarried() {
    QFETCH(QList<QStringList>, blocks);
    QFETCH(QString, lastBlockReads);
    QStringList rows{u"create table titel (name VARCHAR(10), text VARCHAR(10))"_s};
    // The highest key in the blocks is 209, so 210 rows give every key a match.
    for (int i = 0; i < 210; ++i)
        rows.append(u"insert into titel values ('%1', 'alt')"_s.arg(i));
    const TestDatabase data = TestDatabase::sqlite(u"carried"_s, rows);
    QueryDataSet q;
    q.connect(data.connectionString());
    const db::KeyedLookup byName =
        db::KeyedLookup::byText(u"select name, text from titel where name = ?"_s, u"name"_s);
    for (qsizetype block = 0; block < blocks.size(); ++block) {
        // The update has to run before the last prefetch: from then on the table holds only "neu",
        // and an "alt" can come only from a row carried over from an earlier block.
        const bool last = block == blocks.size() - 1;
        if (last)
            data.exec({u"update titel set text = 'neu'"_s});
        // Each block goes through the same cycle of prefetch, reads and forgetPrefetched. Carrying
        // has to work across that last call, since it ends every block.
        q.prefetch(byName, blocks[block]);
        for (const QString& key : std::as_const(blocks[block]))
            QCOMPARE(q.prefetchedField(byName, key, u"text"), last ? lastBlockReads : u"alt"_s);
        q.forgetPrefetched();
    }
}

void TestDb::firstRowOnly_data() {
    QTest::addColumn<bool>("firstOnly");
    QTest::addColumn<QStringList>("rows");
    // Each key's rows in the lookup's order, which is not the table's: of a lookup whose lines
    // read no more than the first row, that row alone is kept, asked ahead or carried.
    QTest::newRow("every row") << false << QStringList{u"c"_s, u"b"_s, u"a"_s};
    QTest::newRow("the first row only") << true << QStringList{u"c"_s};
}

// Each key is read to the end of its rows, so the test sees how many were kept as well as which
// came first.
void TestDb::firstRowOnly() {
    QFETCH(bool, firstOnly);
    QFETCH(QStringList, rows);
    // The years go in as a, c, b, which is neither the ascending nor the descending order. A
    // result of c, b, a therefore comes from the lookup's own order and not from the order of
    // insertion.
    QStringList statements{u"create table klassen (name VARCHAR(10), jahr VARCHAR(10))"_s};
    for (int key = 0; key < 20; ++key) {
        for (const char* jahr : {"a", "c", "b"})
            statements.append(
                u"insert into klassen values ('%1', '%2')"_s.arg(key).arg(QLatin1String(jahr)));
    }
    const TestDatabase data = TestDatabase::sqlite(u"firstRowOnly%1"_s.arg(firstOnly), statements);
    QueryDataSet q;
    q.connect(data.connectionString());
    // The order clause decides which row is the first: descending by jahr, so with
    // keepFirstRowOnly the row "c" stays and the other two of the key are dropped.
    db::KeyedLookup byName = db::KeyedLookup::byText(
        u"select name, jahr from klassen where name = ? order by jahr desc"_s, u"name"_s);
    if (firstOnly)
        byName.keepFirstRowOnly();
    QStringList keys;
    for (int key = 0; key < 20; ++key)
        keys.append(QString::number(key));
    // The second block finds its keys carried from the first.
    for (int block = 0; block < 2; ++block) {
        q.prefetch(byName, keys);
        for (const QString& key : std::as_const(keys)) {
            QStringList read;
            // The lookup is walked like an opened query, with eof, field and next, although its
            // keys were asked ahead.
            for (q.lookup(byName, key, db::Reuse::ForRow); !q.eof(); q.next())
                read.append(q.field(u"jahr"));
            QCOMPARE(read, rows);
            // Ends the row's scope, as the remembered result of this key would otherwise still be
            // there when the second block looks it up.
            q.forgetLookups(db::Reuse::ForRow);
        }
        q.forgetPrefetched();
    }
}

void TestDb::valueOrder_data() {
    // a before b in every case; each pair is also checked the other way round.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<db::ValueOrder>("order");
    using O = db::ValueOrder;
    // The number rows include a pair that a double cannot tell apart: 12345678901234567 rounds to
    // 12345678901234568, its neighbour. Texts that are no number or no date sort behind the real
    // ones, while the empty text, standing for NULL, sorts before everything.
    const struct {
        const char* name;
        // Kept as UTF-16, the form in which QString holds its text. That matters for the pair
        // U+FF21 and U+1F600: the second starts with the unit D83D, which is smaller than FF21, so
        // a comparison unit by unit would put them the wrong way round.
        const char16_t* a;
        const char16_t* b;
        O order;
    } cases[] = {
        {"NULL before a number", u"", u"-5", O::Number},
        {"NULL before a date", u"", u"01.01.0001", O::Time},
        {"NULL before a text", u"", u" ", O::Text},
        {"numbers by value, not text", u"9", u"10", O::Number},
        {"negative before positive", u"-10", u"2", O::Number},
        {"larger negative first", u"-10", u"-9", O::Number},
        {"fractions", u"1.05", u"1.5", O::Number},
        {"beyond a double's digits", u"12345678901234567", u"12345678901234568", O::Number},
        {"same number, other text: by text", u"012", u"12", O::Number},
        {"no number after numbers", u"99999", u"abc", O::Number},
        {"dates by time, not text", u"31.12.2004", u"01.01.2005", O::Time},
        {"date before its later hour", u"01.01.2005", u"01.01.2005 00:00:01", O::Time},
        {"hours", u"01.01.2005 09:59:59", u"01.01.2005 10:00:00", O::Time},
        {"no date after dates", u"31.12.9999", u"kein Datum", O::Time},
        {"texts by code point, not by a collation", u"Z", u"a", O::Text},
        {"umlaut after z", u"z", u"ä", O::Text},
        {"prefix first", u"Abc", u"Abcd", O::Text},
        {"trailing blank counts", u"Abc", u"Abc ", O::Text},
        {"beyond U+FFFF after U+FFxx", u"\uFF21", u"\U0001F600", O::Text},
        {"digits of a text column as text", u"10", u"9", O::Text},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString::fromUtf16(c.a) << QString::fromUtf16(c.b) << c.order;
}

// Checks what a sort relies on: swapping the arguments flips the sign, and a value equals itself.
// Texts of equal value still differ, as with 012 and 12, so the order leaves no ties between them.
void TestDb::valueOrder() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(db::ValueOrder, order);
    QVERIFY(db::compareValues(a, b, order) < 0);
    QVERIFY(db::compareValues(b, a, order) > 0);
    QCOMPARE(db::compareValues(a, a, order), 0);
}

void TestDb::rowOrder() {
    // "order by n desc, d": NULL smallest, so last in a descending order; rows alike in the order
    // by the rest of the row; the result is the same whatever order the rows came in.
    const db::ColumnIndex columns(
        {QStringLiteral("t"), QStringLiteral("n"), QStringLiteral("d")},
        {db::ValueOrder::Text, db::ValueOrder::Number, db::ValueOrder::Time});
    // The column is named with a table prefix and in another case, and still has to find the "n"
    // of the index; "desc" applies to that column alone, so d is ascending.
    const db::RowOrder order = db::RowOrder::parse(u"tab.N desc, d");
    // Both rows with 10 come first, and among them the one without a date, as NULL is smallest in
    // the ascending d. The two rows with 9 also share the date, so their first column decides, a
    // before b. The row without a number ends up last.
    const QList<QStringList> expected = {
        {QStringLiteral("x"), QStringLiteral("10"), QStringLiteral("")},
        {QStringLiteral("b"), QStringLiteral("10"), QStringLiteral("02.01.2000")},
        {QStringLiteral("a"), QStringLiteral("9"), QStringLiteral("01.02.2000")},
        {QStringLiteral("b"), QStringLiteral("9"), QStringLiteral("01.02.2000")},
        {QStringLiteral("a"), QStringLiteral(""), QStringLiteral("")},
    };
    // next_permutation visits every order only when it starts from the sorted one. Five different
    // rows give 120 orders, and each must sort to the same result.
    QList<QStringList> rows = expected;
    std::sort(rows.begin(), rows.end());
    do {
        QList<QStringList> sorted = rows;
        order.sort(sorted, columns);
        QCOMPARE(sorted, expected);
    } while (std::next_permutation(rows.begin(), rows.end()));
    // A column of the order that the answer lacks is the lookup's failure.
    QList<QStringList> two = expected.mid(0, 2);
    // parse sees only the text of the order and no columns, so the missing name comes to light
    // when the rows are sorted.
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::RowOrder::parse(u"fehlt").sort(two, columns));
}

void TestDb::floatingText_data() {
    QTest::addColumn<double>("value");
    // Selects between realText, for single precision, and doubleText; both take their value as a
    // double.
    QTest::addColumn<bool>("real");
    QTest::addColumn<QString>("expected");
    QTest::newRow("round double") << 1000000.0 << false << "1000000";
    // Large and small values are written out in full, without an exponent.
    QTest::newRow("large double") << 1e21 << false << "1000000000000000000000";
    QTest::newRow("small double") << 0.00001 << false << "0.00001";
    QTest::newRow("double tenth") << 0.1 << false << "0.1";
    // The sum is not the double nearest to 0.3, and its text must show that: it keeps as many
    // digits as are needed to read the same double back.
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << false << "0.30000000000000004";
    QTest::newRow("negative zero") << -0.0 << false << "0";
    // Widened to a double, 0.1f is about 0.10000000149. realText has to judge it by single
    // precision, where 0.1 is already enough to identify it.
    QTest::newRow("real tenth") << double(0.1f) << true << "0.1";
    QTest::newRow("real of a double") << 0.1 << true << "0.1";
    QTest::newRow("negative real") << double(-2.25f) << true << "-2.25";
}

void TestDb::floatingText() {
    QFETCH(double, value);
    QFETCH(bool, real);
    QFETCH(QString, expected);
    QCOMPARE(real ? db::realText(value) : db::doubleText(value), expected);
}

// One row of werte and one column for each case; NULL and the empty text both read as an empty
// text, so a caller cannot tell them apart by field alone.
void TestDb::valueText_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << 2 << "nummer"
                             << "-7";
    QTest::newRow("zero") << 3 << "nummer"
                          << "0";
    QTest::newRow("null integer") << 1 << "nummer"
                                  << "";
    QTest::newRow("unicode text") << 1 << "name"
                                  << "Müller Жуков ß 😀";
    QTest::newRow("empty text") << 2 << "name"
                                << "";
    QTest::newRow("null text") << 3 << "name"
                               << "";
    QTest::newRow("date") << 1 << "tag"
                          << "01.08.2005";
    QTest::newRow("null date") << 3 << "tag"
                               << "";
    // A timestamp at 00:00:00 is written as the date alone, exactly like a DATE column; the next
    // row shows that any other time is added after a blank.
    QTest::newRow("timestamp at midnight") << 1 << "zeit"
                                           << "01.08.2005";
    QTest::newRow("timestamp with time") << 2 << "zeit"
                                         << "05.03.2001 13:04:05";
    QTest::newRow("numeric") << 1 << "betrag"
                             << "12.5";
}

void TestDb::valueText() {
    QFETCH(int, id);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    QueryDataSet q;
    q.connect(db_.connectionString());
    q.open(QStringLiteral("select * from werte where id = ?"),
           {QueryParam::number(QString::number(id))});
    QVERIFY(!q.eof());
    QCOMPARE(q.field(column), expected);
}

void TestDb::timestampKeepsWallClock_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    // On this day Berlin clocks went from 02:00 to 03:00, so 02:30 does not exist as local time
    // and a conversion through it would have to shift the value.
    QTest::newRow("hour skipped in spring") << 1 << "27.03.2005 02:30:00";
    // This half hour happened twice that night; the text carries no hint of which one is meant and
    // must come out as it was stored.
    QTest::newRow("hour repeated in autumn") << 2 << "30.10.2005 02:30:00";
    QTest::newRow("midnight of that day") << 3 << "27.03.2005";
}

void TestDb::timestampKeepsWallClock() {
    // A timestamp is written as stored: no local time zone moves it.
    QFETCH(int, id);
    QFETCH(QString, expected);
    QueryDataSet q;
    q.connect(db_.connectionString());
    q.open(QStringLiteral("select zeit from uhrzeiten where id = ?"),
           {QueryParam::number(QString::number(id))});
    QVERIFY(!q.eof());
    QCOMPARE(q.field(u"zeit"), expected);
}

// Both joined tables have id and name, so the result holds each of these names twice. Names are
// matched whatever their case, and an unknown name is an error instead of an empty text.
void TestDb::fieldNames() {
    QueryDataSet q;
    q.connect(db_.connectionString());
    q.open(QStringLiteral("select * from links, rechts where links.id = rechts.id"));
    QVERIFY(!q.eof());
    QCOMPARE(q.field(u"name"), QStringLiteral("links")); // the first table's column wins
    QCOMPARE(q.field(u"NAME"), QStringLiteral("links"));
    QCOMPARE(q.field(u"Nur_Rechts"), QStringLiteral("R"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.field(u"fehlt"));
    // The snapshot has to follow the same name rules as the data set it was taken from.
    const db::RowSnapshot row = q.snapshot();
    QCOMPARE(row.field(u"Name"), QStringLiteral("links"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, row.field(u"fehlt"));
}

void TestDb::emptyKeyMatchesNoRow_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("number");
    // Row 2 holds the empty text: an empty key must still not find it.
    QTest::newRow("text column, text key") << "select * from werte where name = ?" << false;
    // Row 1 has NULL in nummer, so this also shows that an empty key does not pick out the rows
    // without a value.
    QTest::newRow("integer column, text key") << "select * from werte where nummer = ?" << false;
    QTest::newRow("integer column, number key") << "select * from werte where nummer = ?" << true;
}

void TestDb::emptyKeyMatchesNoRow() {
    QFETCH(QString, sql);
    QFETCH(bool, number);
    QueryDataSet q;
    q.connect(db_.connectionString());
    // An empty key is passed as NULL whatever its kind, and in SQL a comparison with NULL is not
    // true for any row, not even for one that holds NULL.
    q.open(sql, {number ? QueryParam::number(QString()) : QueryParam::text(QString())});
    QVERIFY(q.eof());
    QCOMPARE(q.recordCount(), 0);
}

// Opens one SQL text with changing keys and another text in between, without closing anything by
// hand. Each open must show its own row, and nothing left from the previous key may remain.
void TestDb::reopenWithOtherParameters() {
    QueryDataSet q;
    q.connect(db_.connectionString());
    const QString sql = QStringLiteral("select id, nummer from werte where id = ?");
    for (int round = 0; round < 3; ++round) {
        for (const auto& [id, nummer] : {std::pair{"1", ""}, {"2", "-7"}, {"3", "0"}}) {
            q.open(sql, {QueryParam::text(QString::fromLatin1(id))});
            QVERIFY(!q.eof());
            QCOMPARE(q.field(u"nummer"), QString::fromLatin1(nummer));
        }
        // The other query has other columns, so the return to the first text in the next round
        // must also bring back nummer.
        q.open(QStringLiteral("select name from links"));
        QCOMPARE(q.field(u"name"), QStringLiteral("links"));
    }
}

void TestDb::recordCountCountsPassedRows() {
    QueryDataSet q;
    q.connect(db_.connectionString());
    q.open(QStringLiteral("select id from werte order by id"));
    QCOMPARE(q.field(u"id"), QStringLiteral("1"));
    q.next();
    // The data set stands on the second row here, yet the count already reads 3, the full number
    // of rows, and it is still 3 at the end.
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.field(u"id"), QStringLiteral("2"));
    q.next();
    QCOMPARE(q.field(u"id"), QStringLiteral("3"));
    q.next();
    QVERIFY(q.eof());
    QCOMPARE(q.recordCount(), 3);
    // Moving on from the end is an error, so a loop has to ask eof before each next.
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.next());
}

void TestDb::lookupWithoutRowReadsEmpty() {
    QueryDataSet q;
    q.connect(db_.connectionString());
    q.open(QStringLiteral("select * from werte where id = ?"),
           {QueryParam::text(QStringLiteral("99"))});
    QVERIFY(q.eof());
    // Without a row every existing column reads as empty, so callers can use an optional lookup
    // without asking eof first.
    QCOMPARE(q.field(u"name"), QString());
    // A column the result does not have is a failure also without a row.
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.field(u"fehlt"));
}

// A rejected statement leaves the data set closed but connected, so the next open needs no new
// connect.
void TestDb::rejectedQueryThrows() {
    QueryDataSet q;
    q.connect(db_.connectionString());
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.open(QStringLiteral("select * from gibtsnicht")));
    QVERIFY(!q.isOpen());
    q.open(QStringLiteral("select id from werte"));
    QVERIFY(!q.eof());
}

void TestDb::missingDataSourceThrowsWithoutPassword() {
    QueryDataSet q;
    // The password contains characters that have a meaning in connection strings, so its quoted
    // form differs from the plain one.
    const QString secret = QStringLiteral("GeHeIm;}42");
    try {
        q.connect(ConnectionString::build(secret, QStringLiteral("dba"),
                                          QStringLiteral("KeineSolcheQuelle")));
        QFAIL("connected to a missing data source");
    } catch (const db::DbError& e) {
        // Searches only for the part before the semicolon, which also finds a password that was
        // quoted or cut off at that point in the message.
        QVERIFY(!e.message().contains(QStringLiteral("GeHeIm")));
    }
    QVERIFY(!q.isConnected());
}

void TestDb::rememberedLookups_data() {
    // The scope travels as a plain int and is turned back into db::Reuse in the test body.
    QTest::addColumn<int>("reuse");
    QTest::addColumn<bool>("keptAfterRow");
    QTest::newRow("never") << int(db::Reuse::Never) << false;
    QTest::newRow("for a row") << int(db::Reuse::ForRow) << false;
    QTest::newRow("for the export") << int(db::Reuse::ForExport) << true;
}

void TestDb::rememberedLookups() {
    // The database changes behind the data set's back: a remembered result shows the old value
    // until its scope is forgotten, and a different key is never served from it.
    QFETCH(int, reuse);
    QFETCH(bool, keptAfterRow);
    const auto scope = db::Reuse(reuse);
    // The name contains the scope, so each data row starts from its own unchanged table. The row
    // with an empty wert is bait: an empty key must not find it.
    const TestDatabase data = TestDatabase::sqlite(
        QStringLiteral("remembered%1").arg(reuse),
        {QStringLiteral("create table k (wert VARCHAR(10), text VARCHAR(10), nr INTEGER)"),
         QStringLiteral("insert into k values ('1', 'alt', 1)"),
         QStringLiteral("insert into k values ('', 'leer', 2)")});
    QueryDataSet q;
    q.connect(data.connectionString());
    const db::KeyedLookup byWert = db::KeyedLookup::byText(
        QStringLiteral("select * from k where wert = ?"), QStringLiteral("wert"));
    // Uses the same key text "1" on another column, so results remembered by key alone would be
    // mixed up with those of byWert.
    const db::KeyedLookup byNr(QStringLiteral("select * from k where nr = ?"), QStringLiteral("nr"),
                               QueryParam::Kind::Number);
    // Looks the key up in the scope under test and returns "-" when there is no row, which keeps a
    // missing row apart from an empty field.
    const auto text = [&](const QString& key) {
        q.lookup(byWert, key, scope);
        return q.eof() ? QStringLiteral("-") : q.field(u"text");
    };
    QCOMPARE(text(QStringLiteral("1")), QStringLiteral("alt"));
    QCOMPARE(text(QString()), QStringLiteral("-")); // empty key: NULL, no row, not "leer"
    data.exec({QStringLiteral("update k set text = 'neu'")});
    // Only Never asks again and sees the change; both other scopes still answer from the result of
    // the first call.
    QCOMPARE(text(QStringLiteral("1")),
             scope == db::Reuse::Never ? QStringLiteral("neu") : QStringLiteral("alt"));
    q.lookup(byNr, QStringLiteral("1"), scope);
    QCOMPARE(q.field(u"text"), QStringLiteral("neu")); // another lookup, other rows
    // Ending the row drops what was remembered for the row, while results kept for the export stay
    // and still show the old text.
    q.forgetLookups(db::Reuse::ForRow);
    QCOMPARE(text(QStringLiteral("1")),
             keptAfterRow ? QStringLiteral("alt") : QStringLiteral("neu"));
    // Once the export's scope is forgotten too, all three scopes read the new text.
    q.forgetLookups(db::Reuse::ForExport);
    QCOMPARE(text(QStringLiteral("1")), QStringLiteral("neu"));
    QCOMPARE(q.recordCount(), 1);
}

void TestDb::rememberedLookupOutlivesItsStatement() {
    // More SQL texts than the data set keeps prepared: it drops its statements and prepares them
    // anew, while a remembered key-table result stays whole, with its own columns.
    const TestDatabase data =
        TestDatabase::sqlite(QStringLiteral("outlives"),
                             {QStringLiteral("create table k (wert VARCHAR(10), text VARCHAR(10))"),
                              QStringLiteral("insert into k values ('1', 'alt')")});
    QueryDataSet q;
    q.connect(data.connectionString());
    const db::KeyedLookup byWert = db::KeyedLookup::byText(
        QStringLiteral("select * from k where wert = ?"), QStringLiteral("wert"));
    const QString key = QStringLiteral("1");
    q.lookup(byWert, key, db::Reuse::ForExport);
    data.exec({QStringLiteral("update k set text = 'neu'")});
    // The number in the text makes 200 different statements. For n = 0 the added condition is true
    // for every row, which changes nothing, as the table has only one; for the others it is false
    // and the key alone decides.
    for (int n = 0; n < 200; ++n) {
        q.lookup(QStringLiteral("select text from k where wert = ? or %1 = 0").arg(n),
                 {QueryParam::text(key)});
        QCOMPARE(q.field(u"text"), QStringLiteral("neu"));
    }
    q.lookup(byWert, key, db::Reuse::ForExport);
    // The last statement run had only the column text, so both names can come only from the
    // remembered result.
    QCOMPARE(q.fieldNames(), QStringList({"wert", "text"}));
    QCOMPARE(q.field(u"text"), QStringLiteral("alt"));
    QCOMPARE(q.snapshot().field(u"WERT"), QStringLiteral("1"));
}

void TestDb::tableDataSetReadsInPages() {
    // 1200 rows, read as the grid reads them: one part at a time, each a statement of its own.
    db_.exec({QStringLiteral("create table viele (n INTEGER)"),
              QStringLiteral("insert into viele with recursive c(i) as (select 1 union all select "
                             "i + 1 from c where i < 1200) select i from c")});
    db::TableDataSet table;
    table.connect(db_.connectionString());
    QCOMPARE(table.countRows(QStringLiteral("viele")), 1200);
    // The arguments are the rows to skip and the most to read: skipping 500 makes 501 the first
    // value.
    const db::TablePage middle = table.readPage(QStringLiteral("viele"), 500, 500);
    QCOMPARE(middle.columns, QStringList{QStringLiteral("n")});
    QCOMPARE(middle.rows.size(), 500);
    QCOMPARE(middle.rows.front(), QStringList{QStringLiteral("501")});
    // Only 200 of the 1200 rows lie behind the first 1000, so the last page comes back shorter,
    // without an error.
    QCOMPARE(table.readPage(QStringLiteral("viele"), 1000, 500).rows.size(), 200);
    QVERIFY_THROWS_EXCEPTION(db::DbError, table.readPage(QStringLiteral("gibtsnicht"), 0, 500));
    // The connection is still usable.
    QCOMPARE(table.readPage(QStringLiteral("werte"), 0, 500).rows.size(), 3);

    // The model asks for the pages the grid shows, each once, and keeps only the last ones.
    db::TableModel model;
    QList<int> wanted;
    // The model does not load anything itself: it reports the missing page here, and the owner
    // hands the rows over later with setPage.
    model.setPageWanted([&](int page) { wanted.append(page); });
    // As many rows as a large table has: more pages than are kept.
    model.reset(middle.columns, table.readPage(QStringLiteral("viele"), 0, 500).rows, 100000);
    QCOMPARE(model.rowCount(), 100000);
    QCOMPARE(model.index(499, 0).data().toString(), QStringLiteral("500"));
    // Row 700 lies on page 1 (700 / 500), which is not there yet, so the cell reads empty and the
    // page is asked for. Row 701 is on the same page and must not ask a second time.
    QCOMPARE(model.index(700, 0).data().toString(), QString());
    QCOMPARE(model.index(701, 0).data().toString(), QString());
    QCOMPARE(wanted, QList<int>{1});
    // Page 1 starts with the value 501, so row 700, the 201st of the page, reads 701.
    model.setPage(1, middle.rows);
    QCOMPARE(model.index(700, 0).data().toString(), QStringLiteral("701"));
    // Adds KeptPages further pages to pages 0 and 1, two more than the model keeps, so the oldest
    // have to go.
    for (int page = 2; page < 2 + db::TableModel::KeptPages; ++page)
        model.setPage(page, {});
    // The page read longest ago went first.
    wanted.clear();
    // Reading a cell of the dropped page asks for it again, just like a page that was never
    // loaded.
    model.index(0, 0).data();
    QCOMPARE(wanted, QList<int>{0});
}

// Runs without a GUI application: the table model is read directly through its indexes, so no view
// or display is needed.
QTEST_GUILESS_MAIN(TestDb)
#include "test_db.moc"
