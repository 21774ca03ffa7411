/*
 * Collects a German report of export commands and their files in memory and writes it out as a
 * whole. The text lives in pieces_, in report order: a piece either holds its text itself or
 * points by offset and size to bytes in the spool, where the single lines about problem rows go.
 * Between beginCommand() and endCommand() the observer calls fill the state of one file, from
 * fileStarted() on, until fileFinished() or fileDiscarded() turns it into pieces through
 * closeFile() and clears it. Totals and the list of files build up beside that, and endCommand()
 * puts them in. text() and write() both read the pieces through forEachPart(), so they give the
 * same content.
 */
#include "ExportReport.h"

#include "FileProtection.h"
#include "Spool.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <vector>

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
        // The size stands for "nothing found", as no index can reach it. The loop then keeps the
        // smallest index of the three characters, and a value without any of them is shown from
        // its start.
        qsizetype at = value.size();
        for (QChar c : {QChar(u'~'), QChar(u'\r'), QChar(u'\n')}) {
            const qsizetype i = value.indexOf(c);
            if (i >= 0 && i < at)
                at = i;
        }
        if (at == value.size())
            at = 0;
        // The window starts 30 characters before the find, but not so late that it would run past
        // the end. With 200 characters and a "~" at 100, start is min(70, 120) = 70 and both ends
        // get an ellipsis; with the "~" at 190 it is min(160, 120) = 120, and the last 80
        // characters are shown with an ellipsis in front only.
        const qsizetype start = qMax<qsizetype>(0, qMin(at - Before, value.size() - Length));
        part = value.mid(start, Length);
        if (start > 0)
            head = QStringLiteral("…");
        if (start + Length < value.size())
            tail = QStringLiteral("…");
    }
    // The pair has to go first: replaced one by one, a "\r\n" would show as two breaks.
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

// What a group of rows shares: the error text of a substitute line, the code that no key table
// knew, or the kind of a correction (the corrected values are each row's own).
QString groupOf(const LineNote& note) {
    switch (note.kind) {
    case LineNote::Kind::TildeReplaced:
        return QStringLiteral("\"~\" als \"-\" geschrieben");
    case LineNote::Kind::LineBreaksDeleted:
        return QStringLiteral("Zeilenumbruch gelöscht");
    case LineNote::Kind::TildeAndLineBreaks:
        return QStringLiteral("\"~\" als \"-\" geschrieben und Zeilenumbruch gelöscht");
    // Here the value is part of the group's text, so two different unknown codes are counted as
    // two groups, while corrections of one kind share a single group.
    case LineNote::Kind::UnknownCode:
        return note.what + u' ' + shown(note.value) +
               QStringLiteral(" steht in keiner Schlüsseltabelle");
    }
    return {};
}

// Keys after their column's name, the first with it: "pu_id 1001, 1002"; an empty key as
// "(leer)".
QString keyList(const QString& keyName, const QStringList& keys) {
    QStringList shownKeys;
    for (const QString& key : keys)
        shownKeys.append(key.isEmpty() ? QStringLiteral("(leer)") : key);
    return keyName + u' ' + shownKeys.join(QStringLiteral(", "));
}

} // namespace

// removeExportLeftovers() builds its pattern from this name too, so renaming the report also
// changes which temporary files it recognises.
const QString ExportReport::FileName = QStringLiteral("Exportprotokoll.log");

ExportReport::ExportReport() : spool_(std::make_unique<Spool>()) {}

// Defined here because unique_ptr needs the complete Spool type to delete it, and Spool.h is
// included above.
ExportReport::~ExportReport() = default;

// Joins text to the last piece unless that piece is spooled or lies before overviewAt_. Example:
// the command's heading is piece 0 and overviewAt_ is 1. The next text finds size 1, not greater
// than 1, and opens piece 1; the one after finds size 2 and joins it. Without that test the text
// would run into the heading's piece, and the list of files inserted at 1 would land behind it.
void ExportReport::append(const QString& text) {
    // Text after the place of the command's overview joins the piece before it.
    if (!pieces_.isEmpty() && pieces_.last().at < 0 && pieces_.size() > overviewAt_)
        pieces_.last().text += text;
    else
        pieces_.append({text, -1, 0});
}

// Stops with false at the first part that take refuses or the spool cannot deliver. The view of a
// text piece points into a temporary QByteArray, so take must use or copy the bytes before it
// returns.
template <typename Take> bool ExportReport::forEachPart(Take&& take) const {
    for (const Piece& piece : pieces_) {
        if (piece.at < 0 ? !take(QByteArrayView(piece.text.toUtf8()))
                         : !spool_->read(piece.at, piece.size, take))
            return false;
    }
    return true;
}

