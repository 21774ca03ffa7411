// Who may read what the program writes, and where the password comes from: the modes of the
// export files, their temporary files, the report, the lock and the settings file over the umask,
// new and replaced files and a widened mode; the command line's password from the environment,
// a password file (refused when others may read it), the keyring and the setting, in that order;
// the window's "Passwort merken" with a throwaway Secret Service; and the password in no
// argument, message, report, export file or driver log.
#include "DefaultPassword.h"
#include "ExportCli.h"
#include "ExportFile.h"
#include "ExportFiles.h"
#include "ExportFolderLock.h"
#include "FileProtection.h"
#include "HauptForm.h"
#include "PasswordKeyring.h"
#include "PasswordMemory.h"
#include "PrivateKeyring.h"
#include "ProgramSettings.h"
#include "RecordingMessenger.h"
#include "Secrets.h"
#include "TestDatabase.h"
#include "WindowWaits.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Backend = TestDatabase::Backend;

namespace {

const QString ReportName = u"Exportprotokoll.log"_s;
const QString TeacherFile = u"Lehrer.txt"_s;
const QString FileModeKey = u"export/fileMode"_s;
const QString PasswordKey = u"database/defaultPassword"_s;

// One school with a row in every table that the full export reads.
const QStringList OneSchool = {
    u"insert into schueler (pu_id, akt_sc_id, akt_klasse, id_hauptadresse, name_1) values "
    "(1, 1, '10a', 11, 'Adler')"_s,
    u"insert into adresse (ad_id, pu_id, strasse, ort) values (11, 1, 'Weg 1', 'Freiburg')"_s,
    u"insert into klasse (kl_id, sc_id, klasse) values (1, 1, '10a')"_s,
    u"insert into lehrer (le_id, id_stammschule, le_kuerzel) values (1, 1, 'AB')"_s,
    u"insert into schule (sc_id, schul_nr, id_hauptadresse) values (5, '0410', 12)"_s,
    u"insert into adresse (ad_id, strasse, ort) values (12, 'Weg 2', 'Freiburg')"_s,
};

// No four letters in a row of a German word or of the program's messages.
const QString LoginPassword = u"Pq7;Zx}{=Vkw"_s;
const QString WrongPassword = u"Jh4Rt;Wq9Xz"_s;

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                   : mode_t(-1);
}

QString octal(mode_t mode) {
    return FileProtection::modeText(mode);
}

// Every file in the folder with its mode: "Lehrer.txt 0600".
QStringList modesIn(const QString& folder) {
    QStringList modes;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        modes << file.fileName() + u' ' + octal(modeOf(file.absoluteFilePath()));
    return modes;
}

// The modes of the files this process holds open in the folder (a QSaveFile's temporary file,
// named or not), through /proc, which reaches the file whatever its name.
QStringList openFileModesIn(const QString& folder) {
    QStringList modes;
    const QString fds = u"/proc/self/fd"_s;
    const QString prefix = QDir(folder).canonicalPath() + u'/';
    for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::Files)) {
        const QString link = fds + u'/' + fd;
        if (QFileInfo(link).symLinkTarget().startsWith(prefix))
            modes << octal(modeOf(link));
    }
    return modes;
}

// Runs with this process's umask set to mask, which the programs it starts inherit.
template <typename Run> auto underUmask(mode_t mask, Run&& run) {
    const mode_t before = ::umask(mask);
    auto result = run();
    ::umask(before);
    return result;
}

// The settings of this process and of the programs it starts (XDG_CONFIG_HOME points to the
// same file): just these values.
void useSettings(const QVariantHash& values) {
    QSettings settings(SettingsOrganization, SettingsApplication);
    settings.clear();
    for (auto value = values.begin(); value != values.end(); ++value)
        settings.setValue(value.key(), value.value());
    settings.sync();
}

// Waits for a keyring call of the program and gives its answer.
PasswordKeyring::Answer waitFor(
    const std::function<void(QObject*, const std::function<void(const PasswordKeyring::Answer&)>&)>&
        call) {
    QObject context;
    std::optional<PasswordKeyring::Answer> answer;
    call(&context, [&answer](const PasswordKeyring::Answer& a) { answer = a; });
    // Status::Unavailable when the keyring did not answer.
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 20000))
        return {};
    return *answer;
}

} // namespace

class TestPrivacy : public QObject {
    Q_OBJECT

