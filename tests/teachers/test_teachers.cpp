// The teacher file through the real driver: header, the 58-field record line, its conversions
// and three lookups, the filter by home school and the substitute line.
#include "ExportRun.h"
#include "SqlText.h"
#include "TestDatabase.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <utility>

namespace {

using Backend = TestDatabase::Backend;
using Values = std::initializer_list<std::pair<const char*, QString>>;

// "insert into table (c1, c2) values (v1, v2)"; values are SQL literals.
QString insert(const char* table, Values values) {
    // The two lists grow in step, so the nth literal belongs to the nth column. Literals go into
    // the statement as they stand, which is why a number, NULL or an expression such as 'Ober' ||
    // ... can be passed as well as a quoted text.
    QStringList columns, literals;
    for (const auto& [column, literal] : values) {
        columns << QString::fromLatin1(column);
        literals << literal;
    }
    // The three texts are filled in by a single arg() call, so a "%1" inside a literal would not
    // be taken for a placeholder.
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(QString::fromLatin1(table), columns.join(u", "), literals.join(u", "));
}

// Only puts the quotes around the value. A single quote inside it is not doubled, so callers must
// pass text without one.
QString text(const QString& value) {
    return u'\'' + value + u'\'';
}

// A teacher of the school with an address of the same id; name_2 names the case. Further
// columns of lehrer come as SQL literals.
QStringList teacherRows(int id, int school, const QString& key, Values more = {}) {
    // le_id and id_hauptadresse both get the id, which ties the teacher to the address inserted
    // below. The columns in more are appended after these four.
    QStringList columns{QStringLiteral("le_id"), QStringLiteral("id_stammschule"),
                        QStringLiteral("id_hauptadresse"), QStringLiteral("name_2")};
    QStringList literals{QString::number(id), QString::number(school), QString::number(id),
                         text(key)};
    for (const auto& [column, literal] : more) {
        columns << QString::fromLatin1(column);
        literals << literal;
    }
    // Two statements, teacher first and then address. The address gets only an id and a city, so a
    // case that needs other address values has to set them afterwards, as the fixture does for
    // teacher 106.
    return {QStringLiteral("insert into lehrer (%1) values (%2)")
                .arg(columns.join(u", "), literals.join(u", ")),
            insert("adresse", {{"ad_id", QString::number(id)}, {"ort", text("Freiburg")}})};
}

// The whole line expected in place of a record that could not be built: the word and 123
// separators. Split at "~" it has 124 parts, so it can't pass for a record of 58 fields.
const QString Substitute = QStringLiteral("Fehler") + QString(123, u'~');

// Teachers of schools 1 and 2, each case named by its first name (name_2).
QStringList teacherFixture(Backend backend) {
    // SQL expressions for carriage return and line feed. They are joined with || inside the
    // literals below, so the control characters get into the stored values on each backend.
    const QString cr = chr(backend, 13);
    const QString lf = chr(backend, 10);
    QStringList sql;
    // Teacher 101 is the case behind fullLine(). Its values are chosen so that the converted form
    // differs from the stored one: W becomes w, H becomes Herr, ISL becomes IS, and OStR is found
    // in the key table as OSR. Changing a value here means changing the expected line there.
    sql << insert("adresse", {{"ad_id", "101"},
                              {"strasse", text("Hauptstraße 12a")},
                              {"lkz", text("BW")},
                              {"ort", text("Freiburg")},
                              {"s_gem_kz", text("311")},
                              {"plz", text("79098")},
                              {"tel_1", text("0761 1")},
                              {"telefax", text("0170 2")},
                              {"tel_2", text("0761 3")},
                              {"email", text("mue@schule.de")},
                              // the teacher's own columns win over the address's in the join
                              {"name_1", text("Adressname")},
                              {"s_anrede", text("F")}})
        << insert("lehrer", {{"le_id", "101"},
                             {"id_stammschule", "1"},
                             {"id_hauptadresse", "101"},
                             {"le_kuerzel", text("MUE")},
                             {"s_geschl", text("W")},
                             {"s_anrede", text("H")},
                             {"name_1", text("Müller")},
                             {"name_2", text("Voll")},
                             {"gebort_lkrs", text("Lörrach")},
                             {"s_staat", text("163")},
                             {"dienstbezeichnung", text("OStR")},
                             {"personalnr", text("P1")},
                             {"personenkennzahl_kumi", text("K1")},
                             {"s_bekennt", text("ISL")},
                             {"s_famstand", text("VH")},
                             {"s_rechtsverhaeltnis", text("B")},
                             {"dat_geburt", text("1970-03-05")},
                             {"gebname", text("Schmidt")}})
        << insert("lehr_sc", {{"ls_id", "1"},
                              {"le_id", "101"},
                              {"sc_id", "1"},
                              {"dat_eintritt", text("2005-08-01")},
                              {"s_eintritts_art", text("NEU")}})
        << insert("schluessel", {{"kennzeichen", text("AMTSBEZ")},
                                 {"wert", text("OStR")},
                                 {"km_kuerzel", text("OSR")}})
        << insert("schluessel", {{"kennzeichen", text("RECHTS-VER")},
                                 {"wert", text("B")},
                                 {"km_kuerzel", text("BEA")}})
        // Field 22 takes a key of any group, field 36 only one of RECHTS-VER.
        << insert(
               "schluessel",
               {{"kennzeichen", text("STATUS")}, {"wert", text("A")}, {"km_kuerzel", text("ANG")}})
        << insert("schluessel", {{"kennzeichen", text("AMTSBEZ")},
                                 {"wert", "'Ober' || " + lf + " || 'lehrer'"},
                                 {"km_kuerzel", "'O~L' || " + cr}});
    // Teachers 102 to 107 each cover a few edge cases checked in fields_data(). 102 has no
    // abbreviation and 103 an empty one. "A" is a key only in the group STATUS, so 104 finds
    // nothing with it as legal relation while 107 finds ANG with it as office title. 106 carries
    // line breaks and "~". 301 points to address 999, which is never inserted, so the schema must
    // not enforce that reference.
    sql << teacherRows(102, 1, QStringLiteral("OhneKuerzel"), {{"s_geschl", text("m")}})
        << teacherRows(103, 1, QStringLiteral("LeeresKuerzel"),
                       {{"le_kuerzel", text("")}, {"s_geschl", text("Ä")}})
        << teacherRows(104, 1, QStringLiteral("OhneSchluessel"),
                       {{"le_kuerzel", text("OS")},
                        {"dienstbezeichnung", text("Unbekannt")},
                        {"s_rechtsverhaeltnis", text("A")}})
        << teacherRows(105, 1, QStringLiteral("LeereWerte"),
                       {{"le_kuerzel", text("LW")},
                        {"dienstbezeichnung", text("")},
                        {"s_rechtsverhaeltnis", "NULL"}})
        << teacherRows(106, 1, QStringLiteral("Umbrueche"),
                       {{"le_kuerzel", text("UB")},
                        {"name_1", "'Ma' || " + cr + " || " + lf + " || 'ier'"},
                        {"dienstbezeichnung", "'Ober' || " + lf + " || 'lehrer'"},
                        {"gebname", text("Жукова")}})
        << insert("lehr_sc", {{"ls_id", "6"},
                              {"le_id", "106"},
                              {"s_eintritts_art", text("A~B")},
                              {"dat_austritt", text("2020-07-31")},
                              {"s_austritts_art", "'R' || " + lf + " || 'S'"}})
        << teacherRows(107, 1, QStringLiteral("AndereGruppe"),
                       {{"le_kuerzel", text("AG")}, {"dienstbezeichnung", text("A")}})
        << teacherRows(201, 2, QStringLiteral("AndereSchule"), {{"le_kuerzel", text("AS")}})
        << insert("lehrer", {{"le_id", "301"},
                             {"id_stammschule", "1"},
                             {"id_hauptadresse", "999"},
                             {"name_2", text("OhneAdresse")}});
    // Line breaks and "~" in an address value.
    sql << QStringLiteral("update adresse set tel_1 = '0761~99', email = 'a' || %1 || 'b@c.de' "
                          "where ad_id = 106")
               .arg(cr);
    // The update stands last because it changes the address row that teacher 106 inserts earlier
    // in the list.
    return sql;
}

} // namespace

