#include "FreedMemory.h"

#include <cstddef>
#include <cstdlib> // defines __GLIBC__ with the C library

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Present where the program is linked with jemalloc (src/allocator): its pages are given back
// there, the C library's otherwise.
extern "C" int mallctl(const char* name, void* oldValue, std::size_t* oldLength, void* newValue,
                       std::size_t newLength) __attribute__((weak));

void returnFreedMemory() {
    if (mallctl) {
        // 4096: MALLCTL_ARENAS_ALL, every arena.
        mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        return;
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
