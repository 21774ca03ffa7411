/*
 * Checks the conversions of KeyTables in two ways: hand-picked inputs with fixed results, and a
 * comparison with slow scans of the same rows. The list tests in between pin what the scans and
 * conversions build on: table sizes, id sequences, the split of the subject rows and the order of
 * the nationality rows. Row order carries meaning here, because where two rows share a text their
 * position decides which one answers. Adding, removing or moving a row therefore means adjusting
 * the counts and boundaries below together with the data.
 */
#include "Converters.h"
#include "KeyTableData.h"
#include "KeyTables.h"

#include <QSet>
#include <QTest>

namespace {

// The row texts are plain char pointers holding UTF-8. Decoding them any other way would break the
// umlauts, and with them the case-blind comparison of "Türkei" with "TÜRKEI".
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// One data row: the label shown in the test log, the text handed to the conversion and the text it
// must return.
struct Case {
    const char* name;
    QString input;
    QString expected;
};

// The column names and their QString type must match the QFETCH calls of the test functions.
// Columns have to be declared before the first newRow, since each row is filled in column order.
void addCases(std::initializer_list<Case> cases) {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    for (const Case& c : cases)
        QTest::newRow(c.name) << c.input << c.expected;
}

// The tables' own algorithm, a scan of every row where a later equal row overrides an earlier
// one; the hash lookups must give the same answers.
QString scanNationality(const QString& input) {
    // An empty input is answered before any row is looked at.
    if (input.isEmpty())
        return QStringLiteral("000");
    // Digits are handed back unchanged, whether or not the table has such a key: "163" stays "163"
    // and "12345" stays "12345".
    if (Converters::IsNumeric(input))
        return input;
    const QString wanted = Converters::AnsiLower(input);
    // This default survives only if no row matches. A matching row whose statistics key is empty
    // yields an empty text, which is a different answer from "not found".
    QString result = QStringLiteral("000");
    // There is no break on a hit, because the last equal row has to win. Stopping at the first one
    // would turn the rule round.
    for (const auto& row : keytables::nationalityRows()) {
        if (Converters::AnsiLower(text(row.key)) == wanted)
            result = text(row.statisticsKey);
    }
    return result;
}

// Expects wanted in lower case already, as only the row texts are lower-cased here. Returns an
// empty text if nothing matches; among several matching rows the last one wins.
QString scanSubjects(std::span<const keytables::SubjectRow> rows, const QString& wanted) {
    QString result;
    for (const auto& row : rows) {
        // The three texts of a row lead to the same id, so their order does not matter; only the
        // order of the rows does.
        for (const char* k : {row.key, row.name, row.longName}) {
            // Empty texts are passed over. Otherwise an empty input would match the first row
            // lacking a long name, instead of finding nothing.
            if (*k != '\0' && Converters::AnsiLower(text(k)) == wanted)
                result = text(row.id);
        }
    }
    return result;
}

// Within a part the later row wins, but between the parts the first one wins, so a single scan
// over all rows would give other answers.
QString scanSubject(const QString& input) {
    const QString wanted = Converters::AnsiLower(input);
    const auto rows = keytables::subjectRows();
    const std::size_t split = keytables::subjectFirstPartSize();
    const QString first = scanSubjects(rows.first(split), wanted);
    // The second part is asked only if the first knows nothing. "POL" gets 1566 from the first
    // part and stops there; "Politik" is not found there and gets 2434 from the second. An empty
    // text can stand for "not found" because every row has a numeric id, which subjectIds checks.
    return first.isEmpty() ? scanSubjects(rows.subspan(split), wanted) : first;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data to supply
// the rows for its namesake. The class keeps no state, so each test can also run alone.
class TestKeyTables : public QObject {
    Q_OBJECT

private slots:
    void convertStaat_data();
    void convertStaat();
    void convertStaatId_data();
    void convertStaatId();
    void convertSprache_data();
    void convertSprache();
    void convertFach_data();
    void convertFach();

    void countryList();
    void nationalityRowsFollowCountryList();
    void languageList();
    void subjectIds();
    void lookupsAgreeWithRowScan();
};

// "000" is both the key of Germany and the answer for unknown input, so a row expecting it does
// not tell a hit from a miss. The blanks around and inside a name count: "Türkei " and "Sambia
// (auch: Zambia)" with one blank are not found, while the spelling with three blanks gives 257.
void TestKeyTables::convertStaat_data() {
    addCases({
        {"empty", "", "000"},
        {"statistics key", "163", "163"},
        {"digits of other length", "12345", "12345"},
        {"single digit", "7", "7"},
        {"leading zeros", "0000", "0000"},
        {"name", "Türkei", "163"},
        {"name lower", "türkei", "163"},
        {"name upper with umlaut", "TÜRKEI", "163"},
        {"plate code", "TR", "163"},
        {"plate code lower", "tr", "163"},
        {"Deutschland", "Deutschland", "000"},
        {"cut to eight", "Deutschl", "000"},
        {"deutsch", "deutsch", "000"},
        {"D", "D", "000"},
        {"Russland", "Russland", "160"},
        {"udssr", "udssr", "160"},
        {"russland sharp s", "Rußland", "160"},
        {"sibirien", "sibirien", "159"},
        {"gus later row wins", "gus", "159"},
        {"GUS", "GUS", "159"},
        {"Gus", "Gus", "159"},
        {"zaire", "zaire", ""},
        {"ZAIRE", "ZAIRE", ""},
        {"Zaire", "Zaire", ""},
        {"I italy overrides variant", "I", "137"},
        {"i", "i", "137"},
        {"short name is no key", "Sambia", "000"},
        {"full name with three blanks", "Sambia   (auch: Zambia)", "257"},
        {"full name upper", "SAMBIA   (AUCH: ZAMBIA)", "257"},
        {"full name one blank", "Sambia (auch: Zambia)", "000"},
        {"name of row with full name", "Russische Föderation", "000"},
        {"full name", "Russische Föderation   (auch: Russland)", "160"},
        {"USA is an extra code", "usa", "368"},
        {"extra code behind last country", "NL", "148"},
        {"extra code of first country with one", "E", "161"},
        {"canada variant", "canada", "348"},
        {"Kanada country row", "Kanada", "348"},
        {"portugal twice", "PORTUGAL", "153"},
        {"serbien twice", "Serbien", "138"},
        {"trailing blank", "Türkei ", "000"},
        {"leading blank", " TR", "000"},
        {"addition not in table", "Türkei (Ost)", "000"},
        {"digit among letters", "T1", "000"},
        {"sign", "-163", "000"},
        {"blank between digits", "1 63", "000"},
        {"unknown", "Atlantis", "000"},
    });
}

void TestKeyTables::convertStaat() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(KeyTables::ConvertStaat(input), expected);
}

// Here the result is the row's id, and a miss gives an empty text instead of a default. Unlike in
// ConvertStaat, the short name works as well as the full one, so "Sambia" gives 66, while a plate
// code such as "D" is unknown. Digits are looked up too, hence "998" finds nothing.
void TestKeyTables::convertStaatId_data() {
    addCases({
        {"key of Germany", "000", "118"},
        {"Deutschland", "Deutschland", "118"},
        {"deutschland", "deutschland", "118"},
        {"DEUTSCHLAND", "DEUTSCHLAND", "118"},
        {"plate code is no key", "D", ""},
        {"999", "999", "1"},
        {"Sonstige", "Sonstige", "1"},
        {"990", "990", "28"},
        {"Ungültiger Wert", "Ungültiger Wert", "28"},
        {"UNGÜLTIGER WERT", "UNGÜLTIGER WERT", "28"},
        {"Sambia", "Sambia", "66"},
        {"Sambia full name", "Sambia   (auch: Zambia)", "66"},
        {"Zambia alone", "Zambia", ""},
        {"full name one blank", "Sambia (auch: Zambia)", ""},
        {"Timor Leste", "Timor Leste", "49"},
        {"800", "800", "49"},
        {"Timor-Leste", "Timor-Leste", "207"},
        {"483", "483", "207"},
        {"USA", "USA", "38"},
        {"USA full name", "Vereinigte Staaten von Amerika   (auch: USA)", "38"},
        {"ÄGYPTEN", "ÄGYPTEN", "79"},
        {"accents upper", "CÔTE D'IVOIRE", "116"},
        {"acute accents", "VÁNÚATÚ", "34"},
        {"sharp s stays", "WEIßRUSSLAND", "40"},
        {"long full name",
         "Großbritannien und Nordirland   (Vereinigtes Königreich von "
         "Großbritannien und Nordirland)",
         "135"},
        {"empty", "", ""},
        {"leading blank", " 000", ""},
        {"trailing blank", "000 ", ""},
        {"short key", "0", ""},
        {"unknown key", "998", ""},
        {"unknown name", "Atlantis", ""},
    });
}

void TestKeyTables::convertStaatId() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(KeyTables::ConvertStaatId(input), expected);
}

