#pragma once

#include "LineNotes.h"

#include <QList>
#include <QString>
#include <QStringList>

// One export file as it starts: what is written where, and how far there is to go.
struct ExportFileStart {
    QString fileName;  // the whole name, as the file is created
    QString tableName; // as in the window's table list
    int school = 1;    // the school number, from 1
    int schools = 1;   // how many schools the command exports (the command fills it in)
    int rowsToDo = -1; // rows of the source query; -1 when they could not be counted
};

// A row that did not go through cleanly: it got its substitute line, has no key, or some of
// its values were corrected or unknown.
struct LineProblem {
    int row = 0;       // the source row, from 1; the file's line number is row + 1
    QString keyColumn; // pu_id, le_id, ...
    QString key;       // empty when the row has none (or its key column could not be read)
    QString failure;   // why the substitute line was written; empty when the line was built
    QList<LineNote> notes;

    int fileLine() const { return row + 1; }
};

// How a file differs from the file of the same name that it replaced, by the key of its lines.
struct FileChanges {
    enum class Against {
        Earlier,     // compared with the file it replaced
        NoEarlier,   // there was no file of that name
        SameExport,  // it replaced the same lines, written by this export for earlierSchool
        NoKeyColumn, // the earlier file's header has no keyColumn
        Unreadable,  // the earlier file could not be read to its end
    };
    static constexpr int ListedKeys = 20;

    Against against = Against::NoEarlier;
    QString keyColumn; // the header column that holds a line's key (SchuelerID)
    QString keyName;   // how the report names that key (pu_id)
    int earlierSchool = 0;
    int added = 0;
    int removed = 0;
    int changed = 0;
    // The first ListedKeys keys of each kind: added and changed in the order of the new file,
    // removed in that of the earlier one. An empty key stands for the lines without one.
    QStringList addedKeys;
    QStringList removedKeys;
    QStringList changedKeys;
};

// Thrown by the frame when the observer asked to stop; the file being written was discarded.
class ExportCancelled {};

// What the export frame tells while it writes. Every call has a default that does nothing, so
// an observer takes only what it needs. The frame calls rowsDone() after every line, so an
// observer that paints or prints must throttle itself.
class ExportObserver {
public:
    virtual ~ExportObserver() = default;

    // The file was created and its rows counted; its lines follow.
    virtual void fileStarted(const ExportFileStart&) {}
    // rows lines of the current file are written.
    virtual void rowsDone(int) {}
    virtual void lineProblem(const LineProblem&) {}
    // The lines of a file written before (an unfiltered file, for the next school) were written
    // again: rows of them had problems, which were told for the file of earlierSchool.
    virtual void problemsRepeated(int /*rows*/, int /*earlierSchool*/) {}
    // Told just before fileFinished: what the file changed against the one it replaced.
    virtual void fileCompared(const FileChanges&) {}
    // The file replaced its predecessor with this many record lines.
    virtual void fileFinished(int) {}
    // The file was abandoned after this many lines (a failure or a cancel); its predecessor
    // stays as it was.
    virtual void fileDiscarded(int) {}
    // The file could not be created (the frame shows its message).
    virtual void fileNotCreated(const QString&) {}
    // Asked after every line and between statements: true stops the export there.
    virtual bool cancelRequested() { return false; }

    // While something keeps a file waiting (a statement, a copy, a comparison): the file is still
    // at rows, and a cancel asked for now throws ExportCancelled.
    void stillAt(int rows) {
        rowsDone(rows);
        if (cancelRequested())
            throw ExportCancelled();
    }
};
