#pragma once

#include "CallThread.h"

#include <QSqlDatabase>

#include <memory>

namespace db {

// Calls the program stopped waiting for: a statement whose driver does not return after its
// cancel (a network that swallows every packet) keeps its thread, its connection and its
// statements until it does. They are let go on the thread that opened the connections (sweep(),
// called when connections are opened), once the call has returned. Those that never return stay
// until the process ends, when nothing waits for them: their connections are not even closed,
// since closing would wait for the call.
class AbandonedCalls {
public:
    // thread runs the call; keepAlive holds what it uses; connection is the call's connection.
    static void add(std::unique_ptr<CallThread> thread, std::shared_ptr<void> keepAlive,
                    const QSqlDatabase& connection);
    // Lets go of those whose call has returned.
    static void sweep();
};

} // namespace db
