#pragma once

#include "Messenger.h"

// Messages as lines: information on stdout, warnings and errors on stderr.
class ConsoleMessenger : public Messenger {
public:
    void show(Kind kind, const QString& text) override;
};
