#include "ExportResult.h"

#include "ExportReport.h"

#include <QFileInfo>
#include <QLocale>

namespace {

QString number(int n) {
    return QLocale(QLocale::German, QLocale::Germany).toString(n);
}

QStringList titles(const QList<ExportResult::File>& files) {
    QStringList names;
    for (const ExportResult::File& file : files)
        names << ExportResult::fileTitle(file.start);
    return names;
}

QString listed(const QStringList& names) {
    return names.join(QStringLiteral(", "));
}

} // namespace

QString ExportResult::fileTitle(const ExportFileStart& file) {
    QString title = QFileInfo(file.fileName).fileName();
    if (file.schools > 1)
        title += QStringLiteral(" (Schule %1 von %2)").arg(file.school).arg(file.schools);
    return title;
}

QString ExportResult::changesText(const File& file) {
    // The report's first change line without its head: "Gegenüber der vorigen Fassung: ...".
    const QString line = ExportReport::describe(file.changes).section(u'\n', 0, 0);
    return line.section(QStringLiteral(": "), 1);
}

QString ExportResult::outcomeText() const {
    const QString replaced =
        written.isEmpty() ? QStringLiteral("Keine Datei wurde ersetzt.")
                          : QStringLiteral("Bereits ersetzt: %1.").arg(listed(titles(written)));
    const QString kept = discarded.isEmpty()
                             ? QString()
                             : QStringLiteral(" Verworfen: %1; die vorherige Fassung bleibt.")
                                   .arg(listed(discarded));
    const QString missing = notCreated.isEmpty()
                                ? QString()
                                : QStringLiteral(" Nicht angelegt: %1.").arg(listed(notCreated));
    switch (outcome) {
    case Outcome::Completed: {
        QString text =
            QStringLiteral("Export abgeschlossen: %1 %2 geschrieben")
                .arg(written.size())
                .arg(written.size() == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien"));
        text += problemLines > 0 ? QStringLiteral(", %1 Zeilen mit Problemen (siehe Protokoll).")
                                       .arg(number(problemLines))
                                 : QStringLiteral(", alle Zeilen sauber.");
        return text + missing;
    }
    case Outcome::Cancelled:
        return QStringLiteral("Export abgebrochen. ") + replaced + kept;
    case Outcome::GivenUp:
        return QStringLiteral("Export abgebrochen. ") + replaced + kept +
               QStringLiteral(" Vor dem nächsten Export bitte neu verbinden.");
    case Outcome::Failed:
        return QStringLiteral("Export fehlgeschlagen; der Grund steht im Protokoll. ") + replaced +
               kept + missing;
    case Outcome::NoSchool:
        return QStringLiteral("Keine Schule gefunden; es wurde nichts exportiert.");
    case Outcome::FolderBusy:
        return QStringLiteral(
            "Ein anderer Export schreibt in diesen Ordner; es wurde nichts exportiert.");
    }
    return {};
}

void ExportResultRecorder::fileStarted(const ExportFileStart& file) {
    current_ = {};
    current_.start = file;
}

void ExportResultRecorder::lineProblem(const LineProblem&) {
    ++current_.problemLines;
}

void ExportResultRecorder::problemsRepeated(int rows, int) {
    current_.problemLines += rows;
}

void ExportResultRecorder::fileCompared(const FileChanges& changes) {
    current_.changes = changes;
}

void ExportResultRecorder::fileFinished(int lines) {
    current_.lines = lines;
    result_.problemLines += current_.problemLines;
    result_.written.append(current_);
}

void ExportResultRecorder::fileDiscarded(int) {
    result_.discarded.append(ExportResult::fileTitle(current_.start));
}

void ExportResultRecorder::fileNotCreated(const QString& fileName) {
    result_.notCreated.append(QFileInfo(fileName).fileName());
}
