#pragma once

#include "lib/core/DesktopState.h"
#include "lib/core/HostPaths.h"
#include "lib/files/assetFiles.h"
#include "shared/utils/json.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace zantu::host {

class HostCommands;
class HostEvents;
class McpFileWatcher;

/// MCP Live, the host side: the active-project file the editor shares with the `zantu mcp` server, the watcher
/// that reports the server's changes to the editor, and the client configuration.
///
/// While Live is on, the editor's project is written to `mcp/active-project.zantu.json` in the app data folder
/// (folder and file readable by the user alone), and every change of that file by someone else reaches every
/// window as `zantu:mcp-project-changed` {path, project}. The file is watched with the operating system's change
/// notification, with a slow poll of its size and modification time as a fallback, so an idle editor does no work
/// however large the project is. Texts that do not parse or do not pass the project check are ignored, and the
/// host's own writes are recognised by `mcp_last_text`. Everything runs on the main thread.
class McpLiveBridge {
public:
    /// How often the fallback poll looks at the file's size and modification time.
    static constexpr std::chrono::milliseconds kFallbackPollInterval{2000};

    /// `programPath` is the program the MCP client starts (`zantu mcp --project FILE`).
    McpLiveBridge(DesktopState& state, HostEvents& events, HostPaths paths, ProjectCheck check,
                  std::filesystem::path programPath);
    ~McpLiveBridge();
    McpLiveBridge(const McpLiveBridge&) = delete;
    McpLiveBridge& operator=(const McpLiveBridge&) = delete;

    /// Tells every bridge how many tools and resources the `zantu mcp` server offers; the configuration record
    /// then carries them as `serverTables` {tools, resources} for the setup dialog. The server's code lives above
    /// this library, so the program start hands the numbers in.
    static void setServerTables(std::size_t tools, std::size_t resources);

    /// Installs set_mcp_live, sync_mcp_project, get_mcp_live_state and get_mcp_config.
    void registerCommands(HostCommands& commands);

    /// `set_mcp_live`: {active, projectPath}.
    Json setLive(bool enabled, const Json& project);
    /// `sync_mcp_project`: {synced: true, projectPath} after writing; {synced: false} while offline. When the file
    /// holds a change nobody has reported yet, that change is reported first and nothing is written
    /// ({synced: false, projectPath, changedOutside: true}), so an assistant's edit is never overwritten unseen.
    Json sync(const Json& project);
    /// `get_mcp_live_state`: {active, projectPath}.
    Json liveState() const;
    /// `get_mcp_config`: {available, reason, projectPath, serverPath, config}.
    Json config(const Json& project);

    /// The active-project file's path; throws when the app data folder is unknown.
    std::filesystem::path activeProjectPath() const;
    /// How many watchers are running (0 or 1).
    int runningWatchers() const;
    /// Looks at the file now, as a change notification does: reads it and reports a change.
    void checkFileNow();
    /// Runs one turn of the fallback poll now: reads the file only when its stamp moved.
    void pollFileNow();

private:
    friend class McpFileWatcher;

    struct Written {
        std::filesystem::path path;
        std::string text;
    };
    Written writeActiveProject(const Json& project);
    /// Reports the file's text when it is a valid project nobody has reported; returns whether it did.
    bool reportIfChanged(const std::filesystem::path& path, const std::string& text);
    void stopWatcher();

    DesktopState& m_state;
    HostEvents& m_events;
    HostPaths m_paths;
    ProjectCheck m_check;
    std::filesystem::path m_programPath;
    std::unique_ptr<McpFileWatcher> m_watcher;
};

} // namespace zantu::host
