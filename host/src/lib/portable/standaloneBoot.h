#pragma once

#include "lib/app/Host.h"

#include <filesystem>

namespace zantu::host {

/// The folder of the running executable: the target of /proc/self/exe, else the folder of `argv0`.
std::filesystem::path executableFolder(const char* argv0);

/// Whether a program in this folder starts as a portable game: the folder `game` beside it holds both
/// project.json and build-config.json as files.
bool bootsPortableGame(const std::filesystem::path& executableFolder);

/// The host's options in portable mode: the given folders, and the portable game loader with its path checks.
HostOptions portableHostOptions(HostPaths paths);

/// Runs the program as a portable game: no single-instance service, the game loaded from the folder `game`
/// beside the executable, the main window shaped by its build options and the game playing in it until the
/// window closes. A load failure writes "error while building Zantu: " and its text to the error output and
/// gives status 1 with no window left.
int runPortableGame(int argc, char** argv);

} // namespace zantu::host
