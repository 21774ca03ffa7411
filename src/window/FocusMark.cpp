#include "FocusMark.h"

#include <QApplication>
#include <QFocusFrame>

FocusMark::FocusMark(QWidget* window)
    : QObject(window), window_(window), frame_(new QFocusFrame(window)) {
    frame_->setObjectName(QStringLiteral("focusMark"));
    // The frame is drawn in the window text's colour: the highlight's stands out on any theme.
    QPalette palette = frame_->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    frame_->setPalette(palette);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

QWidget* FocusMark::marked() const {
    return frame_->widget();
}

void FocusMark::follow(QWidget* now) {
    // The frame moves into the control's parent; a window of its own (a box) is not marked.
    frame_->setWidget(now && now != window_ && now->window() == window_ ? now : nullptr);
}
