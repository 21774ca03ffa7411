/*
 * Runs one export from the command line and turns its outcome into an exit code. Arguments, the
 * folder lock and the password are settled first, each able to end the program before a thread
 * starts. The logins and the export then run on the job's thread, while the main thread polls the
 * job and passes Ctrl+C on as a stop request. The outcome comes back through local variables that
 * the job's function captures by reference; they are read only after the job has ended.
 */
#include "ConnectionString.h"
#include "ConsoleMessenger.h"
#include "DbError.h"
#include "DefaultPassword.h"
#include "ExportCommands.h"
#include "ExportJob.h"
#include "ExportTables.h"
#include "LeftBehind.h"
#include "PrivacyOptions.h"
#include "QueryDataSet.h"
#include "StatusLine.h"
#include "TimeLimits.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>

namespace {

// Scripts see these numbers, and ExitCodesHelp repeats them as text, so a change here needs the
// same change there. Where several outcomes apply at once, the order of the tests at the end of
// main decides, not the size of the number.
enum ExitCode {
    Success = 0,
    ExportFailed = 1,
    // Also returned when the file mode could not be applied or no password was obtained.
    UsageError = 2,
    ConnectFailed = 3,
    // Every file written, but some rows did not go through cleanly (see the export report).
    ProblemLines = 4,
    // Another export writes into the export folder; nothing was written.
    FolderBusy = 5,
    // No student has a school: nothing was exported (a database that is empty or not the one
    // meant).
    NoSchool = 6,
    // Ctrl+C: the file being written was discarded, as the shell's convention for SIGINT has it.
    Cancelled = 130,
};

// A narrow string with umlauts: main reads it with QString::fromUtf8, so it has to stay UTF-8.
const char* const ExitCodesHelp =
    "Rückgabewerte:\n"
    "  0    alle Dateien geschrieben, jede Zeile sauber\n"
    "  1    Export fehlgeschlagen (oder eine Datei konnte nicht angelegt werden)\n"
    "  2    falscher Aufruf\n"
    "  3    keine Verbindung zur Datenbank\n"
    "  4    alle Dateien geschrieben, aber Zeilen mit Problemen (Ersatzzeilen, korrigierte\n"
    "       Werte, unbekannte Schlüssel); Einzelheiten im Exportprotokoll.log beim Export\n"
    "  5    ein anderer Export schreibt gerade in das Exportverzeichnis; nichts geschrieben\n"
    "  6    keine Schule gefunden (kein Schüler ist einer Schule zugeordnet); nichts exportiert\n"
    "  130  mit Strg+C abgebrochen; die gerade geschriebene Datei ist verworfen";

} // namespace

