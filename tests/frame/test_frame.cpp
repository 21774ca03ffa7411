// The export frame: file names, header, encoding, line ends, the corrections of values, atomic
// replacement, progress while the database works, and the neighbouring-schools file that runs
// through it.
#include "ExportFile.h"
#include "ExportFiles.h"
#include "OIWriteExport.h"
#include "QueryDataSet.h"
#include "RecordingMessenger.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QByteArray SchuleHeader =
    "Kuerzel~Name1~Name2~Strasse~Land~PLZ~Ort~Gemeinde~Telefon~Telefax~Internet~\r\n";

QString schuleRow(int id, const QString& schulNr, const QString& name, int adresse) {
    return QStringLiteral("insert into schule (sc_id, schul_nr, amtl_bez_1, amtl_bez_2, "
                          "id_hauptadresse) values (%1, '%2', '%3', 'Zweig', %4)")
        .arg(id)
        .arg(schulNr, name)
        .arg(adresse);
}

QString adresseRow(int id, const QString& strasse, const QString& tel) {
    return QStringLiteral("insert into adresse (ad_id, strasse, lkz, plz, ort, s_gem_kz, tel_1, "
                          "telefax, email) values (%1, '%2', 'D', '79098', 'Freiburg', '311', "
                          "%3, NULL, 'info@schule.de')")
        .arg(id)
        .arg(strasse, tel);
}

// Two schools with their addresses, the second with a "~" and a line break in its values, and
// one without address.
QStringList schoolStatements() {
    return {adresseRow(1, QStringLiteral("Hauptstraße 12a"), QStringLiteral("'0761 1234'")),
            adresseRow(2, QStringLiteral("Ulica~Жукова 5\r\nHof"), QStringLiteral("NULL")),
            schuleRow(1, QStringLiteral("04100123"), QStringLiteral("Schule am Müllerbach"), 1),
            schuleRow(2, QStringLiteral("04100456"), QStringLiteral("Школа №5 ~ Zweig"), 2),
            // no address: not exported
            schuleRow(3, QStringLiteral("04100789"), QStringLiteral("Ohne Adresse"), 99)};
}

// What the frame tells, in order; asks to cancel once cancelAfter lines are done.
class ProgressLog : public ExportObserver {
public:
    void fileStarted(const ExportFileStart&) override { events << QStringLiteral("started"); }
    void rowsDone(int rows) override {
        events << QStringLiteral("rows %1").arg(rows);
        lastRows = rows;
    }
    void fileFinished(int) override { events << QStringLiteral("finished"); }
    void fileDiscarded(int) override { events << QStringLiteral("discarded"); }
    bool cancelRequested() override { return cancelAfter > 0 && lastRows >= cancelAfter; }

    QStringList events;
    int lastRows = 0;
    int cancelAfter = 0;
};

// What the frame tells of each file: its name, the lines that did not go through cleanly and
// how many lines it finished with.
class FileLog : public ExportObserver {
public:
    void fileStarted(const ExportFileStart& file) override {
        // Started again before any line was told (once its rows are counted): the same file.
        const QString name = QFileInfo(file.fileName).fileName();
        if (files.isEmpty() || files.last() != QStringList{name})
            files << QStringList{name};
    }
    void lineProblem(const LineProblem& problem) override {
        files.last() << QStringLiteral("row %1, key %2, %3 notes")
                            .arg(problem.row)
                            .arg(problem.key)
                            .arg(problem.notes.size());
    }
    void problemsRepeated(int rows, int earlierSchool) override {
        files.last() << QStringLiteral("%1 rows as for school %2").arg(rows).arg(earlierSchool);
    }
    void fileFinished(int lines) override { files.last() << QStringLiteral("%1 lines").arg(lines); }

    QList<QStringList> files;
};

