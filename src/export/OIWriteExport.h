#pragma once

#include "ExportFile.h"
#include "ExportObserver.h"
#include "LookupConnections.h"
#include "Messenger.h"
#include "QueryDataSet.h"
#include "SourceRows.h"

#include <QFile>
#include <QList>
#include <QString>

struct ExportLayout;
struct ExportTable;
class FileComparison;
class LineNotes;
class SourceRows;
class OVD;

// Writes one export file: names and creates it, writes its header, runs its source query on the
// row query and writes the line that the table's record builder makes of every row. It tells
// the observer how far it got and which rows did not go through cleanly. A file whose source
// query and parameters are those of a file it wrote before (an unfiltered table, for the next
// school) gets that file's lines again, without asking the database.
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

    // The file name: path as given, base name, school number for schools 2, 3, ... where the
    // table has one file per school, then ".txt".
    static QString exportFileName(const QString& exportPath, const QString& tableName,
                                  int schoolNumber);

private:
    static const ExportTable& tableFor(const QString& tableName);
    // The record lines; rowNumber counts them as they are written, comparison hears each.
    void writeRows(ExportFile& file, const ExportTable& table, OVD& ovd, LineNotes& notes,
                   db::QueryDataSet& work, SourceRows& rows, int& rowNumber,
                   FileComparison& comparison);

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
    LookupConnections* lookupsAhead_ = nullptr;
    int blockRows_ = DefaultBlockRows;
    SourceReading sourceReading_;
};
