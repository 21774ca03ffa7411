#include "OIWriteExport.h"

#include "BlockLookups.h"
#include "ExportTables.h"
#include "FileComparison.h"
#include "FreedMemory.h"
#include "OVD.h"
#include "RowKey.h"
#include "RowOrder.h"
#include "SourceRows.h"
#include "ValueText.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace {

ExportObserver& nobody() {
    static ExportObserver none;
    return none;
}

// Rows of the same driving id (a database without a unique key may hold such) come in whatever
// order the database's sort left them: they are put in the order of their values.
void orderRowsOfSameId(QList<db::RowSnapshot>& block, const QString& idColumn) {
    const db::RowOrder byValues;
    const auto byRow = [&](const db::RowSnapshot& a, const db::RowSnapshot& b) {
        return byValues.compare(a.values(), b.values(), a.columns()) < 0;
    };
    for (qsizetype from = 0; from < block.size();) {
        const QString id = rowKey(block[from], idColumn);
        qsizetype to = from + 1;
        while (to < block.size() && rowKey(block[to], idColumn) == id)
            ++to;
        if (to - from > 1)
            std::stable_sort(block.begin() + from, block.begin() + to, byRow);
        from = to;
    }
}

// Reads `count` rows of the source query, and the rest of the last row's id, and moves past
// them.
QList<db::RowSnapshot> readAhead(SourceRows& rows, int count, const QString& idColumn) {
    QList<db::RowSnapshot> block =
        rows.readBlock(count, [idColumn](const db::RowSnapshot& last, const db::RowSnapshot& next) {
            return rowKey(next, idColumn) == rowKey(last, idColumn);
        });
    orderRowsOfSameId(block, idColumn);
    return block;
}

} // namespace

OIWriteExport::OIWriteExport(Messenger& messenger, ExportObserver* observer)
    : messenger_(messenger), observer_(observer ? *observer : nobody()) {}

const QString OIWriteExport::CannotCreateMessage =
    QStringLiteral("Fehler beim erzeugen der Datei! Geben Sie bitte einen gültigen Pfad an.");

const ExportTable& OIWriteExport::tableFor(const QString& tableName) {
    const ExportTable* table = findExportTable(tableName);
    if (!table)
        throw ExportError(QStringLiteral("Unbekannte Tabelle \"%1\".").arg(tableName));
    return *table;
}

QString OIWriteExport::exportFileName(const QString& exportPath, const QString& tableName,
                                      int schoolNumber) {
    const ExportTable& table = tableFor(tableName);
    QString base = table.baseName;
    if (table.numberedPerSchool && schoolNumber != 1)
        base += QString::number(schoolNumber);
    return exportPath + base + QStringLiteral(".txt");
}

void OIWriteExport::WriteHeader(ExportFile& file, const QString& tableName, const QString& schoolId,
                                bool severalSchools, QString& sourceQuery,
                                QList<db::QueryParam>& params) {
    for (const QString& chunk : tableFor(tableName).layout().headerChunks)
        file.write(chunk);
    file.endLine();
    sourceOf(tableName, schoolId, severalSchools, sourceQuery, params);
}

void OIWriteExport::sourceOf(const QString& tableName, const QString& schoolId, bool severalSchools,
                             QString& sourceQuery, QList<db::QueryParam>& params) {
    const ExportTable& table = tableFor(tableName);
    const ExportLayout& layout = table.layout();
    params.clear();
    if (table.filtered(severalSchools)) {
        sourceQuery = layout.schoolQuery;
        // A school id that is a whole number goes into the text as the program writes the
        // number: a statement without parameters streams on every driver, and the database may
        // plan it by its index. Any other id is bound, as the text it is.
        if (const std::optional<qlonglong> number = db::wholeNumber(schoolId))
            sourceQuery.replace(u'?', QString::number(*number));
        else
            params.append(db::QueryParam::text(schoolId));
    } else {
        sourceQuery = layout.sourceQuery;
    }
}

