#pragma once

#include "lib/app/HostWindows.h"
#include "lib/commands/HostCommands.h"
#include "lib/commands/HostEvents.h"
#include "lib/core/DesktopState.h"
#include "lib/files/assetFiles.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>


namespace zantu::host {

/// The host side of the Game Preview: the commands open_game_preview, get_game_preview_project,
/// set_game_preview_paused, set_game_preview_touch_controls, get_game_preview_touch_controls and
/// close_game_preview, and the `game-preview` window's creation, reuse and closing.
///
/// The only open flag is whether the window exists. open_game_preview may run on a pool thread; its window
/// work, and the "playing" report after it, run on the main thread in the order asked, and the command answers
/// once the window exists, or with the reason it could not be made. Closing the window by
/// any means reports "closed" through the host's window-destroyed handler.
class GamePreviewService {
public:
    /// Makes the preview window's face (shown and sized by the service, deleted on close).
    using WindowFactory = std::function<QWidget*(HostCommands& commands, HostEvents& events)>;

    GamePreviewService(DesktopState& state, HostEvents& events, HostWindows& windows, ProjectCheck check);
    /// Deletes the preview window it made when that is still open.
    ~GamePreviewService();
    GamePreviewService(const GamePreviewService&) = delete;
    GamePreviewService& operator=(const GamePreviewService&) = delete;

    /// Installs the preview commands.
    void registerCommands(HostCommands& commands);

    /// Replaces the window face (tests use a plain widget where no GL is available).
    void setWindowFactory(WindowFactory factory);

private:
    Json open(Json project);
    void openWindow(int width, int height, const std::string& title);
    void setPaused(bool paused);
    void setTouchControls(bool visible);
    void close();

    DesktopState& m_state;
    HostEvents& m_events;
    HostWindows& m_windows;
    ProjectCheck m_check;
    HostCommands* m_commands = nullptr;
    WindowFactory m_factory;
    /// The last window it made.
    QPointer<QWidget> m_window;
    /// Lives on the main thread: window work from pool threads is posted to it.
    std::unique_ptr<QObject> m_context;
};

} // namespace zantu::host
