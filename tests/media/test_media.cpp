// The media file: header, layout, duplicate titles, publisher and author lookups, the status
// default and the substitute line, written through the export driver from a real database.
#include "ExportRun.h"
#include "OVD.h"
#include "QueryDataSet.h"
#include "TestDatabase.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each name is closed by a separator, the last one too, so the header holds 26 of them while a
// record line holds 25. Fields are looked up by these names, so a renamed column must also be
// changed in the rows of fields_data.
const QString Header = QStringLiteral(
    "InventarNr~Titel~Untertitel~Medienart~Medienkategorie~Verlagsname~Verlagsort~Herausgeber~"
    "Autor~Signatur~Copyright~ISBN~ISSN~Erscheinungsjahr~Erscheinungsweise~Sprache~Format~"
    "Seitenzahl~Serie~Band~Heft~Ausgabe~Jahrgang~Zusammenfassung~Bemerkung~Status~");

// A medium with plain values in the columns that no case here is about; titel, id_verlag and
// s_leihstatus are SQL expressions.
QString medium(int arId, const QString& nummer, const QString& titel,
               const QString& verlag = QStringLiteral("NULL"),
               const QString& status = QStringLiteral("NULL")) {
    return QStringLiteral("insert into artikel (ar_id, artikelnummer, titel, unter_titel, "
                          "s_typ_medien, s_art_gruppe_1, id_verlag, signatur, isbn_nummer, "
                          "jahr_erstauflage, seitenzahl, s_leihstatus) values (%1, '%2', %3, "
                          "'Untertitel', 'BU', 'ROM', %4, 'S1', '978-3', '1900', '99', %5)")
        .arg(arId)
        .arg(nummer, titel, verlag, status);
}

// Enters only the link from a medium to a key. The name comes from a schluessel row with the same
// group and key, which a case must insert itself; M-030 leaves that row out on purpose.
QString autor(int arId, const QString& gruppe, const QString& schluessel) {
    return QStringLiteral("insert into artikel_info (ar_id, info_gruppe, s_typ_arin) values "
                          "(%1, '%2', '%3')")
        .arg(arId)
        .arg(gruppe, schluessel);
}

// The publishers: 50 with its address, 51 whose address row is missing.
const QStringList Verlage = {
    QStringLiteral("insert into betrieb (bt_id, id_hauptadresse, name_1) values (50, 60, "
                   "'Reclam Verlag')"),
    QStringLiteral("insert into adresse (ad_id, name_1, ort) values (60, 'Adressname', "
                   "'Ditzingen')"),
    QStringLiteral("insert into betrieb (bt_id, id_hauptadresse, name_1) values (51, 61, "
                   "'Verlag ohne Ort')"),
};

// Carries the concatenation operators on both sides, so it fits between two quoted literals: 'Die'
// || char(10) || 'Pest' is a single expression for one column, and the database builds the line
// break.
QString lf() {
    return QStringLiteral(" || char(10) || ");
}

// This overload hides the three-argument one from ordinary lookup; the call still reaches it
// through argument-dependent lookup on its QString arguments.
QString fieldOf(const QString& line, const QString& column) {
    return fieldOf(Header, line, column);
}

} // namespace

// One export made in initTestCase serves header, fullLine, fields and everyLineHasItsShape, which
// only read lines_ and lineByNumber_. The last three tests build databases of their own, because
// each needs a broken schema or no connection at all.
class TestMedia : public QObject {
    Q_OBJECT

    QTemporaryDir out_;
    // The exported file with the header at index 0 and the records after it.
    QStringList lines_;
    // Record lines by their first field. A repeated number would replace the earlier line, which
    // everyLineHasItsShape notices by the size.
    QHash<QString, QString> lineByNumber_;

    QStringList exportFrom(const TestDatabase& db) {
        return exportTable(db, QStringLiteral("artikel"), out_.path());
    }

private slots:
    // Qt Test runs this slot once before the others and skips them if it fails. fields_data is not
    // a test of its own: it supplies the rows for fields.
    void initTestCase();
    void header();
    void fullLine();
    void fields_data();
    void fields();
    void everyLineHasItsShape();
    void failingTitleLookupCountsAsUnique();
    void lostConnectionEndsTitleLookup();
    void substituteLineForFailingLookup();
};

