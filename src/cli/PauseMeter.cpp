/*
 * Times the gap between successive updates and keeps the longest with its place.
 */
#include "PauseMeter.h"

void PauseMeter::update(const QString& file, int rows) {
    // The first update has nothing to measure from. Of equal pauses the earlier one stays.
    if (sinceUpdate_.isValid()) {
        const qint64 ms = sinceUpdate_.elapsed();
        if (ms > longestMs_) {
            longestMs_ = ms;
            file_ = file;
            rows_ = rows;
        }
    }
    sinceUpdate_.start();
}

QString PauseMeter::summary() const {
    return QStringLiteral("Längste Pause: %1 ms (%2, bis Zeile %3)")
        .arg(longestMs_)
        .arg(file_)
        .arg(rows_);
}
