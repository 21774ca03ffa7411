#pragma once

// The main window as a screen reader meets it: a frame (a window of its own, named by its
// title) instead of the filler that a plain widget is; the progress panel a panel, not the
// frame of a window that its QFrame would be.
// Once, before the first window is made (a screen reader that is running asks for the controls'
// interfaces as they are made); again is harmless.
void installWindowAccessibility();
