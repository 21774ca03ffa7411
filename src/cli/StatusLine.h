#pragma once

#include "ExportCommands.h"
#include "Messenger.h"
#include "PauseMeter.h"

#include <QElapsedTimer>
#include <QString>

// The command line's front end. While stderr is a terminal it keeps one status line there that
// updates in place (file, school, rows); every message goes out through the messenger it wraps,
// after the status line was cleared, so that no message line ends up behind it. Ctrl+C asks the
// export to stop after the current line, as the window's "Abbrechen" does.
class StatusLine : public ExportFrontEnd, public Messenger {
public:
    // visible: whether to draw the status line at all (a terminal, and not --quiet).
    StatusLine(Messenger& lines, bool visible);

    static bool stderrIsTerminal();
    // From now on the first Ctrl+C cancels the export; a second one ends the program at once.
    static void cancelOnInterrupt();

    void show(Kind kind, const QString& text) override;
    // Removes the status line, so that the next output starts on an empty line.
    void clear();

    void LockFrm(bool) override {}
    void showRowQuery(bool) override {}
    void fileStarted(const ExportFileStart& file) override;
    void rowsDone(int rows) override;
    void fileFinished(int rows) override;
    bool cancelRequested() override;

    // The longest pause between two progress updates so far.
    const PauseMeter& pauses() const { return pauses_; }

private:
    void draw();

    Messenger& lines_;
    bool visible_;
    bool drawn_ = false;
    QString file_;
    int school_ = 0;
    int schools_ = 0;
    int rowsToDo_ = -1;
    int rowsDone_ = 0;
    QElapsedTimer sinceDrawn_;
    PauseMeter pauses_;
};