// The M-001 insert names no columns, so its 20 values must match the column order of artikel; a
// column added to that table breaks this statement. The other media go through medium(), which
// names its columns.
void TestMedia::initTestCase() {
    QVERIFY(out_.isValid());
    QStringList statements = Verlage;
    statements
        // Every column filled; the line break in buch_inhalt must not split the line.
        << QStringLiteral(
               "insert into artikel values (1, 'M-001', 'Die Räuber', 'Ein Schauspiel', 'BU', "
               "'DRA', 50, 'SCH 1', '© Reclam', '978-3-15-000015-5', '0000-0001', '1781', "
               "'160', 'Universal~Bibliothek', '15', '3', '2. Auflage', 'Kurz', 'Inhalt' || "
               "char(13) || char(10) || 'zweite Zeile', 'V')")
        << autor(1, QStringLiteral("AUTOR"), QStringLiteral("SCH"))
        << QStringLiteral("insert into schluessel values ('AUTOR', 'SCH', 'Schiller, Friedrich', "
                          "'SCH')")
        // Titles.
        << medium(2, QStringLiteral("M-002"), QStringLiteral("'Faust'"))
        << medium(3, QStringLiteral("M-003"), QStringLiteral("'Faust'"))
        << medium(4, QStringLiteral("M-004"),
                  QStringLiteral("'Zeile' || char(13) || char(10) || 'Umbruch'"))
        << medium(5, QStringLiteral("M-005"), QStringLiteral("'Die'") + lf() + "'Pest'")
        << medium(6, QStringLiteral("M-006"), QStringLiteral("'DiePest'"))
        << medium(7, QStringLiteral("M-007"), QStringLiteral("'Rock ''n'' Roll'"))
        << medium(8, QStringLiteral("M-008"), QStringLiteral("'Mutter''s Buch'"))
        << medium(9, QStringLiteral("M-009"), QStringLiteral("'Mutter''s Buch'"))
        << medium(10, QStringLiteral("M-010"), QStringLiteral("NULL"))
        << medium(11, QStringLiteral("M-011"), QStringLiteral("NULL"))
        << medium(12, QStringLiteral("M-012"), QStringLiteral("'A'") + lf() + "'B'")
        << medium(13, QStringLiteral("M-013"), QStringLiteral("'A'") + lf() + "'B'")
        // Publishers.
        << medium(20, QStringLiteral("M-020"), QStringLiteral("'Unbekannt'"), "999")
        << medium(21, QStringLiteral("M-021"), QStringLiteral("'Ohne Ort'"), "51")
        // Authors: the key must belong to group AUTOR in both tables.
        << autor(2, QStringLiteral("AUTOR"), QStringLiteral("GOE"))
        << QStringLiteral("insert into schluessel values ('LAND', 'GOE', 'Göttingen', 'G')")
        << QStringLiteral("insert into schluessel values ('AUTOR', 'GOE', 'Goethe, Johann "
                          "Wolfgang', 'G')")
        << autor(30, QStringLiteral("AUTOR"), QStringLiteral("XYZ"))
        << medium(30, QStringLiteral("M-030"), QStringLiteral("'Ohne Schlüssel'"))
        << autor(31, QStringLiteral("THEMA"), QStringLiteral("GOE"))
        << medium(31, QStringLiteral("M-031"), QStringLiteral("'Nur Thema'"))
        // Status.
        << medium(40, QStringLiteral("M-040"), QStringLiteral("'Leer'"), "NULL", "''")
        << medium(41, QStringLiteral("M-041"), QStringLiteral("'Verliehen'"), "NULL", "'V'");
    // The database is local to this function: later tests see only the lines kept in memory.
    const TestDatabase db = TestDatabase::sqlite(QStringLiteral("media"), statements);
    lines_ = exportFrom(db);
    // Stops here on an empty export, since header() calls first(), which needs at least one line.
    QVERIFY(!lines_.isEmpty());
    // The text before the first separator is the inventory number: "M-002~M-002Faust~..." is
    // stored under "M-002".
    for (const QString& line : lines_.mid(1))
        lineByNumber_.insert(line.section(u'~', 0, 0), line);
}

void TestMedia::header() {
    QCOMPARE(lines_.first(), Header);
    // Header is itself the expected value above, so its length is pinned separately: 225 letters
    // in the names plus 26 separators.
    QCOMPARE(Header.size(), 251);
    QCOMPARE(Header.count(u'~'), 26);
}

