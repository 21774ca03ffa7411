#include "LeftBehind.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace LeftBehind {

namespace {

struct Kept {
    std::mutex mutex;
    std::vector<std::shared_ptr<void>> owners;
};

// Never destroyed: what it keeps may still run when the process ends.
Kept& kept() {
    static Kept* const all = new Kept;
    return *all;
}

} // namespace

void keep(std::shared_ptr<void> owner) {
    Kept& k = kept();
    const std::lock_guard lock(k.mutex);
    k.owners.push_back(std::move(owner));
}

bool any() {
    Kept& k = kept();
    const std::lock_guard lock(k.mutex);
    return !k.owners.empty();
}

void exitProcess(int code) {
    std::fflush(nullptr);
    std::quick_exit(code);
}

} // namespace LeftBehind
