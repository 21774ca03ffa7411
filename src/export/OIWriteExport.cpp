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
#include <map>
#include <memory>
#include <optional>
#include <set>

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
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if ((*it)->tableName == tableName && (*it)->school == schoolNumber) {
            const std::unique_ptr<HeldFile> held = std::move(*it);
            held_.erase(it);
            writeHeldFile(*held);
            return true;
        }
    }
    return writeNewFile(work, rows, exportPath, tableName, schoolId, schoolNumber, severalSchools);
}

std::vector<std::pair<int, qlonglong>>
OIWriteExport::schoolsOfRead(db::QueryDataSet& work, db::QueryDataSet& rows,
                             const ExportTable& table, const QString& schoolId, int schoolNumber,
                             bool severalSchools) {
    std::vector<std::pair<int, qlonglong>> schools;
    const ExportLayout& layout = table.layout();
    if (!table.filtered(severalSchools) || layout.schoolColumn.isEmpty() ||
        layout.sourceQuery.isEmpty() || schoolNumber < 1 || schoolIds_.size() < schoolNumber + 1 ||
        schoolIds_[schoolNumber - 1] != schoolId)
        return schools;
    // Only a column of numbers compares with a whole id as its text does: in a column of texts
    // "020" equals 20 on one engine and not on another.
    const auto known = readTogether_.find(table.tableName);
    if (known == readTogether_.end()) {
        SourceRows source(work, rows, layout, layout.sourceQuery, {}, sourceReading_);
        const bool numbers = source.columnOrder(layout.schoolColumn) == db::ValueOrder::Number;
        readTogether_[table.tableName] = numbers;
        if (!numbers)
            return schools;
    } else if (!known->second) {
        return schools;
    }
    std::set<qlonglong> ids;
    for (int number = schoolNumber;
         number <= schoolIds_.size() && int(schools.size()) < SchoolsPerRead; ++number) {
        // Only a whole-number id selects in its query exactly the rows whose value is its
        // number; the read ends at a school whose file is already held.
        const std::optional<qlonglong> id = db::wholeNumber(schoolIds_[number - 1]);
        const bool held = std::any_of(held_.begin(), held_.end(), [&](const auto& file) {
            return file->tableName == table.tableName && file->school == number;
        });
        if (!id || held || !ids.insert(*id).second)
            break;
        schools.emplace_back(number, *id);
    }
    // One school is read best by its own query.
    if (schools.size() < 2)
        schools.clear();
    return schools;
}