bool OIWriteExport::WriteExportFile(db::QueryDataSet& work, db::QueryDataSet& rows,
                                    const QString& exportPath, const QString& tableName,
                                    const QString& schoolId, int schoolNumber,
                                    bool severalSchools) {
    const ExportTable& table = tableFor(tableName);
    if (observer_.cancelRequested())
        throw ExportCancelled();
    const QString fileName = exportFileName(exportPath, tableName, schoolNumber);
    {
        QString sourceQuery;
        QList<db::QueryParam> params;
        sourceOf(tableName, schoolId, severalSchools, sourceQuery, params);
        const WrittenFile* earlier = writtenFrom(tableName, sourceQuery, params);
        if (earlier && earlier->fileName == fileName &&
            QFileInfo(fileName).size() == earlier->bytes) {
            repeatInPlace(*earlier, schoolNumber);
            return true;
        }
    }
    ExportFile file(fileName);
    if (!file.open()) {
        observer_.fileNotCreated(file.fileName());
        messenger_.show(Messenger::Kind::Error, CannotCreateMessage);
        return false;
    }
    LineNotes notes;
    OVD ovd(notes);
    int rowNumber = 0;
    FileChanges changes;
    bool started = false;
    try {
        QString sourceQuery;
        QList<db::QueryParam> params;
        WriteHeader(file, tableName, schoolId, severalSchools, sourceQuery, params);
        const ExportLayout& layout = table.layout();
        FileComparison comparison(table.fileKeyColumn, table.fileKeyName,
                                  layout.headerChunks.join(QString()), layout.substituteLine,
                                  table.lineNumberColumn);
        comparison.setProgress([this, &rowNumber] { observer_.stillAt(rowNumber); });
        const WrittenFile* earlier = writtenFrom(tableName, sourceQuery, params);
        QFile earlierLines;
        if (earlier && !openLines(*earlier, earlierLines))
            earlier = nullptr;
        SourceRows source(work, rows, layout, sourceQuery, params, sourceReading_);
        // A count that keeps the file waiting moves the progress display: the file is started
        // with its rows unknown first.
        const auto counting = [&] {
            if (!started)
                observer_.fileStarted({file.fileName(), tableName, schoolNumber, 1, -1});
            started = true;
            observer_.stillAt(0);
        };
        const int rowsToDo = earlier ? earlier->rowsToDo : countRows(source, counting);
        observer_.fileStarted({file.fileName(), tableName, schoolNumber, 1, rowsToDo});
        started = true;
        if (earlier) {
            copyLines(file, earlierLines, *earlier, rowNumber, comparison);
        } else {
            current_ = {tableName,    sourceQuery, params, file.fileName(),
                        schoolNumber, rowsToDo,    0,      0};
            // Key tables are read afresh for every file.
            work.forgetLookups(db::Reuse::ForExport);
            source.open();
            writeRows(file, table, ovd, notes, work, source, rowNumber, comparison);
            // The last line's lookup may have left a cursor open: none outlives the file, nor does
            // a statement it prepared.
            work.dropStatements();
            rows.dropStatements();
        }
        // The file being replaced is still there: compared now, told once this file took its
        // place.
        changes = compare(comparison, earlier, file.fileName());
        if (observer_.cancelRequested())
            throw ExportCancelled();
        file.commit([this, &rowNumber] { observer_.stillAt(rowNumber); });
        if (!earlier) {
            current_.lines = rowNumber;
            current_.bytes = QFileInfo(file.fileName()).size();
            written_.append(std::move(current_));
        }
    } catch (...) {
        // Ended while its rows were counted: the report and progress name this file, not the
        // one before it.
        if (!started)
            observer_.fileStarted({file.fileName(), tableName, schoolNumber, 1, -1});
        // The file object goes without commit: the previous file stays.
        observer_.fileDiscarded(rowNumber);
        throw;
    }
    observer_.fileCompared(changes);
    observer_.fileFinished(rowNumber);
    returnFreedMemory();
    return true;
}

int OIWriteExport::countRows(SourceRows& source, const std::function<void()>& waiting) {
    LookaheadLane* lane = nullptr;
    if (lookupsAhead_) {
        for (const auto& candidate : lookupsAhead_->lanes()) {
            if (candidate->ready()) {
                lane = candidate.get();
                break;
            }
        }
    }
    if (!lane)
        return source.count();
    // The lane's thread counts on a copy of its own, which outlives this call where a cancel
    // ends it early; a stop reaches its statement as any of the export.
    const auto counted = std::make_shared<SourceRows>(source);
    const auto rows = std::make_shared<int>(-1);
    lane->start([counted, rows, &data = lane->data()] { *rows = counted->countOn(data); });
    try {
        while (!lane->waitFor(std::chrono::milliseconds(CountWaitMs)))
            waiting();
    } catch (...) {
        lane->stop();
        throw;
    }
    // A lane that failed costs the count nothing: it is asked on the work query.
    if (lane->takeFailure())
        return source.count();
    source.takeCountOf(*counted);
    return *rows;
}

FileChanges OIWriteExport::compare(FileComparison& comparison, const WrittenFile* copied,
                                   const QString& fileName) {
    if (copied && copied->fileName == fileName) {
        // The same lines again (an unfiltered file for the next school): against the file before
        // this export it changed what the first of them changed.
        FileChanges same = comparison.notCompared(FileChanges::Against::SameExport);
        same.earlierSchool = copied->school;
        return same;
    }
    return comparison.compareWith(fileName);
}

