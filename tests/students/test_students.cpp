// The student file: header, record layout, lookups, related persons, contact slots, the
// substitute line and the filter by school, against a real SQLite database through ODBC.
#include "ExportFiles.h"
#include "ExportRun.h"
#include "OIWriteExport.h"
#include "OVD.h"
#include "QueryDataSet.h"
#include "RecordingMessenger.h"
#include "TestDatabase.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using Backend = TestDatabase::Backend;

namespace {

// 136 column names, each followed by "~", so the header line has one separator more than a record
// line, which has 135 between its 136 fields. Some names occur more than once (BundLand stands
// there four times), so the tests address fields by position and not by name. Field n in the
// comments below is index n - 1 in a split line.
const QString Header = QStringLiteral(
    "KlassenKZ~SchuelerID~Anrede~Schuelername~Namenszusatz~Vorname~Geschlecht~Strasse~HausNr~"
    "BlandWohnort~BundLand~Wohnort~Wohnortsteil~PLZ~Bild~NationKZ~Telefon~ProfilESID~HandyNr~"
    "Telefax~SchuleMail~NationKZ2~TeilnReligionIn~KonfessKnz~Geburtsort~Sprache1~Sprache2~"
    "Sprache3~SprachfoerderJN~Muttersprache~Passwort~FirmaId~BerufsNr~BerufsBezeichng~"
    "Berufsfeld~Herkunftsart~EntlassAusSchul~BeginnAusbild~EndeAusbild~AnlageDatum~DeaktivDatum~"
    "DatumEinschul~EintrittKlasse~Vorbildung~AngBildAbschlus~EntlassAusSchul~PruefungsDatum~"
    "PruefungsNote~PruefungsPunkte~PruefBestandJN~Vertragsbeginn~VorvertragJN~EStatID~"
    "ESAdresseID~ESFSFID1~ESFSFID2~ESFSFID3~VorbildArt~VorbildVerbal~Neuanfaenger~"
    "SchuelerStatus~BetreuungsUmf~BetreuungsArt~Schulpflicht~PraktikumTage~BenoetigtSonPU~"
    "HatSonderPU~PraktikumWochen~ABZeitVerkuerzg~AsylbewerberJN~AussiedlerJN~BaFoegJN~"
    "UmschuelerJN~BehinderungJN~ArtBehinderung~PflichtFreiwill~Familienstand~Geburtsname~"
    "Geburtsland~SozialEmpfJN~HeimJN~RealschuleJN~LetzteBesKlasse~UnzurDeutschJN~VtNr~"
    "ErrBildAbschlus~EinwanderDatum~DatumRelAbmeld~GastschuelerJN~ZugKZ~PrivatEMail~"
    "GeburtsKreis~NameBezPers2~VNameBezPers2~StatusBezPers2~StrasseBezugsperson2~"
    "HausNrBezugsperson2~PLZBezPers2~OrtBezPers2~TelefonBezPers2~TelefaxBezPers2~"
    "MobilTelBezPers2~eMailBezPers2~BundLand~LandOrtBP2~NationKZBP2~AnredeBezPers2~"
    "TitelBezPers2~Geburtsdatum~OrtsteilBP2~EStatIDBP2~ESAdresseIDBP2~GeschlBezPers2~"
    "BP2SorgeRechtJN~NameBezPers1~VNameBezPers1~StatusBezPers1~StrasseBezugsperson1~"
    "HausNrBezugsperson1~PLZBezPers1~OrtBezPers1~TelefonBezPers1~TelefaxBezPers1~"
    "MobilTelBezPers1~eMailBezPers1~BundLand~LandOrtBP1~NationKZBP1~AnredeBezPers1~"
    "TitelBezPers1~OrtsteilBP1~EStatIDBP1~ESAdresseIDBP1~GeschlBezPers1~BP1SorgeRechtJN~"
    "Jahrgang~");

// Three separators, the word, then 125 more: 128 separators make 129 fields, with "Fehler" at
// index 3, where a normal line has the surname. The line is shorter than a record line of 136
// fields, and failingLookups checks just that.
const QString Substitute = QStringLiteral("~~~Fehler") + QString(125, u'~');

// Keeps the positions right when an expected line is put together from pieces: empties(15) stands
// for fifteen fields without a value. A null QString compares equal to an empty one, so the result
// matches the empty parts of a split line.
QStringList empties(int n) {
    return QStringList(n, QString());
}

// A student with the columns that most cases need; pj and klasse are SQL literals.
QString student(int pu, const QString& sc, const QString& pj, const QString& klasse, int ad,
                const QString& geburt) {
    // The chained arg() calls fill the lowest marker still open: pu takes both places of %1, so id
    // 21 also gives the name 'Name21', then the three strings take %2 to %4. sc goes in without
    // quotes too, so it is a number or NULL, while geburt gets its quotes here and cannot be NULL.
    // Text for klasse has to bring its own quotes, as in "'10a'".
    return QStringLiteral("insert into schueler (pu_id, akt_sc_id, akt_pj_id, akt_klasse, "
                          "id_hauptadresse, name_1, name_2, dat_geburt) values "
                          "(%1, %2, %3, %4, %5, 'Name%1', 'Vorname', '%6')")
        .arg(pu)
        .arg(sc, pj, klasse)
        .arg(ad)
        .arg(geburt);
}

// A student's main address; it carries the student's id like every address of the student.
QString mainAddress(int ad, int pu) {
    // ad has to be the id that student() got as its main address, since a student whose main
    // address has no row is missing from the export. The insert names no telephone, fax or e-mail
    // column, so these students show empty contact fields.
    return QStringLiteral("insert into adresse (ad_id, pu_id, name_1, strasse, plz, ort) values "
                          "(%1, %2, 'Anschrift', 'Weg 1', '79100', 'Freiburg')")
        .arg(ad)
        .arg(pu);
}

// A pupil-career record; flag is a SQL literal.
QString career(int pj, int pu, const QString& flag, const QString& beruf = QStringLiteral("NULL"),
               const QString& feld = QStringLiteral("NULL")) {
    // pj has to match the student's akt_pj_id for the record to count as the current one; student
    // 5 points to 999, for which no row exists. beruf and feld are SQL literals like flag, so they
    // carry their own quotes or are NULL.
    return QStringLiteral("insert into schue_sj (pj_id, pu_id, vorgang_schuljahr, vorgang_lfd, "
                          "vorgang_akt_satz_jn, s_berufs_nr, s_berufsfeld) values "
                          "(%1, %2, '2023/24', '1', %3, %4, %5)")
        .arg(pj)
        .arg(pu)
        .arg(flag, beruf, feld);
}

// The school is fixed at 1 whatever school the student row names. The value is quoted here, so
// NULL cannot be passed; a student without the flag simply gets no such row.
QString schoolRecord(int pu, const QString& aussiedler) {
    return QStringLiteral("insert into schue_sc (pu_id, sc_id, s_aussiedler) values (%1, 1, '%2')")
        .arg(pu)
        .arg(aussiedler);
}

// The rows are SQL statements for an empty schema, and their order is part of the data: the tests
// for the main address and for the year group need the misleading row to come first. The ids tie
// the tables together, for example student 1 to address 1001, career 101 and, through that career,
// firm 501. A new student changes the counts in fileShape and the id lists in schoolFilter_data.
// Student 11 has no school, so no filter by school finds it.
QStringList studentRows() {
    return {
        // Student 1: every field filled. Student and main address both carry s_anrede and the
        // names with different values: the student's win.
        QStringLiteral(
            "insert into schueler (pu_id, akt_sc_id, akt_kl_id, akt_pj_id, akt_klasse, "
            "id_hauptadresse, s_anrede, name_1, name_2, name_3, s_geschl, dat_geburt, gebname, "
            "gebort_lkrs, s_geburts_land, s_staat, s_muttersprache, s_bekennt, s_famstand, "
            "s_erzb_1_art) values (1, 1, 10, 101, '10a', 1001, 'F', 'Yılmaz', 'Ayşe', 'al', "
            "'W', '2007-03-05', 'Öztürk', 'Istanbul', 'Türkei', 'Türkei', 'TÜ', 'ISL', 'LE', "
            "'M')"),
        QStringLiteral(
            "insert into adresse (ad_id, pu_id, s_anrede, name_1, name_2, name_3, strasse, plz, "
            "ort, orts_teil, lkz, s_typ_tel_1, tel_1, s_typ_tel_2, tel_2, telefax, email) values "
            "(1001, 1, 'H', 'Anschrift', 'Zusatz', 'c/o', 'Hauptstraße 12a', '79098', "
            "'Freiburg', 'Wiehre', 'F', NULL, '0761 11', 'HANDY', '0170 22', '0761 99', "
            "'s@y.de')"),
        QStringLiteral(
            "insert into adresse (ad_id, pu_id, s_anrede, name_1, name_2, strasse, plz, ort, "
            "orts_teil, s_staat_adr, s_typ_tel_1, tel_1, s_typ_tel_2, tel_2, email) values "
            "(1002, 1, 'F', 'Yılmaz', 'Fatma', 'Hauptstraße 12a', '79098', 'Freiburg', "
            "'Wiehre', 'Türkei', 'EMAIL', 'f@y.de', 'TELPD', '0761 55', 'alt@y.de')"),
        QStringLiteral(
            "insert into adresse (ad_id, pu_id, s_anrede, name_1, name_2, strasse, plz, ort, "
            "s_staat_adr, s_typ_tel_1, tel_1, s_typ_tel_2, tel_2, email) values "
            "(1003, 1, 'H', 'Yılmaz', 'Ali', 'Lange Straße 4', '79104', 'Freiburg', "
            "'Deutschland', 'P', '0761 66', 'P', '0761 77', 'a@y.de')"),
        QStringLiteral("insert into schue_sj (pj_id, pu_id, vorgang_schuljahr, vorgang_lfd, "
                       "vorgang_akt_satz_jn, s_fremdsprache_1, s_fremdsprache_2, "
                       "s_fremdsprache_3, s_berufs_nr, s_berufsfeld) values "
                       "(101, 1, '2023/24', '1', 'J', 'E', 'F', NULL, '1234', 'BF3')"),
        QStringLiteral("insert into schueler_info values (1, 'SPORT', 'Fussball', NULL)"),
        QStringLiteral("insert into schueler_info values (1, 'STAAT', 'Deutschland', NULL)"),
        QStringLiteral("insert into pj_bt values (101, 501, '2022-08-01', '2025-07-31')"),
        QStringLiteral("insert into schue_sc (pu_id, sc_id, dat_austritt, s_aussiedler) values "
                       "(1, 1, '2025-07-05', 'AS')"),

        // Students 2 to 11: one thing each.
        student(2, u"1"_s, u"102"_s, u"'10a'"_s, 2001, u"2008-01-01"_s),
        mainAddress(2001, 2),
        career(102, 2, u"'N'"_s),
        schoolRecord(2, u"AB"_s),

        student(3, u"2"_s, u"103"_s, u"'10a'"_s, 3001, u"2008-01-03"_s),
        mainAddress(3001, 3),
        QStringLiteral(
            "insert into adresse (ad_id, pu_id, s_anrede, name_1, name_2, strasse, plz, ort, "
            "orts_teil, s_staat_adr, s_typ_tel_1, tel_1, s_typ_tel_2, tel_2, email) values "
            "(3002, 3, 'HF', 'Schmidt', 'Petra', 'Bergweg 7', '79100', 'Freiburg', 'Herdern', "
            "'Türkei', 'P', '0761 33', 'EMAIL', 'p@s.de', 'alt@s.de')"),
        career(103, 3, u"'j'"_s),
        schoolRecord(3, u"as"_s),

        // The main address comes first in the source's order: it must still be left out.
        student(4, u"1"_s, u"104"_s, u"'10a'"_s, 4001, u"2008-02-02"_s),
        mainAddress(4001, 4),
        QStringLiteral(
            "insert into adresse (ad_id, pu_id, s_anrede, name_1, name_2, strasse, plz, ort, "
            "s_staat_adr, s_typ_tel_1, tel_1, s_typ_tel_2, tel_2, email) values "
            "(4002, 4, 'ZH', 'Kaya', 'Mehmet', 'Am Markt 3-5', '79312', 'Emmendingen', "
            "'Türkei', 'TELD', '07641 1', 'HANDY', '0171 2', 'm@k.de')"),
        QStringLiteral("insert into adresse (ad_id, pu_id, s_anrede, name_1, name_2, strasse, "
                       "plz, ort, orts_teil, s_staat_adr, tel_1, tel_2) values "
                       "(4003, 4, 'FA', 'Kaya', 'Elif', 'Am Markt 3-5', '79312', "
                       "'Emmendingen', 'Mitte', '163', '07641 9', '0172 3')"),
        QStringLiteral("insert into adresse (ad_id, pu_id, s_anrede, name_1, name_2) values "
                       "(4004, 4, 'F', 'Dritte', 'Person')"),
        career(104, 4, u"''"_s),

        student(5, u"1"_s, u"999"_s, u"'10a'"_s, 5001, u"2008-01-05"_s), // no record
        mainAddress(5001, 5),
        student(6, u"1"_s, u"NULL"_s, u"'10a'"_s, 6001, u"2008-01-06"_s),
        mainAddress(6001, 6),
        student(7, u"1"_s, u"107"_s, u"NULL"_s, 7001, u"2008-01-07"_s),
        mainAddress(7001, 7),
        career(107, 7, u"'J'"_s),
        student(8, u"1"_s, u"108"_s, u"'11b'"_s, 8001, u"2008-01-08"_s),
        mainAddress(8001, 8),
        career(108, 8, u"'J'"_s),
        student(9, u"2"_s, u"109"_s, u"'12c'"_s, 9001, u"2008-01-09"_s),
        mainAddress(9001, 9),
        career(109, 9, u"'J'"_s, u"'1234'"_s),
        student(10, u"1"_s, u"110"_s, u"'10a'"_s, 10001, u"2008-01-10"_s),
        mainAddress(10001, 10),
        career(110, 10, u"'J'"_s, u"'9999'"_s, u"'BF3'"_s),
        student(11, u"NULL"_s, u"111"_s, u"'10a'"_s, 11001, u"2008-01-11"_s),
        mainAddress(11001, 11),
        career(111, 11, u"NULL"_s),

        // Key table rows, with rows of the other group under the same values.
        QStringLiteral("insert into schluessel (kennzeichen, wert, aufloesung) values "
                       "('BERUFSFELD', '1234', 'falsch')"),
        QStringLiteral("insert into schluessel (kennzeichen, wert, aufloesung) values "
                       "('BERUFS-NR', '1234', 'Kaufmann/-frau im Einzelhandel')"),
        QStringLiteral("insert into schluessel (kennzeichen, wert, aufloesung) values "
                       "('BERUFS-NR', 'BF3', 'falsch')"),
        QStringLiteral("insert into schluessel (kennzeichen, wert, aufloesung) values "
                       "('BERUFSFELD', 'BF3', 'Wirtschaft und Verwaltung')"),

        // Classes: the older school year of 10a comes first in the source's order.
        QStringLiteral("insert into klasse (klasse, jahrgang, schul_jahr) values "
                       "('10a', '9', '2022/23')"),
        QStringLiteral("insert into klasse (klasse, jahrgang, schul_jahr) values "
                       "('10a', '10', '2023/24')"),
        QStringLiteral("insert into klasse (klasse, jahrgang, schul_jahr) values "
                       "('11b', 'E1', '2023/24')"),
        QStringLiteral("insert into klasse (klasse, jahrgang, schul_jahr) values "
                       "('12c', NULL, '2023/24')"),
    };
}

// Contact slot combinations, one address each. Expected columns: the student's telephone,
// mobile and fax; the related person's telephone, mobile, business telephone and e-mail. All
// addresses hold tel_1 "T1", tel_2 "T2", telefax "FX" and email "EM".
struct ContactCase {
    // Also the name of the test's data row, so it should stay unique to tell failures apart.
    const char* name;
    // nullptr stands for SQL NULL and "" for an empty string; sqlText keeps the two apart. The
    // table expects the same result for both: an untyped slot 1 is a telephone and an untyped slot
    // 2 a mobile number.
    const char* typ1;
    const char* typ2;
    // For the student a business number counts as a telephone number, and a slot typed as
    // telephone wins over an untyped one: with "" and "TELD" the student's number is T2.
    const char* studentTel;
    const char* studentHandy;
    // A slot typed as fax wins over the telefax column, and slot 1 wins over slot 2. With no fax
    // code the column's "FX" is expected.
    const char* studentFax;
    // Unlike the student's telephone, this leaves business numbers to their own column: with ""
    // and "TELD" the person gets T1 here and T2 as the business number.
    const char* personTel;
    const char* personHandy;
    const char* personGeschaeft;
    // A slot typed as e-mail replaces the value of the email column, so "P" with "EMAILES" gives
    // T2 instead of EM.
    const char* personEmail;
};

// Where both slots have the same kind, slot 1 wins. A code that is not known, such as "handy" in
// small letters or " P" with a blank, is not treated as untyped: its number appears in no field.
// Position matters, since the address ids are counted from the order of this table.
const ContactCase contactCases[] = {
    {"both types empty", "", "", "T1", "T2", "FX", "T1", "T2", "", "EM"},
    {"both types null", nullptr, nullptr, "T1", "T2", "FX", "T1", "T2", "", "EM"},
    {"mobile in slot 1, slot 2 untyped", "HANDY", "", "", "T1", "FX", "", "T1", "", "EM"},
    {"slot 1 untyped, telephone in slot 2", "", "P", "T2", "", "FX", "T2", "", "", "EM"},
    {"telephone in both slots", "P", "TELP", "T1", "", "FX", "T1", "", "", "EM"},
    {"business in slot 2, slot 1 untyped", "", "TELD", "T2", "", "FX", "T1", "", "T2", "EM"},
    {"business in slot 2, slot 1 unknown", "XY", "G", "T2", "", "FX", "", "", "T2", "EM"},
    {"business in slot 1", "TELPD", "", "T1", "T2", "FX", "", "T2", "T1", "EM"},
    {"business in both slots", "G", "TELD", "T1", "", "FX", "", "", "T1", "EM"},
    {"fax in slot 1", "FAX", "", "", "T2", "T1", "", "T2", "", "EM"},
    {"fax in slot 2", "", "FAXPD", "T1", "", "T2", "T1", "", "", "EM"},
    {"fax in both slots", "FAXPR", "FAX", "", "", "T1", "", "", "", "EM"},
    {"e-mail in slot 2", "", "EMAIL", "T1", "", "FX", "T1", "", "", "T2"},
    {"e-mail in slot 1, mobile in slot 2", "EMAILPR", "HANDYPR", "", "T2", "FX", "", "T2", "",
     "T1"},
    {"e-mail in both slots", "VEMAIL", "EMAILSL", "", "", "FX", "", "", "", "T1"},
    {"e-mail school code in slot 2", "P", "EMAILES", "T1", "", "FX", "T1", "", "", "T2"},
    {"mobile in both slots", "HANDYPR", "HANDY", "", "T1", "FX", "", "T1", "", "EM"},
    {"lower-case mobile code", "", "handy", "T1", "", "FX", "T1", "", "", "EM"},
    {"code with a blank", " P", "", "", "T2", "FX", "", "T2", "", "EM"},
    {"unknown codes", "ABC", "XYZ", "", "", "FX", "", "", "", "EM"},
};

// A null pointer becomes the word NULL without quotes, "" becomes ''. Quotes inside the value are
// not doubled, so the codes in the table must not contain any.
QString sqlText(const char* value) {
    return value ? u'\'' + QString::fromUtf8(value) + u'\'' : QStringLiteral("NULL");
}

// The ids run from 50001 in table order, and contactSlots_data counts them again in the same way
// from the same start; both loops have to change together. The inserts name no pu_id, so these
// addresses belong to no student and leave the exported lines as they are.
QStringList contactRows() {
    QStringList rows;
    int ad = 50000;
    for (const ContactCase& c : contactCases) {
        rows << QStringLiteral("insert into adresse (ad_id, s_typ_tel_1, tel_1, s_typ_tel_2, "
                               "tel_2, telefax, email) values (%1, %2, 'T1', %3, 'T2', 'FX', "
                               "'EM')")
                    .arg(++ad)
                    .arg(sqlText(c.typ1), sqlText(c.typ2));
    }
    return rows;
}

// The fields of every student line, by student id.
using Lines = QHash<QString, QStringList>;

} // namespace

