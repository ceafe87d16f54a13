#pragma once

#include "lib/app/HostWindows.h"
#include "lib/commands/HostCommands.h"
#include "lib/commands/HostEvents.h"
#include "lib/core/DesktopState.h"
#include "lib/core/HostPaths.h"
#include "lib/files/ProjectFileService.h"
#include "lib/instance/SingleInstance.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zantu::host {

class GamePreviewService;
class McpLiveBridge;

/// Loads the portable game of a portable game folder: the record {project, buildOptions}. Throws the text that
/// aborts start-up.
using PortableGameLoader = std::function<Json(const HostPaths& paths)>;

/// How a Host is put together. The defaults are the real program's; tests swap folders and seams.
struct HostOptions {
    /// The per-user and program folders.
    HostPaths paths;
    /// The project check applied to every document read or written (the document model may supply a fuller one).
    ProjectCheck projectCheck = checkProjectShape;
    /// The portable game loader; the default refuses, as this build cannot play portable games yet.
    PortableGameLoader loadPortableGame;
    /// What desktop_platform answers.
    std::string platform = "linux";
};

/// Whether a folder holds a portable game: both project.json and build-config.json as files.
bool isPortableGameFolder(const std::filesystem::path& folder);

/// The desktop host: the shared state, the command dispatcher with every command registered, the event bus,
/// the window registry and the project file service, plus the start-up steps that use them.
class Host {
public:
    /// Builds the host and registers its commands and its window-event handler. Needs a QCoreApplication.
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// The single shared state record.
    DesktopState& state() { return m_state; }
    /// The command dispatcher.
    HostCommands& commands() { return m_commands; }
    /// The event bus.
    HostEvents& events() { return m_events; }
    /// The window registry.
    HostWindows& windows() { return m_windows; }
    /// The project file service.
    ProjectFileService& projectFiles() { return m_projectFiles; }
    /// The Game Preview's commands and window.
    GamePreviewService& preview() { return *m_preview; }
    /// The folders in use.
    const HostPaths& paths() const { return m_options.paths; }

    /// Whether the program runs as a portable game (decided from the portable game folder).
    bool isPortable() const;

    /// The setup step, run once after the main window exists: loads a portable game, or opens the first
    /// supported project path among the process arguments. Throws the text that aborts start-up.
    void setup(const std::vector<std::string>& arguments);

    /// The second-launch handler: opens the first supported project path of the request; failures are dropped.
    void handleSecondLaunch(const LaunchRequest& request);

private:
    void registerCommands();
    void openFirstProjectArgument(const std::vector<std::string>& arguments);

    HostOptions m_options;
    DesktopState m_state;
    HostEvents m_events;
    HostWindows m_windows;
    ProjectFileService m_projectFiles;
    // Destroyed after the commands, whose pool threads may still post window work to it.
    std::unique_ptr<GamePreviewService> m_preview;
    // MCP Live: the active-project file, its watcher and the client configuration.
    std::unique_ptr<McpLiveBridge> m_mcpLive;
    // Declared last so it is destroyed first: pool threads may still be inside handlers using the members above.
    HostCommands m_commands;
};

} // namespace zantu::host
