/*
 * Runs the two export commands, one table or the full set, for every school, and turns whatever
 * happens into messages, a report and a return value. exportSelected() and exportAll() each hand
 * run() a body. run() claims the folder, calls the body, sorts its exceptions into an outcome,
 * closes the cursors and writes the report. The writer inside the body calls back through the
 * observer methods, which feed the report first and the optional front end second. abandon() may
 * end a command from outside while its thread is still stuck. reportMutex_ and the flags under it
 * decide which of the two sides writes the report and shows the outcome.
 */
#include "ExportCommands.h"

#include "ExportLeftovers.h"
#include "ExportPath.h"
#include "ExportTables.h"
#include "OIWriteExport.h"
#include "StatementCanceller.h"
#include "ValueOrder.h"

#include <QDateTime>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

namespace {

const QString StudentSchoolsQuery = QStringLiteral(
    " select akt_sc_id from schueler  where akt_sc_id is not null   group by akt_sc_id");
const QString ClassSchoolsQuery =
    QStringLiteral("select sc_id  from  klasse  where  sc_id   is not null   group by sc_id");
const QString TeacherSchoolsQuery = QStringLiteral(
    "  select id_stammschule from lehrer where id_stammschule is not null   group by "
    "id_stammschule");

// The prefix brings the opening parenthesis and this adds the closing one: "erzeugt.(" with school
// 2 of 3 gives "erzeugt.(2/3)".
QString schoolProgress(const QString& prefix, int school, int schools) {
    return prefix + QString::number(school) + u'/' + QString::number(schools) + u')';
}

// School numbers count from 1, list positions from 0: school 1 takes ids[0].
QString schoolIdAt(const QStringList& ids, int schoolNumber) {
    // Schools beyond the class table's ids get an empty id, which matches no row.
    return schoolNumber <= ids.size() ? ids[schoolNumber - 1] : QString();
}

// The id of every school the command exports, by its number.
QStringList schoolIdsByNumber(const QStringList& ids, int schools) {
    // The list has one entry per exported school even when the class table knows fewer: two ids
    // and three schools give the two ids and an empty text.
    QStringList byNumber;
    for (int k = 1; k <= schools; ++k)
        byNumber.append(schoolIdAt(ids, k));
    return byNumber;
}

} // namespace

const QString ExportCommands::ConnectFailedMessage =
    QStringLiteral("Fehler bei dem Versuch eine Verbindung zur Datenbank herzustellen!");
const QString ExportCommands::InconsistentSchoolsMessage =
    QStringLiteral("Inkonsitenz der Daten im Bezug auf vorhandene Schulen.");
const QString ExportCommands::SeveralSchoolsMessage = QStringLiteral(
    "Achtung, es sind mehrere Schulen vorhanden. Beachten Sie die Dateien im Exportpfad");
const QString ExportCommands::SelectedFailedMessage = QStringLiteral("Daten-Fehler !");
const QString ExportCommands::FullFailedMessage = QStringLiteral("Fehler beim erzeugen der Daten!");
const QString ExportCommands::CancelledMessage = QStringLiteral(
    "Der Export wurde abgebrochen. Die Datei, die gerade geschrieben wurde, ist verworfen; ihre "
    "vorherige Fassung ist unverändert.");
const QString ExportCommands::NoSchoolMessage = QStringLiteral(
    "Es wurde keine Schule gefunden: kein Schüler ist einer Schule zugeordnet. Es wurde nichts "
    "exportiert.");
// exportAll() depends on the order: a failure of the first table ends the command, and the result
// of the last one decides whether a school's success message appears.
const QStringList ExportCommands::FullExportTables = fullExportTableNames();

// The sentence changes with the count ("In einer Zeile" for 1, "In 3 Zeilen" for 3), and its end
// depends on whether the report it would point to could be written.
QString ExportCommands::problemsMessage(int problemLines, const QString& reportPath,
                                        bool reportWritten) {
    const QString where = problemLines == 1 ? QStringLiteral("In einer Zeile")
                                            : QStringLiteral("In %1 Zeilen").arg(problemLines);
    const QString text =
        where + QStringLiteral(" der Exportdateien gab es Probleme (Ersatzzeilen, korrigierte "
                               "Werte oder unbekannte Schlüssel). ");
    return text + (reportWritten
                       ? QStringLiteral("Einzelheiten stehen im Exportprotokoll %1").arg(reportPath)
                       : reportFailedMessage(reportPath));
}

