#pragma once

#include "Messenger.h"

class QWidget;

// Messages as modal message boxes over the window.
class BoxMessenger : public Messenger {
public:
    explicit BoxMessenger(QWidget* parent) : parent_(parent) {}
    void show(Kind kind, const QString& text) override;

private:
    QWidget* parent_;
};
