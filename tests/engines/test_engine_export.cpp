// The full export of the same demo database from SQLite and from each server (PostgreSQL,
// MariaDB), through the command line as a user runs it: the same messages and the same files,
// byte for byte. Then, on each engine, every file written with the lookups asked per block of
// rows against the same file's lines built one row at a time, each asking its own lookups.
#include "DbError.h"
#include "DemoDatabase.h"
#include "ExportCli.h"
#include "ExportFiles.h"
#include "ExportRun.h"
#include "ExportTables.h"
#include "OVD.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

using Backend = TestDatabase::Backend;

Q_DECLARE_METATYPE(SourceReading)

namespace {

QList<QByteArray> lines(const QByteArray& bytes) {
    return bytes.split('\n');
}

// The same bytes in both files; otherwise fails with the first line that differs.
void compareFiles(const QString& pathA, const QString& nameA, const QString& pathB,
                  const QString& nameB) {
    const QList<QByteArray> a = lines(readBytes(pathA));
    const QList<QByteArray> b = lines(readBytes(pathB));
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i)
        QVERIFY2(a.value(i) == b.value(i),
                 qPrintable(QStringLiteral("%1, line %2: %3 has\n%4\n%5 has\n%6")
                                .arg(QFileInfo(pathA).fileName())
                                .arg(i + 1)
                                .arg(nameA, QString::fromUtf8(a.value(i)), nameB,
                                     QString::fromUtf8(b.value(i)))));
}

// Keys that a loose comparison of texts (case, accents, trailing blanks) takes for the same, NULL
// and empty keys, keys asked by many rows, a student's addresses without an id, and rows whose
// lookup key comes from another lookup's row.
QStringList trickyRows() {
    return {
        // Titles: asked alone where they are alike, counted together otherwise.
        QStringLiteral("insert into artikel (ar_id, artikelnummer, titel, id_verlag) values "
                       "(900001, 'T1', 'Faust', 900100), (900002, 'T2', 'faust', 900100), "
                       "(900003, 'T3', 'Faust ', 900101), (900004, 'T4', 'Fäust', NULL), "
                       "(900005, 'T5', 'Einzel', 900102), (900006, 'T6', NULL, NULL), "
                       "(900007, 'T7', '', 900100), (900008, 'T8', 'Faust', 900103), "
                       "(900009, 'T9', 'Mit\nUmbruch', NULL), "
                       "(900010, 'T10', 'MitUmbruch', NULL)"),
        QStringLiteral("insert into artikel_info (ar_id, info_gruppe, s_typ_arin) values "
                       "(900001, 'AUTOR', 'aut-x'), (900002, 'AUTOR', 'AUT-X'), "
                       "(900003, 'AUTOR', 'aut-x '), (900005, 'AUTOR', 'aut-y'), "
                       "(900005, 'AUTOR', 'aut-z'), (900006, 'AUTOR', '')"),
        QStringLiteral(
            "insert into schluessel (kennzeichen, wert, aufloesung, km_kuerzel) values "
            "('AUTOR', 'aut-x', 'Klein', 'k'), ('AUTOR', 'AUT-X', 'Gross', 'g'), "
            "('AUTOR', 'aut-y', 'Erster', 'e1'), ('AUTOR', 'aut-y', 'Zweiter', 'e2'), "
            "('BERUFS-NR', 'b-1', 'Baecker', 'b'), ('BERUFS-NR', 'B-1', 'BAECKER', 'B'), "
            "('BERUFSFELD', 'f 1', 'Feld', 'f'), ('BERUFSFELD', 'F 1 ', 'FELD', 'F')"),
        QStringLiteral("insert into adresse (ad_id, pu_id, name_1, ort) values "
                       "(900200, NULL, 'Verlag A', 'Aort'), (900201, NULL, 'Verlag B', 'Bort'), "
                       "(900300, 900500, 'Schueler', 'Sort'), (NULL, 900500, 'Ohne Id', 'X'), "
                       "(900301, 900500, 'Mutter', 'M'), (900302, 900500, 'Vater', 'V'), "
                       "(900303, 900501, 'Allein', 'A'), (900304, 900501, 'Einzige', 'E')"),
        QStringLiteral("insert into betrieb (bt_id, id_hauptadresse) values (900100, 900200), "
                       "(900101, 900201), (900102, NULL), (900102, 900200)"),
        QStringLiteral("insert into schueler (pu_id, akt_sc_id, akt_kl_id, akt_pj_id, akt_klasse, "
                       "id_hauptadresse, name_1) values "
                       "(900500, NULL, 900700, 900600, '7a', 900300, 'Eins'), "
                       "(900501, NULL, 900701, 900601, '7A', 900303, 'Zwei'), "
                       "(900502, NULL, NULL, NULL, '7a ', 900301, 'Drei')"),
        QStringLiteral("insert into schue_sj (pj_id, pu_id, vorgang_schuljahr, vorgang_lfd, "
                       "vorgang_akt_satz_jn, s_berufs_nr, s_berufsfeld) values "
                       "(900600, 900500, '2024', '1', 'J', 'b-1', 'f 1'), "
                       "(900601, 900501, '2024', '1', 'J', 'B-1', 'F 1 ')"),
        QStringLiteral("insert into klasse (kl_id, sc_id, klasse, jahrgang, schul_jahr) values "
                       "(900700, NULL, '7a', '7', '2024'), (900701, NULL, '7A', '8', '2024'), "
                       "(900702, NULL, '7a ', '9', '2023')"),
    };
}

