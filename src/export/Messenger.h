#pragma once

#include <QString>

// Where the export shows its messages: modal boxes in the window, lines on the command line.
class Messenger {
public:
    enum class Kind { Information, Warning, Error };

    virtual ~Messenger() = default;
    virtual void show(Kind kind, const QString& text) = 0;
};
