#pragma once

#include "Messenger.h"

class QWidget;

// Messages as modal message boxes over the window; a reason goes into the box's informative text,
// below the message.
class BoxMessenger : public Messenger {
public:
    explicit BoxMessenger(QWidget* parent) : parent_(parent) {}
    void show(Kind kind, const QString& text) override;
    void showWithReason(Kind kind, const QString& text, const QString& reason) override;

private:
    QWidget* parent_;
};
