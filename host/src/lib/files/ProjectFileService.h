#pragma once

#include "lib/core/DesktopState.h"
#include "lib/core/HostPaths.h"
#include "lib/files/assetFiles.h"
#include "shared/utils/json.h"

#include <filesystem>
#include <functional>
#include <string>

namespace zantu::host {

class HostCommands;
class HostEvents;

/// Reads and writes project documents on disk for the desktop editor, and keeps the recent-projects list.
///
/// While a project is open every asset carries its content inline as a data URL; on disk the assets of the
/// externalisable types live as files beside the project file, which only names them by a project-relative
/// `sourcePath`. Saving moves content out into those files and writes the project file atomically; opening and
/// reimporting read it back in (hydration). The service works on the JSON form of the document and keeps every
/// key it does not handle untouched. All methods throw std::runtime_error whose message is the user-facing text.
class ProjectFileService {
public:
    /// `check` is applied to every document read or written; it defaults to the host's shape check.
    ProjectFileService(DesktopState& state, HostEvents& events, HostPaths paths,
                       ProjectCheck check = checkProjectShape);

    /// Installs current_project_path, open_project_file, open_recent_project, get_recent_projects,
    /// remember_recent_project, consume_opened_project, save_project_file and reimport_project_assets.
    void registerCommands(HostCommands& commands);

    /// Applies the project check.
    void checkProject(const Json& project) const;

    /// Reads, parses, checks and hydrates a project file.
    Json readProjectFile(const std::filesystem::path& path) const;

    /// Refreshes every external asset (one with a text `sourcePath`) from its file: `src` as a data URL, `size`,
    /// `sourceModifiedAt`, `sourceChanged`, `missing` and, for text types, `sourceText`.
    Json hydrate(Json project, const std::filesystem::path& projectFile) const;

    /// The project file the editor works on, as text, or null.
    Json currentProjectPath() const;

    /// Opens a project file: the file result {path, project}.
    Json open(const std::string& projectPath);

    /// Opens a project file that is in the recent list.
    Json openRecent(const std::string& projectPath);

    /// The recent list with project ids filled in from the project files.
    Json recentProjects() const;

    /// Puts a project first in the recent list and writes the list.
    void remember(const std::string& projectPath, const Json& project, const Json& preview);

    /// Takes the project opened from the command line or by a second launch: the file result, or null. When the
    /// command line's project could not be opened, fails once with the reason.
    Json consumeOpenedProject();

    /// Saves a project: asset content goes to files beside it (only those whose content differs from the file),
    /// then the project file is replaced atomically. Returns the file result with the document as the editor
    /// should now hold it. A save the loader could not read back (an asset or project file above the read limit)
    /// is refused before anything is written. `beforeWrite`, when given, runs before the first file is written
    /// and again just before the project file replaces the old one; when it throws, the save stops there.
    Json save(const std::string& projectPath, Json project, const std::function<void()>& beforeWrite = {});

    /// Re-reads every external asset of a project from beside the current project file; writes nothing.
    Json reimport(Json project);

    /// Opens a project named on the command line or by a second launch, stores it for consume_opened_project
    /// and announces it to every window. A path that is not a supported project path is ignored.
    void openFromPath(const std::filesystem::path& path);

    /// The folders the service uses.
    const HostPaths& paths() const { return m_paths; }

private:
    void externaliseAsset(Json& asset, const std::filesystem::path& savePath) const;

    DesktopState& m_state;
    HostEvents& m_events;
    HostPaths m_paths;
    ProjectCheck m_check;
};

} // namespace zantu::host
