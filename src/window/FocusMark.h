#pragma once

#include <QObject>

class QFocusFrame;
class QWidget;

// A frame in the highlight colour around whatever control of the window has the keyboard focus,
// whichever style draws the controls: some styles mark the focus of a list, a grid or a check box
// faintly or not at all.
class FocusMark : public QObject {
    Q_OBJECT

public:
    explicit FocusMark(QWidget* window);

    // The control the mark surrounds; none while the focus is outside the window.
    QWidget* marked() const;

private:
    void follow(QWidget* now);

    QWidget* window_;
    QFocusFrame* frame_;
};
