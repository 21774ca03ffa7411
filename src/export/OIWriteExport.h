#pragma once

#include "ExportFile.h"
#include "ExportObserver.h"
#include "FileComparison.h"
#include "HeldProblems.h"
#include "LookupConnections.h"
#include "Messenger.h"
#include "QueryDataSet.h"
#include "SourceRows.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct ExportLayout;
struct ExportTable;
class LineNotes;
class SourceRows;
class OVD;

// Writes one export file: names and creates it, writes its header, runs its source query on the
// row query and writes the line that the table's record builder makes of every row. It tells
// the observer how far it got and which rows did not go through cleanly. A file whose source
// query and parameters are those of a file it wrote before (an unfiltered table, for the next
// school) gets that file's lines again, without asking the database. A file filtered by school
// whose layout names the row's school column (the student file with several schools) is written
// for up to SchoolsPerRead schools from one read of its unfiltered source; the files of the later
// schools wait, whole, for their school's turn.
class OIWriteExport {
public:
    static const QString CannotCreateMessage;

    explicit OIWriteExport(Messenger& messenger, ExportObserver* observer = nullptr);

    // True when the file was written to its end; false, after the message, when it cannot be
    // created. Any other failure (a query the database rejects, a write error) throws and leaves
    // the previous file of that name untouched; so does a cancel (ExportCancelled), which the
    // observer asks for after any line (a statement that keeps the export waiting is stopped by
    // the export's watchdog and ends the file as a stopped statement).
    bool WriteExportFile(db::QueryDataSet& work, db::QueryDataSet& rows, const QString& exportPath,
                         const QString& tableName, const QString& schoolId, int schoolNumber,
                         bool severalSchools);

    // Writes the table's header line and gives its source query (sourceOf()).
    void WriteHeader(ExportFile& file, const QString& tableName, const QString& schoolId,
                     bool severalSchools, QString& sourceQuery, QList<db::QueryParam>& params);
    // The table's source query, filtered by the school where the table is: a school id that is
    // a whole number written into the text, any other bound.
    static void sourceOf(const QString& tableName, const QString& schoolId, bool severalSchools,
                         QString& sourceQuery, QList<db::QueryParam>& params);

    // Rows read ahead of their lines, so that each row lookup asks the database once per block
    // instead of once per row. A block's rows and their lookups' rows are all that is held.
    static constexpr int DefaultBlockRows = 1000;
    void setBlockRows(int rows) { blockRows_ = qMax(rows, 1); }

    // Extra connections to the same database, on which the row lookups of the next blocks are
    // asked while the lines of the current one are written (BlockLookups). Without them (or
    // those of them that fail), they are asked on the work query between two blocks.
    // How source queries are read: in parts of their driving id's range where the driver would
    // hold a whole result in memory (SourceRows).
    void setSourceReading(SourceReading reading) { sourceReading_ = reading; }

    void setLookupsAhead(LookupConnections* ahead) { lookupsAhead_ = ahead; }

    // The command's school ids by school number (the first for school 1). Without them every
    // school's file is read by its own query.
    void setSchoolIds(QStringList ids) { schoolIds_ = std::move(ids); }
    // Schools whose files one read of a source writes at most: each holds an open file, its
    // comparison's entries and its problem lines until its turn.
    static constexpr int SchoolsPerRead = 64;

    // The file name: path as given, base name, school number for schools 2, 3, ... where the
    // table has one file per school, then ".txt".
    static QString exportFileName(const QString& exportPath, const QString& tableName,
                                  int schoolNumber);

private:
    static const ExportTable& tableFor(const QString& tableName);

    // A file written to its end: what its lines came from, and what the observer heard of them.
    struct WrittenFile {
        QString tableName;
        QString sourceQuery;
        QList<db::QueryParam> params;
        QString fileName;
        int school = 1;
        int rowsToDo = -1;
        int lines = 0;
        qint64 bytes = 0;
        // Rows with problems: a copy tells their number, not the rows again.
        int problemRows = 0;
    };

