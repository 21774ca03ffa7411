#pragma once

#include <QElapsedTimer>
#include <QString>

// The longest time between two progress updates of an export (a file started, lines done, a file
// finished), and where it ended: how long the window would have had to wait for its next
// repaint.
class PauseMeter {
public:
    // A progress update of the file at this many lines.
    void update(const QString& file, int rows);

    qint64 longestMs() const { return longestMs_; }
    // "Längste Pause: 12 ms (Schueler.txt, bis Zeile 1000)"
    QString summary() const;

private:
    QElapsedTimer sinceUpdate_;
    qint64 longestMs_ = 0;
    QString file_;
    int rows_ = 0;
};
