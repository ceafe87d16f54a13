#pragma once

#include "lib/bridge/NativeDialogs.h"
#include "lib/bridge/PathMemory.h"
#include "lib/commands/HostCommands.h"
#include "lib/commands/HostEvents.h"
#include "shared/utils/json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace zantu::host {

/// Steps of the bridge that belong to the editor's document model; each has a harmless default until the
/// editor supplies its own.
struct BridgeHooks {
    /// The post-open step: gets a file result {path, project} and answers it with the project adjusted (the
    /// untitled rename and the recompiling of changed scripts). Default: the file result unchanged.
    std::function<void(Json fileResult, HostCommands::Reply done)> postOpen;
    /// Builds the project preview stored in the recent list; may throw. Default: no preview (null).
    std::function<Json(const Json& project)> buildPreview;
};

/// The default file name the save dialog offers for a project: its name reduced to a–z, 0–9 and "-", then
/// ".zantu" ("My Game!" gives "my-game.zantu"; no usable name gives "game.zantu").
std::string defaultProjectFileName(const Json& project);

/// The UI's side of the desktop host (`zantuDesktop`): wraps every host command the editor uses, remembers
/// which file each project belongs to, runs the post-open and remember steps after opens and saves, and passes
/// host events on to the editor's listeners.
///
/// Every answer arrives later on the main thread through the reply function, never inside the call. At most one
/// save runs at a time: a save requested while one is in flight gets that save's result.
class DesktopBridge {
public:
    /// Receives the answer of a bridge call: a JSON value (null for "cancelled" or "nothing") or an error text.
    using Reply = HostCommands::Reply;
    /// Removes the listener it was returned for; safe to call more than once or after the bridge is gone.
    using Unsubscribe = std::function<void()>;

    /// The title of the save dialog.
    static constexpr const char* kSaveDialogTitle = "Save Zantu Project";
    /// The title of the open dialog.
    static constexpr const char* kOpenDialogTitle = "Open Zantu Project";
    /// The title of the build folder dialog.
    static constexpr const char* kBuildDirectoryDialogTitle = "Choose build output directory";

    /// The bridge of one window; `dialogs` must outlive it.
    DesktopBridge(HostCommands& commands, HostEvents& events, NativeDialogs& dialogs, PathMemory pathMemory,
                  BridgeHooks hooks = {}, std::string windowLabel = kMainWindowLabel);
    ~DesktopBridge();
    DesktopBridge(const DesktopBridge&) = delete;
    DesktopBridge& operator=(const DesktopBridge&) = delete;

    /// Installs the bridge: learns the current path, listens for the host events and learns the platform.
    /// `done` gets null once the bridge is ready, or the error that stopped it.
    void install(Reply done);

    /// Whether install() has finished successfully.
    bool isInstalled() const { return m_installed; }
    /// "linux", "win32" or "darwin", once installed.
    const std::string& platform() const { return m_platform; }
    /// The file the bridge last opened or saved, if any.
    const std::optional<std::string>& currentPath() const { return m_currentPath; }
    /// The id of the project in that file, if it has one.
    const std::optional<std::string>& currentProjectId() const { return m_currentProjectId; }
    /// "playing", "paused" or "closed".
    const std::string& lastPreviewState() const { return m_lastPreviewState; }

    /// Asks for a build output folder: its path, or null when cancelled.
    void selectBuildDirectory(Reply reply);
    /// Runs a build request: the build result.
    void buildProject(Json request, Reply reply);
    /// Asks for a project file and opens it: the file result, or null when cancelled.
    void openProjectFile(Reply reply);
    /// Opens a project of the recent list: the file result.
    void openRecentProject(const std::string& projectPath, Reply reply);
    /// The recent projects list.
    void getRecentProjects(Reply reply);
    /// The project opened from the command line or a second launch: the file result, or null.
    void consumeOpenedProject(Reply reply);
    /// Saves a project to its own file, asking for one when it has none or `saveAs` is set: the file result, or
    /// null when the dialog was cancelled.
    void saveProjectFile(Json project, bool saveAs, Reply reply);
    /// Re-reads a project's external assets: the file result.
    void reimportProjectAssets(Json project, Reply reply);
    /// The MCP client configuration for a project (or null).
    void getMcpConfig(Json project, Reply reply);
    /// Turns MCP Live on or off: {active, projectPath}.
    void setMcpLive(bool enabled, Json project, Reply reply);
    /// Pushes the project to the MCP active-project file: {synced, ...}.
    void syncMcpProject(Json project, Reply reply);
    /// {active, projectPath} of MCP Live.
    void getMcpLiveState(Reply reply);
    /// Plays a project in the Game Preview window.
    void openGamePreview(Json project, Reply reply);
    /// Pauses or resumes the Game Preview.
    void setGamePreviewPaused(bool paused, Reply reply);
    /// Shows or hides the Game Preview's touch controls.
    void setGamePreviewTouchControls(bool visible, Reply reply);
    /// Closes the Game Preview.
    void closeGamePreview(Reply reply);

    /// Calls `listener` now with the last preview state and again whenever it changes.
    Unsubscribe onGamePreviewState(std::function<void(const std::string& state)> listener);
    /// Calls `listener` with each project the MCP server changed ({path, project}).
    Unsubscribe onMcpProjectChanged(std::function<void(const Json& payload)> listener);
    /// Calls `listener` with each file result the host announces, after the post-open and remember steps.
    Unsubscribe onProjectFileOpened(std::function<void(const Json& fileResult)> listener);
    /// Calls `listener` with each native menu command id.
    Unsubscribe onMenuCommand(std::function<void(const std::string& commandId)> listener);
    /// Passes a native menu command id to every menu listener (the application menu calls this).
    void forwardMenuCommand(const std::string& commandId);

private:
    struct Listeners;
    struct PendingSave;

    template <typename Map, typename Listener>
    static Unsubscribe subscribe(const std::shared_ptr<Listeners>& listeners, Map& map, Listener listener);

    void callCommand(const char* name, Json arguments, Reply reply);
    void post(std::function<void()> work);
    void postOpen(const CommandResult& received, Reply reply);
    void finishOpen(const CommandResult& received, Reply reply);
    void adopt(const Json& fileResult, const std::optional<std::string>& fallbackId);
    void rememberStep(const Json& fileResult, std::function<void(std::optional<std::string> error)> done);
    void finishSave(const std::shared_ptr<PendingSave>& save, const CommandResult& result);
    void onProjectFileOpenedEvent(const Json& payload);

    HostCommands& m_commands;
    HostEvents& m_events;
    NativeDialogs& m_dialogs;
    PathMemory m_pathMemory;
    BridgeHooks m_hooks;
    std::string m_windowLabel;

    std::unique_ptr<QObject> m_context;
    std::shared_ptr<Listeners> m_listeners;
    std::vector<HostEvents::ListenerId> m_eventRegistrations;
    std::shared_ptr<PendingSave> m_saveInFlight;

    bool m_installed = false;
    std::string m_platform;
    std::optional<std::string> m_currentPath;
    std::optional<std::string> m_currentProjectId;
    std::string m_lastPreviewState = "closed";
};

} // namespace zantu::host
