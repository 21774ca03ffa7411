// The company file: header, layout, the chamber flag, the country id, cleaned values and the
// substitute line, written through the export driver from a real database.
#include "ExportRun.h"
#include "TestDatabase.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each name is followed by "~", the last one too, which is why the lines end in a separator.
// fieldOf() finds a field by the position of its name in this text, so a column added, moved or
// renamed here changes what the cases in fields_data() read.
const QString Header = QStringLiteral(
    "FirmaId~FirmenName1~FirmenName2~FirmenName3~Strasse~PLZ~Bemerkung~ArbeitsamtsBez~IHKJN~Ort~"
    "Ortsteil~Postfach~PLZ_Postfach~Land~AusbilderJN~TelefonZentrale~TelefaxZentrale~eMail~"
    "VerlagJN~LieferantJN~SchuleJN~KammerJN~FoerderVerJN~sonstigeJN~InternetAdresse~"
    "SuchbegriffName~SuchbegriffBran~Anrede~NameFirmenleite~DruchwahlLeiter~NameAusbil1~"
    "DurchwahlAB1~NameAusbil2~DurchwahlAB2~NameAusbil3~DurchwahlAB3~NameAusbil4~DurchwahlAB4~"
    "NameAusbil5~DurchwahlAB5~BemLeiter~BemAusb1~BemAusb2~BemAusb3~BemAusb4~BemAusb5~"
    "WL_WERTELISTE_ID5~KB_KAMMERBEZIRK_ID~SG_STAATSANGEH_ID~");

// A company at its own address; kammer and lkz are SQL expressions (NULL, a literal, ...).
QStringList company(int id, const QString& name, const QString& kammer, const QString& lkz,
                    const QString& www = QStringLiteral("NULL")) {
    // The two rows are joined by the number 100 + id: company 4 points to address 104. All four
    // text arguments are pasted in as SQL expressions, so a literal has to bring its own quotes,
    // as in "'Kfz'". Address columns that are not listed, such as tel_1 or s_gem_kz, stay NULL.
    return {QStringLiteral("insert into betrieb (bt_id, id_hauptadresse, name_1, name_2, "
                           "s_betriebsart, s_kammer) values (%1, %2, %3, NULL, 'A', %4)")
                .arg(id)
                .arg(100 + id)
                .arg(name, kammer),
            QStringLiteral("insert into adresse (ad_id, name_1, strasse, plz, ort, lkz, www) "
                           "values (%1, 'Adressname', 'Weg 1', '79098', 'Freiburg', %2, %3)")
                .arg(100 + id)
                .arg(lkz, www)};
}

// Binds the three-argument overload to Header, so that a case can name its column instead of
// counting separators.
QString fieldOf(const QString& line, const QString& column) {
    return fieldOf(Header, line, column);
}

} // namespace

// initTestCase() exports once and fills lines_ and lineById_; the slots after it only read them.
// substituteLineForMissingColumn() is the exception: it builds a database of its own and compares
// the fresh export directly.
class TestCompanies : public QObject {
    Q_OBJECT

    QTemporaryDir out_;
    // Index 0 is the header line, the company lines follow.
    QStringList lines_;
    // Data lines by their first field, the company id. A repeated id would overwrite the earlier
    // line, which is why everyLineHasItsShape() compares the number of keys as well.
    QHash<QString, QString> lineById_;

    // Both exports of this class go to the same directory. The result is held in memory, so the
    // later export leaves lines_ as it was.
    QStringList exportFrom(const TestDatabase& db) {
        return exportTable(db, QStringLiteral("betrieb"), out_.path());
    }

private slots:
    void initTestCase();
    void header();
    void fullLine();
    void fields_data();
    void fields();
    void everyLineHasItsShape();
    void substituteLineForMissingColumn();
};

void TestCompanies::initTestCase() {
    // Without the directory no export can be written; a failure in initTestCase() makes Qt Test
    // skip the other slots.
    QVERIFY(out_.isValid());
    QStringList statements;
    // The full line: every column filled, and the address's name_1 must not win over the
    // company's.
    statements << QStringLiteral(
                      "insert into betrieb (bt_id, id_hauptadresse, name_1, name_2, "
                      "s_betriebsart, s_kammer) values (1, 10, 'Müller GmbH', 'Werk Süd', "
                      "'A', NULL)")
               << QStringLiteral(
                      "insert into adresse (ad_id, name_1, strasse, plz, ort, s_gem_kz, lkz, "
                      "tel_1, telefax, email, www) values (10, 'Adressname', 'Hauptstraße "
                      "12a', '79098', 'Freiburg', 'Wiehre', 'Deutschland', '0761 1', "
                      "'0761 2', 'info@mueller.de', 'www.mueller.de')");
    // Companies 2 to 5 each combine one chamber value with one country text. Company 5 also
    // carries a CR LF in its name, built by SQLite from char(13) and char(10), and a "~" in its
    // web address.
    statements << company(2, QStringLiteral("'IHK Betrieb'"), QStringLiteral("'IHK'"),
                          QStringLiteral("'000'"))
               << company(3, QStringLiteral("'Zwölf'"), QStringLiteral("'12'"),
                          QStringLiteral("NULL"))
               << company(4, QStringLiteral("'Kfz'"), QStringLiteral("''"), QStringLiteral("'D'"))
               << company(5, QStringLiteral("'Zeile' || char(13) || char(10) || 'zwei'"),
                          QStringLiteral("'HWK 3'"), QStringLiteral("'Türkei'"),
                          QStringLiteral("'http://x.de/~firma'"))
               // no address: not exported
               << QStringLiteral("insert into betrieb (bt_id, id_hauptadresse, name_1) values "
                                 "(6, 999, 'Ohne Adresse')");
    const TestDatabase db = TestDatabase::sqlite(QStringLiteral("companies"), statements);
    lines_ = exportFrom(db);
    QVERIFY(!lines_.isEmpty());
    // Skips the header and takes the text before the first "~" as the key, so "1~Müller GmbH~..."
    // is stored under "1".
    for (const QString& line : lines_.mid(1))
        lineById_.insert(line.section(u'~', 0, 0), line);
}

