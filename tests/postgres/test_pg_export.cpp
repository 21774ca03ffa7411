// The full export of the same demo database from SQLite and from PostgreSQL, through the command
// line as a user runs it: the same messages, the same files, and in every file the same bytes in
// every line. Rows come in the order the source database delivers them (no source query
// sorts), and a PostgreSQL join may deliver them in another order than SQLite; so the record
// lines are compared as a whole set, the header line in its place.
#include "DemoDatabase.h"
#include "ExportCli.h"
#include "ExportFiles.h"
#include "TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using Backend = TestDatabase::Backend;

namespace {

QList<QByteArray> lines(const QByteArray& bytes) {
    return bytes.split('\n');
}

} // namespace

class TestPgExport : public QObject {
    Q_OBJECT

    // DSNs of the demo database per number of schools: [schools] = {sqlite, postgresql}.
    QHash<int, QPair<QString, QString>> dsns_;

private slots:
    void initTestCase();
    void fullExportMatches_data();
    void fullExportMatches();
};

void TestPgExport::initTestCase() {
    if (!TestDatabase::postgresAvailable())
        QSKIP(qPrintable(TestDatabase::postgresMissing()));
    for (int schools : {1, 2}) {
        dsns_.insert(schools,
                     {demoDatabase(Backend::Sqlite, QStringLiteral("demoSqlite%1").arg(schools),
                                   300, schools)
                          .dsn(),
                      demoDatabase(Backend::PostgreSql,
                                   QStringLiteral("demoPostgres%1").arg(schools), 300, schools)
                          .dsn()});
    }
}

void TestPgExport::fullExportMatches_data() {
    QTest::addColumn<int>("schools");
    QTest::addColumn<bool>("multiSchool");
    QTest::newRow("one school") << 1 << false;
    QTest::newRow("one school, multiple Schulen") << 1 << true;
    QTest::newRow("two schools") << 2 << false;
    QTest::newRow("two schools, multiple Schulen") << 2 << true;
}

void TestPgExport::fullExportMatches() {
    QFETCH(int, schools);
    QFETCH(bool, multiSchool);
    const QStringList extra =
        multiSchool ? QStringList{QStringLiteral("--multi-school")} : QStringList();
    QTemporaryDir fromSqlite;
    QTemporaryDir fromPostgres;
    const CliRun sqlite = runExportCli(QStringList{QStringLiteral("--dsn"), dsns_[schools].first,
                                                   QStringLiteral("--out"), fromSqlite.path()} +
                                       extra);
    const CliRun postgres = runExportCli(QStringList{QStringLiteral("--dsn"), dsns_[schools].second,
                                                     QStringLiteral("--out"), fromPostgres.path()} +
                                         extra);

    // Every file written: 0, or 4 when lines had problems (the demo data has such rows on
    // purpose; the export's log names them).
    QVERIFY2(sqlite.exitCode == 0 || sqlite.exitCode == 4, sqlite.err.constData());
    QCOMPARE(postgres.exitCode, sqlite.exitCode);
    // The messages name the export folder, which differs.
    QCOMPARE(QString::fromUtf8(postgres.out).replace(fromPostgres.path(), QStringLiteral("DIR")),
             QString::fromUtf8(sqlite.out).replace(fromSqlite.path(), QStringLiteral("DIR")));
    QCOMPARE(QString::fromUtf8(postgres.err).replace(fromPostgres.path(), QStringLiteral("DIR")),
             QString::fromUtf8(sqlite.err).replace(fromSqlite.path(), QStringLiteral("DIR")));

    const QStringList files = QDir(fromSqlite.path()).entryList({QStringLiteral("*.txt")});
    QCOMPARE(QDir(fromPostgres.path()).entryList({QStringLiteral("*.txt")}), files);
    // Seven files, and the student, teacher and class files once more per further school.
    QCOMPARE(files.size(), 7 + 3 * (schools - 1));
    for (const QString& file : files) {
        const QByteArray a = readBytes(fromSqlite.filePath(file));
        const QByteArray b = readBytes(fromPostgres.filePath(file));
        if (a == b)
            continue;
        QList<QByteArray> linesA = lines(a);
        QList<QByteArray> linesB = lines(b);
        QVERIFY2(!linesA.isEmpty() && !linesB.isEmpty(), qPrintable(file));
        QCOMPARE(linesB.takeFirst(), linesA.takeFirst());
        std::sort(linesA.begin(), linesA.end());
        std::sort(linesB.begin(), linesB.end());
        QCOMPARE(linesB.size(), linesA.size());
        for (qsizetype i = 0; i < linesA.size(); ++i)
            QVERIFY2(
                linesA[i] == linesB[i],
                qPrintable(file + QStringLiteral(": SQLite has\n") + QString::fromUtf8(linesA[i]) +
                           QStringLiteral("\nPostgreSQL has\n") + QString::fromUtf8(linesB[i])));
    }
    // The comparison covered real content: the students of the school (300 in all).
    QVERIFY(readLines(fromPostgres.filePath(QStringLiteral("Schueler.txt"))).size() > 100);
}

QTEST_GUILESS_MAIN(TestPgExport)
#include "test_pg_export.moc"
