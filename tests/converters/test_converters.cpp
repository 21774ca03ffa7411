/*
 * Checks the text conversions in Converters one by one against tables of inputs and expected
 * results. A slot ending in _data fills the table, and Qt Test then runs the slot of the same name
 * once per row, which fetches its columns by name and compares. Nothing is shared between the
 * slots, so they can run alone and in any order. Many rows sit at the edges: empty text, stray
 * blanks, other letter case and characters outside ASCII. Invalid dates have a table of their own,
 * because there the expected outcome is a ConversionError and not a text.
 */
#include "Converters.h"

#include <QHash>
#include <QTest>

#include <functional>

// Qt Test pairs the slots by name, so a test and its table have to be renamed together. Both must
// stay private slots to be found.
class TestConverters : public QObject {
    Q_OBJECT

private slots:
    void digitTest_data();
    void digitTest();
    void streetSplit_data();
    void streetSplit();
    void removeLineBreaks_data();
    void removeLineBreaks();
    void formatDate_data();
    void formatDate();
    void formatDateRejects_data();
    void formatDateRejects();
    void codeMaps_data();
    void codeMaps();
    void defaultIfEmpty_data();
    void defaultIfEmpty();
    void ansiLower_data();
    void ansiLower();
};

// Only the characters 0 to 9 count. Signs, decimal separators and blanks make a text non-numeric,
// and nothing is trimmed first.
void TestConverters::digitTest_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");

    // The empty text holds no character that is not a digit, so it counts as numeric. The KammerJN
    // cases of the company test expect the same of an empty chamber value.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("leading zeros") << QStringLiteral("000123") << true;
    QTest::newRow("all ten digits") << QStringLiteral("0123456789") << true;
    QTest::newRow("trailing blank") << QStringLiteral("163 ") << false;
    QTest::newRow("leading blank") << QStringLiteral(" 163") << false;
    QTest::newRow("sign") << QStringLiteral("-1") << false;
    QTest::newRow("plus") << QStringLiteral("+1") << false;
    QTest::newRow("point") << QStringLiteral("1.5") << false;
    QTest::newRow("comma") << QStringLiteral("1,5") << false;
    QTest::newRow("letter at end") << QStringLiteral("12a") << false;
    QTest::newRow("letter in middle") << QStringLiteral("1a2") << false;
    QTest::newRow("letter only") << QStringLiteral("D") << false;
    QTest::newRow("superscript two") << QStringLiteral("1²") << false;
    // QChar::isDigit() accepts these digits and the fullwidth ones below, so a check built on it
    // would fail both rows.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << false;
    QTest::newRow("fullwidth digits") << QStringLiteral("\uFF11\uFF12") << false;
}

// The same row serves both functions: NumericFlag() has to be the "1" or "0" form of what
// IsNumeric() answers.
void TestConverters::digitTest() {
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(Converters::IsNumeric(text), numeric);
    QCOMPARE(Converters::NumericFlag(text), numeric ? QStringLiteral("1") : QStringLiteral("0"));
}

// The line is cut directly before its first ASCII digit and nothing is trimmed, so the street
// keeps its trailing blank. In every row the two parts joined give the line back.
void TestConverters::streetSplit_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("number");

    QTest::newRow("street and number") << QStringLiteral("Hauptstraße 12a")
                                       << QStringLiteral("Hauptstraße ") << QStringLiteral("12a");
    QTest::newRow("no digit") << QStringLiteral("Am Markt") << QStringLiteral("Am Markt")
                              << QString();
    // With the digit at the very start the street is empty and the whole line becomes the number
    // part.
    QTest::newRow("starts with digit")
        << QStringLiteral("7 Bergweg") << QString() << QStringLiteral("7 Bergweg");
    QTest::newRow("only first digit splits")
        << QStringLiteral("Weg 3, Haus 2 ") << QStringLiteral("Weg ")
        << QStringLiteral("3, Haus 2 ");
    // The cut does not look for the last word: the digits of "B27" already end the street after
    // "B".
    QTest::newRow("digit inside name")
        << QStringLiteral("B27-Allee 4") << QStringLiteral("B") << QStringLiteral("27-Allee 4");
    QTest::newRow("empty") << QString() << QString() << QString();
    // U+0663 is a digit in Unicode, but as in digitTest_data() only 0 to 9 count, so the line
    // stays whole.
    QTest::newRow("non-ascii digit is no digit")
        << QStringLiteral("Weg \u0663") << QStringLiteral("Weg \u0663") << QString();
}

