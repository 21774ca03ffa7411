#pragma once

#include "ExportObserver.h"
#include "Spool.h"

#include <functional>

// The problem lines of a file written before its turn (the student file of a later school,
// written in the same read as the first one's): kept in a spool, so that memory does not grow
// with them, and told to the observer at the file's turn, in the order they came.
class HeldProblems {
public:
    void add(const LineProblem& problem);
    // Hands every problem to tell, in the order they were added; false when the spool lost them.
    bool tell(const std::function<void(const LineProblem&)>& tell) const;

private:
    // Small pieces: a read holds the problems of up to 64 schools at once.
    Spool spool_{8 * 1024};
    int count_ = 0;
};
