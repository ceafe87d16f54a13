#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zantu::cli {

/// `zantu compile FILE`: compiles every script asset of a project and prints `name: ok` or its diagnostics, one
/// script after another. Returns 0 when every script compiled cleanly, 1 when any has errors or the project cannot
/// be opened, 2 for a bad command line.
int runCompileCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zantu::cli
