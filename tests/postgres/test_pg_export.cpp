// The full export of the same demo database from SQLite and from PostgreSQL, through the command
// line as a user runs it: the same messages, the same files, and in every file the same bytes in
// every line. Rows come in the order the source database delivers them (no source query
// sorts), and a PostgreSQL join may deliver them in another order than SQLite; so the record
// lines are compared as a whole set, the header line in its place.
#include "ExportFiles.h"
#include "TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using Backend = TestDatabase::Backend;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The command line, in the fixture's ODBC environment.
Run runCli(const QString& dsn, const QString& outDir, const QStringList& extra) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ODBCINI"), TestDatabase::odbcIniPath());
    env.insert(QStringLiteral("ODBCSYSINI"), TestDatabase::scratchDir());
    env.insert(QStringLiteral("ORVANDIS_DB_PASSWORD"), QStringLiteral("qzo"));
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(ORVANDIS_EXPORT_CLI),
              QStringList{QStringLiteral("--dsn"), dsn, QStringLiteral("--out"), outDir} + extra);
    Run run;
    if (!cli.waitForFinished(300000) || cli.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = cli.exitCode();
    run.out = cli.readAllStandardOutput();
    run.err = cli.readAllStandardError();
    return run;
}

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
        QString names[2];
        for (Backend backend : {Backend::Sqlite, Backend::PostgreSql}) {
            const QString name =
                QStringLiteral("demo%1_%2").arg(TestDatabase::backendName(backend)).arg(schools);
            const QString script =
                TestDatabase::scratchDir() + u'/' + name + QStringLiteral(".sql");
            QProcess demo;
            demo.start(QStringLiteral(ORVANDIS_DEMO_DB),
                       {QStringLiteral("--students"), QStringLiteral("300"),
                        QStringLiteral("--schools"), QString::number(schools),
                        QStringLiteral("--dialect"), TestDatabase::backendName(backend),
                        QStringLiteral("--out"), script});
            QVERIFY(demo.waitForFinished(120000));
            QCOMPARE(demo.exitCode(), 0);
            names[backend == Backend::Sqlite ? 0 : 1] =
                TestDatabase::fromScript(backend, name, script).dsn();
        }
        dsns_.insert(schools, {names[0], names[1]});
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
    const Run sqlite = runCli(dsns_[schools].first, fromSqlite.path(), extra);
    const Run postgres = runCli(dsns_[schools].second, fromPostgres.path(), extra);

    QVERIFY2(sqlite.exitCode == 0, sqlite.err.constData());
    QVERIFY2(postgres.exitCode == 0, postgres.err.constData());
    QCOMPARE(postgres.out, sqlite.out);
    QCOMPARE(postgres.err, sqlite.err);

    const QStringList files = QDir(fromSqlite.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(QDir(fromPostgres.path()).entryList(QDir::Files, QDir::Name), files);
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