// initTestCase() runs first and fills the members once; the tests after it only read them, so they
// don't depend on one another. teachersOfTheSchool() exports again from db_, while the other
// SQLite cases work on the stored lines or on a database of their own.
class TestTeachers : public QObject {
    Q_OBJECT

    TestDatabase db_;
    // Shared by all exports of the class and deleted with its contents when the test object is
    // destroyed.
    QTemporaryDir out_;
    // Record lines of school 1, split into fields, by first name (field 5).
    QHash<QString, QStringList> teachers_;
    // Header at index 0, then the records in the order of the export. Serves as the reference for
    // the other schools, the broken source and the servers.
    QStringList lines_;
    // The file of a source without the key table.
    QStringList noKeyTable_;

    // Exports the teacher file of a school and returns its lines, header first.
    QStringList exportTeachers(const TestDatabase& db, const QString& schoolId, int number) {
        // The school goes in twice, as text and as a number; the callers here give both the same
        // value.
        return exportTable(db, QStringLiteral("lehrer"), out_.path(), schoolId, number);
    }

private slots:
    void initTestCase();

    void header();
    void fullLine();
    // Qt Test pairs a slot with its table by the suffix _data, so the two names must be changed
    // together.
    void fields_data();
    void fields();
    void teachersOfTheSchool_data();
    void teachersOfTheSchool();
    void emptyKeyRunsNoLookup_data();
    void emptyKeyRunsNoLookup();
    void substituteLineForMissingColumn();
    void sameFileOnServers_data();
    void sameFileOnServers();
};

