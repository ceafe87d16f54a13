#pragma once

#include "lib/build/builderSidecar.h"
#include "lib/core/HostPaths.h"
#include "lib/files/assetFiles.h"
#include "shared/utils/json.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zantu::host {

class HostCommands;

/// What a build needs from the machine. The defaults are the running program's; tests swap in their own.
struct BuildEnvironment {
    /// The program copied into a portable build; empty when it could not be determined.
    std::filesystem::path program;
    /// Where Qt keeps its plugins, for a program that uses Qt's GUI library.
    std::optional<std::filesystem::path> qtPluginFolder;
    /// Environment variables for the script runtime search.
    EnvironmentLookup variable;

    /// The running program's own environment.
    static BuildEnvironment forCurrentProcess();
};

/// The exported form of a project for a game folder.
struct ExportedProject {
    /// The project with every asset's content written to a file and named by a relative `src`.
    Json project;
    /// The length of its asset list.
    std::size_t assetCount = 0;
};

/// Checks that a project can be built: no asset with `missing` true, no script changed outside the editor, and
/// every script compiled without diagnostics (a warning blocks too). Throws the text naming the first asset.
void checkProjectBuildable(const Json& project);

/// Exports a project into a game folder: checks it (checkProjectBuildable), writes each asset's content to
/// {gameFolder}/assets/game/{asset file name} and points its `src` there, strips the editor's source
/// bookkeeping, and keeps scripts as their compiled code only. Throws the first failure's text.
ExportedProject exportProject(const Json& project, const std::filesystem::path& gameFolder);

/// Builds games from BuildRequests {project, options}: the Linux portable game itself, the other targets through
/// the outside builder. Holds no state between builds; several builds may run at once on different threads.
///
/// A Linux build writes {outputDirectory}/{slug}-linux, a folder owned by the build service and marked by its
/// file .zantu-build: the program named after the game, `game/project.json`, `game/build-config.json`,
/// `game/assets/game/...`, the libraries a plain desktop lacks in `lib/` (with Qt's plugins in `plugins/`), and
/// beside it the archive {slug}-linux.tar.gz. An existing folder is replaced only when it carries the marker, and
/// only once the new build is complete.
class BuildService {
public:
    BuildService(HostPaths paths, ProjectCheck check = checkProjectShape,
                 BuildEnvironment environment = BuildEnvironment::forCurrentProcess());

    /// Installs build_project.
    void registerCommands(HostCommands& commands) const;

    /// Runs one build and returns its BuildResult {target, outputPath, includedAssetCount, artifactPaths}.
    /// Throws the text for the user.
    Json build(Json request) const;

private:
    Json buildLinux(Json request) const;
    /// Writes the game, the program and its libraries into `folder`; returns the included asset count.
    std::size_t assembleLinuxGame(const Json& project, const Json& options, const std::filesystem::path& folder,
                                  const std::string& programName) const;

    HostPaths m_paths;
    ProjectCheck m_check;
    BuildEnvironment m_environment;
};

} // namespace zantu::host
