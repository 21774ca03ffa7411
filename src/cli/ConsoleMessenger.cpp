/*
 * Writes each message as one UTF-8 line and flushes it at once, so that it doesn't wait in a
 * buffer.
 */
#include "ConsoleMessenger.h"

#include <cstdio>

void ConsoleMessenger::show(Kind kind, const QString& text) {
    FILE* stream = kind == Kind::Information ? stdout : stderr;
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}
