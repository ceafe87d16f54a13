#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zantu::cli {

/// `zantu build FILE --target T --out DIR [--app-name N] [--width W --height H] [--fullscreen]`: opens the
/// project the way the editor does (scripts compiled from their source), runs the build service with the build
/// window's defaults for every option not given, and prints the BuildResult as JSON. A failed build prints its
/// text on `err` and returns 1; a bad command line prints the usage and returns 2.
int runBuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zantu::cli
