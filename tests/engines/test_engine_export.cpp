// The full export of the same demo database from SQLite and from each server (PostgreSQL,
// MariaDB), through the command line as a user runs it: the same messages, the same files, and
// in every file the same bytes in every line. Rows come in the order the source database
// delivers them (no source query sorts), and a server's join may deliver them in another order
// than SQLite; so the record lines are compared as a whole set, the header line in its place.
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

class TestEngineExport : public QObject {
    Q_OBJECT

    // DSNs of the demo database per backend and number of schools.
    QMap<QPair<Backend, int>, QString> dsns_;

private slots:
    void initTestCase();
    void fullExportMatches_data();
    void fullExportMatches();
};

void TestEngineExport::initTestCase() {
    for (Backend backend : TestDatabase::AllBackends) {
        if (!TestDatabase::available(backend))
            continue;
        for (int schools : {1, 2})
            dsns_.insert({backend, schools},
                         demoDatabase(backend,
                                      QStringLiteral("demo_%1_%2")
                                          .arg(TestDatabase::backendName(backend))
                                          .arg(schools),
                                      300, schools)
                             .dsn());
    }
}

void TestEngineExport::fullExportMatches_data() {
    QTest::addColumn<Backend>("server");
    QTest::addColumn<int>("schools");
    QTest::addColumn<bool>("multiSchool");
    for (Backend server : TestDatabase::ServerBackends) {
        const QString name = TestDatabase::backendName(server);
        QTest::newRow(qPrintable(name + QStringLiteral("/one school"))) << server << 1 << false;
        QTest::newRow(qPrintable(name + QStringLiteral("/one school, multiple Schulen")))
            << server << 1 << true;
        QTest::newRow(qPrintable(name + QStringLiteral("/two schools"))) << server << 2 << false;
        QTest::newRow(qPrintable(name + QStringLiteral("/two schools, multiple Schulen")))
            << server << 2 << true;
    }
}

void TestEngineExport::fullExportMatches() {
    QFETCH(Backend, server);
    QFETCH(int, schools);
    QFETCH(bool, multiSchool);
    if (!TestDatabase::available(server))
        QSKIP(qPrintable(TestDatabase::missing(server)));
    const QStringList extra =
        multiSchool ? QStringList{QStringLiteral("--multi-school")} : QStringList();
    QTemporaryDir fromSqlite;
    QTemporaryDir fromServer;
    const CliRun sqlite =
        runExportCli(QStringList{QStringLiteral("--dsn"), dsns_.value({Backend::Sqlite, schools}),
                                 QStringLiteral("--out"), fromSqlite.path()} +
                     extra);
    const CliRun onServer =
        runExportCli(QStringList{QStringLiteral("--dsn"), dsns_.value({server, schools}),
                                 QStringLiteral("--out"), fromServer.path()} +
                     extra);

    // Every file written: 0, or 4 when lines had problems (the demo data has such rows on
    // purpose; the export's log names them).
    QVERIFY2(sqlite.exitCode == 0 || sqlite.exitCode == 4, sqlite.err.constData());
    QCOMPARE(onServer.exitCode, sqlite.exitCode);
    // The messages name the export folder, which differs.
    QCOMPARE(QString::fromUtf8(onServer.out).replace(fromServer.path(), QStringLiteral("DIR")),
             QString::fromUtf8(sqlite.out).replace(fromSqlite.path(), QStringLiteral("DIR")));
    QCOMPARE(QString::fromUtf8(onServer.err).replace(fromServer.path(), QStringLiteral("DIR")),
             QString::fromUtf8(sqlite.err).replace(fromSqlite.path(), QStringLiteral("DIR")));

    const QStringList files = QDir(fromSqlite.path()).entryList({QStringLiteral("*.txt")});
    QCOMPARE(QDir(fromServer.path()).entryList({QStringLiteral("*.txt")}), files);
    // Seven files, and the student, teacher and class files once more per further school.
    QCOMPARE(files.size(), 7 + 3 * (schools - 1));
    for (const QString& file : files) {
        const QByteArray a = readBytes(fromSqlite.filePath(file));
        const QByteArray b = readBytes(fromServer.filePath(file));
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
            QVERIFY2(linesA[i] == linesB[i],
                     qPrintable(file + QStringLiteral(": SQLite has\n") +
                                QString::fromUtf8(linesA[i]) + u'\n' +
                                TestDatabase::backendName(server) + QStringLiteral(" has\n") +
                                QString::fromUtf8(linesB[i])));
    }
    // The comparison covered real content: the students of the school (300 in all).
    QVERIFY(readLines(fromServer.filePath(QStringLiteral("Schueler.txt"))).size() > 100);
}

QTEST_GUILESS_MAIN(TestEngineExport)
#include "test_engine_export.moc"