// The lines of a file built one row at a time, each line asking its own lookups, as the export
// driver built them before it asked per block.
QStringList linesAskedAlone(const TestDatabase& db, const ExportTable& table,
                            const QString& schoolId) {
    Connected connected(db);
    LineNotes notes;
    OVD ovd(notes);
    const ExportLayout& layout = table.layout();
    if (table.filtered(false))
        connected.rows.open(layout.orderedQuery(layout.schoolQuery),
                            {db::QueryParam::text(schoolId)});
    else
        connected.rows.open(layout.orderedQuery(layout.sourceQuery));
    QStringList lines;
    for (int row = 1; !connected.rows.eof(); connected.rows.next(), ++row) {
        connected.work.forgetLookups(db::Reuse::ForRow);
        notes.startLine();
        lines << layout.build(ovd, connected.work, connected.rows, row);
    }
    return lines;
}

// One data row per server (PostgreSQL, MariaDB).
void serverRows() {
    QTest::addColumn<Backend>("server");
    for (Backend server : TestDatabase::ServerBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(server))) << server;
}

// The server ends the connection of data (an administrator, an idle timeout); the client learns
// of it at its next statement.
void endOnServer(Backend server, db::QueryDataSet& data) {
    if (server == Backend::PostgreSql) {
        data.lookup(u"select pg_backend_pid() as id"_s);
        TestDatabase::postgresAdmin({u"select pg_terminate_backend(%1)"_s.arg(data.field(u"id"))});
    } else {
        data.lookup(u"select connection_id() as id"_s);
        TestDatabase::mariadbAdmin({u"kill connection %1"_s.arg(data.field(u"id"))});
    }
    data.close();
}

} // namespace

class TestEngineExport : public QObject {
    Q_OBJECT