    PrivateKeyring keyring_;
    bool keyringUp_ = false;
    QTemporaryDir configHome_;
    TestDatabase school_;
    // PostgreSQL, whose server checks the password: a database of one school, a login of its own
    // and a DSN on which the server asks for the password.
    std::optional<TestDatabase> checked_;
    QString role_ = u"privacy_%1"_s.arg(QCoreApplication::applicationPid());
    QString checkedDsn_ = u"privacyPasswordDsn"_s;

    // The command line in the fixture's ODBC environment with the test's settings file and
    // keyring; the password from the given sources only.
    CliRun runCli(const QStringList& args, const std::optional<QString>& environment = {}) const {
        QProcessEnvironment env = exportCliEnvironment(environment.value_or(QString()));
        if (!environment)
            env.remove(u"ORVANDIS_DB_PASSWORD"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, configHome_.path());
        QProcess cli;
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(ORVANDIS_EXPORT_CLI), args);
        cli.waitForStarted();
        return finishExportCli(cli);
    }

    QString passwordFile(const QTemporaryDir& dir, const QByteArray& content, mode_t mode) const {
        const QString path = dir.filePath(u"passwort"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        file.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }

private slots:
    void initTestCase();
    void init();

    void filesOfAnExport_data();
    void filesOfAnExport();
    void temporaryFileAndLock_data();
    void temporaryFileAndLock();
    void settingsFile_data();
    void settingsFile();
    void refusedModes_data();
    void refusedModes();

    void passwordFileRefused_data();
    void passwordFileRefused();
    void passwordSources_data();
    void passwordSources();
    void windowRemembersPassword();
    void passwordLeaksNowhere_data();
    void passwordLeaksNowhere();
    void loginOpensNoOtherDatabase_data();
    void loginOpensNoOtherDatabase();
};

void TestPrivacy::initTestCase() {
    // Before anything of this process reaches for a session bus.
    keyringUp_ = keyring_.start();
    QVERIFY(configHome_.isValid());
    // The settings of this process and of the programs it starts are the test's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome_.path()));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome_.path());
    school_ = TestDatabase::sqlite(u"privacySchool"_s, OneSchool);
    if (TestDatabase::available(Backend::PostgreSql)) {
        checked_ = TestDatabase::create(Backend::PostgreSql, u"privacyChecked"_s, OneSchool);
        checked_->createLogin(role_, LoginPassword);
        checked_->registerPasswordDsn(checkedDsn_);
    }
}

void TestPrivacy::init() {
    useSettings({});
    FileProtection::setExportMode(0);
}

void TestPrivacy::filesOfAnExport_data() {
    QTest::addColumn<int>("mask");
    // The mode of an earlier teacher file; 0: none.
    QTest::addColumn<int>("before");
    // How the mode is widened: "", "setting" or "option" (0640 each).
    QTest::addColumn<QString>("widened");
    QTest::addColumn<int>("teacherMode");
    QTest::addColumn<int>("othersMode");
    for (const int mask : {022, 077}) {
        const QString m = u"umask %1, "_s.arg(octal(mode_t(mask)));
        QTest::newRow(qPrintable(m + u"fresh folder"_s)) << mask << 0 << QString() << 0600 << 0600;
        // A school opened the file to its importer's group on purpose.
        QTest::newRow(qPrintable(m + u"replaced 0640 keeps its mode"_s))
            << mask << 0640 << QString() << 0640 << 0600;
        QTest::newRow(qPrintable(m + u"setting 0640"_s))
            << mask << 0 << u"setting"_s << 0640 << 0640;
        QTest::newRow(qPrintable(m + u"--file-mode 0640"_s))
            << mask << 0 << u"option"_s << 0640 << 0640;
    }
    // A file of an older version stays as it was, until its owner narrows it.
    QTest::newRow("replaced 0644 keeps its mode") << 022 << 0644 << QString() << 0644 << 0600;
    QTest::newRow("replaced 0600, setting 0640 widens it")
        << 022 << 0600 << u"setting"_s << 0640 << 0640;
}

