#include "AbandonedCalls.h"

#include <mutex>
#include <vector>

namespace db {

namespace {

struct Abandoned {
    std::unique_ptr<CallThread> thread;
    std::shared_ptr<void> keepAlive;
    // A second reference keeps Qt from closing the connection at the process's end, while the
    // call may still use it.
    std::unique_ptr<QSqlDatabase> pinned;
};

struct Graveyard {
    std::mutex mutex;
    std::vector<Abandoned> calls;
};

// Never destroyed: its calls may still run when the process ends.
Graveyard& graveyard() {
    static Graveyard* const calls = new Graveyard;
    return *calls;
}

} // namespace

void AbandonedCalls::add(std::unique_ptr<CallThread> thread, std::shared_ptr<void> keepAlive,
                         const QSqlDatabase& connection) {
    Graveyard& g = graveyard();
    const std::lock_guard lock(g.mutex);
    g.calls.push_back(
        {std::move(thread), std::move(keepAlive), std::make_unique<QSqlDatabase>(connection)});
}

void AbandonedCalls::sweep() {
    std::vector<Abandoned> done;
    {
        Graveyard& g = graveyard();
        const std::lock_guard lock(g.mutex);
        for (auto it = g.calls.begin(); it != g.calls.end();) {
            if (it->thread->busy()) {
                ++it;
                continue;
            }
            done.push_back(std::move(*it));
            it = g.calls.erase(it);
        }
    }
    for (Abandoned& call : done) {
        call.thread.reset();
        call.pinned.reset();
        call.keepAlive.reset();
    }
}

} // namespace db
