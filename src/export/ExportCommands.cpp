#include "ExportCommands.h"

#include "OIWriteExport.h"

#include <exception>

namespace {

const QString StudentSchoolsQuery = QStringLiteral(
    " select akt_sc_id from schueler  where akt_sc_id is not null   group by akt_sc_id");
const QString ClassSchoolsQuery =
    QStringLiteral("select sc_id  from  klasse  where  sc_id   is not null   group by sc_id");
const QString TeacherSchoolsQuery = QStringLiteral(
    "  select id_stammschule from lehrer where id_stammschule is not null   group by "
    "id_stammschule");

QString schoolProgress(const QString& prefix, int school, int schools) {
    return prefix + QString::number(school) + u'/' + QString::number(schools) + u')';
}

QString schoolIdAt(const QStringList& ids, int schoolNumber) {
    // Schools beyond the class table's ids get an empty id, which matches no row.
    return schoolNumber <= ids.size() ? ids[schoolNumber - 1] : QString();
}

} // namespace

const QString ExportCommands::InconsistentSchoolsMessage =
    QStringLiteral("Inkonsitenz der Daten im Bezug auf vorhandene Schulen.");
const QString ExportCommands::SeveralSchoolsMessage = QStringLiteral(
    "Achtung, es sind mehrere Schulen vorhanden. Beachten Sie die Dateien im Exportpfad");
const QString ExportCommands::SelectedFailedMessage = QStringLiteral("Daten-Fehler !");
const QString ExportCommands::FullFailedMessage = QStringLiteral("Fehler beim erzeugen der Daten!");
const QStringList ExportCommands::FullExportTables = {
    QStringLiteral("lehrer"),   QStringLiteral("betrieb"), QStringLiteral("klasse"),
    QStringLiteral("schueler"), QStringLiteral("artikel"), QStringLiteral("schule"),
    QStringLiteral("Laufbahn")};

ExportCommands::ExportCommands(db::QueryDataSet& work, db::QueryDataSet& rows, Messenger& messenger,
                               ExportFrontEnd* frontEnd)
    : work_(work), rows_(rows), messenger_(messenger), frontEnd_(frontEnd) {}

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

int ExportCommands::countRows(const QString& sql) {
    work_.open(sql);
    return work_.recordCount();
}

int ExportCommands::TFRMCheckAnzSchulen() {
    const int students = countRows(StudentSchoolsQuery);
    const int classes = countRows(ClassSchoolsQuery);
    const int teachers = countRows(TeacherSchoolsQuery);
    if (classes != students || classes != teachers)
        messenger_.show(Messenger::Kind::Warning, InconsistentSchoolsMessage);
    return students;
}

QStringList ExportCommands::readSchoolIds() {
    QStringList ids;
    work_.open(ClassSchoolsQuery);
    for (; !work_.eof(); work_.next())
        ids.append(work_.field(u"sc_id"));
    return ids;
}

bool ExportCommands::exportSelected(const QString& exportPath, const QString& tableName,
                                    bool severalSchools) {
    lastFailure_.clear();
    try {
        const int schools = TFRMCheckAnzSchulen();
        if (schools > 1)
            messenger_.show(Messenger::Kind::Warning, SeveralSchoolsMessage);
        lock(false);
        const QStringList ids = readSchoolIds();
        showRowQuery(true);
        OIWriteExport writer(messenger_);
        bool allWritten = true;
        for (int k = 1; k <= schools; ++k) {
            if (writer.WriteExportFile(work_, rows_, exportPath, tableName, schoolIdAt(ids, k), k,
                                       severalSchools))
                messenger_.show(
                    Messenger::Kind::Information,
                    schoolProgress(QStringLiteral("Datei(en) wurde erzeugt.("), k, schools));
            else
                allWritten = false;
        }
        restoreIdle();
        return allWritten;
    } catch (const std::exception& e) {
        lastFailure_ = QString::fromUtf8(e.what());
        messenger_.show(Messenger::Kind::Error, SelectedFailedMessage);
        // Unlocked again, so that the user can mend the cause and try once more.
        restoreIdle();
        return false;
    }
}

bool ExportCommands::exportAll(const QString& exportPath, bool severalSchools) {
    lastFailure_.clear();
    try {
        const int schools = TFRMCheckAnzSchulen();
        if (schools > 1)
            messenger_.show(Messenger::Kind::Warning, SeveralSchoolsMessage);
        const QStringList ids = readSchoolIds();
        bool allWritten = true;
        for (int k = 1; k <= schools; ++k) {
            lock(false);
            showRowQuery(true);
            OIWriteExport writer(messenger_);
            const QString schoolId = schoolIdAt(ids, k);
            bool careerWritten = false;
            for (const QString& table : FullExportTables) {
                const bool written = writer.WriteExportFile(work_, rows_, exportPath, table,
                                                            schoolId, k, severalSchools);
                allWritten = allWritten && written;
                if (!written && table == FullExportTables.first()) {
                    // Without a teacher file nothing else is written.
                    restoreIdle();
                    return false;
                }
                careerWritten = written;
            }
            if (careerWritten)
                messenger_.show(
                    Messenger::Kind::Information,
                    schoolProgress(
                        QStringLiteral("Datei(en) wurden unter dem angegebenen Pfad erzeugt.("), k,
                        schools));
            restoreIdle();
        }
        return allWritten;
    } catch (const std::exception& e) {
        lastFailure_ = QString::fromUtf8(e.what());
        messenger_.show(Messenger::Kind::Error, FullFailedMessage);
        restoreIdle();
        return false;
    }
}