void TestConverters::streetSplit() {
    QFETCH(QString, line);
    QFETCH(QString, street);
    QFETCH(QString, number);
    QCOMPARE(Converters::StreetPart(line), street);
    QCOMPARE(Converters::HouseNumberPart(line), number);
}

// Breaks are deleted and not replaced by a blank, so the words on either side join. Other white
// space is kept, at the ends as well.
void TestConverters::removeLineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("crlf, cr and lf") << QStringLiteral("a\r\nb\rc\nd") << QStringLiteral("abcd");
    // CR and LF are removed in either order, so the conversion cannot depend on finding the pair
    // "\r\n".
    QTest::newRow("lf before cr") << QStringLiteral("a\n\rb") << QStringLiteral("ab");
    QTest::newRow("only breaks") << QStringLiteral("\r\n\r\n") << QString();
    QTest::newRow("tabs and blanks stay")
        << QStringLiteral(" a\tb \r\n") << QStringLiteral(" a\tb ");
    QTest::newRow("no break") << QStringLiteral("Titel") << QStringLiteral("Titel");
}

void TestConverters::removeLineBreaks() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Converters::RemoveLineBreaks(text), expected);
}

// The result has the day without a leading zero but the month with two digits: "05.03.2001"
// becomes "5.03.2001".
void TestConverters::formatDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Only the empty text passes through without a date; a single blank is refused, see
    // formatDateRejects_data().
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("single-digit day")
        << QStringLiteral("05.03.2001") << QStringLiteral("5.03.2001");
    QTest::newRow("two-digit day") << QStringLiteral("31.12.1999") << QStringLiteral("31.12.1999");
    QTest::newRow("first of august") << QStringLiteral("01.08.2005") << QStringLiteral("1.08.2005");
    QTest::newRow("leap day") << QStringLiteral("29.02.2004") << QStringLiteral("29.02.2004");
    // The time is left out of the result but still has to be valid: "01.08.2005 25:00:00" is
    // refused below.
    QTest::newRow("time dropped") << QStringLiteral("07.11.2010 13:45:09")
                                  << QStringLiteral("7.11.2010");
    QTest::newRow("time without seconds")
        << QStringLiteral("07.11.2010 08:05") << QStringLiteral("7.11.2010");
    // Input may lack the leading zeros. The month gets its zero back, so "1.8.2005" and
    // "01.08.2005" give the same text.
    QTest::newRow("unpadded day and month")
        << QStringLiteral("1.8.2005") << QStringLiteral("1.08.2005");
}

void TestConverters::formatDate() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Converters::FormatDate(text), expected);
}

// Covers texts of the wrong form as well as well-formed dates that are not in the calendar, such
// as 29.02.2005. Blanks before the date and text behind it are not skipped.
void TestConverters::formatDateRejects_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("word") << QStringLiteral("unbekannt");
    QTest::newRow("blank") << QStringLiteral(" ");
    QTest::newRow("iso order") << QStringLiteral("2005-08-01");
    QTest::newRow("no such day") << QStringLiteral("31.02.2005");
    QTest::newRow("no leap year") << QStringLiteral("29.02.2005");
    QTest::newRow("month 13") << QStringLiteral("01.13.2005");
    QTest::newRow("leading blank") << QStringLiteral(" 01.08.2005");
    QTest::newRow("trailing text") << QStringLiteral("01.08.2005x");
    QTest::newRow("bad time") << QStringLiteral("01.08.2005 25:00:00");
    QTest::newRow("two-digit year") << QStringLiteral("01.08.05");
}