// initTestCase exports the students once, and most tests read that result from fileLines_ and
// lines_ without touching the database. Tests that need other data or other arguments run their
// own export into a directory of their own. Qt Test calls initTestCase before the other slots and
// skips them if it fails, so they can count on the file having been read.
class TestStudents : public QObject {
    Q_OBJECT

    TestDatabase db_;
    // Both data sets are connected once and shared: the exports of initTestCase and schoolFilter
    // use the pair, and contactSlots opens its own statement on work_. No test may count on the
    // row or statement that an earlier one left open.
    db::QueryDataSet rows_{QStringLiteral("Query1")};
    db::QueryDataSet work_{QStringLiteral("Querytmp")};
    QTemporaryDir out_;
    // The file as initTestCase wrote it, with the header at index 0 and the students after it in
    // the order of the source. Tests that need another order have to sort a copy.
    QStringList fileLines_;
    // The same record lines without the header, split into fields. The key is the second field,
    // the student's id as text.
    Lines lines_;

    // Ends in a slash because file names are appended to it directly.
    QString path() const { return out_.path() + u'/'; }
    // An unknown id gives an empty list and not an error, so tests that index the result check its
    // size first.
    QStringList line(const QString& puId) const { return lines_.value(puId); }

private slots:
    void initTestCase();

