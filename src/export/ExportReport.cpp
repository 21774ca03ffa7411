#include "ExportReport.h"

#include <QDateTime>
#include <QSaveFile>

namespace {

// A value as the report shows it: quoted, line breaks made visible, and a long text cut down to
// the neighbourhood of its first "~" or line break, where the correction happened.
QString shown(const QString& value) {
    constexpr qsizetype Before = 30;
    constexpr qsizetype Length = 80;
    QString part = value;
    QString head;
    QString tail;
    if (value.size() > Length) {
        qsizetype at = value.size();
        for (QChar c : {QChar(u'~'), QChar(u'\r'), QChar(u'\n')}) {
            const qsizetype i = value.indexOf(c);
            if (i >= 0 && i < at)
                at = i;
        }
        if (at == value.size())
            at = 0;
        const qsizetype start = qMax<qsizetype>(0, qMin(at - Before, value.size() - Length));
        part = value.mid(start, Length);
        if (start > 0)
            head = QStringLiteral("…");
        if (start + Length < value.size())
            tail = QStringLiteral("…");
    }
    part.replace(QStringLiteral("\r\n"), QStringLiteral("↵"));
    part.replace(u'\r', QStringLiteral("↵"));
    part.replace(u'\n', QStringLiteral("↵"));
    return u'"' + head + part + tail + u'"';
}

// A database's error text on one line of the report.
QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text.trimmed();
}

QString lines(int n) {
    return n == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(n);
}

} // namespace

const QString ExportReport::FileName = QStringLiteral("Exportprotokoll.log");

QString ExportReport::describe(const LineNote& note) {
    switch (note.kind) {
    case LineNote::Kind::TildeReplaced:
        return QStringLiteral("\"~\" als \"-\" geschrieben in ") + shown(note.value);
    case LineNote::Kind::LineBreaksDeleted:
        return QStringLiteral("Zeilenumbruch gelöscht in ") + shown(note.value);
    case LineNote::Kind::TildeAndLineBreaks:
        return QStringLiteral("\"~\" als \"-\" geschrieben und Zeilenumbruch gelöscht in ") +
               shown(note.value);
    case LineNote::Kind::UnknownCode:
        return note.what + u' ' + shown(note.value) +
               QStringLiteral(" steht in keiner Schlüsseltabelle, ") +
               (note.written.isEmpty()
                    ? QStringLiteral("Feld leer gelassen")
                    : QStringLiteral("geschrieben als \"%1\"").arg(note.written));
    }
    return {};
}

void ExportReport::beginCommand(const QString& command, const QString& exportPath) {
    if (text_.isEmpty())
        text_ = QStringLiteral("Exportprotokoll von Orvandis Export\n"
                               "Zeilennummern zählen die Kopfzeile der Datei als Zeile 1.\n");
    text_ += QStringLiteral("\n== %1, begonnen %2 ==\nExportpfad: %3\n")
                 .arg(command,
                      QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                      exportPath);
    commandProblems_ = 0;
    commandFiles_ = 0;
    notCreated_ = false;
}

void ExportReport::endCommand(Outcome outcome, const QString& failure) {
    text_ += u'\n';
    switch (outcome) {
    case Outcome::Completed:
        text_ += notCreated_ ? QStringLiteral("Ergebnis: Nicht jede Datei konnte angelegt werden.")
                             : QStringLiteral("Ergebnis: Export abgeschlossen.");
        break;
    case Outcome::Cancelled:
        text_ += QStringLiteral("Ergebnis: Export abgebrochen. Die Datei, die gerade geschrieben "
                                "wurde, ist verworfen; ihre vorherige Fassung bleibt.");
        break;
    case Outcome::NoSchool:
        text_ += QStringLiteral("Ergebnis: Keine Schule gefunden; es wurde nichts exportiert.");
        break;
    case Outcome::Failed:
        text_ += QStringLiteral("Ergebnis: Export fehlgeschlagen: ") + oneLine(failure);
        break;
    }
    text_ += QStringLiteral("\nGeschriebene Dateien: %1, Zeilen mit Problemen darin: %2\n")
                 .arg(commandFiles_)
                 .arg(commandProblems_);
}

void ExportReport::leftoversRemoved(const QStringList& files) {
    text_ += QStringLiteral("Reste eines abgebrochenen Exports entfernt: %1\n")
                 .arg(files.join(QStringLiteral(", ")));
}

void ExportReport::fileStarted(const ExportFileStart& file) {
    file_ = file;
    fileProblems_.clear();
    fileProblemRows_ = 0;
}

void ExportReport::lineProblem(const LineProblem& problem) {
    const QString row =
        QStringLiteral("  Zeile %1, %2 %3: ")
            .arg(problem.fileLine())
            .arg(problem.keyColumn, problem.key.isEmpty() ? QStringLiteral("(leer)") : problem.key);
    ++fileProblemRows_;
    if (!problem.failure.isEmpty()) {
        fileProblems_ +=
            row + QStringLiteral("Ersatzzeile geschrieben: ") + oneLine(problem.failure) + u'\n';
        return;
    }
    if (problem.key.isEmpty())
        fileProblems_ += row + QStringLiteral("Datensatz ohne ") + problem.keyColumn + u'\n';
    for (const LineNote& note : problem.notes)
        fileProblems_ += row + describe(note) + u'\n';
}

void ExportReport::fileFinished(int lines) {
    ++commandFiles_;
    commandProblems_ += fileProblemRows_;
    closeFile(QStringLiteral("%1 geschrieben, %2 mit Problemen")
                  .arg(::lines(lines))
                  .arg(fileProblemRows_));
}

void ExportReport::fileDiscarded(int lines) {
    const QString done = file_.rowsToDo >= 0
                             ? QStringLiteral("%1 von %2").arg(lines).arg(file_.rowsToDo)
                             : QString::number(lines);
    QString heading =
        QStringLiteral("nach %1 Zeilen verworfen, die vorherige Fassung der Datei bleibt")
            .arg(done);
    if (fileProblemRows_ > 0)
        heading += QStringLiteral("; die folgenden Zeilen stehen in keiner Datei");
    closeFile(heading);
}

void ExportReport::closeFile(const QString& heading) {
    text_ += QStringLiteral("\n%1 (Tabelle %2, Schule %3 von %4): %5\n")
                 .arg(file_.fileName, file_.tableName)
                 .arg(file_.school)
                 .arg(file_.schools)
                 .arg(heading);
    text_ += fileProblems_;
    fileProblems_.clear();
    fileProblemRows_ = 0;
}

void ExportReport::fileNotCreated(const QString& fileName) {
    notCreated_ = true;
    text_ += QStringLiteral("\n%1: konnte nicht angelegt werden.\n").arg(fileName);
}

bool ExportReport::write(const QString& fileName) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text_.toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}
