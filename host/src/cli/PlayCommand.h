#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zantu::cli {

/// `zantu play --headless FILE [--frames N] [--scene ID] [--dump OUT.json] [--input EVENTS.json]`: plays a project
/// without a window at fixed 1/60 s frames (600 frames, ten seconds, unless told), feeding it the scripted input
/// of EVENTS.json (see parseInputScript), prints every runtime message as `LEVEL message` on `out`, and writes the
/// final live scene as JSON to OUT.json when asked. Errors go to `err`. Returns the
/// exit status: 0 after a run, 1 when the project cannot be opened or played, 2 for a bad command line.
int runPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `runPlayCommand` on the standard output and error streams.
int runPlayCommand(const std::vector<std::string>& args);

} // namespace zantu::cli
