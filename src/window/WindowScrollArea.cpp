#include "WindowScrollArea.h"

#include <QEvent>
#include <QScrollBar>

WindowScrollArea::WindowScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // Not a stop of its own: Tab goes to the controls.
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
}

bool WindowScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The controls' minimum changed (the result area shows, another font).
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        fit();
    return QScrollArea::eventFilter(watched, event);
}

void WindowScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fit();
}

void WindowScrollArea::fit() {
    QWidget* content = widget();
    if (!content)
        return;
    const QSize needed = content->minimumSizeHint();
    QSize room = maximumViewportSize();
    // A scroll bar one way takes room the other way.
    if (needed.width() > room.width())
        room.rheight() -= horizontalScrollBar()->sizeHint().height();
    if (needed.height() > room.height())
        room.rwidth() -= verticalScrollBar()->sizeHint().width();
    content->resize(room.expandedTo(needed));
}
