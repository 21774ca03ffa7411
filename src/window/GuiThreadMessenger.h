#pragma once

#include "Messenger.h"

#include <functional>

class QObject;

// Shows the export thread's messages on the window's thread and waits until the user has closed
// them, as a modal box waits on the window's own thread: the export goes on after "OK", as it
// always did. Called on the window's thread, it shows at once.
class GuiThreadMessenger : public Messenger {
public:
    // target: where the window shows its messages now (boxes, or a test's messenger).
    GuiThreadMessenger(QObject& window, std::function<Messenger&()> target)
        : window_(window), target_(std::move(target)) {}
    void show(Kind kind, const QString& text) override;

private:
    QObject& window_;
    std::function<Messenger&()> target_;
};