// The first comparison ties the export to Header; the length and the separator count then pin
// Header itself, so that an accidental edit of the long literal is noticed.
void TestCompanies::header() {
    QCOMPARE(lines_.first(), Header);
    QCOMPARE(Header.size(), 562);
    QCOMPARE(Header.count(u'~'), 49);
}

// The web address is field 25 of 49. The 24 separators after it close that field and the 23 empty
// fields 26 to 48; "118~" is then the last field with its own separator. The street stays in one
// piece, with its house number.
void TestCompanies::fullLine() {
    QCOMPARE(lineById_.value(QStringLiteral("1")),
             QStringLiteral("1~Müller GmbH~Werk Süd~~Hauptstraße 12a~79098~~~~Freiburg~Wiehre~~~"
                            "118~1~0761 1~0761 2~info@mueller.de~~~~1~~~www.mueller.de") +
                 QString(24, u'~') + QStringLiteral("118~"));
}

// Each row names a company by id, one column of its line and the text expected there.
void TestCompanies::fields_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    // The chamber flag: digits only, the empty text included, give "1".
    QTest::newRow("no chamber") << "1"
                                << "KammerJN"
                                << "1";
    QTest::newRow("chamber IHK") << "2"
                                 << "KammerJN"
                                 << "0";
    QTest::newRow("chamber 12") << "3"
                                << "KammerJN"
                                << "1";
    // Company 4 stores an empty text where company 1 stores NULL; both give the same flag.
    QTest::newRow("chamber empty text") << "4"
                                        << "KammerJN"
                                        << "1";
    // A digit somewhere in the value is not enough: the letters and the blank make it "0".
    QTest::newRow("chamber HWK 3") << "5"
                                   << "KammerJN"
                                   << "0";
    // The country id of the address's lkz; what the table does not know stays empty.
    QTest::newRow("lkz Deutschland") << "1"
                                     << "Land"
                                     << "118";
    // The code "000" and the name "Deutschland" lead to the same id.
    QTest::newRow("lkz 000") << "2"
                             << "Land"
                             << "118";
    QTest::newRow("lkz empty") << "3"
                               << "Land"
                               << "";
    // "D" is not among the known texts, so the field is empty rather than 118.
    QTest::newRow("lkz plate code") << "4"
                                    << "Land"
                                    << "";
    QTest::newRow("lkz Tuerkei") << "5"
                                 << "Land"
                                 << "22";
    // Constants, also for a company with hardly any address data.
    QTest::newRow("trainer flag") << "3"
                                  << "AusbilderJN"
                                  << "1";
    QTest::newRow("nationality") << "3"
                                 << "SG_STAATSANGEH_ID"
                                 << "118";
    // A line break inside a value is deleted, "~" becomes "-": neither splits the line.
    QTest::newRow("line break") << "5"
                                << "FirmenName1"
                                << "Zeilezwei";
    QTest::newRow("tilde") << "5"
                           << "InternetAdresse"
                           << "http://x.de/-firma";
}

void TestCompanies::fields() {
    QFETCH(QString, id);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    // QHash::value() returns an empty string for an unknown id, so a case that expects an empty
    // field needs this check to prove that its line exists.
    QVERIFY2(lineById_.contains(id), qPrintable(id));
    QCOMPARE(fieldOf(lineById_.value(id), column), expected);
}

void TestCompanies::everyLineHasItsShape() {
    // Five companies with an address, one line each; the one without an address is left out.
    QCOMPARE(lines_.size(), 6);
    // Six lines less the header are five, and five different keys show that no company was written
    // twice.
    QCOMPARE(QStringList(lineById_.keys()).size(), 5);
    QVERIFY(!lineById_.contains(QStringLiteral("6")));
    for (const QString& line : lines_) {
        // The header is checked too. A "~" left inside a value would raise the count, and a line
        // break would cut one line into two short ones.
        QCOMPARE(line.count(u'~'), 49);
        QVERIFY(line.endsWith(u'~'));
    }
}

void TestCompanies::substituteLineForMissingColumn() {
    // The column is renamed after the inserts, so both rows exist but s_kammer can no longer be
    // read. The expected lines are 49 bare separators: even the company id is missing, and lines
    // like these could not be told apart through lineById_.
    QStringList statements =
        company(1, QStringLiteral("'Eins'"), QStringLiteral("'1'"), QStringLiteral("'000'"));
    statements << company(2, QStringLiteral("'Zwei'"), QStringLiteral("'2'"),
                          QStringLiteral("'000'"))
               << QStringLiteral("alter table betrieb rename column s_kammer to kammer");
    const TestDatabase broken =
        TestDatabase::sqlite(QStringLiteral("companiesNoKammer"), statements);
    // Every row still yields its one line; the export goes on behind a failed row.
    QCOMPARE(exportFrom(broken), QStringList({Header, QString(49, u'~'), QString(49, u'~')}));
}

// Starts a QCoreApplication without any GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestCompanies)
#include "test_companies.moc"