// Students of `schools` schools (ids 10, 20, ...) taking turns by their id, every fifth with a
// "~" in the name (a problem line), one without a school and one of a school without classes.
// textColumn: the school column holds texts ("10"), which a query compares otherwise than
// numbers.
QStringList studentsOfSchools(int schools, int students, bool textColumn,
                              const QString& oddSchool = {}) {
    QStringList rows;
    for (int k = 1; k <= schools; ++k)
        rows << QStringLiteral("insert into klasse (kl_id, sc_id, klasse) values (%1, %2, '10a')")
                    .arg(k)
                    .arg(10 * k);
    const auto student = [&](int pu, const QString& school) {
        rows << QStringLiteral("insert into schueler (pu_id, akt_sc_id, id_hauptadresse, name_1) "
                               "values (%1, %2, %3, '%4')")
                    .arg(pu)
                    .arg(school)
                    .arg(1000 + pu)
                    .arg(pu % 5 == 0 ? QStringLiteral("A~B") : QStringLiteral("Schüler %1").arg(pu))
             << QStringLiteral("insert into adresse (ad_id, pu_id, strasse) values (%1, %2, "
                               "'Weg %2')")
                    .arg(1000 + pu)
                    .arg(pu);
    };
    for (int pu = 1; pu <= students; ++pu)
        student(pu, QString::number(10 * (pu % schools + 1)));
    student(students + 1, QStringLiteral("NULL"));
    student(students + 2, QStringLiteral("999"));
    // A value that no school's id equals, in the middle of the students.
    if (!oddSchool.isEmpty())
        rows << QStringLiteral("update schueler set akt_sc_id = %1 where pu_id = %2")
                    .arg(oddSchool)
                    .arg(students / 2);
    if (textColumn)
        rows << QStringLiteral("alter table schueler rename column akt_sc_id to akt_sc_zahl")
             << QStringLiteral("alter table schueler add column akt_sc_id text")
             << QStringLiteral("update schueler set akt_sc_id = cast(akt_sc_zahl as text)");
    return rows;
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> folderFiles(const QString& path) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readBytes(path + u'/' + name));
    return files;
}

} // namespace

class TestFrame : public QObject {
    Q_OBJECT

    TestDatabase schools_;
    TestDatabase empty_;
    db::QueryDataSet rows_{QStringLiteral("Query1")};
    db::QueryDataSet work_{QStringLiteral("Querytmp")};
    QTemporaryDir out_;

    QString path() const { return out_.path() + u'/'; }
    void connectTo(const TestDatabase& db) {
        rows_.connect(db.connectionString());
        work_.connect(db.connectionString());
    }

private slots:
    void initTestCase();

    void fileNames_data();
    void fileNames();
    void pathWithoutSeparator();
    void linesInUtf8_data();
    void linesInUtf8();
    void replacedFile_data();
    void replacedFile();
    void headerOnlyFile();
    void schoolsFile();
    void substituteLineForMissingColumn();
    void unwritablePath();
    void previousFileSurvivesFailedWrite();
    void fileTooLargeFailsCleanly();
    void progressAndCancelByLine_data();
    void progressAndCancelByLine();
    void nextSchoolGetsTheSameLines_data();
    void nextSchoolGetsTheSameLines();
    void schoolsReadTogether_data();
    void schoolsReadTogether();
    void cancelWhileSchoolsAreReadTogether();
};

void TestFrame::initTestCase() {
    QVERIFY(out_.isValid());
    schools_ = TestDatabase::sqlite(QStringLiteral("frameSchools"), schoolStatements());
    empty_ = TestDatabase::sqlite(QStringLiteral("frameEmpty"));
}

void TestFrame::fileNames_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("school");
    QTest::addColumn<QString>("expected");
    QTest::newRow("students 1") << "schueler" << 1 << "Schueler.txt";
    QTest::newRow("students 2") << "schueler" << 2 << "Schueler2.txt";
    QTest::newRow("students 12") << "schueler" << 12 << "Schueler12.txt";
    QTest::newRow("teachers 1") << "lehrer" << 1 << "Lehrer.txt";
    QTest::newRow("teachers 2") << "lehrer" << 2 << "Lehrer2.txt";
    QTest::newRow("classes 1") << "klasse" << 1 << "Klasse.txt";
    QTest::newRow("classes 2") << "klasse" << 2 << "Klasse2.txt";
    QTest::newRow("companies 2") << "betrieb" << 2 << "Betriebe.txt";
    QTest::newRow("media 2") << "artikel" << 2 << "artikel.txt";
    QTest::newRow("schools 12") << "schule" << 12 << "Umgebungsschulen.txt";
    QTest::newRow("careers 2") << "Laufbahn" << 2 << "Laufbahn.txt";
}

void TestFrame::fileNames() {
    QFETCH(QString, table);
    QFETCH(int, school);
    QFETCH(QString, expected);
    QCOMPARE(OIWriteExport::exportFileName(QStringLiteral("/x/"), table, school),
             QStringLiteral("/x/") + expected);
}

