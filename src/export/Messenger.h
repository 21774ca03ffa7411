#pragma once

#include <QString>

// Where the export shows its messages: modal boxes in the window, lines on the command line.
class Messenger {
public:
    enum class Kind { Information, Warning, Error };

    virtual ~Messenger() = default;
    virtual void show(Kind kind, const QString& text) = 0;
    // A message and the reason behind it, which a front end may show apart from the message (a
    // box's informative text); one that cannot shows the message alone.
    virtual void showWithReason(Kind kind, const QString& text, const QString& reason) {
        (void)reason;
        show(kind, text);
    }
};