void TestPrivacy::filesOfAnExport() {
    QFETCH(int, mask);
    QFETCH(int, before);
    QFETCH(QString, widened);
    QFETCH(int, teacherMode);
    QFETCH(int, othersMode);
    QTemporaryDir out;
    if (before) {
        QVERIFY(writePrevious(out.filePath(TeacherFile)));
        QVERIFY(::chmod(QFile::encodeName(out.filePath(TeacherFile)).constData(), mode_t(before)) ==
                0);
    }
    if (widened == u"setting"_s)
        useSettings({{FileModeKey, u"0640"_s}});
    QStringList args{u"--out"_s, out.path(), u"--dsn"_s, school_.dsn()};
    if (widened == u"option"_s)
        args << u"--file-mode"_s << u"0640"_s;
    const CliRun run = underUmask(mode_t(mask), [&] { return runCli(args, u"qzo"_s); });
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    // Every file the full export writes, the report too; the lock and temporary files are gone.
    QStringList expected;
    for (const QString& name :
         {u"Betriebe.txt"_s, ReportName, u"Klasse.txt"_s, u"Laufbahn.txt"_s, TeacherFile,
          u"Schueler.txt"_s, u"Umgebungsschulen.txt"_s, u"artikel.txt"_s})
        expected << name + u' ' + octal(mode_t(name == TeacherFile ? teacherMode : othersMode));
    QCOMPARE(modesIn(out.path()), expected);
}

void TestPrivacy::temporaryFileAndLock_data() {
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    for (const int mask : {022, 077}) {
        for (const int mode : {0600, 0640})
            QTest::newRow(
                qPrintable(u"umask %1, mode %2"_s.arg(octal(mode_t(mask)), octal(mode_t(mode)))))
                << mask << mode;
    }
}

void TestPrivacy::temporaryFileAndLock() {
    QFETCH(int, mask);
    QFETCH(int, mode);
    if (mode != 0600)
        useSettings({{FileModeKey, octal(mode_t(mode))}});
    QTemporaryDir out;
    underUmask(mode_t(mask), [&] {
        // The temporary file holds the students' lines long before it takes its name.
        ExportFile file(out.filePath(TeacherFile));
        [&] {
            QVERIFY(file.open());
            file.writeLine(u"Kuerzel~Name"_s);
            QCOMPARE(openFileModesIn(out.path()), QStringList{octal(mode_t(mode))});
        }();
        ExportFolderLock lock(out.path() + u'/');
        [&] {
            QCOMPARE(lock.tryLock(), ExportFolderLock::Result::Locked);
            QCOMPARE(octal(modeOf(out.filePath(ExportFolderLock::FileName))), octal(mode_t(mode)));
        }();
        return 0;
    });
}

void TestPrivacy::settingsFile_data() {
    QTest::addColumn<int>("before");
    QTest::newRow("new") << 0;
    // As an older version left it: readable by every account, with the password in it.
    QTest::newRow("readable by others") << 0644;
}

void TestPrivacy::settingsFile() {
    QFETCH(int, before);
    const QString path = QSettings(SettingsOrganization, SettingsApplication).fileName();
    QVERIFY(QFile::remove(path));
    if (before) {
        useSettings({{PasswordKey, LoginPassword}});
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(before)) == 0);
    }
    QVERIFY(underUmask(022, [] {
        return changeSettings(
            [](QSettings& settings) { settings.setValue(u"export/lastFolder"_s, u"/srv"_s); });
    }));
    QCOMPARE(octal(modeOf(path)), u"0600"_s);
    // Once the keyring holds the password, the file holds none.
    QVERIFY(underUmask(022, [] { return removeDefaultPasswordSetting(); }));
    QCOMPARE(octal(modeOf(path)), u"0600"_s);
    QVERIFY(!showsPartOf(QString::fromUtf8(readBytes(path)), LoginPassword));
    QCOMPARE(QSettings(SettingsOrganization, SettingsApplication).value(u"export/lastFolder"_s),
             QVariant(u"/srv"_s));
}

void TestPrivacy::refusedModes_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("stderrHas");
    const QString option = u"--file-mode %1 ist nicht erlaubt: "_s;
    QTest::newRow("others may read") << u"0644"_s << QString() << option.arg(u"0644"_s);
    QTest::newRow("others only") << u"0604"_s << QString() << option.arg(u"0604"_s);
    QTest::newRow("execute bit") << u"0750"_s << QString() << option.arg(u"0750"_s);
    QTest::newRow("set-group-id") << u"2640"_s << QString() << option.arg(u"2640"_s);
    QTest::newRow("owner cannot write") << u"0400"_s << QString() << option.arg(u"0400"_s);
    QTest::newRow("not octal") << u"rw-r-----"_s << QString() << u"keine Oktalzahl"_s;
    QTest::newRow("setting others may read")
        << QString() << u"0644"_s << u"Die Einstellung fileMode im Abschnitt [export]"_s;
}