    void fileShape();
    void fullLine();
    void classAndYearGroup_data();
    void classAndYearGroup();
    void relatedPersons_data();
    void relatedPersons();
    void occupation_data();
    void occupation();
    void resettlerFlags_data();
    void resettlerFlags();
    void contactSlots_data();
    void contactSlots();
    void schoolFilter_data();
    void schoolFilter();
    void failingLookups();
    void emptyKeyAsksNothing_data();
    void emptyKeyAsksNothing();
    void lostConnectionEndsResettlerLookup();
    void sameFileOnServers_data();
    void sameFileOnServers();
};

// Builds the one database and the one export that the later tests share. The filter by school is
// off, so the file holds the students of both schools and the one without a school.
void TestStudents::initTestCase() {
    QVERIFY(out_.isValid());
    // The contact addresses go into the same database, so contactSlots can read them without one
    // of its own. sameFileOnServers builds its databases from the same two lists; otherwise its
    // comparison with this file would not hold.
    db_ = TestDatabase::sqlite(QStringLiteral("students"), studentRows() + contactRows());
    rows_.connect(db_.connectionString());
    work_.connect(db_.connectionString());

    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    QVERIFY(writer.WriteExportFile(work_, rows_, path(), QStringLiteral("schueler"),
                                   QStringLiteral("1"), 1, false));
    // A successful export shows the user nothing, so any message here means that something went
    // wrong on the way.
    QVERIFY(messenger.messages.isEmpty());
    fileLines_ = readLines(path() + QStringLiteral("Schueler.txt"));
    QVERIFY(!fileLines_.isEmpty());
    for (const QString& l : fileLines_.mid(1)) {
        // split keeps empty parts, which the tests depend on: without them each empty field would
        // move the later ones forward. value(1) gives an empty key for a line that is too short,
        // where an index would go out of range.
        const QStringList fields = l.split(u'~');
        lines_.insert(fields.value(1), fields);
    }
}

