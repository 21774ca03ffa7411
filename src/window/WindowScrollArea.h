#pragma once

#include <QScrollArea>

// The window's controls fill the window, and scroll where the window is smaller than they need
// (a small screen at twice the scale): no caption is cut and no control is out of reach, and the
// focus scrolls into view as Tab moves it. Unlike QScrollArea's own resizing, which gives a
// wrapping label's preferred height, the controls never get taller than the window while they
// fit into it.
class WindowScrollArea : public QScrollArea {
    Q_OBJECT

public:
    WindowScrollArea(QWidget* content, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
};