void TestPrivacy::refusedModes() {
    QFETCH(QString, option);
    QFETCH(QString, setting);
    QFETCH(QString, stderrHas);
    if (!setting.isEmpty())
        useSettings({{FileModeKey, setting}});
    QTemporaryDir out;
    QStringList args{u"--out"_s, out.path(), u"--dsn"_s, school_.dsn()};
    if (!option.isEmpty())
        args << u"--file-mode"_s << option;
    const CliRun run = runCli(args, u"qzo"_s);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(stderrHas), run.err.constData());
    if (!setting.isEmpty())
        QVERIFY2(err.contains(QSettings(SettingsOrganization, SettingsApplication).fileName()),
                 run.err.constData());
    QCOMPARE(modesIn(out.path()), QStringList());
}

void TestPrivacy::passwordFileRefused_data() {
    QTest::addColumn<QByteArray>("content");
    // -1: no such file.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("stderrHas");
    const QByteArray password = LoginPassword.toUtf8() + '\n';
    const QString tooOpen = u"darf nur für ihren Eigentümer lesbar sein (Rechte %1)"_s;
    QTest::newRow("readable by others") << password << 0644 << tooOpen.arg(u"0644"_s);
    QTest::newRow("readable by the group") << password << 0640 << tooOpen.arg(u"0640"_s);
    QTest::newRow("writable by the group") << password << 0620 << tooOpen.arg(u"0620"_s);
    QTest::newRow("missing") << password << -1 << u"gibt es nicht"_s;
    QTest::newRow("empty") << QByteArray("\n") << 0600 << u"ist leer"_s;
}

void TestPrivacy::passwordFileRefused() {
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, stderrHas);
    QTemporaryDir dir;
    QTemporaryDir out;
    QString path = passwordFile(dir, content, mode_t(qMax(mode, 0)));
    if (mode < 0) {
        QFile::remove(path);
        path = dir.filePath(u"fehlt"_s);
    }
    const CliRun run =
        runCli({u"--out"_s, out.path(), u"--dsn"_s, school_.dsn(), u"--password-file"_s, path});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(stderrHas) && err.contains(path), run.err.constData());
    QVERIFY(!showsPartOf(err, LoginPassword));
    QCOMPARE(modesIn(out.path()), QStringList());
}

void TestPrivacy::passwordSources_data() {
    // Each source gives the right password or a wrong one; none: the source is not there. The
    // server refuses a wrong password (exit code 3), the right one finds the school (0).
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("keyring");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("exitCode");
    const QString right = LoginPassword;
    const QString wrong = WrongPassword;
    const QString none;
    QTest::newRow("environment first") << right << wrong << wrong << wrong << 0;
    QTest::newRow("then the password file") << none << right << wrong << wrong << 0;
    QTest::newRow("file with CR LF") << none << right + u'\r' << none << wrong << 0;
    QTest::newRow("the file, not the setting") << none << wrong << none << right << 3;
    QTest::newRow("then the keyring") << none << none << right << wrong << 0;
    QTest::newRow("the keyring, not the setting") << none << none << wrong << right << 3;
    QTest::newRow("then the setting") << none << none << none << right << 0;
    QTest::newRow("wrong setting") << none << none << none << wrong << 3;
}

void TestPrivacy::passwordSources() {
    QFETCH(QString, environment);
    QFETCH(QString, file);
    QFETCH(QString, keyring);
    QFETCH(QString, setting);
    QFETCH(int, exitCode);
    if (!checked_)
        QSKIP(qPrintable(TestDatabase::missing(Backend::PostgreSql)));
    if (!keyring.isEmpty() && !keyringUp_)
        QSKIP(qPrintable(keyring_.missing()));
    if (keyringUp_) {
        const auto answer = waitFor([&](QObject* context, const auto& done) {
            if (keyring.isEmpty())
                PasswordKeyring::forget(checkedDsn_, role_, context, done);
            else
                PasswordKeyring::store(checkedDsn_, role_, keyring, context, done);
        });
        QVERIFY(answer.status == PasswordKeyring::Status::Done ||
                answer.status == PasswordKeyring::Status::NotFound);
    }
    useSettings({{PasswordKey, setting}});
    QTemporaryDir dir;
    QTemporaryDir out;
    QStringList args{u"--out"_s, out.path(), u"--dsn"_s, checkedDsn_, u"--user"_s, role_};
    if (!file.isEmpty())
        args << u"--password-file"_s << passwordFile(dir, file.toUtf8() + '\n', 0600);
    const CliRun run =
        runCli(args, environment.isEmpty() ? std::nullopt : std::optional<QString>(environment));
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
}

