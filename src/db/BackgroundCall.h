#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace db {

// Runs a blocking call (a statement the database takes long over) on a worker thread of its
// own, while the calling thread calls a "still waiting" tick every TickInterval until the call
// is done: the thread that shows the progress keeps showing it while the database works. The
// calling thread does nothing else meanwhile, so only one thread at a time uses what the call
// uses; the tick must not touch it. Without a tick a call runs inline on the calling thread.
// Whatever the call throws is rethrown on the calling thread as it was thrown.
class BackgroundCall {
public:
    static constexpr std::chrono::milliseconds TickInterval{50};

    BackgroundCall();
    ~BackgroundCall();
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    // An empty tick runs the calls inline again.
    void setTick(std::function<void()> tick);

    void run(const std::function<void()>& call);

private:
    class Worker;

    std::function<void()> tick_;
    // Started at the first call with a tick, and kept for the next ones.
    std::unique_ptr<Worker> worker_;
};

} // namespace db