QString ExportReport::text() const {
    // The bytes are decoded once they are all together, so that a UTF-8 character split between
    // two parts would still come out whole.
    QByteArray bytes;
    forEachPart([&](QByteArrayView part) {
        bytes += part;
        return true;
    });
    return QString::fromUtf8(bytes);
}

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
        // arg() works on the last literal alone, before the parts are joined, so a "%1" inside the
        // quoted value stays as it is.
        return note.what + u' ' + shown(note.value) +
               QStringLiteral(" steht in keiner Schlüsseltabelle, ") +
               (note.written.isEmpty()
                    ? QStringLiteral("Feld leer gelassen")
                    : QStringLiteral("geschrieben als \"%1\"").arg(note.written));
    }
    return {};
}

// Each text returned ends with a line break, which closeFile() relies on when it puts the next
// paragraph right behind it.
QString ExportReport::describe(const FileChanges& changes) {
    const QString head = QStringLiteral("Gegenüber der vorigen Fassung: ");
    switch (changes.against) {
    case FileChanges::Against::NoEarlier:
        return head + QStringLiteral("keine vorige Fassung\n");
    case FileChanges::Against::SameExport:
        return head + QStringLiteral("dieselben Zeilen wie für Schule %1 (der Vergleich mit der "
                                     "Fassung davor steht dort)\n")
                          .arg(changes.earlierSchool);
    case FileChanges::Against::NoKeyColumn:
        return head +
               QStringLiteral("nicht verglichen, die vorige Fassung hat keine Spalte \"%1\"\n")
                   .arg(changes.keyColumn);
    case FileChanges::Against::Unreadable:
        return head +
               QStringLiteral("nicht verglichen, die vorige Fassung konnte nicht gelesen werden\n");
    case FileChanges::Against::Earlier:
        break;
    }
    QString text = head + QStringLiteral("%1 neu, %2 entfallen, %3 geändert\n")
                              .arg(changes.added)
                              .arg(changes.removed)
                              .arg(changes.changed);
    const auto kind = [&](const QString& name, int count, const QStringList& keys) {
        if (count == 0)
            return;
        text += QStringLiteral("  ") + name + QStringLiteral(": ") + keyList(changes.keyName, keys);
        // The count covers all keys, the list just the first ones: with 25 new keys and 20 listed,
        // the line ends in "und 5 weitere".
        if (count > keys.size())
            text += QStringLiteral(" und %1 weitere").arg(count - keys.size());
        text += u'\n';
    };
    kind(QStringLiteral("neu"), changes.added, changes.addedKeys);
    kind(QStringLiteral("entfallen"), changes.removed, changes.removedKeys);
    kind(QStringLiteral("geändert"), changes.changed, changes.changedKeys);
    return text;
}

void ExportReport::beginCommand(const QString& command, const QString& exportPath) {
    if (pieces_.isEmpty())
        append(QStringLiteral("Exportprotokoll von Orvandis Export\n"
                              "Zeilennummern zählen die Kopfzeile der Datei als Zeile 1.\n"));
    // One arg() call with three texts fills all markers in a single pass, so a "%2" or "%3" within
    // the command or the path is not replaced.
    append(QStringLiteral("\n== %1, begonnen %2 ==\nExportpfad: %3\n")
               .arg(command,
                    QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                    exportPath));
    // Taken after the heading was appended, so it is the index right behind the heading's piece,
    // whether the heading joined an earlier piece or opened its own.
    overviewAt_ = pieces_.size();
    overview_.clear();
    commandProblems_ = 0;
    commandFiles_ = 0;
    notCreated_ = false;
}

void ExportReport::endCommand(Outcome outcome, const QString& failure) {
    // The list of files is known only now but belongs above their details, hence the insert. Later
    // pieces move up by one, which is harmless as they refer to the spool by offset and not to
    // each other.
    if (overviewAt_ >= 0 && !overview_.isEmpty())
        pieces_.insert(overviewAt_, {QStringLiteral("Dateien:\n") + overview_, -1, 0});
    // With -1 every size is greater, so the result below and the next command's heading can join
    // the last text piece again.
    overviewAt_ = -1;
    overview_.clear();
    QString result;
    switch (outcome) {
    case Outcome::Completed:
        result = notCreated_ ? QStringLiteral("Ergebnis: Nicht jede Datei konnte angelegt werden.")
                             : QStringLiteral("Ergebnis: Export abgeschlossen.");
        break;
    case Outcome::Cancelled:
        result = QStringLiteral("Ergebnis: Export abgebrochen. Die Datei, die gerade geschrieben "
                                "wurde, ist verworfen; ihre vorherige Fassung bleibt.");
        break;
    case Outcome::NoSchool:
        result = QStringLiteral("Ergebnis: Keine Schule gefunden; es wurde nichts exportiert.");
        break;
    case Outcome::Failed:
        result = QStringLiteral("Ergebnis: Export fehlgeschlagen: ") + oneLine(failure);
        break;
    }
    // Both numbers come from fileFinished() alone. Problem rows of a discarded file are listed in
    // the report but not counted here, since no file contains them.
    append(u'\n' + result +
           QStringLiteral("\nGeschriebene Dateien: %1, Zeilen mit Problemen darin: %2\n")
               .arg(commandFiles_)
               .arg(commandProblems_));
}