QString ExportCommands::reportFailedMessage(const QString& reportPath) {
    return QStringLiteral("Das Exportprotokoll %1 konnte nicht geschrieben werden.")
        .arg(reportPath);
}

// Used both for a caught timeout and for one that abandon() reads from a canceller, so the wording
// is the same either way. The setting's text is the caller's, so that the user reads where to
// change the limit.
QString ExportCommands::timeoutMessage(const db::StatementTimedOut& timeout,
                                       const QString& setting) {
    const QString seconds = timeout.seconds() == 1
                                ? QStringLiteral("1 Sekunde")
                                : QStringLiteral("%1 Sekunden").arg(timeout.seconds());
    // A statement without a recognised table gets the sentence that names only the limit.
    const QString what =
        timeout.table().isEmpty()
            ? QStringLiteral("Die Datenbank hat nicht innerhalb von %1 geantwortet.").arg(seconds)
            : QStringLiteral("Die Datenbank hat beim Lesen der Tabelle %1 nicht innerhalb von %2 "
                             "geantwortet.")
                  .arg(timeout.table(), seconds);
    return what + QStringLiteral(" Der Export wurde beendet; die vorherigen Dateien sind "
                                 "unverändert. Das Zeitlimit für Abfragen stellt %1 ein.")
                      .arg(setting);
}

// Both data sets and the messenger are held by reference and must outlive this object. The front
// end may be null, so each use of it is guarded.
ExportCommands::ExportCommands(db::QueryDataSet& work, db::QueryDataSet& rows, Messenger& messenger,
                               ExportFrontEnd* frontEnd)
    : work_(work), rows_(rows), messenger_(messenger), frontEnd_(frontEnd) {}

// The flag says whether the form is usable, not whether it is locked: lock(false) blocks it and
// lock(true) frees it.
void ExportCommands::lock(bool enabled) {
    if (frontEnd_)
        frontEnd_->LockFrm(enabled);
}

void ExportCommands::showRowQuery(bool rowQuery) {
    if (frontEnd_)
        frontEnd_->showRowQuery(rowQuery);
}

void ExportCommands::restoreIdle() {
    lock(true);
    showRowQuery(false);
}

// Leaves work_ open on this statement; the next open() or the end of run() replaces or closes it.
int ExportCommands::countRows(const QString& sql) {
    work_.open(sql);
    return work_.recordCount();
}

// Each query groups by school id and skips NULL, so its row count is the number of different
// schools. The students' count is the one that decides how many schools are exported.
int ExportCommands::TFRMCheckAnzSchulen() {
    const int students = countRows(StudentSchoolsQuery);
    const int classes = countRows(ClassSchoolsQuery);
    const int teachers = countRows(TeacherSchoolsQuery);
    // Two comparisons cover all three counts, since equality carries over. With students 3,
    // classes 2 and teachers 3 the warning appears and 3 is returned; school 3 then has no id from
    // the class table.
    if (classes != students || classes != teachers)
        show(Messenger::Kind::Warning, InconsistentSchoolsMessage);
    return students;
}

// Keeps the count in schools_, from which fileStarted() fills in the total. Zero is not an
// exception: the body returns false, and noSchool_ lets run() tell this end from a completed
// export.
int ExportCommands::countSchoolsAndWarn() {
    schools_ = TFRMCheckAnzSchulen();
    if (schools_ > 1)
        show(Messenger::Kind::Warning, SeveralSchoolsMessage);
    if (schools_ == 0) {
        noSchool_ = true;
        show(Messenger::Kind::Warning, NoSchoolMessage);
    }
    return schools_;
}

bool ExportCommands::writeFile(OIWriteExport& writer, const QString& exportPath,
                               const QString& table, const QString& schoolId, int schoolNumber,
                               bool severalSchools) {
    // Set before the writer starts, so that a failure inside it can be reported with its file and
    // table.
    writingFile_ = OIWriteExport::exportFileName(exportPath, table, schoolNumber);
    writingTable_ = table;
    const bool written = writer.WriteExportFile(work_, rows_, exportPath, table, schoolId,
                                                schoolNumber, severalSchools);
    // Reached only on a normal return. When the writer throws, both names stay set, and
    // failureContext() needs them in run()'s handlers; clearing them on every exit would blame the
    // counting of schools instead.
    writingFile_.clear();
    writingTable_.clear();
    return written;
}