// Checks the raw bytes as well as the lines, since line ends and encoding cannot be judged from
// text that is already split.
void TestStudents::fileShape() {
    // The header is the eight chunks as one line ending in "~"; every record line has 136
    // fields and no separator at its end. The students without a main address row are not in
    // the join; all others are.
    const QByteArray bytes = readBytes(path() + QStringLiteral("Schueler.txt"));
    // These two figures guard the test's own constant: a chunk lost or mistyped in Header shows
    // here and not as a puzzling difference in the file.
    QCOMPARE(Header.size(), 1723);
    QCOMPARE(Header.count(u'~'), 136);
    // Comparing from the first byte also proves that no byte order mark stands before the header
    // and that the line ends in CR LF.
    QVERIFY(bytes.startsWith((Header + QStringLiteral("\r\n")).toUtf8()));
    QVERIFY(bytes.endsWith("\r\n"));
    // The header and students 1 to 11. The count also notices a student exported twice, which
    // lines_ would hide because a later entry replaces an earlier one with the same id.
    QCOMPARE(fileLines_.size(), 1 + 11);
    for (const QString& l : fileLines_.mid(1)) {
        QCOMPARE(l.count(u'~'), 135);
        // An empty last field would make the line end in "~", so this also proves that the year
        // group is filled for every student.
        QVERIFY(!l.endsWith(u'~'));
    }
}