void TestPrivacy::windowRemembersPassword() {
    if (!keyringUp_)
        QSKIP(qPrintable(keyring_.missing()));
    const QString user = u"dba"_s;
    const auto stored = [&] {
        return waitFor([&](QObject* context, const auto& done) {
            PasswordKeyring::read(school_.dsn(), user, context, done);
        });
    };
    waitFor([&](QObject* context, const auto& done) {
        PasswordKeyring::forget(school_.dsn(), user, context, done);
    });
    const QString settingsPath = QSettings(SettingsOrganization, SettingsApplication).fileName();
    useSettings({{PasswordKey, LoginPassword}});
    QVERIFY(::chmod(QFile::encodeName(settingsPath).constData(), 0644) == 0);
    RecordingMessenger messages;

    // Nothing stored: the setting's password, the box unchecked. Checked, and connected, the
    // keyring keeps the password and the settings file loses it.
    {
        TFRMOrvandisDBImport window;
        window.setMessenger(messages);
        window.setDataSourceName(school_.dsn());
        QSignalSpy answered(window.passwordMemory_, &PasswordMemory::answered);
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
        QVERIFY(!window.cbxPasswortMerken->isChecked());
        QCOMPARE(window.tbxPasswort->text(), LoginPassword);
        QCOMPARE(window.cbxPasswortMerken->accessibleName(), u"Passwort merken"_s);
        window.cbxPasswortMerken->setChecked(true);
        QVERIFY(connectWindow(window));
        QVERIFY(window.TableX.isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 2, 20000);
    }
    QCOMPARE(messages.messages, QStringList());
    const PasswordKeyring::Answer kept = stored();
    QVERIFY(kept.status == PasswordKeyring::Status::Done);
    QCOMPARE(kept.password, LoginPassword);
    QCOMPARE(octal(modeOf(settingsPath)), u"0600"_s);
    QVERIFY2(!showsPartOf(QString::fromUtf8(readBytes(settingsPath)), LoginPassword),
             readBytes(settingsPath).constData());

    // The next start takes it from the keyring; unchecked, the next connection forgets it.
    {
        TFRMOrvandisDBImport window;
        window.setMessenger(messages);
        window.setDataSourceName(school_.dsn());
        QCOMPARE(window.tbxPasswort->text(), u"qzo"_s);
        QSignalSpy answered(window.passwordMemory_, &PasswordMemory::answered);
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
        QVERIFY(window.cbxPasswortMerken->isChecked());
        QCOMPARE(window.tbxPasswort->text(), LoginPassword);
        // Another user name: its own entry or none, never the other login's password.
        for (const QString& name : {u"verwaltung"_s, user}) {
            window.tbxBenutzername->setText(name);
            emit window.tbxBenutzername->editingFinished();
            QTRY_COMPARE_WITH_TIMEOUT(answered.size(), name == user ? 3 : 2, 20000);
            QCOMPARE(window.tbxPasswort->text(), name == user ? LoginPassword : u"qzo"_s);
            QCOMPARE(window.cbxPasswortMerken->isChecked(), name == user);
        }
        window.cbxPasswortMerken->setChecked(false);
        QVERIFY(connectWindow(window));
        QVERIFY(window.TableX.isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 4, 20000);
    }
    QCOMPARE(messages.messages, QStringList());
    QVERIFY(stored().status == PasswordKeyring::Status::NotFound);
}

void TestPrivacy::passwordLeaksNowhere_data() {
    QTest::addColumn<bool>("driverDebug");
    // Debian's driver entry logs the traffic, which the program switches off per connection.
    QTest::newRow("CommLog in the driver's entry") << false;
    // Debug in the driver's entry logs the connection string before the program can switch it
    // off: the login is refused.
    QTest::newRow("Debug in the driver's entry") << true;
}