void TestTeachers::initTestCase() {
    // A failure in this function keeps all tests from running, so they can rely on the members
    // being filled.
    QVERIFY(out_.isValid());
    db_ = TestDatabase::sqlite(QStringLiteral("teachers"), teacherFixture(Backend::Sqlite));

    lines_ = exportTeachers(db_, QStringLiteral("1"), 1);
    QVERIFY(!lines_.isEmpty());
    // Each record must have exactly 58 fields. A substitute line would stop the run here, and the
    // check also makes the access to fields[4] below valid.
    for (const QString& line : lines_.mid(1)) {
        const QStringList fields = line.split(u'~');
        QCOMPARE(fields.size(), 58);
        // The first name is the key, so it must be unique within school 1: a second teacher of the
        // same name would replace the first.
        teachers_.insert(fields[4], fields);
    }

    // Without the key table every key lookup fails, so a teacher whose keys are empty and who
    // still gets a line shows that no lookup ran.
    noKeyTable_ = exportTeachers(
        TestDatabase::sqlite(
            QStringLiteral("teachersNoKeys"),
            teacherRows(1, 1, QStringLiteral("Leer"), {{"dienstbezeichnung", text("")}}) +
                teacherRows(2, 1, QStringLiteral("Amt"), {{"dienstbezeichnung", text("OStR")}}) +
                teacherRows(3, 1, QStringLiteral("Recht"), {{"s_rechtsverhaeltnis", text("B")}}) +
                QStringList{QStringLiteral("alter table schluessel rename to schluessel_alt")}),
        QStringLiteral("1"), 1);
}

void TestTeachers::header() {
    // The header ends with a separator, so its 122 separators give 123 parts, the last one empty.
    // The last named column is therefore columns[121]. Records have only 57 separators and end
    // under column 58.
    const QString header = lines_.first();
    QCOMPARE(header.size(), 1795);
    QCOMPARE(header.count(u'~'), 122);
    QVERIFY(header.endsWith(u'~'));
    const QStringList columns = header.split(u'~');
    // Columns by position (from 1); the record's 58 fields fall under the first 58.
    QCOMPARE(columns[0], QStringLiteral("LehrerKZ"));
    QCOMPARE(columns[20], QStringLiteral("Passwort"));
    // The same name is expected twice, as column 29 and again as column 44, so columns can't be
    // looked up by name alone.
    QCOMPARE(columns[28], QStringLiteral("EStatLehAnzKind"));
    QCOMPARE(columns[43], QStringLiteral("EStatLehAnzKind"));
    QCOMPARE(columns[54], QStringLiteral("Schuleintritt"));
    QCOMPARE(columns[57], QStringLiteral("Geburtsname"));
    // The leading blank belongs to the column name, here and in column 97.
    QCOMPARE(columns[76], QStringLiteral(" AMS_PLUS_MINUS_STD"));
    QCOMPARE(columns[96], QStringLiteral(" AMS_D_STELLEN_RED2"));
    QCOMPARE(columns[121], QStringLiteral("PASSWORT"));
}