void TestFrame::pathWithoutSeparator() {
    // The path is used as typed: without a separator the name lands beside the folder.
    connectTo(schools_);
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    const QString folder = path() + QStringLiteral("ziel");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writer.WriteExportFile(work_, rows_, folder, QStringLiteral("schule"), QString(), 1,
                                   false));
    QVERIFY(QFile::exists(path() + QStringLiteral("zielUmgebungsschulen.txt")));
}

void TestFrame::linesInUtf8_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("umlauts and beyond the BMP")
        << QStringList{u"Müßig~Ærø"_s, u"😀"_s}
        << QByteArray("M\xc3\xbc\xc3\x9fig~\xc3\x86r\xc3\xb8\r\n"
                      "\xf0\x9f\x98\x80\r\n");
    // One buffer serves every line: a long line after a short one, and a short one after it.
    QTest::newRow("long, short, long")
        << QStringList{u"a"_s, QString(3000, u'ä'), u"b"_s, QString(5000, u'€')}
        << QByteArray("a\r\n") + QByteArray("\xc3\xa4").repeated(3000) + "\r\nb\r\n" +
               QByteArray("\xe2\x82\xac").repeated(5000) + "\r\n";
    // A lone surrogate is no character: written as "?", as the files always had it.
    QTest::newRow("lone surrogates")
        << QStringList{u"x"_s + QChar(0xD800), QChar(0xDC00) + u"y"_s, u"ok"_s}
        << QByteArray("x?\r\n?y\r\nok\r\n");
}

void TestFrame::linesInUtf8() {
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Zeilen.txt"_s);
    ExportFile file(path);
    QVERIFY(file.open());
    for (const QString& line : std::as_const(lines))
        file.writeLine(line);
    file.commit([] {});
    QCOMPARE(readBytes(path), bytes);
}

// A large predecessor's space is given back in pieces after the new file took its place; a
// file that another name still leads to keeps every byte.
void TestFrame::replacedFile_data() {
    QTest::addColumn<qint64>("earlierBytes");
    QTest::addColumn<bool>("hardLink");
    QTest::addColumn<bool>("freedInPieces");
    QTest::newRow("no predecessor") << qint64(0) << false << false;
    QTest::newRow("small predecessor") << qint64(1000) << false << false;
    QTest::newRow("large predecessor") << qint64(70) * 1024 * 1024 << false << true;
    QTest::newRow("large predecessor with a second name")
        << qint64(70) * 1024 * 1024 << true << false;
}

void TestFrame::replacedFile() {
    QFETCH(qint64, earlierBytes);
    QFETCH(bool, hardLink);
    QFETCH(bool, freedInPieces);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Schueler.txt"_s);
    const QString second = dir.filePath(u"Sicherung.txt"_s);
    const QByteArray earlier(earlierBytes, 'a');
    if (earlierBytes > 0) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(earlier), earlierBytes);
        old.close();
        if (hardLink)
            QCOMPARE(
                ::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()),
                0);
    }
    ExportFile file(path);
    QVERIFY(file.open());
    file.writeLine(u"neu"_s);
    int pieces = 0;
    file.commit([&pieces] { ++pieces; });
    QCOMPARE(readBytes(path), QByteArray("neu\r\n"));
    QCOMPARE(pieces > 0, freedInPieces);
    if (hardLink)
        QVERIFY(readBytes(second) == earlier);
}

void TestFrame::headerOnlyFile() {
    connectTo(empty_);
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    QVERIFY(writer.WriteExportFile(work_, rows_, path(), QStringLiteral("schule"), QString(), 1,
                                   false));
    QCOMPARE(readBytes(path() + QStringLiteral("Umgebungsschulen.txt")), SchuleHeader);
    QVERIFY(messenger.messages.isEmpty());
}