int main(int argc, char* argv[]) {
    // A file-size limit must fail the write, not kill the process mid-file.
    std::signal(SIGXFSZ, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvandis-export-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANDIS_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Schreibt die Exportdateien aus der ODBC-Datenquelle, wie die Schaltflächen des "
            "Fensters.\nOhne --table: vollständiger Export aller sieben Tabellen je Schule.\n"
            "Das Passwort kommt aus der Umgebungsvariablen ORVANDIS_DB_PASSWORD, sonst aus "
            "--password-file, sonst aus dem Schlüsselbund, sonst aus der Einstellung des "
            "Standardpassworts; nie aus einem Argument.\n"
            "Jeder Export schreibt neben die Dateien das Exportprotokoll "
            "Exportprotokoll.log.\n"
            "Strg+C bricht den Export ab, auch während die Datenbank antwortet oder die "
            "Anmeldung wartet; ein zweites Strg+C beendet das Programm sofort.\n\n") +
        QString::fromUtf8(ExitCodesHelp));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dsnOption(
        QStringLiteral("dsn"), QStringLiteral("ODBC-Datenquelle (Standard: Orvandis)."),
        QStringLiteral("NAME"), QString::fromLatin1(db::ConnectionString::DefaultDataSource));
    const QCommandLineOption userOption(QStringLiteral("user"),
                                        QStringLiteral("Benutzername (Standard: dba)."),
                                        QStringLiteral("NAME"), defaultDatabaseUser());
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Exportverzeichnis (erforderlich)."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption tableOption(
        QStringLiteral("table"),
        QStringLiteral("Nur diese Tabelle exportieren (mehrfach möglich): %1.")
            .arg(exportTableNames().join(QStringLiteral(", "))),
        QStringLiteral("NAME"));
    const QCommandLineOption multiOption(
        QStringLiteral("multi-school"),
        QStringLiteral("\"multiple Schulen\": die Schülerdatei je Schule filtern."));
    const QCommandLineOption quietOption(
        QStringLiteral("quiet"),
        QStringLiteral("Keine Fortschrittszeile (sie erscheint sonst nur, wenn stderr ein "
                       "Terminal ist)."));
    const QCommandLineOption pauseOption(
        QStringLiteral("longest-pause"),
        QStringLiteral("Am Ende die längste Pause zwischen zwei Fortschrittsmeldungen ausgeben."));
    // Read before the options are declared, because the settings become their default values:
    // without --login-timeout the parser returns the setting's number as text, and it passes
    // through the same range check as a typed one.
    const TimeLimits limits = timeLimitsFromSettings();
    const QCommandLineOption loginTimeoutOption(
        QStringLiteral("login-timeout"),
        QStringLiteral("Sekunden, die die Anmeldung an der Datenbank dauern darf (Standard: "
                       "Einstellung loginTimeout, sonst %1).")
            .arg(db::ConnectionString::DefaultConnectTimeout),
        QStringLiteral("SEKUNDEN"), QString::number(limits.loginSeconds));
    const QCommandLineOption statementTimeoutOption(
        QStringLiteral("statement-timeout"),
        QStringLiteral("Sekunden, die eine Abfrage den Export warten lassen darf; 0 ohne "
                       "Grenze (Standard: Einstellung statementTimeout, sonst 0)."),
        QStringLiteral("SEKUNDEN"), QString::number(limits.statementSeconds));
    parser.addOptions({dsnOption, userOption, outOption, tableOption, multiOption, quietOption,
                       pauseOption, loginTimeoutOption, statementTimeoutOption});
    const PrivacyOptions privacy;
    parser.addOptions(privacy.options());
    // Every option has to be added before this call. --help and --version end the program inside
    // it, before a folder is locked or a password looked up.
    parser.process(app);

    ConsoleMessenger messenger;
    if (!parser.isSet(outOption)) {
        messenger.show(Messenger::Kind::Error,
                       QStringLiteral("Bitte das Exportverzeichnis mit --out angeben."));
        return UsageError;
    }
    const QStringList tables = parser.values(tableOption);
    // All names are checked before the first export, so that a misspelt third table does not leave
    // two tables already written.
    for (const QString& table : tables) {
        if (!findExportTable(table)) {
            messenger.show(Messenger::Kind::Error,
                           QStringLiteral("Unbekannte Tabelle \"%1\".").arg(table));
            return UsageError;
        }
    }
    bool loginOk = false;
    bool statementOk = false;
    const int loginSeconds = parser.value(loginTimeoutOption).toInt(&loginOk);
    const int statementSeconds = parser.value(statementTimeoutOption).toInt(&statementOk);
    // toInt() yields 0 for text such as "abc", and 0 is a valid statement limit meaning none.
    // Without the statementOk flag a typing error would silently switch the limit off.
    if (!loginOk || loginSeconds < 1 || !statementOk || statementSeconds < 0) {
        messenger.show(Messenger::Kind::Error,
                       QStringLiteral("--login-timeout braucht eine ganze Zahl von Sekunden ab 1, "
                                      "--statement-timeout eine ab 0."));
        return UsageError;
    }
    if (!privacy.applyFileMode(parser, messenger))
        return UsageError;
    // --out always names a folder: the trailing separator is added even when the folder does
    // not exist (the window adds it to existing folders only, since it also takes name prefixes).
    QString exportPath = parser.value(outOption);
    if (!exportPath.endsWith(u'/'))
        exportPath += u'/';

    // Held for every table of the run, so that no other export writes between them.
    ExportFolderLock folderLock(exportPath);
    // Tried before the password is looked up, so a busy folder ends the run early. Only Busy stops
    // here; any other result goes on to the export.
    if (folderLock.tryLock() == ExportFolderLock::Result::Busy) {
        messenger.show(Messenger::Kind::Error, folderLock.busyMessage());
        return FolderBusy;
    }

    // Tests whether there is a password at all, not whether it is empty: an empty string still
    // goes on to the login.
    const std::optional<QString> password =
        privacy.password(parser, parser.value(dsnOption), parser.value(userOption), messenger);
    if (!password)
        return UsageError;
    const QString connectionString = db::ConnectionString::withConnectTimeout(
        db::ConnectionString::build(*password, parser.value(userOption), parser.value(dsnOption)),
        loginSeconds);

    StatusLine status(messenger, StatusLine::stderrIsTerminal() && !parser.isSet(quietOption));
    // The status line is passed twice, as messenger and as front end. Messages and progress thus
    // share one object and its mutex, and a message clears the drawn line first.
    ExportJob job({std::make_unique<db::QueryDataSet>(QStringLiteral("Querytmp")),
                   std::make_unique<db::QueryDataSet>(QStringLiteral("Query1"))},
                  status, &status);
    ExportCommands& commands = job.commands();
    commands.holdFolderLock(folderLock);
    commands.setStatementTimeout(statementSeconds,
                                 QStringLiteral("die Option --statement-timeout"));
    job.lookupsAhead().setConnectionString(connectionString);
    const bool severalSchools = parser.isSet(multiOption);
    // Written on the export thread and neither atomic nor locked, so the main thread must not read
    // these before the job has left the Running state.
    bool connectFailed = false;
    bool ok = true;
    bool cancelled = false;
    bool noSchool = false;
    int problemLines = 0;
    // On the export thread, the login too: Ctrl+C ends a login that keeps the program waiting.
    job.start([&](ExportCommands& c) {
        // Only the two logins are covered by this try; a DbError from the export itself is not
        // reported as a failed connection.
        try {
            job.rows().connect(connectionString);
            job.work().connect(connectionString);
        } catch (const db::DbError& e) {
            // ok stays true on this path, which is why the exit code has to test connectFailed
            // before anything else.
            connectFailed = true;
            status.show(Messenger::Kind::Error, ExportCommands::ConnectFailedMessage);
            status.show(Messenger::Kind::Error, e.message());
            return false;
        }
        // Called after each command, before the next one replaces its results. One failed table
        // keeps ok false even if later ones succeed, and problem lines add up: tables with 2 and 3
        // give 5.
        const auto finished = [&](bool commandOk) {
            ok = commandOk && ok;
            cancelled = c.cancelled();
            noSchool = c.noSchool();
            problemLines += c.problemLines();
            if (!c.lastFailure().isEmpty() && !c.failureShown())
                status.show(Messenger::Kind::Error, c.lastFailure());
        };
        if (tables.isEmpty()) {
            finished(c.exportAll(exportPath, severalSchools));
        } else {
            // A table that merely fails does not end the loop, so the remaining ones are still
            // exported. A name given twice is exported twice.
            for (const QString& table : tables) {
                finished(c.exportSelected(exportPath, table, severalSchools));
                // Every other table would find no school either.
                if (cancelled || noSchool || job.stopRequested())
                    break;
            }
        }
        return ok;
    });
    // Installed only now: until here Ctrl+C keeps its ordinary effect and ends the program at
    // once, for instance while the password is looked up.
    StatusLine::cancelOnInterrupt();
    ExportJob::State state = ExportJob::State::Running;
    // The signal handler only sets a flag, so the stop request is made here, once, after a wait of
    // 50 ms at a time. The loop then goes on until the job itself reports an end.
    while ((state = job.check()) == ExportJob::State::Running) {
        job.waitFor(std::chrono::milliseconds(50));
        if (StatusLine::interrupted() && !job.stopRequested())
            job.requestStop();
    }
    if (state == ExportJob::State::GivenUp) {
        // The export thread stays inside the driver: the program ends without waiting for it,
        // and without the destructors of what it uses.
        status.clear();
        // Released by hand because the exit below skips the destructor that would otherwise do it.
        folderLock.release();
        // The captured outcome variables are left alone here, since the export thread may still
        // write them. The code comes from the commands instead: 1 when a time limit ran out,
        // otherwise 130.
        LeftBehind::exitProcess(commands.timedOut() ? ExportFailed : Cancelled);
    }
    status.clear();
    if (parser.isSet(pauseOption) && !connectFailed)
        messenger.show(Messenger::Kind::Information, status.pauses().summary());
    // The first match wins: a cancelled run that also failed gives 130, a run without a school
    // gives 6 even if ok is false, and problem lines count only when everything else went well.
    int code = Success;
    if (connectFailed)
        code = ConnectFailed;
    else if (cancelled)
        code = Cancelled;
    else if (noSchool)
        code = NoSchool;
    else if (!ok)
        code = ExportFailed;
    else if (problemLines > 0)
        code = ProblemLines;
    // A login of an extra connection still under way was left behind: nothing may free what it
    // uses.
    if (LeftBehind::any()) {
        folderLock.release();
        LeftBehind::exitProcess(code);
    }
    // Locals are destroyed in reverse order, so the job is gone before the status line it reports
    // to and before the folder lock is let go.
    return code;
}
