// jemalloc reads its settings from this symbol of the program before the first allocation.
// Freed pages go back to the system after a second (its default is ten), so that the size of the
// process follows the file being written rather than the largest one before; no second decay
// stage, whose pages would still count as the process's for a while.
extern "C" {
// NOLINTNEXTLINE: the name and type are jemalloc's.
extern const char* const malloc_conf;
const char* const malloc_conf = "dirty_decay_ms:1000,muzzy_decay_ms:0";
}
