#pragma once

#include <ostream>

namespace zantu::cli {

/// Starts the editor (or, without a display, explains what the program can do headlessly).
int runEditor(int argc, char** argv);

/// What the program does without a display: plays the starter project headlessly for a few seconds and
/// prints what happened. Returns the exit status.
int playStarterHeadless(std::ostream& out);

/// Whether a window system is reachable (an X11 or Wayland display, or a Qt platform chosen by hand).
bool hasDisplay();

} // namespace zantu::cli