// An empty file name means that the failure came outside writeFile(), while the schools were
// counted or their ids read.
QString ExportCommands::failureContext() const {
    if (writingFile_.isEmpty())
        return QStringLiteral("Beim Zählen der Schulen: ");
    // The two-argument arg() replaces both places in one pass, so a "%2" within the path is left
    // as it is.
    return QStringLiteral("%1 (Tabelle %2): ").arg(writingFile_, writingTable_);
}

QStringList ExportCommands::readSchoolIds() {
    QStringList ids;
    work_.open(ClassSchoolsQuery);
    for (; !work_.eof(); work_.next())
        ids.append(work_.field(u"sc_id"));
    // School k is the k-th smallest id on every engine, whatever order a grouping leaves them
    // in (ids compared as numbers where they are numbers).
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
        // As numbers, "10", "9", "2" become 2, 9, 10, where text order would give 10, 2, 9. The
        // position becomes the school number in the file name, so another order would put schools
        // into each other's files.
        return db::compareValues(a, b, db::ValueOrder::Number) < 0;
    });
    return ids;
}

// Silent once the command is abandoned, since abandon() has then reported on its own messenger.
// The mutex is let go before the message is shown: held any longer, it would keep abandon()
// waiting for as long as the message takes.
void ExportCommands::show(Messenger::Kind kind, const QString& text) {
    {
        const std::lock_guard lock(reportMutex_);
        if (abandoned_)
            return;
    }
    messenger_.show(kind, text);
}

// Marks the outcome as shown before showing it, so that an abandon() arriving in between does not
// show it a second time.
void ExportCommands::showOutcome(const QString& failedMessage) {
    {
        const std::lock_guard lock(reportMutex_);
        outcomeShown_ = true;
    }
    if (cancelled_) {
        restoreIdle();
        show(Messenger::Kind::Information, CancelledMessage);
        return;
    }
    show(Messenger::Kind::Error, failedMessage);
    // Only a time limit shows its details here, as a second message; the text of other failures
    // goes into the report through endCommand().
    if (timedOut_) {
        show(Messenger::Kind::Error, lastFailure_);
        failureShown_ = true;
    }
    // Unlocked again, so that the user can mend the cause and try once more.
    restoreIdle();
}

// The caller must hold reportMutex_. False means that abandon() has already written the report,
// and `written` is then left untouched. Clearing inCommand_ works the other way round: an
// abandon() that comes later finds no command to close.
bool ExportCommands::writeReport(bool& written) {
    if (abandoned_)
        return false;
    inCommand_ = false;
    report_.endCommand(outcome_, lastFailure_);
    // Beside the files, by the same rule as their names: the resolved path, then the name.
    reportPath_ = exportPath_ + ExportReport::FileName;
    written = report_.write(reportPath_);
    return true;
}