void ExportReport::leftoversRemoved(const QStringList& files) {
    append(QStringLiteral("Reste eines abgebrochenen Exports entfernt: %1\n")
               .arg(files.join(QStringLiteral(", "))));
}

void ExportReport::fileStarted(const ExportFileStart& file) {
    // Kept because the calls that end a file bring just a line count, while the headings need its
    // name, table, school and expected rows.
    file_ = file;
    // Marks where this file's problem lines begin in the spool; closeFile() takes everything from
    // here to the spool's end as theirs.
    fileProblemsAt_ = spool_->size();
    fileProblemRows_ = 0;
    repeatedFrom_ = 0;
    fileGroups_.clear();
    fileChanges_.clear();
}

// Each problem is recorded twice: as a full line with its values in the spool, and as a short text
// in groups for the summary. A substitute line gets its failure alone, without the notes, as the
// corrected values were not written.
void ExportReport::lineProblem(const LineProblem& problem) {
    const QString row =
        QStringLiteral("  Zeile %1, %2 %3: ")
            .arg(problem.fileLine())
            .arg(problem.keyColumn, problem.key.isEmpty() ? QStringLiteral("(leer)") : problem.key);
    ++fileProblemRows_;
    QStringList groups;
    QString lines;
    if (!problem.failure.isEmpty()) {
        const QString failure =
            QStringLiteral("Ersatzzeile geschrieben: ") + oneLine(problem.failure);
        lines += row + failure + u'\n';
        groups.append(failure);
    } else {
        if (problem.key.isEmpty()) {
            const QString keyless = QStringLiteral("Datensatz ohne ") + problem.keyColumn;
            lines += row + keyless + u'\n';
            groups.append(keyless);
        }
        for (const LineNote& note : problem.notes) {
            lines += row + describe(note) + u'\n';
            groups.append(groupOf(note));
        }
    }
    spool_->append(lines.toUtf8());
    // A row counts once in a group, also with two values of the same kind.
    groups.removeDuplicates();
    for (const QString& text : std::as_const(groups)) {
        // operator[] creates the group on its first row. A row with a replaced "~" in one field
        // and an unknown code in another counts in both groups, so the groups may add up to more
        // than fileProblemRows_.
        ProblemGroup& group = fileGroups_[text];
        ++group.rows;
        // The first rows are kept whole, because groupSummary() falls back to the line number when
        // a row has no key.
        if (group.first.size() < GroupKeys)
            group.first.append(problem);
    }
}

void ExportReport::problemsRepeated(int rows, int earlierSchool) {
    // Only the count grows; no lines or groups are added. For 3 rows repeated from school 1,
    // closeFile() therefore writes a reference to school 1 and no list.
    fileProblemRows_ += rows;
    repeatedFrom_ = earlierSchool;
}

void ExportReport::fileCompared(const FileChanges& changes) {
    // Held back until the file ends, because the heading it belongs under needs the final line
    // count.
    fileChanges_ = describe(changes);
}

// Most frequent first; groups of as many rows in the order of their texts, so that the same
// problems give the same report whatever order their rows came in.
QString ExportReport::groupSummary() const {
    if (fileGroups_.isEmpty())
        return {};
    // Sorts pointers to the map's own keys and groups instead of copies; they stay valid because
    // the map is not changed in this method.
    std::vector<std::pair<const QString*, const ProblemGroup*>> order;
    order.reserve(fileGroups_.size());
    for (auto it = fileGroups_.cbegin(); it != fileGroups_.cend(); ++it)
        order.emplace_back(&it.key(), &it.value());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (a.second->rows != b.second->rows)
            return a.second->rows > b.second->rows;
        // The texts are the map's keys and so differ from each other, which leaves no ties whose
        // order could vary.
        return *a.first < *b.first;
    });
    QString text = QStringLiteral("Probleme nach Art, die häufigsten zuerst:\n");
    for (const auto& [name, group] : order) {
        // "pu_id 1001, 1002", a row without a key by its line: "Zeile 7".
        QStringList keys;
        bool named = false;
        for (const LineProblem& row : group->first) {
            if (row.key.isEmpty()) {
                keys.append(QStringLiteral("Zeile %1").arg(row.fileLine()));
            } else {
                // The column's name goes before the first key and is left out after it, also when
                // a row without a key came earlier: "Zeile 7, pu_id 1001, 1002".
                keys.append(named ? row.key : row.keyColumn + u' ' + row.key);
                named = true;
            }
        }
        if (group->rows > keys.size())
            keys.append(QStringLiteral("…"));
        text += QStringLiteral("  %1: %2 (%3)\n")
                    .arg(*name, lines(group->rows), keys.join(QStringLiteral(", ")));
    }
    return text + QStringLiteral("Die Zeilen einzeln:\n");
}