void TestFrame::schoolsFile() {
    connectTo(schools_);
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    QVERIFY(writer.WriteExportFile(work_, rows_, path(), QStringLiteral("schule"),
                                   QStringLiteral("7"), 3, true));
    const QByteArray bytes = readBytes(path() + QStringLiteral("Umgebungsschulen.txt"));
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // Every character of the source arrives as UTF-8; "~" inside a value becomes "-", and line
    // breaks inside a value are deleted, so each row stays one line of 11 fields.
    const QByteArray expected =
        SchuleHeader +
        QStringLiteral("04100123~Schule am Müllerbach~Zweig~Hauptstraße 12a~D~79098~Freiburg~311~"
                       "0761 1234~~info@schule.de\r\n"
                       "04100456~Школа №5 - Zweig~Zweig~Ulica-Жукова 5Hof~D~79098~Freiburg~311~~~"
                       "info@schule.de\r\n")
            .toUtf8();
    QCOMPARE(bytes, expected);
    QVERIFY(messenger.messages.isEmpty());
}

void TestFrame::substituteLineForMissingColumn() {
    const TestDatabase broken = TestDatabase::sqlite(
        QStringLiteral("frameNoGemeinde"),
        {adresseRow(1, QStringLiteral("Weg 1"), QStringLiteral("NULL")),
         adresseRow(2, QStringLiteral("Weg 2"), QStringLiteral("NULL")),
         schuleRow(1, QStringLiteral("1"), QStringLiteral("A"), 1),
         schuleRow(2, QStringLiteral("2"), QStringLiteral("B"), 2),
         QStringLiteral("alter table adresse rename column s_gem_kz to gemeinde")});
    connectTo(broken);
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    QVERIFY(writer.WriteExportFile(work_, rows_, path(), QStringLiteral("schule"), QString(), 1,
                                   false));
    QCOMPARE(readLines(path() + QStringLiteral("Umgebungsschulen.txt")),
             QStringList({QString::fromUtf8(SchuleHeader).trimmed(), QString(10, u'~'),
                          QString(10, u'~')}));
}

void TestFrame::unwritablePath() {
    connectTo(schools_);
    rows_.open(QStringLiteral("select schul_nr from schule"));
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    const QString missing = path() + QStringLiteral("gibt/es/nicht/");
    QVERIFY(!writer.WriteExportFile(work_, rows_, missing, QStringLiteral("schule"), QString(), 1,
                                    false));
    QCOMPARE(messenger.messages,
             QStringList{QStringLiteral(
                 "Fehler beim erzeugen der Datei! Geben Sie bitte einen gültigen Pfad an.")});
    QVERIFY(!QDir(missing).exists());
    // Neither query was touched.
    QCOMPARE(rows_.sql(), QStringLiteral("select schul_nr from schule"));
    QVERIFY(rows_.isOpen());
}

void TestFrame::previousFileSurvivesFailedWrite() {
    // A query that fails after the header was written: the old file stays, no partial file.
    connectTo(schools_);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Umgebungsschulen.txt");
    QVERIFY(writePrevious(file));
    rows_.disconnect(); // the row query has lost its connection
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             writer.WriteExportFile(work_, rows_, dir.path() + u'/',
                                                    QStringLiteral("schule"), QString(), 1, false));
    QCOMPARE(readBytes(file), QByteArray("alt\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Umgebungsschulen.txt")});
}

void TestFrame::fileTooLargeFailsCleanly() {
    // Many long rows against a file-size limit: the write fails midway and reports it.
    QStringList statements;
    for (int i = 1; i <= 400; ++i) {
        statements << adresseRow(i, QString(200, u'x'), QStringLiteral("NULL"))
                   << schuleRow(i, QString::number(i), QStringLiteral("Schule"), i);
    }
    const TestDatabase big = TestDatabase::sqlite(QStringLiteral("frameBig"), statements);
    connectTo(big);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Umgebungsschulen.txt");
    QVERIFY(writePrevious(file));

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = 32 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    RecordingMessenger messenger;
    OIWriteExport writer(messenger);
    bool threw = false;
    try {
        writer.WriteExportFile(work_, rows_, dir.path() + u'/', QStringLiteral("schule"), QString(),
                               1, false);
    } catch (const ExportError&) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(threw);
    QCOMPARE(readBytes(file), QByteArray("alt\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Umgebungsschulen.txt")});
}

void TestFrame::progressAndCancelByLine_data() {
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("written") << 0 << QStringList{"started", "rows 1", "rows 2", "finished"};
    QTest::newRow("cancelled") << 1 << QStringList{"started", "rows 1", "discarded"};
}