// Returns the body's result, and false when the folder is busy, the command was abandoned or the
// body threw. Expected failures end here as outcomes, so callers need no handlers for them.
bool ExportCommands::run(const QString& title, const QString& typedPath,
                         const QString& failedMessage,
                         const std::function<bool(const QString& exportPath)>& body) {
    // One object can run several commands, so the state of the last one is cleared first.
    // abandoned_ is not among it: once set, it stays.
    lastFailure_.clear();
    cancelled_ = false;
    timedOut_ = false;
    folderBusy_ = false;
    noSchool_ = false;
    failureShown_ = false;
    schools_ = 0;
    writingFile_.clear();
    writingTable_.clear();
    const QString exportPath = resolvedExportPath(typedPath);
    // Refused before anything is counted or written: the other export's files and report stay
    // as they are.
    ownLock_.reset();
    // A lock that the caller already holds is used when it covers the same folder; otherwise the
    // command takes its own for its duration.
    const ExportFolderLock* lock = heldLock_;
    if (!heldLock_ || heldLock_->folder() != exportFolderOf(exportPath)) {
        ownLock_.emplace(exportPath);
        // Only Busy refuses the export. Any other result goes on, and lockedAt() decides below
        // whether leftovers may be removed.
        if (ownLock_->tryLock() == ExportFolderLock::Result::Busy) {
            folderBusy_ = true;
            show(Messenger::Kind::Error, ownLock_->busyMessage());
            ownLock_.reset();
            return false;
        }
        lock = &*ownLock_;
    }
    {
        const std::lock_guard guard(reportMutex_);
        if (abandoned_)
            return false;
        // From here on abandon() has a command to close. The path, the failure text and the begun
        // report are set under the same mutex, so it never sees half of them.
        inCommand_ = true;
        outcomeShown_ = false;
        outcome_ = ExportReport::Outcome::Completed;
        exportPath_ = exportPath;
        failedMessage_ = failedMessage;
        report_.beginCommand(title, exportPath);
        // Only a command that holds the folder knows that no export writes there now.
        if (lock->lockedAt().isValid()) {
            const QStringList removed = removeExportLeftovers(exportPath, lock->lockedAt());
            if (!removed.isEmpty())
                report_.leftoversRemoved(removed);
        }
    }
    // Stays false when the body throws, so that a cancelled or failed command cannot return
    // success.
    bool result = false;
    auto outcome = ExportReport::Outcome::Completed;
    if (lookupsAhead_)
        lookupsAhead_->open();
    // Handlers are tried in their order: the one for std::exception must stay last, or it would
    // take the types derived from it.
    try {
        result = body(exportPath);
        if (noSchool_)
            outcome = ExportReport::Outcome::NoSchool;
    } catch (const ExportCancelled&) {
        cancelled_ = true;
    } catch (const db::StatementTimedOut& e) {
        timedOut_ = true;
        lastFailure_ = failureContext() + timeoutMessage(e, timeoutSetting_);
    } catch (const db::StatementStopped&) {
        // Only a stop of the export stops its statements.
        cancelled_ = true;
    } catch (const std::exception& e) {
        // failureContext() is never empty, so an exception without a text still leaves
        // lastFailure_ filled and counts as a failure below.
        lastFailure_ = failureContext() + QString::fromUtf8(e.what());
    }
    if (cancelled_)
        outcome = ExportReport::Outcome::Cancelled;
    else if (timedOut_ || !lastFailure_.isEmpty())
        outcome = ExportReport::Outcome::Failed;
    {
        // Published before the messages and the closing of cursors, either of which may take long:
        // an abandon() meanwhile keeps a failure or a missing school as it is, and changes only
        // Completed.
        const std::lock_guard guard(reportMutex_);
        outcome_ = outcome;
    }
    if (outcome == ExportReport::Outcome::Cancelled || outcome == ExportReport::Outcome::Failed)
        showOutcome(failedMessage);
    // No cursor outlives the command, also after a cancel or a failure; a network that keeps the
    // close waiting is stopped like a statement.
    rows_.close();
    // The lanes are closed after this: the writer's lookups only told their running tasks to stop,
    // and closing is where these are waited for.
    work_.close();
    if (lookupsAhead_)
        lookupsAhead_->close();
    bool written = false;
    int problems = 0;
    int files = 0;
    {
        // The counts are read together with writing the report, before abandon() or a later
        // command can touch it.
        const std::lock_guard guard(reportMutex_);
        if (!writeReport(written))
            return false;
        problems = report_.problemLines();
        files = report_.filesWritten();
    }
    // Given up only after the report is in the folder, so that another export cannot write there
    // first. A lock held by the caller is not affected.
    ownLock_.reset();
    // At most one closing message: the one about problems already says whether the report was
    // written. A missing report alone is worth a warning only when files were written.
    if (problems > 0)
        show(Messenger::Kind::Warning, problemsMessage(problems, reportPath_, written));
    else if (!written && files > 0)
        show(Messenger::Kind::Warning, reportFailedMessage(reportPath_));
    return result;
}

