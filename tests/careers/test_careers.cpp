// The school career file through the real driver: running number, class teacher, career
// lookup, date form and the substitute line.
#include "ExportRun.h"
#include "SqlText.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using Backend = TestDatabase::Backend;

namespace {

// Seven column names, each closed by its own separator, so a record line also ends in ~ and splits
// into seven fields plus an empty rest.
const QString Header = QStringLiteral(
    "LAUFBAHNID~KLLEHRERKZ~SCHUELERID~KlassenKZ~EintrittKlasse~AustrittKlasse~LaufbahnTxt~");

// Class id and name are SQL literals.
QString schueler(const QString& puId, const QString& klId, const QString& klasse) {
    // Values are pasted in unquoted, so a caller can pass NULL or an SQL expression but has to
    // bring its own quotes for text.
    return QStringLiteral("insert into schueler (pu_id, akt_sc_id, akt_kl_id, akt_klasse) values "
                          "(%1, 1, %2, %3)")
        .arg(puId, klId, klasse);
}

// All values are SQL literals.
QString laufbahn(int puId, const QString& eintritt, const QString& austritt,
                 const QString& abschluss) {
    // The single arg(puId) fills %1 first; the three strings then fill %2 to %4 in one pass, so a
    // percent sign inside a value is not replaced again.
    return QStringLiteral("insert into schue_sc (pu_id, sc_id, dat_eintritt, dat_austritt, "
                          "s_schulabschluss) values (%1, 1, %2, %3, %4)")
        .arg(puId)
        .arg(eintritt, austritt, abschluss);
}

// Class 1 with the class teacher MUE, class 2 with a class teacher without abbreviation.
const QStringList Classes = {
    QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (1, 1, '10a')"),
    QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (2, 1, '10b')"),
    QStringLiteral("insert into lehrer (le_id, le_kuerzel) values (1, 'MUE')"),
    QStringLiteral("insert into lehrer (le_id, le_kuerzel) values (2, NULL)"),
    QStringLiteral("insert into lehr_sc (ls_id, le_id) values (1, 1)"),
    QStringLiteral("insert into lehr_sc (ls_id, le_id) values (2, 2)"),
    QStringLiteral("insert into kl_ls (kl_id, ls_id, s_typ_kl_ls) values (1, 1, 0)"),
    QStringLiteral("insert into kl_ls (kl_id, ls_id, s_typ_kl_ls) values (2, 2, 0)"),
    // the deputy is not the class teacher
    QStringLiteral("insert into kl_ls (kl_id, ls_id, s_typ_kl_ls) values (2, 1, 1)"),
};

// One separator per header column and no values, not even the running number, which is used up all
// the same.
const QString Substitute = QString(7, u'~');

} // namespace

// Each data row builds its own database, while the output folder is shared by all of them.
class TestCareers : public QObject {
    Q_OBJECT

    QTemporaryDir out_;

    // The fixtures put students, classes and careers in school 1, so the expected lines can only
    // appear if the school id passed here does not filter.
    QStringList exportCareers(const TestDatabase& db) {
        // Never filtered, never numbered: school 2 of several writes the same file.
        return exportTable(db, QStringLiteral("Laufbahn"), out_.path(), QStringLiteral("2"), 2,
                           true);
    }

private slots:
    // If this fails, QtTest runs none of the test functions, so none exports into a folder that
    // does not exist.
    void initTestCase() { QVERIFY(out_.isValid()); }

    void careers_data();
    void careers();
};

