#include "StatusLine.h"

#include <QFileInfo>

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t interruptedBySignal = 0;

extern "C" void onInterrupt(int) {
    interruptedBySignal = 1;
    // A second Ctrl+C is not kept waiting for the current line.
    std::signal(SIGINT, SIG_DFL);
}

// Redrawing more often than this shows nothing more and costs the export time.
constexpr qint64 RedrawMs = 100;

int terminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

StatusLine::StatusLine(Messenger& lines, bool visible) : lines_(lines), visible_(visible) {}

bool StatusLine::stderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void StatusLine::cancelOnInterrupt() {
    std::signal(SIGINT, onInterrupt);
}

bool StatusLine::interrupted() {
    return interruptedBySignal != 0;
}

void StatusLine::show(Kind kind, const QString& text) {
    const std::lock_guard lock(mutex_);
    clearLocked();
    lines_.show(kind, text);
}

void StatusLine::clear() {
    const std::lock_guard lock(mutex_);
    clearLocked();
}

void StatusLine::clearLocked() {
    if (!drawn_)
        return;
    // Back to the line's start and erase to its end.
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

void StatusLine::fileStarted(const ExportFileStart& file) {
    const std::lock_guard lock(mutex_);
    file_ = QFileInfo(file.fileName).fileName();
    school_ = file.school;
    schools_ = file.schools;
    rowsToDo_ = file.rowsToDo;
    rowsDone_ = 0;
    pauses_.update(file_, 0);
    draw();
}

void StatusLine::rowsDone(int rows) {
    const std::lock_guard lock(mutex_);
    rowsDone_ = rows;
    pauses_.update(file_, rows);
    if (visible_ && sinceDrawn_.isValid() && sinceDrawn_.elapsed() >= RedrawMs)
        draw();
}

void StatusLine::fileFinished(int rows) {
    const std::lock_guard lock(mutex_);
    pauses_.update(file_, rows);
}

void StatusLine::draw() {
    if (!visible_)
        return;
    QString text = QStringLiteral("%1 - Schule %2/%3 - %4")
                       .arg(file_)
                       .arg(school_)
                       .arg(schools_)
                       .arg(rowsDone_);
    if (rowsToDo_ >= 0)
        text += QStringLiteral("/%1").arg(rowsToDo_);
    text += QStringLiteral(" Zeilen");
    // A line longer than the terminal would wrap, and "\r" would then redraw only its end.
    const int columns = terminalColumns() - 1;
    if (text.size() > columns)
        text.truncate(qMax(0, columns));
    std::fputs(("\r" + text.toUtf8() + "\x1b[K").constData(), stderr);
    std::fflush(stderr);
    drawn_ = true;
    sinceDrawn_.start();
}