// Unknown and empty inputs share the answer of the code "SOF". The codes are not those of the
// subjects: "SP" is Spanish here, whereas ConvertFach knows "SPA" and rejects "SP".
void TestKeyTables::convertSprache_data() {
    addCases({
        {"E", "E", "englisch"},
        {"e", "e", "englisch"},
        {"name", "Englisch", "englisch"},
        {"TÜ", "TÜ", "türkisch"},
        {"tü", "tü", "türkisch"},
        {"GR-N", "gr-n", "griechisch"},
        {"D", "D", "deutsch"},
        {"SP", "SP", "spanisch"},
        {"SOF", "SOF", "sonstige Sprache"},
        {"sonstige name", "Sonstige Sprache", "sonstige Sprache"},
        {"empty", "", "sonstige Sprache"},
        {"SPA", "SPA", "sonstige Sprache"},
        {"trailing blank", "E ", "sonstige Sprache"},
        {"subject name", "Neugriechisch", "sonstige Sprache"},
        {"unknown", "XX", "sonstige Sprache"},
    });
}

void TestKeyTables::convertSprache() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(KeyTables::ConvertSprache(input), expected);
}

// The rows named "first part wins" use a key present in both parts; the full name beside some of
// them shows that the row of the second part can still be reached. "BPH" gives 1667,
// "berufspraktisches Handeln" gives 2730.
void TestKeyTables::convertFach_data() {
    addCases({
        {"E", "E", "1532"},
        {"e", "e", "1532"},
        {"Englisch", "Englisch", "1532"},
        {"englisch", "englisch", "1532"},
        {"L", "L", "1547"},
        {"SPA", "SPA", "1552"},
        {"SP is no key", "SP", ""},
        {"long name", "Französisch / Niveau A", "1543"},
        {"long name upper", "FRANZÖSISCH / NIVEAU A", "1543"},
        {"name as written", "Wirtsch.Fanzösisch", "1545"},
        {"lower-case key in list", "FA-B", "1843"},
        {"POL first part wins", "POL", "1566"},
        {"pol", "pol", "1566"},
        {"Politik", "Politik", "2434"},
        {"BPH first part wins", "BPH", "1667"},
        {"name of second BPH", "berufspraktisches Handeln", "2730"},
        {"BUF first part wins", "BUF", "1740"},
        {"DV-ORG first part wins", "DV-ORG", "1778"},
        {"name of second DV-ORG", "DV-Organisation", "2435"},
        {"name twice in first part", "Berufs-/Rechtskunde", "1681"},
        {"Biologie/Ökologie", "BIOLOGIE/ÖKOLOGIE", "1729"},
        {"Biol./Gesundheitsl.", "Biol./Gesundheitsl.", "1728"},
        {"E-Technik/Elektronik", "E-Technik/Elektronik", "1796"},
        {"name twice in second part", "Kulturtechnik", "2587"},
        {"MBIO-P", "MBIO-P", "2516"},
        {"PH-LÜ", "ph-lü", "2459"},
        {"UMGMT", "UMGMT", "2306"},
        {"name among irregular ids", "Betriebswirtschaftliche Zusammenhänge", "2705"},
        {"last of first part", "KODES", "1976"},
        {"first of second part", "KOMT", "1977"},
        {"last regular id", "V-BET", "2691"},
        {"first irregular id", "BA-MF", "2693"},
        {"last row", "Mod-Illu", "2745"},
        {"last row upper", "MOD-ILLU", "2745"},
        {"key with blank and umlaut", "g_proz ü", "2720"},
        {"key with inner blank", "LABMET I", "2523"},
        {"empty", "", ""},
        {"trailing blank", "E ", ""},
        {"leading blank", " E", ""},
        {"prefix of a key", "KOD", ""},
        {"unknown", "XYZ", ""},
    });
}