// Follows each kind of value through one record. Publisher 50 gives the name from betrieb, not
// "Adressname", and the place from address 60. The separator inside "Universal~Bibliothek" becomes
// a hyphen, as it would otherwise shift the later fields. The carriage return and line feed vanish
// without a space, giving "Inhaltzweite Zeile". Erscheinungsweise, Sprache and Format stay empty.
void TestMedia::fullLine() {
    // Jahrgang repeats Erscheinungsjahr; Herausgeber stays empty; the record line has no
    // closing separator.
    QCOMPARE(lineByNumber_.value(QStringLiteral("M-001")),
             QStringLiteral("M-001~Die Räuber~Ein Schauspiel~BU~DRA~Reclam Verlag~Ditzingen~~"
                            "Schiller, Friedrich~SCH 1~© Reclam~978-3-15-000015-5~0000-0001~1781~"
                            "~~~160~Universal-Bibliothek~15~3~2. Auflage~1781~Kurz~"
                            "Inhaltzweite Zeile~V"));
}

// Each row checks one field of one medium in the common export. QFETCH finds the columns by name
// and type, so both must agree with fields().
void TestMedia::fields_data() {
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");

    // A title that several media share carries each medium's own number in front.
    QTest::newRow("duplicate first") << "M-002"
                                     << "Titel"
                                     << "M-002Faust";
    // The second holder gets its prefix as well: neither medium counts as the original.
    QTest::newRow("duplicate second") << "M-003"
                                      << "Titel"
                                      << "M-003Faust";
    QTest::newRow("unique") << "M-001"
                            << "Titel"
                            << "Die Räuber";
    QTest::newRow("line break, unique once cleaned") << "M-004"
                                                     << "Titel"
                                                     << "ZeileUmbruch";
    // Only the title with the line break is looked up cleaned; the plain one stays as it is.
    QTest::newRow("line break, duplicate once cleaned") << "M-005"
                                                        << "Titel"
                                                        << "M-005DiePest";
    // M-006 is looked up as "DiePest", while M-005 is stored with a line break inside, so the
    // result differs between the two although both read alike once cleaned.
    QTest::newRow("plain twin of a broken title") << "M-006"
                                                  << "Titel"
                                                  << "DiePest";
    // M-012 and M-013 hold the same text with the same line break, and no medium is stored as
    // "AB". A lookup comparing only the cleaned title with stored titles would find nothing and
    // lose the prefix.
    QTest::newRow("line break, duplicate as stored") << "M-012"
                                                     << "Titel"
                                                     << "M-012AB";
    QTest::newRow("apostrophes, unique") << "M-007"
                                         << "Titel"
                                         << "Rock 'n' Roll";
    // The unique case alone proves little, because a failed lookup also counts as unique. Only the
    // prefix here shows that a title with an apostrophe was really found twice.
    QTest::newRow("apostrophes, duplicate") << "M-008"
                                            << "Titel"
                                            << "M-008Mutter's Buch";
    // Media without a title are no duplicates of each other.
    QTest::newRow("no title") << "M-010"
                              << "Titel"
                              << "";
    // Both titles are NULL; counting them as equal would put the bare number into the field.
    QTest::newRow("no title either") << "M-011"
                                     << "Titel"
                                     << "";

    QTest::newRow("publisher") << "M-001"
                               << "Verlagsort"
                               << "Ditzingen";
    QTest::newRow("no publisher: name") << "M-002"
                                        << "Verlagsname"
                                        << "";
    QTest::newRow("no publisher: place") << "M-002"
                                         << "Verlagsort"
                                         << "";
    // Publisher 999 has no row in betrieb; the id itself must not appear in the field.
    QTest::newRow("unknown publisher: name") << "M-020"
                                             << "Verlagsname"
                                             << "";
    QTest::newRow("unknown publisher: place") << "M-020"
                                              << "Verlagsort"
                                              << "";
    // Betrieb 51 points to address 61, which does not exist. The name must survive the missing
    // place.
    QTest::newRow("publisher without address: name") << "M-021"
                                                     << "Verlagsname"
                                                     << "Verlag ohne Ort";
    QTest::newRow("publisher without address: place") << "M-021"
                                                      << "Verlagsort"
                                                      << "";

    // Key GOE also exists in group LAND, entered first as "Göttingen"; a lookup by key alone could
    // return that.
    QTest::newRow("author") << "M-002"
                            << "Autor"
                            << "Goethe, Johann Wolfgang";
    QTest::newRow("author: editor empty") << "M-002"
                                          << "Herausgeber"
                                          << "";
    QTest::newRow("no author entry") << "M-003"
                                     << "Autor"
                                     << "";
    // The key XYZ has no schluessel row: the field stays empty instead of showing the key.
    QTest::newRow("author key without row") << "M-030"
                                            << "Autor"
                                            << "";
    // GOE does exist as an author key, but this medium's entry belongs to THEMA, so the group in
    // artikel_info must be checked too.
    QTest::newRow("entry of another group") << "M-031"
                                            << "Autor"
                                            << "";

    QTest::newRow("status null") << "M-002"
                                 << "Status"
                                 << "A";
    // SQLite keeps '' apart from NULL, so a default applied to NULL alone would leave this field
    // empty.
    QTest::newRow("status empty text") << "M-040"
                                       << "Status"
                                       << "A";
    QTest::newRow("status set") << "M-041"
                                << "Status"
                                << "V";
}