void TestTeachers::fullLine() {
    // The date of birth is field 39; the 19 separators after it leave fields 40 to 57 empty and
    // put the birth name in field 58. The key OStR shows up twice, looked up as OSR in field 22
    // and unchanged in field 34.
    const QString expected =
        QStringLiteral("MUE~w~Herr~Müller~Voll~Hauptstraße 12a~~~BW~Freiburg~311~79098~22~~"
                       "0761 1~0170 2~0761 3~~mue@schule.de~Lörrach~~OSR~P1~K1~~~IS~V~"
                       "~01.08.2005~NEU~~~OStR~~BEA~~~05.03.1970") +
        QString(19, u'~') + QStringLiteral("Schmidt");
    QCOMPARE(teachers_.value(QStringLiteral("Voll")).join(u'~'), expected);
}

void TestTeachers::fields_data() {
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<int>("position"); // from 1
    QTest::addColumn<QString>("expected");
    // A null and an empty abbreviation must both fall back to le_id.
    QTest::newRow("no abbreviation: id") << "OhneKuerzel" << 1 << "102";
    QTest::newRow("empty abbreviation: id") << "LeeresKuerzel" << 1 << "103";
    QTest::newRow("lower case stays") << "OhneKuerzel" << 2 << "m";
    // A conversion that knows only ASCII letters would leave this one as it is.
    QTest::newRow("Latin-1 capital lower-cased") << "LeeresKuerzel" << 2 << "ä";
    // Teacher 102 has no s_anrede at all; only the value H in fullLine() shows the other outcome,
    // Herr.
    QTest::newRow("empty salutation") << "OhneKuerzel" << 3 << "Frau";
    // A key that is not found empties the looked-up field but not the record: field 34 still shows
    // the stored value.
    QTest::newRow("key without row") << "OhneSchluessel" << 22 << "";
    QTest::newRow("key without row: raw value") << "OhneSchluessel" << 34 << "Unbekannt";
    QTest::newRow("legal relation of other group") << "OhneSchluessel" << 36 << "";
    QTest::newRow("key of any group") << "AndereGruppe" << 22 << "ANG";
    QTest::newRow("empty key") << "LeereWerte" << 22 << "";
    QTest::newRow("empty key: raw value") << "LeereWerte" << 34 << "";
    QTest::newRow("null legal relation") << "LeereWerte" << 36 << "";
    QTest::newRow("no lehr_sc: entry") << "OhneSchluessel" << 30 << "";
    QTest::newRow("no lehr_sc: exit kind") << "OhneSchluessel" << 33 << "";
    QTest::newRow("line break in name") << "Umbrueche" << 4 << "Maier";
    // A "~" inside a value would shift all later fields by one, so it comes out as "-", whereas
    // line breaks are dropped without a replacement.
    QTest::newRow("tilde in phone") << "Umbrueche" << 15 << "0761-99";
    QTest::newRow("line break in e-mail") << "Umbrueche" << 19 << "ab@c.de";
    // The stored key contains a line feed, and so does the office title. They match only if the
    // lookup uses the title before it is cleaned. The result, O~L with a carriage return, is then
    // cleaned itself.
    QTest::newRow("raw value as key") << "Umbrueche" << 22 << "O-L";
    QTest::newRow("raw value cleaned") << "Umbrueche" << 34 << "Oberlehrer";
    QTest::newRow("tilde in lookup value") << "Umbrueche" << 31 << "A-B";
    QTest::newRow("exit date") << "Umbrueche" << 32 << "31.07.2020";
    QTest::newRow("line break in lookup value") << "Umbrueche" << 33 << "RS";
    QTest::newRow("non-Latin birth name") << "Umbrueche" << 58 << "Жукова";
    // Teacher 106 has no s_staat, so nothing is converted and the field stays empty.
    QTest::newRow("unknown nationality") << "Umbrueche" << 13 << "";
}

void TestTeachers::fields() {
    QFETCH(QString, teacher);
    QFETCH(int, position);
    QFETCH(QString, expected);
    // Without this check a missing teacher would yield an empty list, and at() would fail on it
    // instead of naming the teacher.
    QVERIFY2(teachers_.contains(teacher), qPrintable(teacher));
    QCOMPARE(teachers_.value(teacher).at(position - 1), expected);
}