// Closes the command in place of its thread, which may never come back. True when it did so; false
// when no command was open or it was already abandoned. Its messages go to shownOn because show()
// is mute from then on.
bool ExportCommands::abandon(Messenger& shownOn) {
    bool showCancel = false;
    bool showTimeout = false;
    {
        const std::lock_guard guard(reportMutex_);
        // Also without a running command the flag is set, so that a run() starting later stops
        // before it begins a report.
        if (abandoned_ || !inCommand_) {
            abandoned_ = true;
            return false;
        }
        // What a time limit stopped names its table and the limit; anything else was a cancel.
        std::optional<db::StatementCanceller::TimeLimit> limit = work_.canceller().timedOut();
        // Either data set may have been the one that ran into the limit, so both cancellers are
        // asked.
        if (!limit)
            limit = rows_.canceller().timedOut();
        // Completed is also the value a command starts with, so here it stands for "no failure
        // known yet". Any other outcome was settled by run() and is kept.
        if (outcome_ == ExportReport::Outcome::Completed) {
            if (limit) {
                timedOut_ = true;
                // The stuck thread has delivered no exception, so one is built from the
                // canceller's table and seconds just to word the message.
                lastFailure_ = failureContext() +
                               timeoutMessage(db::StatementTimedOut(limit->table, limit->seconds),
                                              timeoutSetting_);
                outcome_ = ExportReport::Outcome::Failed;
            } else {
                cancelled_ = true;
                outcome_ = ExportReport::Outcome::Cancelled;
            }
        }
        // Both depend on outcomeShown_ as showOutcome() left it, so they must be worked out before
        // it is set below.
        showCancel = !outcomeShown_ && outcome_ == ExportReport::Outcome::Cancelled;
        showTimeout = !outcomeShown_ && timedOut_;
        outcomeShown_ = true;
        // The file being written stays unfinished: its temporary file goes, its predecessor
        // stays. The thread that wrote it may still hold it open; it never commits it now.
        const QStringList removed =
            removeExportLeftovers(exportPath_, QDateTime::currentDateTimeUtc().addSecs(1));
        if (!removed.isEmpty())
            report_.leftoversRemoved(removed);
        bool written = false;
        // Must come before abandoned_ is set, since writeReport() does nothing afterwards.
        writeReport(written);
        abandoned_ = true;
        // The thread left behind writes no file any more: other exports may use the folder.
        if (ownLock_)
            ownLock_->release();
    }
    if (showCancel)
        shownOn.show(Messenger::Kind::Information, CancelledMessage);
    if (showTimeout) {
        shownOn.show(Messenger::Kind::Error, failedMessage_);
        shownOn.show(Messenger::Kind::Error, lastFailure_);
        failureShown_ = true;
    }
    return true;
}

// A file that fails does not end the loop: the remaining schools are still written, and the result
// is false. The form is locked once for all schools.
bool ExportCommands::exportSelected(const QString& typedPath, const QString& tableName,
                                    bool severalSchools) {
    return run(
        QStringLiteral("Auswahl exportieren (Tabelle %1)").arg(tableName), typedPath,
        SelectedFailedMessage, [&](const QString& exportPath) {
            const int schools = countSchoolsAndWarn();
            if (schools == 0)
                return false;
            lock(false);
            const QStringList ids = readSchoolIds();
            showRowQuery(true);
            OIWriteExport writer(messenger_, this);
            writer.setLookupsAhead(lookupsAhead_);
            writer.setSchoolIds(schoolIdsByNumber(ids, schools));
            bool allWritten = true;
            for (int k = 1; k <= schools; ++k) {
                if (writeFile(writer, exportPath, tableName, schoolIdAt(ids, k), k, severalSchools))
                    show(Messenger::Kind::Information,
                         schoolProgress(QStringLiteral("Datei(en) wurde erzeugt.("), k, schools));
                else
                    allWritten = false;
            }
            restoreIdle();
            return allWritten;
        });
}