// Pins all 136 fields of the student who has every field filled. The street is cut before the
// house number and keeps its blank, so "Hauptstraße 12a" becomes "Hauptstraße " and "12a". Two
// date forms occur: the leaving date 2025-07-05 loses the zero of its day and gives "5.07.2025",
// while the training and birth dates keep theirs, as in "01.08.2022".
void TestStudents::fullLine() {
    // The pieces add up by position: 39 fields, 15 empty, 3 and 12 empty reach field 69; 10 more
    // and 13 empty reach field 92; related person 2 takes 93 to 114, person 1 takes 115 to 134,
    // and two fields close the line. A field added to one piece moves all that follow.
    const QStringList expected =
        QStringList{u"10a"_s,
                    u"1"_s,
                    u"Frau"_s, // the student's s_anrede, not the address's
                    u"Yılmaz"_s,
                    u"al"_s,
                    u"Ayşe"_s,
                    u"1"_s, // s_geschl "W", lower-cased
                    u"Hauptstraße "_s,
                    u"12a"_s,
                    u"BW"_s,
                    u"BW"_s,
                    u"Freiburg"_s,
                    u"Wiehre"_s,
                    u"79098"_s,
                    QString(),
                    u"22"_s, // 16 NationKZ
                    u"0761 11"_s,
                    QString(),
                    u"0170 22"_s,
                    u"0761 99"_s, // 17-20 contacts
                    QString(),
                    u"Deutschland"_s,
                    u"IS"_s,
                    u"IS"_s,
                    u"Istanbul"_s,
                    u"1532"_s,
                    u"1542"_s,
                    QString(), // 26-28 languages
                    QString(),
                    u"türkisch"_s,
                    QString(),
                    u"501"_s, // 32 FirmaId
                    u"1234"_s,
                    u"Kaufmann/-frau im Einzelhandel"_s,
                    u"Wirtschaft und Verwaltung"_s,
                    QString(),
                    u"5.07.2025"_s, // 37 leaving date, formatted
                    u"01.08.2022"_s,
                    u"31.07.2025"_s} + // 38-39 training, as read
        empties(15) +
        QStringList{u"1532"_s, u"1542"_s, QString()} + empties(12) +
        QStringList{u"0"_s, u"1"_s, // 70-71 "AS"
                    u"0"_s, u"0"_s, u"0"_s, QString(), QString(), u"L"_s, u"Öztürk"_s, u"163"_s} +
        empties(13) +
        // Related person 2: the first further address.
        QStringList{u"Yılmaz"_s, u"Fatma"_s,    QString(),       u"Hauptstraße "_s, u"12a"_s,
                    u"79098"_s,  u"Freiburg"_s, QString(),       QString(),         u"0761 55"_s,
                    u"f@y.de"_s, QString(),     QString(),
                    QString(), // no nationality for person 2
                    u"F"_s,      QString(),     u"05.03.2007"_s, u"Wiehre"_s,       QString(),
                    QString(),   u"1"_s,        u"0"_s} +
        // Related person 1: the second further address.
        QStringList{u"Yılmaz"_s, u"Ali"_s,      QString(),    u"Lange Straße "_s, u"4"_s,
                    u"79104"_s,  u"Freiburg"_s, u"0761 66"_s, QString(),          QString(),
                    u"a@y.de"_s, QString(),     QString(),    u"118"_s,           u"H"_s,
                    QString(),   QString(),     QString(),    QString(),          u"0"_s} +
        QStringList{u"1"_s, u"10"_s};
    // A miscounted piece above fails here with a plain number, before the long comparison of the
    // whole line.
    QCOMPARE(expected.size(), 136);
    // Comparing the joined line finds a wrong separator as well as a wrong value. Index 1 is the
    // first record, so student 1 has to stay the first one in the source's order.
    QCOMPARE(fileLines_.value(1), expected.join(u'~'));
}

// Covers the two fallbacks for the class, "inaktiv" and "unbekannt", and the year group "1" that
// goes with both.
void TestStudents::classAndYearGroup_data() {
    QTest::addColumn<QString>("puId");
    QTest::addColumn<QString>("klasse");
    QTest::addColumn<QString>("jahrgang");
    // The latest school year's jahrgang wins, though the older row comes first.
    QTest::newRow("current record J") << "1"
                                      << "10a"
                                      << "10";
    // The class row for 10a has year group 10, yet the expected one is 1: a student who is not
    // active does not get the year group of the class still entered in the student row.
    QTest::newRow("current record N") << "2"
                                      << "inaktiv"
                                      << "1";
    // The flag is compared with its case: "j" does not count as "J".
    QTest::newRow("current record j") << "3"
                                      << "inaktiv"
                                      << "1";
    QTest::newRow("current record empty") << "4"
                                          << "inaktiv"
                                          << "1";
    // Student 5 names career 999, which has no row; a lookup that finds nothing counts as not
    // active and is no error.
    QTest::newRow("current record missing") << "5"
                                            << "inaktiv"
                                            << "1";
    // Here the key itself is NULL, so there is nothing to look up. The result is the same as for a
    // key without a row.
    QTest::newRow("no current record id") << "6"
                                          << "inaktiv"
                                          << "1";
    QTest::newRow("current record null") << "11"
                                         << "inaktiv"
                                         << "1";
    // The career is current ("J") but akt_klasse is NULL. The text differs from "inaktiv", so the
    // check for an active career and the one for a class stay distinguishable.
    QTest::newRow("no class") << "7"
                              << "unbekannt"
                              << "1";
    // The class keeps its name, but its year group E1 is written as 1.
    QTest::newRow("year group E1") << "8"
                                   << "11b"
                                   << "1";
    // The class row exists and its jahrgang is NULL, which also gives 1.
    QTest::newRow("year group empty") << "9"
                                      << "12c"
                                      << "1";
}

// The class is the first field of the line and the year group the last, so this also notices
// fields lost or added between them.
void TestStudents::classAndYearGroup() {
    QFETCH(QString, puId);
    QFETCH(QString, klasse);
    QFETCH(QString, jahrgang);
    const QStringList fields = line(puId);
    // Has to come before the two indexed reads: an id that is not in the file gives an empty list,
    // and reading index 135 of it would be out of range.
    QCOMPARE(fields.size(), 136);
    QCOMPARE(fields[0], klasse);
    QCOMPARE(fields[135], jahrgang);
}

