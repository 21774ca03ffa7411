#pragma once

#include <QList>
#include <QRect>

// A captioned control's place, widened when its caption needs more than the designed width with
// this platform's metrics (fonts, the check box's indicator): to the right up to the next control
// of its row or the window's edge, then to the left up to the previous one. It never covers
// another control; where there is no room, the caption stays cut.
QRect fitCaption(const QRect& design, int neededWidth, const QList<QRect>& others, int windowWidth);