void ExportReport::fileFinished(int lines) {
    ++commandFiles_;
    commandProblems_ += fileProblemRows_;
    // The parameter hides the helper of the same name, hence ::lines.
    const QString written = QStringLiteral("%1 geschrieben, %2 mit Problemen")
                                .arg(::lines(lines))
                                .arg(fileProblemRows_);
    overviewLine(written);
    closeFile(written);
}

void ExportReport::fileDiscarded(int lines) {
    // Gives "40 von 200" when the rows were counted beforehand, and plain "40" when rowsToDo is
    // -1.
    const QString done = file_.rowsToDo >= 0
                             ? QStringLiteral("%1 von %2").arg(lines).arg(file_.rowsToDo)
                             : QString::number(lines);
    overviewLine(QStringLiteral("nach %1 Zeilen verworfen").arg(done));
    // Neither compared nor in place: the file it would have replaced stays.
    fileChanges_.clear();
    QString heading =
        QStringLiteral("nach %1 Zeilen verworfen, die vorherige Fassung der Datei bleibt")
            .arg(done);
    if (fileProblemRows_ > 0)
        heading += QStringLiteral("; die folgenden Zeilen stehen in keiner Datei");
    closeFile(heading);
}

void ExportReport::overviewLine(const QString& what) {
    QString line = QStringLiteral("  ") + QFileInfo(file_.fileName).fileName();
    if (file_.schools > 1)
        line += QStringLiteral(" (Schule %1 von %2)").arg(file_.school).arg(file_.schools);
    overview_ += line + QStringLiteral(": ") + what + u'\n';
}

// Puts a file's part together in reading order: heading, comparison, reference or summary by kind,
// then the single lines. The summary ends by announcing those lines, so the spooled piece has to
// follow this text directly.
void ExportReport::closeFile(const QString& heading) {
    QString text = QStringLiteral("\n%1 (Tabelle %2, Schule %3 von %4): %5\n")
                       .arg(file_.fileName, file_.tableName)
                       .arg(file_.school)
                       .arg(file_.schools)
                       .arg(heading);
    text += fileChanges_;
    // The lines of a file written again for another school are listed once, for the first.
    if (repeatedFrom_ > 0 && fileProblemRows_ > 0)
        text += QStringLiteral("Probleme: dieselben Zeilen wie für Schule %1 (sie stehen dort "
                               "einzeln)\n")
                    .arg(repeatedFrom_);
    text += groupSummary();
    append(text);
    const qint64 end = spool_->size();
    // If the file began at offset 1000 and the spool now ends at 1450, the piece covers 450 bytes
    // from 1000. Without new bytes no piece is added, and the next text can join this one.
    if (end > fileProblemsAt_)
        pieces_.append({{}, fileProblemsAt_, end - fileProblemsAt_});
    fileProblemsAt_ = end;
    fileProblemRows_ = 0;
    repeatedFrom_ = 0;
    fileGroups_.clear();
    fileChanges_.clear();
}

void ExportReport::fileNotCreated(const QString& fileName) {
    notCreated_ = true;
    // Built from the argument and not through overviewLine(), because fileStarted() is told only
    // for a file that was created, so file_ may still describe the one before.
    overview_ +=
        QStringLiteral("  %1: konnte nicht angelegt werden\n").arg(QFileInfo(fileName).fileName());
    append(QStringLiteral("\n%1: konnte nicht angelegt werden.\n").arg(fileName));
}

bool ExportReport::write(const QString& fileName) const {
    // QSaveFile writes beside the target and replaces it at commit(), so an earlier report
    // survives a failed attempt.
    QSaveFile file(fileName);
    // It quotes the values of the lines it names: as protected as the export files.
    if (!FileProtection::open(file, FileProtection::exportMode()))
        return false;
    const bool whole = forEachPart(
        [&](QByteArrayView part) { return file.write(part.data(), part.size()) == part.size(); });
    // A short write or a failed read leaves whole false. The spool's own failure is asked for as
    // well, since it may concern lines that were to be stored earlier and not the reading done
    // here.
    if (!whole || spool_->failed()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
