#pragma once

// Gives the memory that an export file's rows, lookups and comparison took, and that is free
// again, back to the system. The C library keeps freed memory for later allocations, scattered
// over the arenas of the threads that took it, so that the process's size would keep the high
// water mark of every file written before.
void returnFreedMemory();
