#include "StatementGate.h"

#include "DbError.h"

#include <sql.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace db {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

struct StatementGate::State {
    // Held while a cancel is sent and while the running statement changes, so that a cancel
    // never meets a statement that has ended (and may be freed).
    std::mutex mutex;
    void* running = nullptr;
    std::atomic<bool> stopped{false};
    // Since when the running statement runs, in ticks of the clock; 0 while none runs.
    std::atomic<Clock::rep> since{0};
};

StatementGate::StatementGate() : state_(std::make_shared<State>()) {}

void StatementGate::stop() const {
    state_->stopped = true;
    std::thread([state = state_] {
        const std::lock_guard lock(state->mutex);
        if (state->running)
            SQLCancel(state->running);
    }).detach();
}

bool StatementGate::stopped() const {
    return state_->stopped;
}

void StatementGate::open() const {
    state_->stopped = false;
}

std::chrono::milliseconds StatementGate::runningFor() const {
    const Clock::rep since = state_->since;
    if (since == 0)
        return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        Clock::now() - Clock::time_point(Clock::duration(since)));
}

StatementGate::Running::Running(const StatementGate& gate, void* statement) : gate_(gate) {
    State& state = *gate_.state_;
    const std::lock_guard lock(state.mutex);
    if (state.stopped)
        throw StatementStopped(QStringLiteral("Die Abfrage wurde abgebrochen."));
    state.running = statement;
    state.since = Clock::now().time_since_epoch().count();
}

StatementGate::Running::~Running() {
    State& state = *gate_.state_;
    const std::lock_guard lock(state.mutex);
    state.running = nullptr;
    state.since = 0;
}

} // namespace db