void TestMedia::fields() {
    QFETCH(QString, nummer);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    // value() returns an empty string for a missing key, so without this check a row expecting ""
    // would pass for a medium that was never exported.
    QVERIFY2(lineByNumber_.contains(nummer), qPrintable(nummer));
    QCOMPARE(fieldOf(lineByNumber_.value(nummer), column), expected);
}

void TestMedia::everyLineHasItsShape() {
    // One line per medium, none split by a line break, 26 fields each.
    QCOMPARE(lines_.size(), 1 + 19);
    // The 19 media are 1 to 13, 20, 21, 30, 31, 40 and 41. Equal sizes of list and hash show that
    // no number occurs twice.
    QCOMPARE(lineByNumber_.size(), 19);
    for (const QString& line : lines_.mid(1))
        QCOMPARE(line.count(u'~'), 25);
}

void TestMedia::failingTitleLookupCountsAsUnique() {
    // The title alone is not worth a lost line: a count the database refuses counts as unique.
    const TestDatabase db =
        TestDatabase::sqlite(QStringLiteral("mediaWithoutArtikel"),
                             {QStringLiteral("alter table artikel rename to artikel_alt")});
    // Here db means the namespace despite the local variable of that name: lookup before ::
    // ignores variables.
    db::QueryDataSet work;
    work.connect(db.connectionString());
    LineNotes notes;
    OVD ovd(notes);
    // The connection works but the table is gone, so the count fails; false means the title would
    // be written without a prefix.
    QVERIFY(!ovd.IsDoppelterTitel(work, QStringLiteral("Faust")));
}

void TestMedia::lostConnectionEndsTitleLookup() {
    // A lost connection is no answer about the title: it ends the export.
    db::QueryDataSet unconnected;
    LineNotes notes;
    OVD ovd(notes);
    // Unlike the refused count above, which is turned into false, this exception must reach the
    // caller.
    QVERIFY_THROWS_EXCEPTION(db::ConnectionLost,
                             ovd.IsDoppelterTitel(unconnected, QStringLiteral("Faust")));
}

void TestMedia::substituteLineForFailingLookup() {
    // Without adresse.ort the publisher lookup fails: a medium with a publisher gets the
    // substitute line; one without a publisher runs no lookup, and one whose publisher is
    // unknown has no address to look up (an empty id is not asked): both come out whole.
    QStringList statements = Verlage;
    // The rename has to come last, because the publisher inserts still name the column ort.
    statements << medium(1, QStringLiteral("M-1"), QStringLiteral("'Eins'"), "50")
               << medium(2, QStringLiteral("M-2"), QStringLiteral("'Zwei'"))
               << medium(3, QStringLiteral("M-3"), QStringLiteral("'Drei'"), "999")
               << QStringLiteral("alter table adresse rename column ort to ortsname");
    const TestDatabase broken = TestDatabase::sqlite(QStringLiteral("mediaNoOrt"), statements);
    // 25 separators make 26 empty fields, the shape of a normal record, without even the inventory
    // number.
    const QString substitute(25, u'~');
    // Comparing the whole file also fixes the position: the substitute stands where M-1 would be,
    // and the export goes on with M-2 and M-3. Their year 1900 appears twice, as Erscheinungsjahr
    // and Jahrgang, and the NULL status becomes A.
    QCOMPARE(exportFrom(broken),
             QStringList({Header, substitute,
                          QStringLiteral("M-2~Zwei~Untertitel~BU~ROM~~~~~S1~~978-3~~1900~~~~99~~~~~"
                                         "1900~~~A"),
                          QStringLiteral("M-3~Drei~Untertitel~BU~ROM~~~~~S1~~978-3~~1900~~~~99~~~~~"
                                         "1900~~~A")}));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMedia)
#include "test_media.moc"
