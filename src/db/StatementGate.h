#pragma once

#include <chrono>
#include <memory>

namespace db {

// The statements of one connection run on one thread at a time; the thread that waits for them
// may stop them. A stop cancels the statement running now with SQLCancel, sent from a thread of
// its own (a driver may wait for the network to send it), and lets no further statement start
// until the owner opens the gate again.
class StatementGate {
public:
    StatementGate();

    // Any thread; never blocks.
    void stop() const;
    bool stopped() const;
    // The owner, before its next statements: they may run again.
    void open() const;
    // Any thread: how long the statement running now has run; zero while none runs.
    std::chrono::milliseconds runningFor() const;

    // While it lives, the statement handle is the one running on the owner's thread. Throws
    // StatementStopped when the gate is stopped.
    class Running {
    public:
        Running(const StatementGate& gate, void* statement);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        const StatementGate& gate_;
    };

private:
    struct State;
    // Shared with the threads that send a cancel, which may outlive the gate.
    std::shared_ptr<State> state_;
};

} // namespace db