void TestKeyTables::convertFach() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(KeyTables::ConvertFach(input), expected);
}

void TestKeyTables::countryList() {
    const auto rows = keytables::countryRows();
    QCOMPARE(rows.size(), std::size_t{207});
    QSet<QString> keys;
    int fullNames = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // The ids run from 1 without gaps and follow the row position, so the row at index 65 has
        // id 66, the one for Sambia.
        QCOMPARE(text(row.id), QString::number(i + 1));
        const QString statisticsKey = text(row.statisticsKey);
        // The row id is passed as the failure message, to show which country broke the rule.
        QVERIFY2(statisticsKey.size() == 3 && Converters::IsNumeric(statisticsKey), row.id);
        QVERIFY(*row.name != '\0');
        // A country without a separate full name leaves that field empty. Repeating the name there
        // would also trip the duplicate check below.
        QVERIFY2(text(row.fullName) != text(row.name), row.id);
        if (*row.fullName != '\0')
            ++fullNames;
        // No text may match two rows, or the result would depend on the order of the map.
        for (const char* k : {row.statisticsKey, row.name, row.fullName}) {
            // Empty full names are common to many rows and would count as duplicates of each
            // other.
            if (*k == '\0')
                continue;
            // Compared in lower case, as the lookup ignores case: two names differing only in case
            // would still collide.
            const QString key = Converters::AnsiLower(text(k));
            QVERIFY2(!keys.contains(key), k);
            keys.insert(key);
        }
    }
    QCOMPARE(fullNames, 33);
}