void TestConverters::formatDateRejects() {
    QFETCH(QString, text);
    // Caught by hand instead of with QVERIFY_THROWS_EXCEPTION, because the message has to be
    // examined too.
    try {
        Converters::FormatDate(text);
        // Reached only when the text was accepted; without it such a row would pass.
        QFAIL("no ConversionError");
    } catch (const ConversionError& e) {
        // The builder catches it; the message names the offending text.
        QVERIFY2(e.message().contains(text), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("kein gültiges Datum")));
    }
}

using Convert = std::function<QString(const QString&)>;

// One table serves six converters. The first column is a name that codeMaps() looks up in its
// hash, so a new converter needs an entry there as well as rows here.
void TestConverters::codeMaps_data() {
    QTest::addColumn<QString>("converter");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char* converter;
        QString code;
        QString expected;
    };
    // Codes match exactly, in letter case and blanks. What happens to any other code differs:
    // Konfession, StatusCode and Sorgerecht hand it back unchanged, Anrede gives "Frau" for
    // everything but "H", Geschlecht gives "0" for everything but "w" and "F", and NormalizeAnrede
    // falls back to "H". The empty text is a case of its own: Konfession turns it into "OA", while
    // NormalizeAnrede leaves it empty instead of giving "H".
    const Case cases[] = {
        {"Konfession", "", "OA"},       {"Konfession", "ISL", "IS"},
        {"Konfession", "ALE", "IS"},    {"Konfession", "SYR", "GRO"},
        {"Konfession", "SO", "KE"},     {"Konfession", "RK", "RK"},
        {"Konfession", "EV", "EV"},     {"Konfession", "isl", "isl"},
        {"Konfession", "ISL ", "ISL "}, {"Konfession", " ", " "},

        {"Anrede", "H", "Herr"},        {"Anrede", "F", "Frau"},
        {"Anrede", "h", "Frau"},        {"Anrede", "", "Frau"},
        {"Anrede", "H ", "Frau"},

        {"NormalizeAnrede", "HF", "F"}, {"NormalizeAnrede", "ZF", "F"},
        {"NormalizeAnrede", "ZH", "H"}, {"NormalizeAnrede", "FA", ""},
        {"NormalizeAnrede", "F", "F"},  {"NormalizeAnrede", "H", "H"},
        {"NormalizeAnrede", "XY", "H"}, {"NormalizeAnrede", "fa", "H"},
        {"NormalizeAnrede", "f", "H"},  {"NormalizeAnrede", " ", "H"},
        {"NormalizeAnrede", "", ""},

        {"Geschlecht", "m", "0"},       {"Geschlecht", "w", "1"},
        {"Geschlecht", "F", "1"},       {"Geschlecht", "H", "0"},
        {"Geschlecht", "M", "0"},       {"Geschlecht", "W", "0"},
        {"Geschlecht", "f", "0"},       {"Geschlecht", "w ", "0"},
        {"Geschlecht", "", "0"},

        {"StatusCode", "LP", "L"},      {"StatusCode", "LE", "L"},
        {"StatusCode", "UN", "H"},      {"StatusCode", "VH", "V"},
        {"StatusCode", "VW", "VW"},     {"StatusCode", "lp", "lp"},
        {"StatusCode", "", ""},

        {"Sorgerecht", "M", "1"},       {"Sorgerecht", "V", "1"},
        {"Sorgerecht", "E", "1"},       {"Sorgerecht", "H", "1"},
        {"Sorgerecht", "B", "1"},       {"Sorgerecht", "VW", "1"},
        {"Sorgerecht", "PF", "1"},      {"Sorgerecht", "VO", "1"},
        {"Sorgerecht", "S", "S"},       {"Sorgerecht", "m", "m"},
        {"Sorgerecht", "VW ", "VW "},   {"Sorgerecht", "0", "0"},
        {"Sorgerecht", "", ""},
    };
    for (const Case& c : cases) {
        // The row name puts the code in quotes, as in Konfession("ISL "), so a trailing blank or
        // an empty code is visible in a failure report.
        QTest::addRow("%s(\"%s\")", c.converter, qPrintable(c.code))
            << QString::fromLatin1(c.converter) << c.code << c.expected;
    }
}