void TestPrivacy::passwordLeaksNowhere() {
    // The password from a file, on a server that checks it, with the driver's log switched on
    // by the driver's entry and the DSN.
    QFETCH(bool, driverDebug);
    if (!checked_)
        QSKIP(qPrintable(TestDatabase::missing(Backend::PostgreSql)));
    QTemporaryDir sys;
    const QString logs = sys.filePath(u"logs"_s);
    QVERIFY(QDir().mkpath(logs));
    QFile inst(sys.filePath(u"odbcinst.ini"_s));
    QVERIFY(inst.open(QIODevice::WriteOnly));
    inst.write("[PostgreSQL Unicode]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n"
               "CommLog = 1\nDebug = " +
               QByteArray(driverDebug ? "1" : "0") + "\nLogdir = " + QFile::encodeName(logs) +
               "\n");
    inst.close();
    QStringList dsnLines = TestDatabase::postgresDsnLines(checked_->databaseName(), true);
    dsnLines.replaceInStrings(QRegularExpression(u"^Driver = .*"_s),
                              u"Driver = PostgreSQL Unicode"_s);
    dsnLines << u"CommLog = 1"_s << u"Debug = 1"_s;
    TestDatabase::registerDsn(u"privacyLogging"_s, dsnLines);

    QTemporaryDir dir;
    QTemporaryDir out;
    QProcessEnvironment env = exportCliEnvironment(QString());
    env.remove(u"ORVANDIS_DB_PASSWORD"_s);
    env.insert(u"ODBCSYSINI"_s, sys.path());
    env.insert(u"XDG_CONFIG_HOME"_s, configHome_.path());
    QProcess cli;
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(ORVANDIS_EXPORT_CLI),
              {u"--out"_s, out.path(), u"--dsn"_s, u"privacyLogging"_s, u"--user"_s, role_,
               u"--password-file"_s, passwordFile(dir, LoginPassword.toUtf8() + '\n', 0600)});
    QVERIFY(cli.waitForStarted());
    const QByteArray arguments = readBytes(u"/proc/%1/cmdline"_s.arg(cli.processId()));
    const CliRun run = finishExportCli(cli);
    QVERIFY2(run.finished && run.exitCode == (driverDebug ? 3 : 0), run.err.constData());
    if (driverDebug)
        QVERIFY2(run.err.contains("Debug=0"), run.err.constData());

    QStringList seen{QString::fromUtf8(arguments), QString::fromUtf8(run.out),
                     QString::fromUtf8(run.err)};
    for (const QString& folder : {out.path(), logs}) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            seen << QString::fromUtf8(readBytes(file.absoluteFilePath()));
    }
    // The arguments, the output and, where the driver ran, its logs.
    QVERIFY(seen.size() > (driverDebug ? 2 : 3));
    for (const QString& text : seen) {
        for (qsizetype i = 0; i + 4 <= LoginPassword.size(); ++i) {
            const qsizetype at = text.indexOf(LoginPassword.mid(i, 4));
            QVERIFY2(at < 0, qPrintable(text.mid(qMax(at - 200, 0), 400)));
        }
    }
}

void TestPrivacy::loginOpensNoOtherDatabase_data() {
    QTest::addColumn<Backend>("backend");
    for (Backend backend : TestDatabase::AllBackends)
        QTest::newRow(qPrintable(TestDatabase::backendName(backend))) << backend;
}

void TestPrivacy::loginOpensNoOtherDatabase() {
    // A user name that a driver's parser of keys would read as another database: it stays the
    // login of the DSN's own database, on every driver.
    QFETCH(Backend, backend);
    if (!TestDatabase::available(backend))
        QSKIP(qPrintable(TestDatabase::missing(backend)));
    const TestDatabase db = TestDatabase::create(
        backend, u"privacyKeys_"_s + TestDatabase::backendName(backend), OneSchool);
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(u"other.db"_s);
    QTemporaryDir out;
    const CliRun run = runCli({u"--dsn"_s, db.dsn(), u"--out"_s, out.path(), u"--table"_s,
                               u"lehrer"_s, u"--user"_s, u"x};Database="_s + other},
                              QStringLiteral("qzo"));
    QVERIFY(run.finished);
    // SQLite has no logins: the DSN's database is read. The servers know no such user.
    QVERIFY2(run.exitCode == (backend == Backend::Sqlite ? 0 : 3), run.err.constData());
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    if (backend == Backend::Sqlite)
        QVERIFY(QFile::exists(out.filePath(u"Lehrer.txt"_s)));
}

QTEST_MAIN(TestPrivacy)
#include "test_privacy.moc"
