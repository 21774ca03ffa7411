// The class file through the real driver: which classes are exported, the class teachers'
// lookup, the 23-field line and the substitute line.
#include "ExportRun.h"
#include "SqlText.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Backend = TestDatabase::Backend;

const QString Header = QStringLiteral(
    "KL_ORGANISATIONSFORM~RaumNr~AbtNr~Folgeklasse~BildungsgangID~TageBuchNR~KLLangBezeichnung~"
    "ParaKlassenNr~KlasseJN~IstPlanKlasseJN~PlanKlasseBez~KlassenBemerkung~KlassenAnzUWochen~"
    "OberstufeJN~KLLehrerKZ~KLLehrerKZ2~AussenstelleJN~Jahrgang~AktivVon~AktivBis~ES_BSST_ESID~"
    "KlassenArt~BeiListIgnorJN~");

// Name and year group are SQL literals.
QString klasse(int id, int school, const QString& name, const QString& jahrgang) {
    return QStringLiteral("insert into klasse (kl_id, sc_id, klasse, jahrgang) values "
                          "(%1, %2, %3, %4)")
        .arg(id)
        .arg(school)
        .arg(name, jahrgang);
}

// A teacher with one lehr_sc row of the same id; an abbreviation of NULL leaves it empty.
QStringList lehrer(int id, const QString& kuerzel) {
    return {QStringLiteral("insert into lehrer (le_id, id_stammschule, le_kuerzel) values "
                           "(%1, 1, %2)")
                .arg(id)
                .arg(kuerzel),
            QStringLiteral("insert into lehr_sc (ls_id, le_id, sc_id) values (%1, %1, 1)").arg(id)};
}

QString link(int klId, int lsId, int typ) {
    return QStringLiteral("insert into kl_ls (kl_id, ls_id, s_typ_kl_ls) values (%1, %2, %3)")
        .arg(klId)
        .arg(lsId)
        .arg(typ);
}

// The line of a class whose fields 7 and 11 hold name and 15, 16 and 18 these values.
QString line(const QString& name, const QString& kz, const QString& kz2, const QString& jahrgang) {
    return QStringLiteral("Vollzeit~~~~~~%1~~~~%1~~~~%2~%3~N~%4~~~~~").arg(name, kz, kz2, jahrgang);
}

// Classes of schools 1, 2 and 4 with their teacher links.
QStringList classFixture(Backend backend) {
    QStringList sql;
    sql << lehrer(1, QStringLiteral("'MUE'")) << lehrer(2, QStringLiteral("NULL"))
        << lehrer(3, QStringLiteral("''")) << lehrer(4, QStringLiteral("'ERS'"))
        << lehrer(5, QStringLiteral("'ZWE'"));
    sql << klasse(1, 1, QStringLiteral("'10a'"), QStringLiteral("'10'")) << link(1, 1, 0)
        << link(1, 2, 1)
        // internal list: left out
        << klasse(2, 1, QStringLiteral("'_intern'"), QStringLiteral("'10'"))
        << link(2, 1, 0)
        // an inner underscore is no internal list; no teacher links, no year group
        << klasse(3, 1, QStringLiteral("'10_b'"), QStringLiteral("NULL"))
        << klasse(4, 1, "'Ü~1' || " + chr(backend, 13) + " || " + chr(backend, 10) + " || 'x'",
                  QStringLiteral("'11'"))
        << link(4, 3, 1)
        // a deputy only; the class teacher's link names no lehr_sc row
        << klasse(5, 1, QStringLiteral("'12'"), QStringLiteral("'12'")) << link(5, 99, 0)
        << link(5, 1, 1)
        // a class without a name is kept
        << klasse(6, 1, QStringLiteral("NULL"), QStringLiteral("'5'"))
        << klasse(7, 2, QStringLiteral("'7b'"), QStringLiteral("'7'"))
        << link(7, 1, 0)
        // two class teachers
        << klasse(8, 4, QStringLiteral("'13'"), QStringLiteral("''")) << link(8, 4, 0)
        << link(8, 5, 0);
    return sql;
}

} // namespace

class TestClasses : public QObject {
    Q_OBJECT