    // DSNs of the demo database per backend and number of schools.
    QMap<QPair<Backend, int>, QString> dsns_;
    // The demo database with tricky rows, per backend.
    QHash<Backend, TestDatabase> tricky_;

private slots:
    void initTestCase();
    void fullExportMatches_data();
    void fullExportMatches();
    void blocksGiveWhatEachLineAsksAlone_data();
    void blocksGiveWhatEachLineAsksAlone();
    void rowsCarriedAcrossBlocksServeOneFile();
    void furtherAddressesAreThoseTheDatabaseLeaves_data();
    void furtherAddressesAreThoseTheDatabaseLeaves();
    void fewConnectionsStillExport_data();
    void fewConnectionsStillExport();
    void lostPartsConnectionStillExports_data();
    void lostPartsConnectionStillExports();
    void lostRowConnectionEndsFile_data();
    void lostRowConnectionEndsFile();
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
        const QString name = TestDatabase::backendName(backend) + QStringLiteral("_tricky");
        TestDatabase db = demoDatabase(backend, name, 300, 2);
        db.exec(trickyRows());
        tricky_.insert(backend, db);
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
    for (const QString& file : files)
        compareFiles(fromSqlite.filePath(file), QStringLiteral("SQLite"), fromServer.filePath(file),
                     TestDatabase::backendName(server));
    // The comparison covered real content: the students of the school (300 in all).
    QVERIFY(readLines(fromServer.filePath(QStringLiteral("Schueler.txt"))).size() > 100);
}

void TestEngineExport::blocksGiveWhatEachLineAsksAlone_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("blockRows");
    QTest::addColumn<bool>("ahead");
    QTest::addColumn<SourceReading>("reading");
    // One block, and blocks of a few rows (the tricky rows fall into several, and a block's
    // lookups must serve that block only), asked ahead on connections of their own or between
    // the blocks.
    const struct {
        const char* name;
        int blockRows;
        bool ahead;
        SourceReading reading;
    } modes[] = {{"one block, ahead", OIWriteExport::DefaultBlockRows, true, {}},
                 {"small blocks, ahead", 7, true, {}},
                 {"small blocks, between", 7, false, {}},
                 {"small blocks, source read in parts", 7, true, {5, true}}};
    for (Backend backend : TestDatabase::AllBackends) {
        for (const QString& table : exportTableNames()) {
            for (const auto& mode : modes)
                QTest::newRow(qPrintable(TestDatabase::backendName(backend) + u'/' + table +
                                         QStringLiteral(", ") + QLatin1String(mode.name)))
                    << backend << table << mode.blockRows << mode.ahead << mode.reading;
        }
    }
}

