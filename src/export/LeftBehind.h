#pragma once

#include <memory>

// What the program stopped waiting for: a thread inside a driver that does not come back from
// its cancel (a network that swallows every packet), or from a login, with everything it uses.
// It is kept until the process ends and never destroyed; the process then ends without running
// destructors that could meet it (exitProcess()).
namespace LeftBehind {

// Keeps owner (the thread and what it uses) until the process ends.
void keep(std::shared_ptr<void> owner);
template <typename T> void keep(std::unique_ptr<T> owner) {
    keep(std::shared_ptr<void>(std::move(owner)));
}
// Whether anything was left behind.
bool any();
// Ends the process with code after flushing its output, without destructors: they would wait
// for what was left behind, or free what it uses. main() returns as usual where nothing was.
[[noreturn]] void exitProcess(int code);

} // namespace LeftBehind