const OIWriteExport::WrittenFile*
OIWriteExport::writtenFrom(const QString& tableName, const QString& sourceQuery,
                           const QList<db::QueryParam>& params) const {
    for (const WrittenFile& earlier : written_) {
        if (earlier.tableName == tableName && earlier.sourceQuery == sourceQuery &&
            earlier.params == params)
            return &earlier;
    }
    return nullptr;
}

// A record line depends on nothing but its source row and the database (not on the school the
// file is for): a file whose source query and parameters are those of a file written before by
// this writer, such as an unfiltered table for the next school, gets that file's lines again.
// They are not asked of the database a second time; the observer hears how many of them had
// problems, which it heard one by one then.
bool OIWriteExport::openLines(const WrittenFile& earlier, QFile& lines) {
    lines.setFileName(earlier.fileName);
    // Past its header, which the new file has already.
    return lines.open(QIODevice::ReadOnly) && lines.readLine().endsWith('\n');
}

void OIWriteExport::copyLines(ExportFile& file, QFile& lines, const WrittenFile& earlier,
                              int& rowNumber, FileComparison& comparison) {
    // The lines are compared as they are copied (for a file of another name: the next school's
    // student file).
    file.copyFrom(
        lines, [&](QByteArrayView bytes) { comparison.addBytes(bytes); },
        [this](int copied) { observer_.stillAt(copied); });
    if (earlier.problemRows > 0)
        observer_.problemsRepeated(earlier.problemRows, earlier.school);
    rowNumber = earlier.lines;
    observer_.rowsDone(rowNumber);
    if (observer_.cancelRequested())
        throw ExportCancelled();
}

void OIWriteExport::repeatInPlace(const WrittenFile& earlier, int schoolNumber) {
    observer_.fileStarted({earlier.fileName, earlier.tableName, schoolNumber, 1, earlier.rowsToDo});
    if (earlier.problemRows > 0)
        observer_.problemsRepeated(earlier.problemRows, earlier.school);
    observer_.rowsDone(earlier.lines);
    FileChanges same;
    same.against = FileChanges::Against::SameExport;
    same.earlierSchool = earlier.school;
    const ExportTable& table = tableFor(earlier.tableName);
    same.keyColumn = table.fileKeyColumn;
    same.keyName = table.fileKeyName;
    observer_.fileCompared(same);
    observer_.fileFinished(earlier.lines);
}

void OIWriteExport::lineProblem(const LineProblem& problem) {
    ++current_.problemRows;
    observer_.lineProblem(problem);
}

void OIWriteExport::writeRows(ExportFile& file, const ExportTable& table, OVD& ovd,
                              LineNotes& notes, db::QueryDataSet& work, SourceRows& rows,
                              int& rowNumber, FileComparison& comparison) {
    const ExportLayout& layout = table.layout();
    const QString& keyColumn = table.keyColumn;
    BlockLookups lookups(layout, work, lookupsAhead_, observer_);
    // Blocks read, and their lookups asked, whose lines are not written yet.
    std::deque<QList<db::RowSnapshot>> blocks;
    // The first block is small, so that the first lines follow soon after the file starts.
    int blockRows = qMax(blockRows_ / 10, 1);
    const auto readBlock = [&] {
        QList<db::RowSnapshot> block = readAhead(rows, blockRows, layout.rowOrderColumn());
        blockRows = blockRows_;
        if (block.isEmpty())
            return false;
        lookups.ask(block);
        blocks.push_back(std::move(block));
        return true;
    };
    while (int(blocks.size()) < lookups.blocksAhead() && readBlock()) {
    }
    while (!blocks.empty()) {
        lookups.handOver(rowNumber);
        const QList<db::RowSnapshot> block = std::move(blocks.front());
        blocks.pop_front();
        // The next block's rows are read, and its lookups asked, before this block's lines.
        readBlock();
        for (const db::RowSnapshot& row : std::as_const(block)) {
            // Every row counts, also one that gets its substitute line.
            ++rowNumber;
            work.forgetLookups(db::Reuse::ForRow);
            notes.startLine();
            const QString line = layout.build(ovd, work, row, rowNumber);
            comparison.addLine(file.writeLine(line));
            const QString key = rowKey(row, keyColumn);
            if (!notes.failure().isEmpty())
                lineProblem({rowNumber, keyColumn, key, notes.failure(), {}});
            else if (notes.hasNotes() || key.isEmpty())
                lineProblem({rowNumber, keyColumn, key, {}, notes.takeNotes()});
            observer_.rowsDone(rowNumber);
            if (observer_.cancelRequested())
                throw ExportCancelled();
        }
    }
}
