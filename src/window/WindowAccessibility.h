#pragma once

// The main window as a screen reader meets it: a frame (a window of its own, named by its
// title) instead of the filler that a plain widget is; the progress panel a panel, not the
// frame of a window that its QFrame would be.
void installWindowAccessibility();
