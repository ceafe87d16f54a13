#pragma once

#include "lib/commands/HostCommands.h"
#include "lib/commands/HostEvents.h"
#include "lib/preview/GameSession.h"
#include "lib/preview/GameShell.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zantu::host {

/// The Game Preview window's face: plays the project the editor sent with open_game_preview in a game shell,
/// and follows the host's preview events: a reload starts the stored project afresh, a control event pauses or
/// resumes it, and the touch-controls event shows or hides the on-screen controls. Runtime messages go to the
/// preview's console (the error output, and consoleLines()) with the prefix "[Zantu Preview] ", and to the main
/// window as "zantu:preview-message" events with their script locations, for the editor's console.
///
/// It boots (one reload) once the event loop runs after construction, and deletes itself when closed.
class GamePreviewWindow : public QWidget {
public:
    /// The status line while a game loads.
    static constexpr const char* kLoadingText = "Loading Game Preview…";
    /// Put before every runtime message on the error output.
    static constexpr const char* kLogPrefix = "[Zantu Preview] ";

    GamePreviewWindow(HostCommands& commands, HostEvents& events, GameSessionOptions options = {});
    ~GamePreviewWindow() override;

    /// Discards the running game and starts the stored preview project's active scene. Reloads are chained: one
    /// asked for while another runs starts when it has finished. A failure shows in the status line.
    void reload();

    GameShell& shell() { return *m_shell; }
    /// The running game, or null between games and after a failed reload.
    GameSession* session() { return m_session.get(); }
    /// Reloads finished so far (successful or not).
    int reloadsDone() const { return m_reloadsDone; }
    /// Every console line written so far, as "level: message".
    const std::vector<std::string>& consoleLines() const { return m_console; }

private:
    void runReload();
    void tearDown();
    void writeConsole(runtime::RuntimeLogLevel level, const std::string& message,
                      const std::optional<runtime::ScriptSourceLocation>& at = std::nullopt);

    HostCommands& m_commands;
    HostEvents& m_events;
    GameSessionOptions m_options;
    GameShell* m_shell;
    std::unique_ptr<GameSession> m_session;
    std::vector<HostEvents::ListenerId> m_listeners;
    std::vector<std::string> m_console;
    bool m_reloading = false;
    bool m_reloadQueued = false;
    int m_reloadsDone = 0;
};

} // namespace zantu::host