void TestFrame::progressAndCancelByLine() {
    QFETCH(int, cancelAfter);
    QFETCH(QStringList, events);
    const QString file = QStringLiteral("Umgebungsschulen.txt");
    connectTo(schools_);
    QTemporaryDir dir;
    ProgressLog log;
    log.cancelAfter = cancelAfter;
    RecordingMessenger messenger;
    OIWriteExport writer(messenger, &log);
    try {
        QVERIFY(writer.WriteExportFile(work_, rows_, dir.path() + u'/', QStringLiteral("schule"),
                                       QString(), 1, false));
        QCOMPARE(cancelAfter, 0);
    } catch (const ExportCancelled&) {
        QCOMPARE(cancelAfter, 1);
    }
    QCOMPARE(log.events, events);
    QCOMPARE(QFile::exists(dir.filePath(file)), cancelAfter == 0);
}

void TestFrame::schoolsReadTogether_data() {
    QTest::addColumn<int>("schools");
    QTest::addColumn<bool>("textColumn");
    QTest::addColumn<int>("unwritableSchool");
    QTest::addColumn<QString>("oddSchool");
    // Whether the last read of the together export was a school's own query.
    QTest::addColumn<bool>("lastReadPerSchool");
    // With several schools, the student files of many schools are written from one read of all
    // students: the same files, problem lines and outcome as when each school is read by its own
    // query.
    QTest::newRow("three schools") << 3 << false << 0 << QString() << false;
    // A school column of texts: read per school, as "= 20" compares texts otherwise.
    QTest::newRow("school column of texts") << 3 << true << 0 << QString() << true;
    // More schools than one read takes: a second read from school 65 on.
    QTest::newRow("more schools than one read")
        << OIWriteExport::SchoolsPerRead + 6 << false << 0 << QString() << false;
    // A later school's file cannot be created: that school fails at its turn, as it would alone.
    QTest::newRow("a later school's file cannot be created")
        << 3 << false << 2 << QString() << false;
    // A value of a school's id and a fraction, which "= 20" does not select: read per school
    // (after the blocks before it were written and their lookups asked).
    QTest::newRow("a school value with a fraction")
        << 3 << false << 0 << QStringLiteral("20.5") << true;
}

void TestFrame::schoolsReadTogether() {
    QFETCH(int, schools);
    QFETCH(bool, textColumn);
    QFETCH(int, unwritableSchool);
    QFETCH(QString, oddSchool);
    QFETCH(bool, lastReadPerSchool);
    static int n = 0;
    const TestDatabase db =
        TestDatabase::sqlite(QStringLiteral("frameSchoolsTogether%1").arg(++n),
                             studentsOfSchools(schools, 4 * schools, textColumn, oddSchool));
    connectTo(db);
    QStringList ids;
    for (int k = 1; k <= schools; ++k)
        ids << QString::number(10 * k);
    const auto exportSchools = [&](bool together, QList<QStringList>& log, QStringList& messages,
                                   QList<bool>& written) {
        QTemporaryDir out;
        const QString dir = out.path() + u'/';
        if (unwritableSchool > 0)
            QDir().mkdir(
                OIWriteExport::exportFileName(dir, QStringLiteral("schueler"), unwritableSchool));
        RecordingMessenger messenger;
        FileLog files;
        OIWriteExport writer(messenger, &files);
        // Blocks of two rows: rows of no school of a read fill whole blocks.
        writer.setBlockRows(2);
        if (together)
            writer.setSchoolIds(ids);
        for (int k = 1; k <= schools; ++k)
            written << writer.WriteExportFile(work_, rows_, dir, QStringLiteral("schueler"),
                                              ids[k - 1], k, true);
        log = files.files;
        messages = messenger.messages;
        return folderFiles(out.path());
    };
    QList<QStringList> ownLog;
    QList<QStringList> togetherLog;
    QStringList ownMessages;
    QStringList togetherMessages;
    QList<bool> ownWritten;
    QList<bool> togetherWritten;
    const QMap<QString, QByteArray> own = exportSchools(false, ownLog, ownMessages, ownWritten);
    const QMap<QString, QByteArray> together =
        exportSchools(true, togetherLog, togetherMessages, togetherWritten);
    QCOMPARE(rows_.sql().contains(QStringLiteral("akt_sc_id = ")), lastReadPerSchool);
    QCOMPARE(own.size(), schools - (unwritableSchool > 0 ? 1 : 0));
    QCOMPARE(together.keys(), own.keys());
    for (auto file = own.begin(); file != own.end(); ++file)
        QVERIFY2(together[file.key()] == file.value(), qPrintable(file.key()));
    QCOMPARE(togetherLog, ownLog);
    QCOMPARE(togetherMessages, ownMessages);
    QCOMPARE(togetherWritten, ownWritten);
    // The fixture has what it is meant to: problem lines in a later school, and no line for the
    // students of no school.
    QVERIFY(std::any_of(ownLog.begin() + 1, ownLog.end(),
                        [](const QStringList& file) { return file.size() > 2; }));
    for (const QByteArray& file : own) {
        QVERIFY(!file.contains("Weg " + QByteArray::number(4 * schools + 1) + '~'));
        QVERIFY(!file.contains("Weg " + QByteArray::number(4 * schools + 2) + '~'));
    }
}

