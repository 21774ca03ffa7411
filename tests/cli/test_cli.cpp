// The command line as a user runs it: its exit codes, the status line on a terminal (and none
// elsewhere or with --quiet), and Ctrl+C, which discards the file being written.
#include "DemoDatabase.h"
#include "ExportCli.h"
#include "ExportCommands.h"
#include "ExportFiles.h"
#include "TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString ReportName = u"Exportprotokoll.log"_s;

// One school: a student, a class, a teacher and a neighbouring school, all clean.
QStringList cleanSchool() {
    return {
        u"insert into schueler (pu_id, akt_sc_id, akt_klasse, id_hauptadresse, name_1) values "
        "(1, 1, '10a', 11, 'Adler')"_s,
        u"insert into adresse (ad_id, pu_id, strasse, ort) values (11, 1, 'Weg 1', 'Freiburg')"_s,
        u"insert into klasse (kl_id, sc_id, klasse) values (1, 1, '10a')"_s,
        u"insert into lehrer (le_id, id_stammschule, le_kuerzel) values (1, 1, 'AB')"_s,
        u"insert into schule (sc_id, schul_nr, id_hauptadresse) values (5, '0410', 12)"_s,
        u"insert into adresse (ad_id, strasse, ort) values (12, 'Weg 2', 'Freiburg')"_s,
    };
}

// A mother tongue that no key table knows.
const QString UnknownMotherTongue = u"update schueler set s_muttersprache = 'XYZ'"_s;

// The command line under a pseudo terminal (script(1)), stdout and stderr both on it.
CliRun runOnTerminal(const QStringList& args) {
    QString command = QStringLiteral(ORVANDIS_EXPORT_CLI);
    for (const QString& arg : args)
        command += u" '"_s + QString(arg).replace(u'\'', u"'\\''"_s) + u'\'';
    QProcess script;
    script.setProcessEnvironment(exportCliEnvironment(u"qzo"_s));
    script.start(QStandardPaths::findExecutable(u"script"_s), {u"-qec"_s, command, u"/dev/null"_s});
    return finishExportCli(script);
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void exitCodes_data();
    void exitCodes();
    void statusLine_data();
    void statusLine();
    void ctrlCDiscardsTheFileBeingWritten();
    void secondExportIntoTheSameFolder();
};

void TestCli::exitCodes_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    const QString problems = ExportCommands::problemsMessage(1, u"%1/"_s + ReportName);
    QTest::newRow("every line clean")
        << cleanSchool() << QStringList{"--table", "schueler"} << 0 << QString();
    QTest::newRow("full export, clean") << cleanSchool() << QStringList{} << 0 << QString();
    QTest::newRow("problem lines") << cleanSchool() + QStringList{UnknownMotherTongue}
                                   << QStringList{"--table", "schueler"} << 4 << problems;
    QTest::newRow("full export with problem lines")
        << cleanSchool() + QStringList{UnknownMotherTongue} << QStringList{} << 4 << problems;
    // A failure outweighs the problem lines of another table.
    QTest::newRow("problem lines, then a failing table")
        << cleanSchool() + QStringList{UnknownMotherTongue, u"drop table schule"_s}
        << QStringList{"--table", "schueler", "--table", "schule"} << 1 << u"Daten-Fehler !"_s;
    QTest::newRow("failing query") << cleanSchool() + QStringList{u"drop table adresse"_s}
                                   << QStringList{"--table", "schule"} << 1 << u"Daten-Fehler !"_s;
    // A database without a school (empty, or not the one meant) is no success.
    QTest::newRow("no school") << QStringList{} << QStringList{} << 6
                               << ExportCommands::NoSchoolMessage;
    QTest::newRow("no school, one table")
        << QStringList{u"insert into klasse (kl_id, sc_id, klasse) values (1, 1, '10a')"_s}
        << QStringList{"--table", "schueler", "--table", "lehrer"} << 6
        << ExportCommands::NoSchoolMessage;
    QTest::newRow("no export folder")
        << cleanSchool() << QStringList{"--no-out"} << 2 << u"--out"_s;
    QTest::newRow("unknown table")
        << cleanSchool() << QStringList{"--table", "noten"} << 2 << u"noten"_s;
    QTest::newRow("no such data source")
        << cleanSchool() << QStringList{"--dsn", "Nirgendwo"} << 3
        << u"Fehler bei dem Versuch eine Verbindung zur Datenbank herzustellen!"_s;
}

void TestCli::exitCodes() {
    QFETCH(QStringList, statements);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    static int n = 0;
    const TestDatabase db = TestDatabase::sqlite(u"cli%1"_s.arg(++n), statements);
    QTemporaryDir out;
    if (!args.removeOne(u"--no-out"_s))
        args << u"--out"_s << out.path();
    if (!args.contains(u"--dsn"_s))
        args << u"--dsn"_s << db.dsn();
    const CliRun run = runExportCli(args);
    QVERIFY(run.finished);
    if (stderrHas.contains(u"%1"_s))
        stderrHas = stderrHas.arg(out.path());
    QVERIFY2(QString::fromUtf8(run.err).contains(stderrHas), run.err.constData());
    QCOMPARE(run.exitCode, exitCode);
    // Not a terminal: no status line, not a byte of it.
    QVERIFY(!run.err.contains('\r') && !run.err.contains('\x1b'));
    if (exitCode <= 1)
        QVERIFY(QFile::exists(out.filePath(ReportName)));
}

void TestCli::statusLine_data() {
    QTest::addColumn<bool>("quiet");
    QTest::newRow("terminal") << false;
    QTest::newRow("terminal, --quiet") << true;
}