bool OIWriteExport::writeNewFile(db::QueryDataSet& work, db::QueryDataSet& rows,
                                 const QString& exportPath, const QString& tableName,
                                 const QString& schoolId, int schoolNumber, bool severalSchools) {
    const ExportTable& table = tableFor(tableName);
    ExportFile file(exportFileName(exportPath, tableName, schoolNumber));
    if (!file.open()) {
        observer_.fileNotCreated(file.fileName());
        messenger_.show(Messenger::Kind::Error, CannotCreateMessage);
        return false;
    }
    LineNotes notes;
    OVD ovd(notes);
    // Rows of the source done; the file's lines, where a read serves several schools, are fewer.
    int rowNumber = 0;
    file.setWaiting([this, &rowNumber] { observer_.stillAt(rowNumber); });
    int lines = 0;
    FileChanges changes;
    bool started = false;
    const WrittenFile* earlier = nullptr;
    // The files of the later schools of this read: held once the read is done.
    std::vector<std::unique_ptr<HeldFile>> others;
    try {
        QString sourceQuery;
        QList<db::QueryParam> params;
        WriteHeader(file, tableName, schoolId, severalSchools, sourceQuery, params);
        const ExportLayout& layout = table.layout();
        const auto newComparison = [&] {
            return std::make_unique<FileComparison>(table.fileKeyColumn, table.fileKeyName,
                                                    layout.headerChunks.join(QString()),
                                                    layout.substituteLine, table.lineNumberColumn);
        };
        const std::unique_ptr<FileComparison> comparison = newComparison();
        comparison->setProgress([this, &rowNumber] { observer_.stillAt(rowNumber); });

        const std::vector<std::pair<int, qlonglong>> schools =
            schoolsOfRead(work, rows, table, schoolId, schoolNumber, severalSchools);
        // The problem lines of this file too wait for the end of a read for several schools,
        // which may still turn out to go per school.
        HeldProblems ownProblems;
        LineTarget own{&file, comparison.get(), 0, schools.empty() ? nullptr : &ownProblems};
        std::map<qlonglong, LineTarget*> bySchool;
        const QString ownQuery = sourceQuery;
        const QList<db::QueryParam> ownParams = params;
        if (!schools.empty()) {
            sourceQuery = layout.sourceQuery;
            params.clear();
            // The comparisons of all files of the read together hold what one file's would.
            const std::size_t runEntries = FileComparison::RunEntries / schools.size();
            comparison->setRunEntries(runEntries);
            bySchool[schools.front().second] = &own;
            for (auto school = schools.begin() + 1; school != schools.end(); ++school) {
                auto held = std::make_unique<HeldFile>();
                held->tableName = tableName;
                held->school = school->first;
                held->schoolId = schoolIds_[school->first - 1];
                held->file = std::make_unique<ExportFile>(
                    exportFileName(exportPath, tableName, school->first));
                // A file that cannot be created is told at its own turn, read by its own query.
                if (!held->file->open())
                    continue;
                held->file->setWaiting([this, &rowNumber] { observer_.stillAt(rowNumber); });
                WriteHeader(*held->file, tableName, held->schoolId, severalSchools,
                            held->sourceQuery, held->params);
                held->comparison = newComparison();
                held->comparison->setRunEntries(runEntries);
                held->target = {held->file.get(), held->comparison.get(), 0, &held->problems};
                bySchool[school->second] = &held->target;
                others.push_back(std::move(held));
            }
        } else {
            earlier = writtenFrom(tableName, sourceQuery, params);
        }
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
            copyLines(file, earlierLines, *earlier, rowNumber, *comparison);
            lines = rowNumber;
        } else {
            current_ = {tableName,    ownQuery, ownParams, file.fileName(),
                        schoolNumber, rowsToDo, 0,         0};
            // Key tables are read afresh for every file.
            work.forgetLookups(db::Reuse::ForExport);
            if (lookupsAhead_)
                source.openOnLane(lookupsAhead_->sourceLane(),
                                  [this, &rowNumber] { observer_.stillAt(rowNumber); });
            source.open();
            // A row goes to the school its value names, exactly as "column = id" selects it: the
            // column holds numbers (schoolsOfRead()), whose whole values the program writes as
            // their number.
            const RowTarget toSchool = [&](const db::RowSnapshot& row) -> LineTarget* {
                QString value;
                if (db::failureOf([&] { value = row.field(layout.schoolColumn); }))
                    throw NotSplittable();
                if (value.isEmpty())
                    return nullptr;
                const std::optional<qlonglong> id = db::wholeNumber(value);
                if (!id)
                    throw NotSplittable();
                const auto found = bySchool.find(*id);
                return found == bySchool.end() ? nullptr : found->second;
            };
            const RowTarget toOwn = [&own](const db::RowSnapshot&) { return &own; };
            writeRows(table, ovd, notes, work, source, rowNumber,
                      schools.empty() ? toOwn : toSchool);
            // The last line's lookup may have left a cursor open: none outlives the file, nor does
            // a statement it prepared.
            work.dropStatements();
            rows.dropStatements();
            lines = own.lines;
            if (!schools.empty()) {
                current_.rowsToDo = lines;
                tellHeld(ownProblems, file.fileName());
            }
        }
        changes = putInPlace(file, *comparison, earlier, lines);
    } catch (const NotSplittable&) {
        // Nothing of the read was told line by line nor put in place: the file goes by its
        // school's own query, as every later school's.
        readTogether_[tableName] = false;
        return writeNewFile(work, rows, exportPath, tableName, schoolId, schoolNumber,
                            severalSchools);
    } catch (...) {
        // Ended while its rows were counted: the report and progress name this file, not the
        // one before it.
        if (!started)
            observer_.fileStarted({file.fileName(), tableName, schoolNumber, 1, -1});
        // The file object goes without commit: the previous file stays.
        observer_.fileDiscarded(rowNumber);
        throw;
    }
    for (std::unique_ptr<HeldFile>& held : others)
        held_.push_back(std::move(held));
    fileInPlace(changes, lines, !earlier);
    return true;
}

void OIWriteExport::writeHeldFile(HeldFile& held) {
    const int lines = held.target.lines;
    const QString fileName = held.file->fileName();
    observer_.fileStarted({fileName, held.tableName, held.school, 1, lines});
    current_ = {held.tableName, held.sourceQuery, held.params, fileName, held.school, lines, 0, 0};
    FileChanges changes;
    try {
        tellHeld(held.problems, fileName);
        observer_.rowsDone(lines);
        held.comparison->setProgress([this, lines] { observer_.stillAt(lines); });
        held.file->setWaiting([this, lines] { observer_.stillAt(lines); });
        changes = putInPlace(*held.file, *held.comparison, nullptr, lines);
    } catch (...) {
        observer_.fileDiscarded(lines);
        throw;
    }
    fileInPlace(changes, lines, true);
}

