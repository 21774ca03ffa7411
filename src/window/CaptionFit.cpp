/*
 * Computes how far a control may grow sideways to show its caption; top and height stay as
 * designed.
 */
#include "CaptionFit.h"

QRect fitCaption(const QRect& design, int neededWidth, const QList<QRect>& others,
                 int windowWidth) {
    if (neededWidth <= design.width())
        return design;
    int leftLimit = 0;
    int rightLimit = windowWidth;
    for (const QRect& other : others) {
        const bool sameRow = other.top() <= design.bottom() && other.bottom() >= design.top();
        if (!sameRow)
            continue;
        if (other.left() > design.right())
            rightLimit = qMin(rightLimit, other.left());
        else if (other.right() < design.left())
            leftLimit = qMax(leftLimit, other.right() + 1);
    }
    // With left 10, width 50, 80 needed and neighbours leaving 5 to 80 free, right becomes 80,
    // left moves to 5 and the width is 75.
    const int right =
        qMax(design.left() + design.width(), qMin(design.left() + neededWidth, rightLimit));
    const int left = qMin(design.left(), qMax(right - neededWidth, leftLimit));
    return QRect(left, design.top(), right - left, design.height());
}
