#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zantu::host {

/// The text that starts the message of a start-up failure on the error output.
inline constexpr const char* kStartupFailurePrefix = "error while building Zantu: ";

/// Runs the desktop program: single-instance hand-over, the host, the setup step, the main window with the face
/// the UI chooses, and the event loop until the last window closes. `--no-desktop` starts the editor without
/// the desktop bridge (and without the single-instance service, which exists to feed the bridge). A start-up
/// failure is written to the error output after kStartupFailurePrefix and gives status 1 with no window left.
int runDesktop(int argc, char** argv);

/// The project file a start of `zantu --no-desktop` names: the first argument that is not an option and ends as a
/// project file does, a relative one taken from `workingFolder` (no other instance receives it, so the working
/// folder is the one the user typed it in). None when no argument names one.
std::optional<std::filesystem::path> startProjectArgument(const std::vector<std::string>& arguments,
                                                          const std::filesystem::path& workingFolder);

} // namespace zantu::host