void TestCareers::careers_data() {
    // Values are streamed in the order of these columns: the helper below supplies the backend,
    // and each case then adds its statements and the whole expected file, header included.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("expected");
    for (const Backend backend : TestDatabase::AllBackends) {
        // Returns the row by reference so that a case can go on streaming; the backend in the name
        // keeps the tags distinct.
        const auto row = [backend](const char* name) -> QTestData& {
            return QTest::addRow("%s (%s)", name, qPrintable(TestDatabase::backendName(backend)))
                   << backend;
        };
        row("no students") << QStringList{} << QStringList{Header};
        // The day loses its leading zero but the month keeps it: 2005-08-01 becomes 1.08.2005.
        row("full line") << QStringList{schueler("7", "1", "'10a'"),
                                        laufbahn(7, "'2005-08-01'", "'2008-07-31'", "'HS'")}
                         << QStringList{Header, "1~MUE~7~10a~1.08.2005~31.07.2008~HS~"};
        // The teacher of class 2 has no abbreviation, so the id 2 stands in; MUE, linked with type
        // 1, must not show up.
        row("class teacher without abbreviation, deputy ignored")
            << QStringList{schueler("7", "2", "'10b'"), laufbahn(7, "NULL", "NULL", "NULL")}
            << QStringList{Header, "1~2~7~10b~~~~"};
        // The row without id comes first, on every engine, and uses its number up.
        row("empty pu_id still counts")
            << QStringList{schueler("1", "1", "'10a'"), schueler("NULL", "1", "'10a'"),
                           schueler("3", "1", "'10a'")}
            << QStringList{Header, Substitute, "2~MUE~1~10a~~~~", "3~MUE~3~10a~~~~"};
        // NULL and an empty name both give unbekannt. Class 77 does not exist, so the teacher
        // stays empty, yet the name weg survives because it comes from the student row.
        row("no class") << QStringList{schueler("1", "NULL", "NULL"), schueler("2", "NULL", "''"),
                                       schueler("3", "77", "'weg'")}
                        << QStringList{Header, "1~~1~unbekannt~~~~", "2~~2~unbekannt~~~~",
                                       "3~~3~weg~~~~"};
        // The only career belongs to pu_id 2, which has no student: it must neither fill the
        // fields of student 1 nor produce a line.
        row("no schue_sc row") << QStringList{schueler("1", "1", "'10a'"),
                                              laufbahn(2, "'2001-01-01'", "NULL", "'X'")}
                               << QStringList{Header, "1~MUE~1~10a~~~~"};
        // CR and LF are dropped, which joins 1 and 0a to 10a; a ~ inside a text becomes - because
        // it would otherwise split the field.
        row("values cleaned") << QStringList{schueler("1", "1",
                                                      "'1' || " + chr(backend, 13) + " || " +
                                                          chr(backend, 10) + " || '0a'"),
                                             laufbahn(1, "'2005-08-01'", "NULL", "'Haupt~schule'")}
                              << QStringList{Header, "1~MUE~1~10a~1.08.2005~~Haupt-schule~"};
        // A date column that holds text (the SQLite driver hands an unreadable value of a DATE
        // column over as empty, so the fault needs a text column).
        row("unreadable date")
            << QStringList{"drop table schue_sc",
                           "create table schue_sc (pu_id INTEGER, sc_id INTEGER, dat_eintritt "
                           "DATE, dat_austritt VARCHAR(20), s_schulabschluss VARCHAR(30))",
                           schueler("1", "1", "'10a'"),
                           schueler("2", "1", "'10a'"),
                           laufbahn(1, "'2005-08-01'", "'kein Datum'", "'HS'"),
                           laufbahn(2, "'2005-08-01'", "NULL", "'HS'")}
            << QStringList{Header, Substitute, "2~MUE~2~10a~1.08.2005~~HS~"};
        // More students than the export reads ahead at once: every line has its own career,
        // also across the blocks; a quarter have none.
        QStringList many;
        QStringList manyLines{Header};
        for (int k = 1; k <= 600; ++k)
            many << schueler(QString::number(k), "1", "'10a'");
        // Careers go in backwards, against the order of the students, so pairing the two by
        // position would give wrong lines.
        for (int k = 600; k >= 1; --k) {
            // Days stop at 28, so each date is valid in February too. Dates repeat after 420
            // students (1 and 421 share 2001-02-02), but the text A1 or A421 still tells them
            // apart.
            const QDate eintritt(2000 + k % 20, 1 + k % 12, 1 + k % 28);
            if (k % 4 != 0)
                many << laufbahn(k, eintritt.toString(u"''yyyy-MM-dd''"), "NULL",
                                 QStringLiteral("'A%1'").arg(k));
        }
        // Students were inserted in ascending order, so the running number equals pu_id and %1 can
        // serve for number, id and text: k = 1 gives 1~MUE~1~10a~2.02.2001~~A1~.
        for (int k = 1; k <= 600; ++k) {
            // Has to stay the same formula as in the insert loop above.
            const QDate eintritt(2000 + k % 20, 1 + k % 12, 1 + k % 28);
            manyLines << (k % 4 != 0 ? QStringLiteral("%1~MUE~%1~10a~%2~~A%1~")
                                           .arg(k)
                                           .arg(eintritt.toString(u"d.MM.yyyy"))
                                     : QStringLiteral("%1~MUE~%1~10a~~~~").arg(k));
        }
        row("600 students") << many << manyLines;
        // The rename makes the career lookup fail for both students: each gets a substitute line,
        // and the file is still written with its header.
        row("lookup column missing")
            << QStringList{schueler("1", "1", "'10a'"), schueler("2", "1", "'10a'"),
                           "alter table schue_sc rename column s_schulabschluss to abschluss"}
            << QStringList{Header, Substitute, Substitute};
    }
}

void TestCareers::careers() {
    QFETCH(Backend, backend);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    // Checked before anything is created, so an engine that is not available skips its rows
    // instead of failing them.
    if (!TestDatabase::available(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    // Static because QtTest calls this function once per data row; the names careers1, careers2
    // and so on keep a row away from tables that another row dropped or altered.
    static int n = 0;
    // The class fixture runs first, so a row's own statements can build on it or change the tables
    // afterwards.
    const TestDatabase db =
        TestDatabase::create(backend, QStringLiteral("careers%1").arg(++n), Classes + rows);
    QCOMPARE(exportCareers(db), expected);
}

QTEST_GUILESS_MAIN(TestCareers)
#include "test_careers.moc"
