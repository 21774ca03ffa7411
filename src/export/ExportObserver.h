#pragma once

#include "LineNotes.h"

#include <QList>
#include <QString>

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
    // The file replaced its predecessor with this many record lines.
    virtual void fileFinished(int) {}
    // The file was abandoned after this many lines (a failure or a cancel); its predecessor
    // stays as it was.
    virtual void fileDiscarded(int) {}
    // The file could not be created (the frame shows its message).
    virtual void fileNotCreated(const QString&) {}
    // A statement outside a file (counting the schools, reading their ids) keeps the command
    // waiting; called about every 50 ms until the database answers.
    virtual void waiting() {}
    // Asked after every line and while a statement keeps the export waiting: true stops the
    // export there (the statement is cancelled).
    virtual bool cancelRequested() { return false; }
};

// Thrown by the frame when the observer asked to stop; the file being written was discarded.
class ExportCancelled {};