// After the variant rows comes one row per country in id order, keyed by its full name (or
// its name), optionally followed by one extra code with the same statistics key.
void TestKeyTables::nationalityRowsFollowCountryList() {
    // The expected size is the sum of three groups: 35 variants, 207 country rows and 53 extra
    // codes make 295.
    const auto rows = keytables::nationalityRows();
    QCOMPARE(rows.size(), std::size_t{295});
    const std::size_t variants = 35;
    const auto countries = keytables::countryRows();
    // Must pick the same text the nationality rows use as key: the full name where there is one,
    // else the name. That is why "Russische Föderation" alone is not found by ConvertStaat.
    const auto keyOf = [](const keytables::CountryRow& c) {
        return text(*c.fullName != '\0' ? c.fullName : c.name);
    };
    // Position of the next unread row. It moves by one or two per country, depending on whether an
    // extra code follows.
    std::size_t at = variants;
    int extraCodes = 0;
    for (std::size_t c = 0; c < countries.size(); ++c) {
        // Guards the index below: with too few rows the test ends here instead of reading past the
        // end.
        QVERIFY(at < rows.size());
        QCOMPARE(text(rows[at].key), keyOf(countries[c]));
        QCOMPARE(text(rows[at].statisticsKey), text(countries[c].statisticsKey));
        ++at;
        const bool lastCountry = c + 1 == countries.size();
        // A row that is not the next country's must be an extra code of the current one. After the
        // last country there is no next key to compare with, so a remaining row counts as its
        // extra code; testing lastCountry first also keeps c + 1 inside the list.
        if (at < rows.size() && (lastCountry || text(rows[at].key) != keyOf(countries[c + 1]))) {
            QCOMPARE(text(rows[at].statisticsKey), text(countries[c].statisticsKey));
            ++extraCodes;
            ++at;
        }
    }
    // Nothing may be left over: a second extra code for the last country, for instance, would
    // remain unread.
    QCOMPARE(at, rows.size());
    QCOMPARE(extraCodes, 53);
    for (std::size_t i = 0; i < variants; ++i) {
        const QString key = text(rows[i].key);
        // Holds only for keys written in lower case, which sets the variants apart from country
        // rows such as "Türkei".
        QCOMPARE(Converters::AnsiLower(key), key);
    }
}

void TestKeyTables::languageList() {
    const auto rows = keytables::languageRows();
    QCOMPARE(rows.size(), std::size_t{14});
    QCOMPARE(text(rows.front().code), QStringLiteral("E"));
    QCOMPARE(text(rows.back().code), QStringLiteral("D"));
}

