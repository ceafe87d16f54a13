#pragma once

#include "editor/store/EditorHost.h"

#include <functional>
#include <string>

namespace zantu::editor {

/// The editor's view of the desktop bridge (`zantuDesktop`): the operations the shell and the launcher call,
/// and the host events they listen to. The desktop program implements it over its bridge; tests use a fake.
/// Without the desktop program there is no bridge and the shell works from the local workspace alone.
///
/// Every call answers exactly once on the UI thread. A file result is {path, project}, already through the
/// bridge's post-open step.
class EditorBridge {
public:
    /// Removes the listener it was returned for.
    using Unsubscribe = std::function<void()>;

    virtual ~EditorBridge() = default;

    /// "linux", "win32" or "darwin".
    virtual std::string platform() const = 0;

    /// Asks for a project file and opens it: the file result, or Cancelled.
    virtual void openProjectFile(HostCallback done) = 0;
    /// Opens a project of the recent list: the file result.
    virtual void openRecentProject(const std::string& path, HostCallback done) = 0;
    /// The recent projects list (JSON entries {path, projectId, name, lastOpenedAt, preview}).
    virtual void getRecentProjects(HostCallback done) = 0;
    /// The project named on the command line: the file result, or null when there is none.
    virtual void consumeOpenedProject(HostCallback done) = 0;

    /// Plays a project in the Game Preview window.
    virtual void openGamePreview(const ProjectPtr& project, HostCallback done) = 0;
    /// Pauses or resumes the Game Preview.
    virtual void setGamePreviewPaused(bool paused, HostCallback done) = 0;
    /// Closes the Game Preview.
    virtual void closeGamePreview(HostCallback done) = 0;
    /// Shows or hides the Game Preview's on-screen touch controls without a touch (the host keeps the flag for
    /// later previews too). Bridges without a Game Preview ignore it.
    virtual void setGamePreviewTouchControls(bool visible, HostCallback done) {
        (void)visible;
        (void)done;
    }

    /// Calls `listener` with each file result the host announces (a second launch opened a project).
    virtual Unsubscribe onProjectFileOpened(std::function<void(const Json& fileResult)> listener) = 0;
    /// Calls `listener` now with the Game Preview's state and again on every change ("playing", "paused",
    /// "closed").
    virtual Unsubscribe onGamePreviewState(std::function<void(const std::string& state)> listener) = 0;
    /// Calls `listener` with each application menu command id.
    virtual Unsubscribe onMenuCommand(std::function<void(const std::string& commandId)> listener) = 0;
    /// Sends a menu command id to every menu listener (the application menu's items call this).
    virtual void forwardMenuCommand(const std::string& commandId) = 0;
};

} // namespace zantu::editor
