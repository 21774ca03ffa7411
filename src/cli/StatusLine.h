#pragma once

#include "ExportCommands.h"
#include "Messenger.h"
#include "PauseMeter.h"

#include <QElapsedTimer>
#include <QString>
#include <mutex>

// The command line's front end. While stderr is a terminal it keeps one status line there that
// updates in place (file, school, rows); every message goes out through the messenger it wraps,
// after the status line was cleared, so that no message line ends up behind it. It is told on the
// export's thread and shows on the main thread too, one at a time. Ctrl+C asks the export to stop,
// as the window's "Abbrechen" does (interrupted()).
class StatusLine : public ExportFrontEnd, public Messenger {
public:
    // visible: whether to draw the status line at all (a terminal, and not --quiet).
    StatusLine(Messenger& lines, bool visible);

    static bool stderrIsTerminal();
    // From now on the first Ctrl+C sets interrupted(); a second one ends the program at once.
    static void cancelOnInterrupt();
    static bool interrupted();

    void show(Kind kind, const QString& text) override;
    // Removes the status line, so that the next output starts on an empty line.
    void clear();

    void LockFrm(bool) override {}
    void showRowQuery(bool) override {}
    void fileStarted(const ExportFileStart& file) override;
    void rowsDone(int rows) override;
    void fileFinished(int rows) override;

    // The longest pause between two progress updates so far.
    const PauseMeter& pauses() const { return pauses_; }

private:
    void draw();
    void clearLocked();

    std::mutex mutex_;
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