// Writes all tables of a school before the next school begins.
bool ExportCommands::exportAll(const QString& typedPath, bool severalSchools) {
    return run(QStringLiteral("vollständiger Export"), typedPath, FullFailedMessage,
               [&](const QString& exportPath) {
                   const int schools = countSchoolsAndWarn();
                   if (schools == 0)
                       return false;
                   const QStringList ids = readSchoolIds();
                   OIWriteExport writer(messenger_, this);
                   writer.setLookupsAhead(lookupsAhead_);
                   writer.setSchoolIds(schoolIdsByNumber(ids, schools));
                   bool allWritten = true;
                   for (int k = 1; k <= schools; ++k) {
                       // Repeated for every school, because restoreIdle() at the end of each one
                       // frees the form.
                       lock(false);
                       showRowQuery(true);
                       const QString schoolId = schoolIdAt(ids, k);
                       bool careerWritten = false;
                       for (const QString& table : FullExportTables) {
                           const bool written =
                               writeFile(writer, exportPath, table, schoolId, k, severalSchools);
                           allWritten = allWritten && written;
                           // Leaves the whole command, not just this school: the later schools get
                           // no files either.
                           if (!written && table == FullExportTables.first()) {
                               // Without a teacher file nothing else is written.
                               restoreIdle();
                               return false;
                           }
                           // Overwritten by each table, so after the loop it holds the last one's
                           // result. A failure of an earlier table shows only in allWritten.
                           careerWritten = written;
                       }
                       if (careerWritten)
                           show(Messenger::Kind::Information,
                                schoolProgress(
                                    QStringLiteral(
                                        "Datei(en) wurden unter dem angegebenen Pfad erzeugt.("),
                                    k, schools));
                       restoreIdle();
                   }
                   return allWritten;
               });
}

// The school total is filled in on a copy here, where the command knows it from its count.
void ExportCommands::fileStarted(const ExportFileStart& file) {
    ExportFileStart withSchools = file;
    withSchools.schools = schools_;
    {
        // This order holds for the file events below too: the report under the mutex, as abandon()
        // may be writing it, then the front end without it, so that a slow display cannot hold
        // abandon() up. After an abandon() the event reaches neither.
        const std::lock_guard guard(reportMutex_);
        if (abandoned_)
            return;
        report_.fileStarted(withSchools);
    }
    if (frontEnd_)
        frontEnd_->fileStarted(withSchools);
}

// Nothing goes into the report here, so the mutex is not needed for this frequent call.
void ExportCommands::rowsDone(int rows) {
    if (frontEnd_)
        frontEnd_->rowsDone(rows);
}

void ExportCommands::lineProblem(const LineProblem& problem) {
    {
        const std::lock_guard guard(reportMutex_);
        if (abandoned_)
            return;
        report_.lineProblem(problem);
    }
    if (frontEnd_)
        frontEnd_->lineProblem(problem);
}

void ExportCommands::problemsRepeated(int rows, int earlierSchool) {
    {
        const std::lock_guard guard(reportMutex_);
        if (abandoned_)
            return;
        report_.problemsRepeated(rows, earlierSchool);
    }
    if (frontEnd_)
        frontEnd_->problemsRepeated(rows, earlierSchool);
}

void ExportCommands::fileCompared(const FileChanges& changes) {
    {
        const std::lock_guard guard(reportMutex_);
        if (abandoned_)
            return;
        report_.fileCompared(changes);
    }
    if (frontEnd_)
        frontEnd_->fileCompared(changes);
}

void ExportCommands::fileFinished(int lines) {
    {
        // An event that comes after abandon() is dropped, so that a report already closed gains no
        // further file.
        const std::lock_guard guard(reportMutex_);
        if (abandoned_)
            return;
        report_.fileFinished(lines);
    }
    if (frontEnd_)
        frontEnd_->fileFinished(lines);
}

void ExportCommands::fileDiscarded(int lines) {
    {
        const std::lock_guard guard(reportMutex_);
        if (abandoned_)
            return;
        report_.fileDiscarded(lines);
    }
    if (frontEnd_)
        frontEnd_->fileDiscarded(lines);
}

void ExportCommands::fileNotCreated(const QString& fileName) {
    {
        const std::lock_guard guard(reportMutex_);
        if (abandoned_)
            return;
        report_.fileNotCreated(fileName);
    }
    if (frontEnd_)
        frontEnd_->fileNotCreated(fileName);
}

// Without a flag set, nothing can be cancelled this way. The relaxed load passes on the wish to
// stop and nothing else: it must not be taken as a sign that other data of the requesting thread
// is visible.
bool ExportCommands::cancelRequested() {
    return stopRequested_ && stopRequested_->load(std::memory_order_relaxed);
}
