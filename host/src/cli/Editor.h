#pragma once

namespace zantu::cli {

/// Starts the editor (or, without a display, explains what the program can do headlessly).
int runEditor(int argc, char** argv);

/// Whether a window system is reachable (an X11 or Wayland display, or a Qt platform chosen by hand).
bool hasDisplay();

} // namespace zantu::cli