void TestConverters::codeMaps() {
    // Static because this slot runs once per row; the hash is built on the first run only.
    static const QHash<QString, Convert> converters = {
        {QStringLiteral("Konfession"), Converters::ConvertKonfession},
        {QStringLiteral("Anrede"), Converters::ConvertAnrede},
        {QStringLiteral("NormalizeAnrede"), Converters::NormalizeAnredeCode},
        {QStringLiteral("Geschlecht"), Converters::ConvertGeschlecht},
        {QStringLiteral("StatusCode"), Converters::ConvertStatusCode},
        {QStringLiteral("Sorgerecht"), Converters::SorgerechtFlag},
    };
    QFETCH(QString, converter);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    // For an unknown name value() would return an empty std::function, and calling that throws
    // std::bad_function_call. This check reports the misspelt name instead.
    QVERIFY(converters.contains(converter));
    QCOMPARE(converters.value(converter)(code), expected);
}

// The fallback replaces only a value of length zero. A blank counts as a value and is kept, so
// nothing is trimmed here either.
void TestConverters::defaultIfEmpty_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");

    QTest::newRow("value kept") << QStringLiteral("MUE") << QStringLiteral("17")
                                << QStringLiteral("MUE");
    QTest::newRow("empty value") << QString() << QStringLiteral("17") << QStringLiteral("17");
    QTest::newRow("both empty") << QString() << QString() << QString();
    QTest::newRow("blank is a value")
        << QStringLiteral(" ") << QStringLiteral("17") << QStringLiteral(" ");
}

void TestConverters::defaultIfEmpty() {
    QFETCH(QString, value);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    QCOMPARE(Converters::DefaultIfEmpty(value, fallback), expected);
}

// Lowers the letters of code page 1252 and no others. QString::toLower() would also change the
// Latin Extended, Cyrillic, Greek and fullwidth rows, which have to stay as they are.
void TestConverters::ansiLower_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ascii") << QStringLiteral("AZaz09-_ .") << QStringLiteral("azaz09-_ .");
    QTest::newRow("umlauts") << QStringLiteral("ÄÖÜäöüß") << QStringLiteral("äöüäöüß");
    QTest::newRow("latin-1 range ends") << QStringLiteral("ÀÞ") << QStringLiteral("àþ");
    QTest::newRow("accents") << QStringLiteral("ÉÔÇÑ") << QStringLiteral("éôçñ");
    // U+00D7 lies among the capital letters of Latin-1, and 32 places on is the division sign
    // U+00F7. Shifting the whole range by 32 would turn one into the other.
    QTest::newRow("multiplication sign stays") << QStringLiteral("×") << QStringLiteral("×");
    QTest::newRow("division sign stays") << QStringLiteral("÷") << QStringLiteral("÷");
    // These four capitals lie outside the Latin-1 range, so they need a mapping of their own; the
    // last one leads back into it, to U+00FF.
    QTest::newRow("code page 1252 extras") << QStringLiteral("ŠŒŽŸ") << QStringLiteral("šœžÿ");
    QTest::newRow("latin extended stays") << QStringLiteral("ĀŁİ") << QStringLiteral("ĀŁİ");
    QTest::newRow("cyrillic stays") << QStringLiteral("ДЖ") << QStringLiteral("ДЖ");
    QTest::newRow("greek stays") << QStringLiteral("ΣΑ") << QStringLiteral("ΣΑ");
    QTest::newRow("fullwidth stays") << QStringLiteral("\uFF21") << QStringLiteral("\uFF21");
    QTest::newRow("empty") << QString() << QString();
}

void TestConverters::ansiLower() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Converters::AnsiLower(text), expected);
}

// No application object is created; the conversions work on strings alone.
QTEST_APPLESS_MAIN(TestConverters)
#include "test_converters.moc"