    // Where a row's line goes: the file, the comparison that hears its lines, how many it has,
    // and, for a file whose problem lines are told later, where they wait.
    struct LineTarget {
        ExportFile* file = nullptr;
        FileComparison* comparison = nullptr;
        int lines = 0;
        HeldProblems* held = nullptr;
    };
    // The target of a row; nullptr for a row of no file being written (another school's).
    using RowTarget = std::function<LineTarget*(const db::RowSnapshot&)>;
    // The record lines of every row of the source to its target; rowsPassed counts the rows as
    // they go (also those of no target), for the progress display.
    void writeRows(const ExportTable& table, OVD& ovd, LineNotes& notes, db::QueryDataSet& work,
                   SourceRows& rows, int& rowsPassed, const RowTarget& target);

    // The file of a later school, written in the read of an earlier one's.
    struct HeldFile {
        QString tableName;
        int school = 0;
        QString schoolId;
        // The school's own source query: what the file is recorded as written from.
        QString sourceQuery;
        QList<db::QueryParam> params;
        std::unique_ptr<ExportFile> file;
        std::unique_ptr<FileComparison> comparison;
        HeldProblems problems;
        LineTarget target;
    };
    // The schools (number, whole-number id) whose files of the table one read writes, from
    // schoolNumber on; none where the file is read per school.
    std::vector<std::pair<int, qlonglong>>
    schoolsOfRead(db::QueryDataSet& work, db::QueryDataSet& rows, const ExportTable& table,
                  const QString& schoolId, int schoolNumber, bool severalSchools);
    // The rows of a read for several schools hold a school value that no single number stands
    // for (the file is then read per school, as always).
    struct NotSplittable {};
    bool writeNewFile(db::QueryDataSet& work, db::QueryDataSet& rows, const QString& exportPath,
                      const QString& tableName, const QString& schoolId, int schoolNumber,
                      bool severalSchools);
    // A file written in an earlier school's read, at its own school's turn.
    void writeHeldFile(HeldFile& held);
    // Tells the observer the problem lines held for the file; throws where the spool lost them.
    void tellHeld(const HeldProblems& problems, const QString& fileName);
    // Compares the new file with the one it replaces and puts it in that one's place.
    FileChanges putInPlace(ExportFile& file, FileComparison& comparison, const WrittenFile* copied,
                           int lines);
    // Tells the observer that the file is in place, and remembers it where it came from the
    // database.
    void fileInPlace(const FileChanges& changes, int lines, bool fromDatabase);

    const WrittenFile* writtenFrom(const QString& tableName, const QString& sourceQuery,
                                   const QList<db::QueryParam>& params) const;
    // Opens an earlier file at its first record line; false when it cannot be read.
    static bool openLines(const WrittenFile& earlier, QFile& lines);
    // Writes the record lines of the earlier file into file, and tells the observer how many of
    // them had problems.
    void copyLines(ExportFile& file, QFile& lines, const WrittenFile& earlier, int& rowNumber,
                   FileComparison& comparison);
    // The same file again, still as it was written (an unfiltered file of one name for every
    // school): nothing is written, the observer hears what a copy would tell.
    void repeatInPlace(const WrittenFile& earlier, int schoolNumber);
    // The rows of the source, counted on an extra connection where one is free, while waiting()
    // runs every CountWaitMs; on the work query otherwise.
    static constexpr int CountWaitMs = 50;
    int countRows(SourceRows& source, const std::function<void()>& waiting);
    // The new file against the one it replaces; copied: the file whose lines it repeats.
    static FileChanges compare(FileComparison& comparison, const WrittenFile* copied,
                               const QString& fileName);
    // Tells the observer of a problem line of the file being written, and counts it for a copy.
    void lineProblem(const LineProblem& problem);

    Messenger& messenger_;
    ExportObserver& observer_;
    // The files written so far from the database, and the one being written from it.
    QList<WrittenFile> written_;
    WrittenFile current_;
    // Files of later schools, written in the read of an earlier one's.
    std::vector<std::unique_ptr<HeldFile>> held_;
    QStringList schoolIds_;
    // Per table, once known: whether its source lets one read go to several schools (its school
    // column holds numbers, and no row of a read held a value that is no whole number).
    std::map<QString, bool> readTogether_;
    LookupConnections* lookupsAhead_ = nullptr;
    int blockRows_ = DefaultBlockRows;
    SourceReading sourceReading_;
};