// Shows how further addresses are given out: a single one goes to person 1, and with two or more
// the first goes to person 2 and the second to person 1. The student's own birth date lies inside
// the block of person 2, at field 109, and is filled even when there is no related person.
void TestStudents::relatedPersons_data() {
    QTest::addColumn<QString>("puId");
    QTest::addColumn<QStringList>("expected"); // fields 93 to 134
    // 16 empty fields lead to field 109, the birth date; 24 more empty ones lead to field 134,
    // which holds "0" even without a person 1. The matching field 113 of person 2 stays empty in
    // that case.
    QTest::newRow("no further address")
        << "2" << empties(16) + QStringList{u"01.01.2008"_s} + empties(24) + QStringList{u"0"_s};
    // The block of person 2 stays empty apart from the birth date, and Petra Schmidt stands in
    // person 1's. Her salutation code "HF" comes out as "F".
    QTest::newRow("one further address")
        << "3"
        << empties(16) + QStringList{u"03.01.2008"_s} + empties(5) +
               QStringList{u"Schmidt"_s, u"Petra"_s,    QString(),    u"Bergweg "_s, u"7"_s,
                           u"79100"_s,   u"Freiburg"_s, u"0761 33"_s, QString(),     QString(),
                           u"p@s.de"_s,  QString(),     QString(),    u"22"_s,       u"F"_s,
                           QString(),    u"Herdern"_s,  QString(),    QString(),     u"1"_s};
    // The main address comes first in the source; the third further address is dropped.
    QTest::newRow("three further addresses")
        << "4" << QStringList{u"Kaya"_s,        u"Mehmet"_s,    QString(),        u"Am Markt "_s,
                              u"3-5"_s,         u"79312"_s,     u"Emmendingen"_s, QString(),
                              u"0171 2"_s,      u"07641 1"_s,   u"m@k.de"_s,      QString(),
                              QString(),        QString(),      u"H"_s,           QString(),
                              u"02.02.2008"_s,  QString(),      QString(),        QString(),
                              u"0"_s,           u"0"_s,         u"Kaya"_s,        u"Elif"_s,
                              QString(),        u"Am Markt "_s, u"3-5"_s,         u"79312"_s,
                              u"Emmendingen"_s, u"07641 9"_s,   u"0172 3"_s,      QString(),
                              QString(),        QString(),      QString(),        u"22"_s,
                              QString(),        QString(),      u"Mitte"_s,       QString(),
                              QString(),        u"0"_s};
}

void TestStudents::relatedPersons() {
    QFETCH(QString, puId);
    QFETCH(QStringList, expected);
    // 22 fields for person 2 and 20 for person 1. Checked first, so that a miscounted row of
    // expectations is not mistaken for a fault of the export.
    QCOMPARE(expected.size(), 42);
    const QStringList fields = line(puId);
    QCOMPARE(fields.size(), 136);
    // Index 92 is field 93, and 42 fields reach to field 134. Person 1's last field, 135, lies
    // outside this range and is checked for student 1 in fullLine.
    QCOMPARE(fields.mid(92, 42), expected);
}

// The key table holds 1234 and BF3 under both groups, with the text "falsch" in the wrong one. A
// lookup by value alone could therefore bring "falsch" into the line.
void TestStudents::occupation_data() {
    QTest::addColumn<QString>("puId");
    QTest::addColumn<QStringList>("expected"); // fields 32 to 35
    QTest::newRow("number and field")
        << "1"
        << QStringList{u"501"_s, u"1234"_s, u"Kaufmann/-frau im Einzelhandel"_s,
                       u"Wirtschaft und Verwaltung"_s};
    // Student 9 has no training row either, so the firm is empty while the number and its name are
    // filled.
    QTest::newRow("number without field")
        << "9" << QStringList{QString(), u"1234"_s, u"Kaufmann/-frau im Einzelhandel"_s, QString()};
    // A number without an entry in the key table is still written; only its name stays empty, and
    // the field of occupation is looked up independently of it.
    QTest::newRow("unknown number")
        << "10" << QStringList{QString(), u"9999"_s, QString(), u"Wirtschaft und Verwaltung"_s};
    // Student 2 has a career record whose two occupation columns are NULL, whereas student 6 below
    // has no career key at all. Both end in four empty fields.
    QTest::newRow("no occupation") << "2" << empties(4);
    QTest::newRow("no current record id") << "6" << empties(4);
}

void TestStudents::occupation() {
    QFETCH(QString, puId);
    QFETCH(QStringList, expected);
    // Index 31 is field 32. For an id missing from the file mid() gives an empty list, which
    // differs from four empty fields, so the test fails as it should.
    QCOMPARE(line(puId).mid(31, 4), expected);
}

// "AB" sets the first flag and "AS" the second; no code here sets both. The codes are compared
// with their case, so "as" sets neither. A student without a school record gets "0" twice, which
// has to stay different from the empty fields that a failed lookup leaves (see failingLookups).
void TestStudents::resettlerFlags_data() {
    QTest::addColumn<QString>("puId");
    QTest::addColumn<QString>("asyl");
    QTest::addColumn<QString>("aussiedler");
    QTest::newRow("AS") << "1"
                        << "0"
                        << "1";
    QTest::newRow("AB") << "2"
                        << "1"
                        << "0";
    QTest::newRow("as") << "3"
                        << "0"
                        << "0";
    QTest::newRow("no school record") << "4"
                                      << "0"
                                      << "0";
}

void TestStudents::resettlerFlags() {
    QFETCH(QString, puId);
    QFETCH(QString, asyl);
    QFETCH(QString, aussiedler);
    const QStringList fields = line(puId);
    // Indexes 69 and 70 are fields 70 and 71.
    QCOMPARE(fields.value(69), asyl);
    QCOMPARE(fields.value(70), aussiedler);
}