    TestDatabase db_;
    QTemporaryDir out_;

    QStringList exportClasses(const TestDatabase& db, const QString& schoolId, int number) {
        return exportTable(db, QStringLiteral("klasse"), out_.path(), schoolId, number);
    }

private slots:
    void initTestCase();

    void header();
    void classesOfTheSchool_data();
    void classesOfTheSchool();
    void twoTeachersOfOneType();
    void substituteLine_data();
    void substituteLine();
    void sameFilesOnServers_data();
    void sameFilesOnServers();
};

void TestClasses::initTestCase() {
    QVERIFY(out_.isValid());
    db_ = TestDatabase::sqlite(QStringLiteral("classes"), classFixture(Backend::Sqlite));
}

void TestClasses::header() {
    const QStringList lines = exportClasses(db_, QStringLiteral("3"), 1);
    QCOMPARE(lines, QStringList{Header});
    QCOMPARE(Header.size(), 294);
    QCOMPARE(Header.count(u'~'), 23);
}

void TestClasses::classesOfTheSchool_data() {
    QTest::addColumn<QString>("school");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("school 1") << "1"
                              << QStringList{
                                     Header,
                                     line("10a", "MUE", "2", "10"),
                                     line("10_b", "", "", ""),
                                     // the teacher's empty abbreviation gives the id
                                     line("Ü-1x", "", "3", "11"),
                                     line("12", "", "MUE", "12"),
                                     line("", "", "", "5"),
                                 };
    QTest::newRow("school 2") << "2" << QStringList{Header, line("7b", "MUE", "", "7")};
}

void TestClasses::classesOfTheSchool() {
    QFETCH(QString, school);
    QFETCH(QStringList, expected);
    QCOMPARE(exportClasses(db_, school, school.toInt()), expected);
}

void TestClasses::twoTeachersOfOneType() {
    // Only the first row counts; which one that is, the database decides.
    const QStringList lines = exportClasses(db_, QStringLiteral("4"), 4);
    QCOMPARE(lines.size(), 2);
    const QString kz = lines[1].section(u'~', 14, 14);
    QVERIFY2(kz == u"ERS" || kz == u"ZWE", qPrintable(kz));
    QCOMPARE(lines[1], line("13", kz, "", ""));
}

void TestClasses::substituteLine_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("source column missing") << "alter table klasse rename column jahrgang to stufe";
    QTest::newRow("lookup fails") << "alter table lehrer rename column le_kuerzel to kuerzel";
}

void TestClasses::substituteLine() {
    QFETCH(QString, change);
    static int n = 0;
    const TestDatabase broken = TestDatabase::sqlite(
        QStringLiteral("classesBroken%1").arg(++n),
        {klasse(1, 1, QStringLiteral("'10a'"), QStringLiteral("'10'")),
         klasse(2, 1, QStringLiteral("'10b'"), QStringLiteral("'10'")), change});
    // One separator more than a record line has.
    QCOMPARE(exportClasses(broken, QStringLiteral("1"), 1),
             QStringList({Header, QString(23, u'~'), QString(23, u'~')}));
}

void TestClasses::sameFilesOnServers_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend backend : TestDatabase::ServerBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(backend))) << backend;
}

void TestClasses::sameFilesOnServers() {
    // The literal underscore, the keys bound as numbers and the school id bound as text against
    // integer columns behave the same on each server. Only the order of the classes may differ.
    QFETCH(Backend, backend);
    if (!TestDatabase::available(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    const TestDatabase server = TestDatabase::create(
        backend, u"classes_"_s + TestDatabase::backendName(backend), classFixture(backend));
    for (const QString& school : {u"1"_s, u"2"_s, u"3"_s}) {
        QStringList lines = exportClasses(server, school, school.toInt());
        QStringList expected = exportClasses(db_, school, school.toInt());
        QVERIFY(!lines.isEmpty());
        std::sort(lines.begin() + 1, lines.end());
        std::sort(expected.begin() + 1, expected.end());
        QCOMPARE(lines, expected);
    }
}

QTEST_GUILESS_MAIN(TestClasses)
#include "test_classes.moc"