void TestFrame::cancelWhileSchoolsAreReadTogether() {
    // A cancel while the read for every school runs puts no school's file in place: the earlier
    // file of a later school stays as it was, and nothing of the read is left in the folder.
    const TestDatabase db =
        TestDatabase::sqlite(QStringLiteral("frameSchoolsCancel"), studentsOfSchools(3, 30, false));
    connectTo(db);
    QTemporaryDir out;
    const QString dir = out.path() + u'/';
    const QString second = OIWriteExport::exportFileName(dir, QStringLiteral("schueler"), 2);
    QVERIFY(writePrevious(second));
    RecordingMessenger messenger;
    ProgressLog log;
    log.cancelAfter = 20;
    OIWriteExport writer(messenger, &log);
    writer.setSchoolIds({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")});
    QVERIFY_THROWS_EXCEPTION(ExportCancelled,
                             writer.WriteExportFile(work_, rows_, dir, QStringLiteral("schueler"),
                                                    QStringLiteral("10"), 1, true));
    QCOMPARE(log.events.last(), QStringLiteral("discarded"));
    QCOMPARE(folderFiles(out.path()).keys(), QStringList{QFileInfo(second).fileName()});
    QCOMPARE(readBytes(second), QByteArray("alt\r\n"));
}

QTEST_GUILESS_MAIN(TestFrame)
#include "test_frame.moc"

void TestFrame::nextSchoolGetsTheSameLines_data() {
    QTest::addColumn<int>("database");
    QTest::addColumn<bool>("firstFileKept");
    QTest::addColumn<QString>("secondTown");
    // The neighbouring schools are the same for every school: the second school's file gets the
    // lines of the first, which the database is not asked for again (a change in between does
    // not show), and the report hears how many of them had problems (listed for the first).
    QTest::newRow("first file there") << 1 << true << QStringLiteral("Freiburg");
    // Without the first file to copy, they are asked anew.
    QTest::newRow("first file gone") << 2 << false << QStringLiteral("Basel");
}

void TestFrame::nextSchoolGetsTheSameLines() {
    QFETCH(int, database);
    QFETCH(bool, firstFileKept);
    QFETCH(QString, secondTown);
    const TestDatabase db =
        TestDatabase::sqlite(QStringLiteral("frameNextSchool%1").arg(database), schoolStatements());
    connectTo(db);
    QTemporaryDir out;
    const QString dir = out.path() + u'/';
    const QString file = dir + QStringLiteral("Umgebungsschulen.txt");
    RecordingMessenger messenger;
    FileLog log;
    OIWriteExport writer(messenger, &log);
    QVERIFY(writer.WriteExportFile(work_, rows_, dir, QStringLiteral("schule"), QStringLiteral("1"),
                                   1, false));
    const QString first = QString::fromUtf8(readBytes(file));
    db.exec({QStringLiteral("update adresse set ort = 'Basel'")});
    if (!firstFileKept)
        QVERIFY(QFile::remove(file));
    QVERIFY(writer.WriteExportFile(work_, rows_, dir, QStringLiteral("schule"), QStringLiteral("2"),
                                   2, false));

    QCOMPARE(QString::fromUtf8(readBytes(file)),
             QString(first).replace(QStringLiteral("Freiburg"), secondTown));
    QCOMPARE(log.files.size(), 2);
    QCOMPARE(log.files[0].size(), 3); // the name, the school with "~" and line breaks, its count
    if (firstFileKept)
        QCOMPARE(log.files[1],
                 QStringList(
                     {log.files[0][0], QStringLiteral("1 rows as for school 1"), log.files[0][2]}));
    else
        QCOMPARE(log.files[1], log.files[0]);
}