// Turns each table row into the text expected in the line. "both types empty" gives "~T1~~T2~FX"
// for the student and "~T1~T2~~EM" for the person. The doubled separator in the student's pattern
// is the field between telephone and mobile, which stays empty in every case.
void TestStudents::contactSlots_data() {
    QTest::addColumn<int>("adId");
    QTest::addColumn<QString>("student");
    QTest::addColumn<QString>("person");
    // The same start as in contactRows; the id is raised before use, so the first case reads
    // address 50001.
    int ad = 50000;
    for (const ContactCase& c : contactCases) {
        QTest::newRow(c.name) << ++ad
                              << QStringLiteral("~%1~~%2~%3")
                                     .arg(QString::fromUtf8(c.studentTel),
                                          QString::fromUtf8(c.studentHandy),
                                          QString::fromUtf8(c.studentFax))
                              << QStringLiteral("~%1~%2~%3~%4")
                                     .arg(QString::fromUtf8(c.personTel),
                                          QString::fromUtf8(c.personHandy),
                                          QString::fromUtf8(c.personGeschaeft),
                                          QString::fromUtf8(c.personEmail));
    }
}

// Calls the two contact methods directly on one address row instead of running an export, so each
// combination of codes needs no student of its own. Both read the same current row, one after the
// other.
void TestStudents::contactSlots() {
    QFETCH(int, adId);
    QFETCH(QString, student);
    QFETCH(QString, person);
    work_.open(QStringLiteral("select * from adresse where ad_id = ?"),
               {db::QueryParam::number(QString::number(adId))});
    // Without a row the methods would have nothing to read, so a wrong id is reported here and not
    // as a wrong contact.
    QVERIFY(!work_.eof());
    LineNotes notes;
    OVD ovd(notes);
    // Each group of fields as it stands in its line, behind the field before it.
    const auto inLine = [](const QStringList& fields) { return u'~' + fields.join(u'~'); };
    // Comparing joined text also checks how many fields each method returns: a missing or extra
    // empty field changes the number of separators.
    QCOMPARE(inLine(ovd.GetKontaktSchueler(work_)), student);
    QCOMPARE(inLine(ovd.GetKontaktBezugsperson(work_)), person);
}

// Separates the two arguments that concern the school: schoolId chooses the students, schoolNumber
// the name of the file. Number 1 gives "Schueler.txt", number 2 "Schueler2.txt".
void TestStudents::schoolFilter_data() {
    QTest::addColumn<bool>("severalSchools");
    QTest::addColumn<QString>("schoolId");
    QTest::addColumn<int>("schoolNumber");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("puIds");
    const QStringList all = {u"1"_s, u"2"_s, u"3"_s, u"4"_s,  u"5"_s, u"6"_s,
                             u"7"_s, u"8"_s, u"9"_s, u"10"_s, u"11"_s};
    // With the filter off the id is ignored: "2" is passed, yet the students of school 1 and
    // student 11 without a school are written as well.
    QTest::newRow("one school: every student") << false << "2" << 1 << "Schueler.txt" << all;
    // Students 3 and 9 belong to school 2. Student 11 is missing here and in school 2, since a
    // NULL school equals no id.
    QTest::newRow("several schools: school 1")
        << true << "1" << 1 << "Schueler.txt"
        << QStringList{u"1"_s, u"2"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"10"_s};
    QTest::newRow("several schools: school 2")
        << true << "2" << 2 << "Schueler2.txt" << QStringList{u"3"_s, u"9"_s};
    // A school without students is no error: the export succeeds and the file holds just the
    // header.
    QTest::newRow("several schools: unknown school")
        << true << "7" << 3 << "Schueler3.txt" << QStringList();
    // An id not written as the program writes the number is bound as text, as it stands (the
    // integer column takes it for 2), and read in parts on SQLite, whose driver would hold the
    // whole result of a statement with a parameter.
    QTest::newRow("several schools: an id written otherwise")
        << true << "02" << 2 << "Schueler2.txt" << QStringList{u"3"_s, u"9"_s};
}

// Runs a whole export for each data row. The directory is its own because two rows write
// "Schueler.txt", the name that the shared export in out_ also has.
void TestStudents::schoolFilter() {
    QFETCH(bool, severalSchools);
    QFETCH(QString, schoolId);
    QFETCH(int, schoolNumber);
    QFETCH(QString, fileName);
    QFETCH(QStringList, puIds);
    QTemporaryDir dir;
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    QVERIFY(writer.WriteExportFile(work_, rows_, dir.path() + u'/', QStringLiteral("schueler"),
                                   schoolId, schoolNumber, severalSchools));
    const QStringList lines = readLines(dir.path() + u'/' + fileName);
    // value(0) gives an empty text when the file has no lines, so the comparison fails instead of
    // reading out of range.
    QCOMPARE(lines.value(0), Header);
    QStringList ids;
    for (const QString& l : lines.mid(1)) {
        QCOMPARE(l.count(u'~'), 135);
        ids << l.section(u'~', 1, 1);
    }
    // Compares the order too, which is the order in which studentRows inserts the students into
    // the SQLite table.
    QCOMPARE(ids, puIds);
}

// Shows the two ways a refused lookup can end: one costs the student the whole line, the other
// costs two fields. In both cases the export goes on and reports success.
void TestStudents::failingLookups() {
    // The occupation name cannot be looked up: the student with an occupation gets the
    // substitute line, the next one is exported. The resettler lookup fails for everyone but
    // only empties its two fields.
    const TestDatabase broken = TestDatabase::sqlite(
        QStringLiteral("studentsBroken"),
        {student(21, u"1"_s, u"201"_s, u"'10a'"_s, 2101, u"2008-03-01"_s), mainAddress(2101, 21),
         career(201, 21, u"'J'"_s, u"'1234'"_s),
         student(22, u"1"_s, u"202"_s, u"'10a'"_s, 2201, u"2008-03-02"_s), mainAddress(2201, 22),
         career(202, 22, u"'J'"_s), schoolRecord(22, u"AS"_s),
         QStringLiteral("alter table schluessel rename column aufloesung to text"),
         QStringLiteral("alter table schue_sc rename column s_aussiedler to status")});
    // A database and connections of its own. The renamed columns come after the inserts in the
    // list, because career and schoolRecord still write to the old names.
    Connected db(broken);
    QTemporaryDir dir;
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    QVERIFY(writer.WriteExportFile(db.work, db.rows, dir.path() + u'/', QStringLiteral("schueler"),
                                   QString(), 1, false));
    // The user is not told about the failed lookups; the lines in the file are the sign of them.
    QVERIFY(messenger.messages.isEmpty());
    const QStringList lines = readLines(dir.path() + QStringLiteral("/Schueler.txt"));
    // The header, the substitute line for student 21 and the full line for student 22: a failed
    // student still takes up one line.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], Substitute);
    QCOMPARE(lines[1].split(u'~').size(), 129);
    QCOMPARE(lines[1].section(u'~', 3, 3), QStringLiteral("Fehler"));
    const QStringList fields = lines[2].split(u'~');
    QCOMPARE(fields.size(), 136);
    QCOMPARE(fields[1], QStringLiteral("22"));
    // Fields 69 to 72: the two flags in the middle are empty although student 22 has "AS". The "0"
    // after them shows that the fields following the failed lookup are filled in their right
    // places.
    QCOMPARE(fields.mid(68, 4), QStringList({QString(), QString(), QString(), u"0"_s}));
    // Student 22 is active in class 10a, but this database gets no class rows, so the year group
    // falls back to 1.
    QCOMPARE(fields[135], QStringLiteral("1"));
}