void TestCli::statusLine() {
    QFETCH(bool, quiet);
    if (QStandardPaths::findExecutable(u"script"_s).isEmpty())
        QSKIP("script(1) is missing (bsdutils)");
    const TestDatabase db = TestDatabase::sqlite(u"cliTerminal%1"_s.arg(quiet), cleanSchool());
    QTemporaryDir out;
    QStringList args{u"--dsn"_s,   db.dsn(),      u"--out"_s,   out.path(),
                     u"--table"_s, u"schueler"_s, u"--table"_s, u"schule"_s};
    if (quiet)
        args << u"--quiet"_s;
    const CliRun run = runOnTerminal(args);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QByteArray screen = run.out;
    const QByteArray status = "\rSchueler.txt - Schule 1/1 - 0/1 Zeilen\x1b[K";
    const QByteArray clear = "\r\x1b[K";
    if (quiet) {
        QVERIFY2(!screen.contains('\x1b'), screen.constData());
        QVERIFY(screen.contains("Datei(en) wurde erzeugt.(1/1)"));
        return;
    }
    QVERIFY2(screen.contains(status), screen.toPercentEncoding().constData());
    QVERIFY2(screen.contains("\rUmgebungsschulen.txt - Schule 1/1 - 0/1 Zeilen\x1b[K"),
             screen.toPercentEncoding().constData());
    // Every message line starts on a cleared line, and the status line is gone at the end.
    QVERIFY2(screen.contains(clear + "Datei(en) wurde erzeugt.(1/1)"),
             screen.toPercentEncoding().constData());
    QVERIFY2(screen.endsWith(clear) || screen.endsWith("(1/1)\r\n"),
             screen.toPercentEncoding().constData());
    QCOMPARE(screen.count("Datei(en) wurde erzeugt.(1/1)"), 2);
}

void TestCli::ctrlCDiscardsTheFileBeingWritten() {
    // The full export of a large school: Ctrl+C while the student file is being written.
    const TestDatabase db = demoDatabase(TestDatabase::Backend::Sqlite, u"cliLarge"_s, 10000, 1);
    QTemporaryDir out;
    const QString students = out.filePath(u"Schueler.txt"_s);
    QVERIFY(writePrevious(students));

    QProcess cli;
    startExportCli(cli, {u"--dsn"_s, db.dsn(), u"--out"_s, out.path()});
    // The class file comes right before the student file.
    waitForNextFile(out.path(), out.filePath(u"Klasse.txt"_s), cli);
    QVERIFY(writesNewFileIn(out.path(), out.filePath(u"Klasse.txt"_s), cli));
    ::kill(pid_t(cli.processId()), SIGINT);
    const CliRun run = finishExportCli(cli);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 130);
    QVERIFY2(run.out.contains(ExportCommands::CancelledMessage.toUtf8()), run.out.constData());
    QCOMPARE(readBytes(students), QByteArray("alt\r\n"));
    // Nothing after the student file, and nothing half-written.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({u"Betriebe.txt"_s, ReportName, u"Klasse.txt"_s, u"Lehrer.txt"_s,
                          u"Schueler.txt"_s}));
    const QString report = QString::fromUtf8(readBytes(out.filePath(ReportName)));
    QVERIFY2(report.contains(u"Ergebnis: Export abgebrochen."_s), qPrintable(report));
    QVERIFY2(report.contains(u"Schueler.txt (Tabelle schueler, Schule 1 von 1): nach "_s),
             qPrintable(report));
}

void TestCli::secondExportIntoTheSameFolder() {
    // A scheduled export starts while another one writes into the same folder: refused with
    // exit code 5 before it connects, and nothing of the first is touched. The first then
    // crashes and leaves its lock behind, which the next export takes over.
    const TestDatabase db = demoDatabase(TestDatabase::Backend::Sqlite, u"cliBusy"_s, 10000, 1);
    QTemporaryDir out;
    const QString lock = out.filePath(u"Exportsperre.lock"_s);
    QProcess first;
    startExportCli(first, {u"--dsn"_s, db.dsn(), u"--out"_s, out.path()});
    waitForFile(out.filePath(u"Klasse.txt"_s), first);
    // Held where it is, so that it cannot end before the second one tries, however fast the
    // machine.
    ::kill(pid_t(first.processId()), SIGSTOP);
    QVERIFY(QFile::exists(lock));
    const QByteArray classes = readBytes(out.filePath(u"Klasse.txt"_s));

    const CliRun second = runExportCli({u"--dsn"_s, db.dsn(), u"--out"_s, out.path()});
    QVERIFY2(first.state() == QProcess::Running, "the first export ended too early");
    QCOMPARE(second.exitCode, 5);
    QVERIFY2(second.err.contains(
                 (u"In den Ordner "_s + out.path() + u" exportiert gerade ein anderer Export"_s)
                     .toUtf8()),
             second.err.constData());
    QVERIFY(second.out.isEmpty());
    QVERIFY(!QFile::exists(out.filePath(ReportName)));
    QCOMPARE(readBytes(out.filePath(u"Klasse.txt"_s)), classes);

    first.kill();
    QVERIFY(first.waitForFinished());
    QVERIFY(QFile::exists(lock));
    const CliRun third = runExportCli({u"--dsn"_s, db.dsn(), u"--out"_s, out.path()});
    // 4: the demo's students include rows with problems.
    QCOMPARE(third.exitCode, 4);
    QVERIFY(!QFile::exists(lock));
    QVERIFY(QFile::exists(out.filePath(ReportName)));
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