void TestKeyTables::subjectIds() {
    const auto rows = keytables::subjectRows();
    QCOMPARE(rows.size(), std::size_t{1197});
    QCOMPARE(keytables::subjectFirstPartSize(), std::size_t{447});
    QCOMPARE(rows.size() - keytables::subjectFirstPartSize(), std::size_t{750});
    // Index 446 is the last row of the first part and 447 the first of the second. A row slipping
    // over this border would change which duplicate wins.
    QCOMPARE(text(rows[446].key), QStringLiteral("KODES"));
    QCOMPARE(text(rows[446].id), QStringLiteral("1976"));
    QCOMPARE(text(rows[447].key), QStringLiteral("KOMT"));
    QCOMPARE(text(rows[447].id), QStringLiteral("1977"));

    // n counts rows from 1: row 1 has id 1530, row 447 has 1976 and row 1162 has 2691. The ids run
    // on across the border between the parts.
    for (std::size_t n = 1; n <= 1162; ++n)
        QCOMPARE(text(rows[n - 1].id), QString::number(1529 + n));

    // The last 35 rows in table order; with the 1162 regular ones they make up the 1197.
    const QStringList irregular = {"2693", "2705", "2707", "2708", "2709", "2710", "2711",
                                   "2712", "2713", "2714", "2720", "2722", "2723", "2724",
                                   "2725", "2726", "2727", "2728", "2729", "2730", "2731",
                                   "2732", "2733", "2734", "2735", "2736", "2737", "2738",
                                   "2739", "2740", "2741", "2742", "2743", "2744", "2745"};
    QCOMPARE(irregular.size(), 35);
    for (qsizetype i = 0; i < irregular.size(); ++i)
        QCOMPARE(text(rows[1162 + static_cast<std::size_t>(i)].id), irregular[i]);

    // Every id from 1530 to 2745 exists exactly once, except the stated gaps.
    QSet<int> gaps = {2692, 2706, 2721};
    for (int id = 2694; id <= 2704; ++id)
        gaps.insert(id);
    for (int id = 2715; id <= 2719; ++id)
        gaps.insert(id);
    QSet<int> seen;
    for (const auto& row : rows) {
        const int id = text(row.id).toInt();
        QVERIFY2(!seen.contains(id), row.id);
        seen.insert(id);
    }
    // The two sides must differ: an id is either present or a stated gap, never both and never
    // neither. The range spans 1216 numbers, and 19 gaps leave 1197.
    for (int id = 1530; id <= 2745; ++id)
        QVERIFY2(seen.contains(id) != gaps.contains(id), qPrintable(QString::number(id)));
    // Together with the loop above this excludes ids outside the range, which the loop itself
    // would not notice.
    QCOMPARE(seen.size(), 1197);
}

// Every key and name of every table, as written and lower-cased, gives what a scan of the rows
// gives: catches rows the maps lost and a wrong order of filling.
void TestKeyTables::lookupsAgreeWithRowScan() {
    // The expected value comes from a scan and not from the row at hand, since a later row with
    // the same text may override it.
    for (const auto& row : keytables::nationalityRows()) {
        for (const QString& in : {text(row.key), text(row.key).toUpper()})
            QCOMPARE(KeyTables::ConvertStaat(in), scanNationality(in));
    }
    // The row's own id can be expected directly, because countryList makes sure that no text
    // belongs to two countries.
    for (const auto& row : keytables::countryRows()) {
        for (const char* k : {row.statisticsKey, row.name, row.fullName}) {
            if (*k != '\0')
                QCOMPARE(KeyTables::ConvertStaatId(Converters::AnsiLower(text(k))), text(row.id));
        }
    }
    // A language name must convert to itself, so a value already converted can pass through again
    // unchanged.
    for (const auto& row : keytables::languageRows()) {
        QCOMPARE(KeyTables::ConvertSprache(text(row.code)), text(row.name));
        QCOMPARE(KeyTables::ConvertSprache(text(row.name)), text(row.name));
    }
    // Subject texts recur, within a part as well as across the two, so the scan decides which id
    // is right.
    for (const auto& row : keytables::subjectRows()) {
        for (const char* k : {row.key, row.name, row.longName}) {
            if (*k == '\0')
                continue;
            for (const QString& in : {text(k), Converters::AnsiLower(text(k))})
                QCOMPARE(KeyTables::ConvertFach(in), scanSubject(in));
        }
    }
}

// No application object is created; the tests only call functions on text.
QTEST_APPLESS_MAIN(TestKeyTables)
#include "test_keytables.moc"