void OIWriteExport::tellHeld(const HeldProblems& problems, const QString& fileName) {
    if (!problems.tell([this](const LineProblem& problem) { lineProblem(problem); }))
        throw ExportError(
            QStringLiteral(
                "Die Zeilen mit Problemen der Datei %1 konnten nicht zwischengespeichert "
                "werden: der temporäre Ordner ist voll oder nicht lesbar.")
                .arg(fileName));
}

FileChanges OIWriteExport::putInPlace(ExportFile& file, FileComparison& comparison,
                                      const WrittenFile* copied, int lines) {
    // The file being replaced is still there: compared now, told once this file took its place.
    FileChanges changes = compare(comparison, copied, file.fileName());
    if (observer_.cancelRequested())
        throw ExportCancelled();
    file.commit([this, lines] { observer_.stillAt(lines); });
    return changes;
}

void OIWriteExport::fileInPlace(const FileChanges& changes, int lines, bool fromDatabase) {
    if (fromDatabase) {
        current_.lines = lines;
        current_.bytes = QFileInfo(current_.fileName).size();
        written_.append(std::move(current_));
    }
    observer_.fileCompared(changes);
    observer_.fileFinished(lines);
    returnFreedMemory();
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

void OIWriteExport::writeRows(const ExportTable& table, OVD& ovd, LineNotes& notes,
                              db::QueryDataSet& work, SourceRows& rows, int& rowsPassed,
                              const RowTarget& target) {
    const ExportLayout& layout = table.layout();
    const QString& keyColumn = table.keyColumn;
    BlockLookups lookups(layout, work, lookupsAhead_, observer_);
    // Blocks read, and their lookups asked, whose lines are not written yet: the rows with a
    // target, each with its target, and how many rows were read for them.
    struct Block {
        QList<db::RowSnapshot> rows;
        std::vector<LineTarget*> targets;
        qsizetype read = 0;
    };
    std::deque<Block> blocks;
    // The first block is small, so that the first lines follow soon after the file starts.
    int blockRows = qMax(blockRows_ / 10, 1);
    const auto readBlock = [&] {
        for (;;) {
            QList<db::RowSnapshot> read = readAhead(rows, blockRows, layout.rowOrderColumn());
            blockRows = lookups.rowsPerBlock(blockRows_);
            if (read.isEmpty())
                return false;
            Block block;
            block.read = read.size();
            block.targets.reserve(std::size_t(read.size()));
            for (const db::RowSnapshot& row : std::as_const(read))
                block.targets.push_back(target(row));
            if (std::find(block.targets.begin(), block.targets.end(), nullptr) ==
                block.targets.end()) {
                block.rows = std::move(read);
            } else {
                // Only the rows of a file being written are looked up.
                std::vector<LineTarget*> targets;
                for (qsizetype i = 0; i < read.size(); ++i) {
                    if (block.targets[std::size_t(i)]) {
                        block.rows.append(std::move(read[i]));
                        targets.push_back(block.targets[std::size_t(i)]);
                    }
                }
                block.targets = std::move(targets);
            }
            if (block.rows.isEmpty()) {
                rowsPassed += int(block.read);
                observer_.stillAt(rowsPassed);
                continue;
            }
            lookups.ask(block.rows);
            blocks.push_back(std::move(block));
            return true;
        }
    };
    while (int(blocks.size()) < lookups.blocksAhead() && readBlock()) {
    }
    while (!blocks.empty()) {
        lookups.handOver(rowsPassed);
        const Block block = std::move(blocks.front());
        blocks.pop_front();
        // The next block's rows are read, and its lookups asked, before this block's lines.
        readBlock();
        rowsPassed += int(block.read - block.rows.size());
        for (qsizetype i = 0; i < block.rows.size(); ++i) {
            const db::RowSnapshot& row = block.rows[i];
            LineTarget& to = *block.targets[std::size_t(i)];
            // Every row counts, also one that gets its substitute line.
            ++rowsPassed;
            const int rowNumber = ++to.lines;
            work.forgetLookups(db::Reuse::ForRow);
            notes.startLine();
            const QString line = layout.build(ovd, work, row, rowNumber);
            to.comparison->addLine(to.file->writeLine(line));
            const QString key = rowKey(row, keyColumn);
            std::optional<LineProblem> problem;
            if (!notes.failure().isEmpty())
                problem = LineProblem{rowNumber, keyColumn, key, notes.failure(), {}};
            else if (notes.hasNotes() || key.isEmpty())
                problem = LineProblem{rowNumber, keyColumn, key, {}, notes.takeNotes()};
            if (problem && to.held)
                to.held->add(*problem);
            else if (problem)
                lineProblem(*problem);
            observer_.rowsDone(rowsPassed);
            if (observer_.cancelRequested())
                throw ExportCancelled();
        }
    }
}