// One data row for each backend, so a backend that is not available skips its own row and leaves
// the others running.
void TestStudents::emptyKeyAsksNothing_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend backend : TestDatabase::AllBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(backend))) << backend;
}

// The proof lies in the difference between the two students: a lookup that was sent for student 31
// would be refused just like the one for student 32 and give the substitute line.
void TestStudents::emptyKeyAsksNothing() {
    // The school-year table lacks a column that its lookup selects: the student with a career
    // key gets the substitute line, the one without is not looked up at all (an empty key matches
    // no row on every database) and gets its line with those fields empty.
    QFETCH(Backend, backend);
    if (!TestDatabase::available(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    // The column is renamed last, since career names s_berufsfeld in its insert. Student 31 has
    // NULL as career key and student 32 has 302, which exists, so the refusal comes from the
    // column and not from a missing row.
    const TestDatabase broken = TestDatabase::create(
        backend, u"studentsEmptyKey_"_s + TestDatabase::backendName(backend),
        {student(31, u"1"_s, u"NULL"_s, u"'10a'"_s, 3101, u"2008-03-01"_s), mainAddress(3101, 31),
         student(32, u"1"_s, u"302"_s, u"'10a'"_s, 3201, u"2008-03-02"_s), mainAddress(3201, 32),
         career(302, 32, u"'J'"_s),
         QStringLiteral("alter table schue_sj rename column s_berufsfeld to feld")});
    Connected db(broken);
    QTemporaryDir dir;
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    QVERIFY(writer.WriteExportFile(db.work, db.rows, dir.path() + u'/', QStringLiteral("schueler"),
                                   QString(), 1, false));
    const QStringList lines = readLines(dir.path() + QStringLiteral("/Schueler.txt"));
    QCOMPARE(lines.size(), 3);
    const QStringList fields = lines[1].split(u'~');
    QCOMPARE(fields.size(), 136);
    // Without a career key the student counts as not active, although akt_klasse holds 10a.
    QCOMPARE(fields[0], QStringLiteral("inaktiv"));
    QCOMPARE(fields[1], QStringLiteral("31"));
    QCOMPARE(fields.mid(25, 3), empties(3)); // Sprache1..3
    QCOMPARE(fields.mid(31, 4), empties(4)); // FirmaId, BerufsNr, BerufsBezeichng, Berufsfeld
    QCOMPARE(lines[2], Substitute);
}

// The data set is created here and not connected, so the lookup fails before any statement could
// be refused. The id 22 needs no row behind it. Were this swallowed like a refused lookup, an
// export would run on with empty flags after losing its database.
void TestStudents::lostConnectionEndsResettlerLookup() {
    // Unlike a refused lookup, a lost connection does not empty the two fields: it ends the
    // export.
    db::QueryDataSet unconnected;
    LineNotes notes;
    OVD ovd(notes);
    QVERIFY_THROWS_EXCEPTION(db::ConnectionLost, ovd.GetAussiedlerFlags(unconnected, u"22"_s));
}

void TestStudents::sameFileOnServers_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend backend : TestDatabase::ServerBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(backend))) << backend;
}

// Compares each server with the file that initTestCase wrote from SQLite, so a difference in how a
// driver returns dates, numbers or empty values shows as a different line.
void TestStudents::sameFileOnServers() {
    // The same data on each server gives the same lines: keys bound by type, the school id
    // bound as text against the integer column, dates in the same text form. Only the order
    // of the students may differ, since the source query does not sort.
    QFETCH(Backend, backend);
    if (!TestDatabase::available(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    const TestDatabase server =
        TestDatabase::create(backend, u"students_"_s + TestDatabase::backendName(backend),
                             studentRows() + contactRows());
    Connected db(server);
    QTemporaryDir dir;
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    // Without the filter, for comparison with the shared file. The second export filters by school
    // 2 and has number 2, so it writes "Schueler2.txt" beside this one and does not replace it.
    QVERIFY(writer.WriteExportFile(db.work, db.rows, dir.path() + u'/', QStringLiteral("schueler"),
                                   QStringLiteral("1"), 1, false));
    QVERIFY(writer.WriteExportFile(db.work, db.rows, dir.path() + u'/', QStringLiteral("schueler"),
                                   QStringLiteral("2"), 2, true));

    // A copy, because it is sorted below and the shared list has to keep the order of the file.
    QStringList expected = fileLines_;
    QStringList lines = readLines(dir.path() + QStringLiteral("/Schueler.txt"));
    // Also ensures that there is a first line, without which begin() + 1 in the sort would be out
    // of range. The header is left out of both sorts and stays in front.
    QCOMPARE(lines.value(0), Header);
    std::sort(expected.begin() + 1, expected.end());
    std::sort(lines.begin() + 1, lines.end());
    QCOMPARE(lines, expected);

    QStringList school2;
    for (const QString& l : readLines(dir.path() + QStringLiteral("/Schueler2.txt")).mid(1))
        school2 << l.section(u'~', 1, 1);
    // Sorted as text, which is enough for the two ids expected here; ids of different lengths
    // would need their expected order written to match.
    school2.sort();
    QCOMPARE(school2, QStringList({u"3"_s, u"9"_s}));
}

// Runs the tests with an application object but without a graphical interface, so no display is
// needed.
QTEST_GUILESS_MAIN(TestStudents)
#include "test_students.moc"
