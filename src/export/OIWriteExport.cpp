#include "OIWriteExport.h"

#include "ExportFileTable.h"
#include "ExportLayout.h"
#include "OVD.h"

#include <utility>

namespace {

// Rows read ahead of their lines, so that each row lookup asks the database once per block
// instead of once per row.
constexpr int RowsAhead = 256;

ExportObserver& nobody() {
    static ExportObserver none;
    return none;
}

// What the builders noted about the line being built, each thing once.
class LineNotes : public LineBuilder::Observer {
public:
    void valueCorrected(const QString& original) override {
        const bool tilde = original.contains(u'~');
        const bool breaks = original.contains(u'\r') || original.contains(u'\n');
        using K = LineNote::Kind;
        add({tilde && breaks ? K::TildeAndLineBreaks
                             : (tilde ? K::TildeReplaced : K::LineBreaksDeleted),
             {},
             original,
             {}});
    }
    void unknownCode(const QString& what, const QString& code, const QString& written) override {
        add({LineNote::Kind::UnknownCode, what, code, written});
    }

    bool isEmpty() const { return notes_.isEmpty(); }
    void clear() { notes_.clear(); }
    QList<LineNote> take() { return std::exchange(notes_, {}); }

private:
    // A value read twice (the foreign languages fill two groups of fields) is noted once.
    void add(LineNote note) {
        if (!notes_.contains(note))
            notes_.append(std::move(note));
    }

    QList<LineNote> notes_;
};

// The row's value in a key column (the report's key, a row lookup's key); empty when the row has
// no such column (its line is then the substitute line, whose reason names the column).
QString keyOf(const db::Row& row, const QString& column) {
    try {
        return row.field(column);
    } catch (const std::exception&) {
        return {};
    }
}

// Reads up to RowsAhead rows of the source query and moves past them.
QList<db::RowSnapshot> readAhead(db::QueryDataSet& rows) {
    QList<db::RowSnapshot> block;
    block.reserve(RowsAhead);
    while (block.size() < RowsAhead && !rows.eof()) {
        block.append(rows.snapshot());
        rows.next();
    }
    return block;
}

// Asks the layout's row lookups for every row of the block. A row without the key column
// gives an empty key, which is never asked: its line fails on the column and gets its
// substitute line.
void prefetchRowLookups(const ExportLayout& layout, db::QueryDataSet& work,
                        const QList<db::RowSnapshot>& block) {
    for (const RowLookup& rowLookup : layout.rowLookups) {
        QStringList keys;
        keys.reserve(block.size());
        for (const db::RowSnapshot& row : block)
            keys.append(keyOf(row, rowLookup.keyColumn));
        work.prefetch(*rowLookup.lookup, keys);
    }
}

} // namespace

OIWriteExport::OIWriteExport(Messenger& messenger, ExportObserver* observer)
    : messenger_(messenger), observer_(observer ? *observer : nobody()) {}

const QString OIWriteExport::CannotCreateMessage =
    QStringLiteral("Fehler beim erzeugen der Datei! Geben Sie bitte einen gültigen Pfad an.");

const ExportLayout& OIWriteExport::layoutFor(const QString& tableName) {
    const ExportLayout* layout = findExportLayout(tableName);
    if (!layout)
        throw ExportError(
            QStringLiteral("Für die Tabelle \"%1\" gibt es keinen Export.").arg(tableName));
    return *layout;
}

QString OIWriteExport::exportFileName(const QString& exportPath, const QString& tableName,
                                      int schoolNumber) {
    const ExportFileEntry* entry = findExportFile(tableName);
    if (!entry)
        throw ExportError(QStringLiteral("Unbekannte Tabelle \"%1\".").arg(tableName));
    QString base = entry->baseName;
    if (entry->numberedPerSchool && schoolNumber != 1)
        base += QString::number(schoolNumber);
    return exportPath + base + QStringLiteral(".txt");
}