void TestTeachers::teachersOfTheSchool_data() {
    QTest::addColumn<QString>("school");
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("teachers");
    // A teacher whose address is missing is not exported.
    QTest::newRow("school 1") << "1" << 1
                              << QStringList{"Voll",           "OhneKuerzel", "LeeresKuerzel",
                                             "OhneSchluessel", "LeereWerte",  "Umbrueche",
                                             "AndereGruppe"};
    QTest::newRow("school 2") << "2" << 2 << QStringList{"AndereSchule"};
    // The file still exists and consists of the header alone.
    QTest::newRow("school without teachers") << "3" << 3 << QStringList{};
}

void TestTeachers::teachersOfTheSchool() {
    QFETCH(QString, school);
    QFETCH(int, number);
    QFETCH(QStringList, teachers);
    // Filtered by home school even when a single school is exported.
    const QStringList lines = exportTeachers(db_, school, number);
    QVERIFY(!lines.isEmpty());
    // The header must not depend on the school or on whether it has teachers.
    QCOMPARE(lines.first(), lines_.first());
    QStringList names;
    for (const QString& line : lines.mid(1))
        names << line.section(u'~', 4, 4);
    // Compares the order too: the names above stand in the order of the ids.
    QCOMPARE(names, teachers);
}

void TestTeachers::emptyKeyRunsNoLookup_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("substitute");
    QTest::newRow("both keys empty") << "Leer" << false;
    QTest::newRow("office title given") << "Amt" << true;
    QTest::newRow("legal relation given") << "Recht" << true;
}

void TestTeachers::emptyKeyRunsNoLookup() {
    QFETCH(QString, name);
    QFETCH(bool, substitute);
    QCOMPARE(noKeyTable_.size(), 4);
    const QStringList names{"Leer", "Amt", "Recht"};
    const QString line = noKeyTable_.at(1 + names.indexOf(name));
    if (substitute) {
        QCOMPARE(line, Substitute);
    } else {
        // 57 separators make a complete record of 58 fields. A failed lookup thus costs only the
        // line of the teacher concerned, not those of the others.
        QCOMPARE(line.count(u'~'), 57);
        QCOMPARE(line.section(u'~', 4, 4), name);
    }
}

void TestTeachers::substituteLineForMissingColumn() {
    // The column is renamed after the rows are in, so both teachers exist but gebname can no
    // longer be read.
    const TestDatabase broken = TestDatabase::sqlite(
        QStringLiteral("teachersNoBirthName"),
        teacherRows(1, 1, QStringLiteral("A")) + teacherRows(2, 1, QStringLiteral("B")) +
            QStringList{QStringLiteral("alter table lehrer rename column gebname to geburtsname")});
    const QStringList lines = exportTeachers(broken, QStringLiteral("1"), 1);
    // The header and one line per teacher: the failure must neither drop a teacher nor end the
    // export early.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.first(), lines_.first());
    // One separator more than the header has.
    QCOMPARE(lines.mid(1), QStringList({Substitute, Substitute}));
}

void TestTeachers::sameFileOnServers_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend backend : TestDatabase::ServerBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(backend))) << backend;
}

void TestTeachers::sameFileOnServers() {
    // Keys bound as text against integer columns, the dates' text form and the corrections
    // come out the same on each server. Only the order of the teachers may differ.
    QFETCH(Backend, backend);
    // A server that is not available skips its row, so the test can also run where only SQLite is
    // present.
    if (!TestDatabase::available(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    // The fixture is built anew for the backend, since the expressions for the control characters
    // depend on it.
    const TestDatabase server = TestDatabase::create(
        backend, QStringLiteral("teachers_") + TestDatabase::backendName(backend),
        teacherFixture(backend));
    QStringList lines = exportTeachers(server, QStringLiteral("1"), 1);
    // A copy, because it is sorted below and lines_ must keep its order for the other tests.
    QStringList expected = lines_;
    QVERIFY(!lines.isEmpty());
    // Sorting starts after the header, so that it stays first and is compared as well. The check
    // above ensures that begin() + 1 is valid.
    std::sort(lines.begin() + 1, lines.end());
    std::sort(expected.begin() + 1, expected.end());
    QCOMPARE(lines, expected);
}

// Runs without a GUI, so no display is needed. The moc file is included below because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTeachers)
#include "test_teachers.moc"