void TestEngineExport::blocksGiveWhatEachLineAsksAlone() {
    QFETCH(Backend, backend);
    QFETCH(QString, table);
    QFETCH(int, blockRows);
    QFETCH(bool, ahead);
    QFETCH(SourceReading, reading);
    if (!tricky_.contains(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    const TestDatabase& db = tricky_[backend];
    QString schoolId;
    {
        Connected connected(db);
        connected.work.lookup(QStringLiteral("select min(sc_id) as id from schule"), {});
        schoolId = connected.work.field(u"id");
    }
    QTemporaryDir dir;
    QStringList inBlocks = exportTable(db, table, dir.path(), schoolId, 1, false,
                                       BlockMode{blockRows, ahead, reading});
    QVERIFY(!inBlocks.isEmpty());
    inBlocks.removeFirst(); // the header
    const QStringList alone = linesAskedAlone(db, *findExportTable(table), schoolId);
    QCOMPARE(inBlocks.size(), alone.size());
    for (qsizetype i = 0; i < alone.size(); ++i)
        QCOMPARE(inBlocks[i], alone[i]);
}

void TestEngineExport::rowsCarriedAcrossBlocksServeOneFile() {
    // Rows of keys that many students share (their class's teacher, a key code) are taken from
    // block to block instead of asked again; they must not outlive their file. The same
    // connections write the career file, the class teachers change, and they write it again: the
    // second file is what fresh connections write.
    const TestDatabase db = demoDatabase(Backend::Sqlite, u"carried"_s, 300, 1);
    const BlockMode mode{7, true, {}};
    QTemporaryDir dir;
    const auto write = [&](Connected& connected, const QString& folder) {
        RecordingMessenger messenger;
        OIWriteExport writer(messenger);
        writer.setBlockRows(mode.rows);
        writer.setLookupsAhead(&connected.ahead);
        const QString path = dir.filePath(folder) + u'/';
        QDir().mkpath(path);
        [&] {
            QVERIFY(writer.WriteExportFile(connected.work, connected.rows, path, u"Laufbahn"_s,
                                           QString(), 1, false));
        }();
        return readLines(OIWriteExport::exportFileName(path, u"Laufbahn"_s, 1));
    };
    Connected connected(db);
    const QStringList before = write(connected, u"vorher"_s);
    db.exec({u"update lehrer set le_kuerzel = le_kuerzel || 'X'"_s});
    const QStringList after = write(connected, u"nachher"_s);
    QCOMPARE(after,
             exportTable(db, u"Laufbahn"_s, dir.filePath(u"frisch"_s), QString(), 1, false, mode));
    QVERIFY(after != before);
}

void TestEngineExport::furtherAddressesAreThoseTheDatabaseLeaves_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("puId");
    QTest::addColumn<QString>("hauptadresseId");
    for (Backend backend : TestDatabase::AllBackends) {
        const auto row = [&](const char* name, const char* puId, const char* main) {
            QTest::newRow(
                qPrintable(TestDatabase::backendName(backend) + u'/' + QLatin1String(name)))
                << backend << QString::fromLatin1(puId) << QString::fromLatin1(main);
        };
        row("main address among them", "900500", "900300");
        row("main address not among them", "900500", "4");
        row("main address is a further one", "900500", "900301");
        row("no main address", "900500", "");
        row("main address no number", "900500", "abc");
        row("main address not as the database writes it", "900500", " 900300");
        row("one further address", "900501", "900303");
        row("no addresses", "900502", "900301");
    }
}

void TestEngineExport::furtherAddressesAreThoseTheDatabaseLeaves() {
    QFETCH(Backend, backend);
    QFETCH(QString, puId);
    QFETCH(QString, hauptadresseId);
    if (!tricky_.contains(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    Connected connected(tricky_[backend]);
    // The database's own answer: the addresses whose id differs from the main address id bound
    // as a number.
    connected.work.lookup(
        QStringLiteral("select name_1 from adresse where pu_id = ? and ad_id <> ?"),
        {db::QueryParam::number(puId), db::QueryParam::number(hauptadresseId)});
    QStringList names;
    for (; !connected.work.eof(); connected.work.next())
        names << connected.work.field(u"name_1");
    const QString person2 = names.size() >= 2 ? names[0] : QString();
    const QString person1 = names.size() >= 2 ? names[1] : names.value(0);

    connected.rows.open(QStringLiteral("select * from schueler where pu_id = ?"),
                        {db::QueryParam::number(puId)});
    LineNotes notes;
    OVD ovd(notes);
    const QStringList fields =
        ovd.GetBezugspersonen(connected.rows, connected.work, puId, hauptadresseId);
    // NameBezPers2 and NameBezPers1.
    QCOMPARE(fields.value(0), person2);
    QCOMPARE(fields.value(22), person1);
}

void TestEngineExport::fewConnectionsStillExport_data() {
    serverRows();
}

void TestEngineExport::fewConnectionsStillExport() {
    // A login that may hold only the two connections the export cannot do without: the
    // connections for asking lookups ahead are refused, and the export asks them between blocks,
    // with the same files.
    QFETCH(Backend, server);
    if (!tricky_.contains(server))
        QSKIP(qPrintable(TestDatabase::missing(server)));
    const TestDatabase& db = tricky_[server];
    const QString role = QStringLiteral("knapp_") + TestDatabase::backendName(server);
    const QString password = QStringLiteral("Knapp42");
    db.createLogin(role, password);
    if (server == Backend::MariaDb)
        TestDatabase::mariadbAdmin({QStringLiteral("alter user '%1'@'localhost' with "
                                                   "max_user_connections 2")
                                        .arg(role)});
    else
        TestDatabase::postgresAdmin({QStringLiteral("alter role %1 connection limit 2").arg(role)});

    QTemporaryDir full;
    QTemporaryDir few;
    const CliRun plain =
        runExportCli({QStringLiteral("--dsn"), db.dsn(), QStringLiteral("--out"), full.path()});
    const CliRun limited =
        runExportCli({QStringLiteral("--dsn"), db.dsn(), QStringLiteral("--user"), role,
                      QStringLiteral("--out"), few.path()},
                     password);
    QVERIFY2(plain.exitCode == 0 || plain.exitCode == 4, plain.err.constData());
    QCOMPARE(limited.exitCode, plain.exitCode);
    const QStringList files = QDir(full.path()).entryList({QStringLiteral("*.txt")});
    QCOMPARE(QDir(few.path()).entryList({QStringLiteral("*.txt")}), files);
    for (const QString& file : files)
        QVERIFY2(readBytes(full.filePath(file)) == readBytes(few.filePath(file)), qPrintable(file));
}

void TestEngineExport::lostPartsConnectionStillExports_data() {
    serverRows();
}

void TestEngineExport::lostPartsConnectionStillExports() {
    // The server ended the connection that opens the source's next part ahead (an
    // administrator, an idle timeout): that part and every later one open on the row query's
    // connection, with the same file.
    QFETCH(Backend, server);
    if (!tricky_.contains(server))
        QSKIP(qPrintable(TestDatabase::missing(server)));
    const TestDatabase& db = tricky_[server];
    const BlockMode inParts{7, true, {5, true}};
    QTemporaryDir dir;
    Connected connected(db);
    endOnServer(server, connected.ahead.sourceLane()->data());
    RecordingMessenger messenger;
    const QStringList lost =
        writeTable(connected, messenger, u"schueler"_s, dir.filePath(u"verloren"_s) + u'/',
                   QString(), 1, false, inParts);
    QVERIFY(!lost.isEmpty());
    QVERIFY2(messenger.messages.isEmpty(), qPrintable(messenger.messages.join(u'\n')));
    QVERIFY(lost.size() > 3);
    QCOMPARE(lost, exportTable(db, u"schueler"_s, dir.filePath(u"frisch"_s), QString(), 1, false,
                               inParts));
}

void TestEngineExport::lostRowConnectionEndsFile_data() {
    QTest::addColumn<Backend>("server");
    QTest::addColumn<bool>("inParts");
    for (Backend server : TestDatabase::ServerBackends) {
        const QString name = TestDatabase::backendName(server);
        QTest::newRow(qPrintable(name + u"/whole"_s)) << server << false;
        QTest::newRow(qPrintable(name + u"/in parts"_s)) << server << true;
    }
}

void TestEngineExport::lostRowConnectionEndsFile() {
    // The rows are counted on the work query; the file's first statement then runs on the row
    // query, whose connection the server has ended. That ends the export as any lost connection
    // does (the job names it to the user), and leaves no file that looks whole but has no lines.
    QFETCH(Backend, server);
    QFETCH(bool, inParts);
    if (!tricky_.contains(server))
        QSKIP(qPrintable(TestDatabase::missing(server)));
    QTemporaryDir dir;
    Connected connected(tricky_[server]);
    endOnServer(server, connected.rows);
    RecordingMessenger messenger;
    const QString path = dir.path() + u'/';
    QString failure;
    try {
        writeTable(connected, messenger, u"schueler"_s, path, QString(), 1, false,
                   BlockMode{7, true, {5, inParts}});
    } catch (const db::ConnectionLost& e) {
        failure = QString::fromUtf8(e.what());
    }
    QVERIFY2(failure.contains(u"Verbindung zur Datenbank ist abgebrochen: Tabelle schueler"_s),
             qPrintable(failure));
    QCOMPARE(QDir(path).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestEngineExport)

#include "test_engine_export.moc"