void OIWriteExport::WriteHeader(ExportFile& file, const QString& tableName, const QString& schoolId,
                                bool severalSchools, QString& sourceQuery,
                                QList<db::QueryParam>& params) {
    const ExportLayout& layout = layoutFor(tableName);
    for (const QString& chunk : layout.headerChunks)
        file.write(chunk);
    file.endLine();
    params.clear();
    const ExportFileEntry* entry = findExportFile(tableName);
    if (entry && entry->filtered(severalSchools)) {
        sourceQuery = layout.schoolQuery;
        params.append(db::QueryParam::text(schoolId));
    } else {
        sourceQuery = layout.sourceQuery;
    }
}

int OIWriteExport::countRows(db::QueryDataSet& work, const QString& sourceQuery,
                             const QList<db::QueryParam>& params) {
    // Only the progress display needs the number: a count the database refuses leaves the
    // export to the source query itself.
    try {
        work.lookup(QStringLiteral("select count(*) as n from (") + sourceQuery +
                        QStringLiteral(") t"),
                    params);
        bool ok = false;
        const int n = work.field(u"n").toInt(&ok);
        return ok ? n : -1;
    } catch (const db::ConnectionLost&) {
        throw;
    } catch (const std::exception&) {
        return -1;
    }
}

bool OIWriteExport::WriteExportFile(db::QueryDataSet& work, db::QueryDataSet& rows,
                                    const QString& exportPath, const QString& tableName,
                                    const QString& schoolId, int schoolNumber,
                                    bool severalSchools) {
    const ExportLayout& layout = layoutFor(tableName);
    if (observer_.cancelRequested())
        throw ExportCancelled();
    ExportFile file(exportFileName(exportPath, tableName, schoolNumber));
    if (!file.open()) {
        observer_.fileNotCreated(file.fileName());
        messenger_.show(Messenger::Kind::Error, CannotCreateMessage);
        return false;
    }
    OVD ovd;
    int rowNumber = 0;
    try {
        QString sourceQuery;
        QList<db::QueryParam> params;
        WriteHeader(file, tableName, schoolId, severalSchools, sourceQuery, params);
        observer_.fileStarted(
            {file.fileName(), tableName, schoolNumber, 1, countRows(work, sourceQuery, params)});
        // Key tables are read afresh for every file.
        work.forgetLookups(db::Reuse::ForExport);
        rows.open(sourceQuery, params);
        writeRows(file, layout, ovd, findExportFile(tableName)->keyColumn, work, rows, rowNumber);
        file.commit();
    } catch (...) {
        // The file object goes without commit: the previous file stays.
        observer_.fileDiscarded(rowNumber);
        throw;
    }
    observer_.fileFinished(rowNumber);
    return true;
}

void OIWriteExport::writeRows(ExportFile& file, const ExportLayout& layout, OVD& ovd,
                              const QString& keyColumn, db::QueryDataSet& work,
                              db::QueryDataSet& rows, int& rowNumber) {
    LineNotes notes;
    const LineBuilder::Observing observing(notes);
    while (!rows.eof()) {
        const QList<db::RowSnapshot> block = readAhead(rows);
        prefetchRowLookups(layout, work, block);
        for (const db::RowSnapshot& row : block) {
            // Every row counts, also one that gets its substitute line.
            ++rowNumber;
            work.forgetLookups(db::Reuse::ForRow);
            file.writeLine(layout.build(ovd, work, row, rowNumber));
            const QString key = keyOf(row, keyColumn);
            if (!ovd.lastFailure().isEmpty()) {
                // Nothing of the partly built line was written, so neither are its notes.
                notes.clear();
                observer_.lineProblem({rowNumber, keyColumn, key, ovd.lastFailure(), {}});
            } else if (!notes.isEmpty() || key.isEmpty()) {
                observer_.lineProblem({rowNumber, keyColumn, key, {}, notes.take()});
            }
            observer_.rowsDone(rowNumber);
            if (observer_.cancelRequested())
                throw ExportCancelled();
        }
        work.forgetPrefetched();
    }
}
