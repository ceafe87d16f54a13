#pragma once

#include "lib/portable/portableGame.h"
#include "lib/preview/GameSession.h"
#include "lib/preview/GameShell.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace zantu::host {

/// The main window of a portable game: no menu, shaped by the game's build options, playing the game straight
/// away in a game shell. Runtime messages go to the error output (and consoleLines()) with the prefix "[Zantu] ".
class PortableGameWindow : public QWidget {
public:
    /// The status line while the game loads.
    static constexpr const char* kLoadingText = "Loading game…";

    explicit PortableGameWindow(GameSessionOptions options = {}, QWidget* parent = nullptr);
    ~PortableGameWindow() override;

    /// Applies the build options' window shape: inner size (no minimum), resizable or fixed, title, fullscreen.
    /// Takes effect when the window is shown.
    void configure(const PortableWindowOptions& options);
    /// Whether configure() made the window fullscreen.
    bool wantsFullscreen() const { return m_fullscreen; }

    /// Starts the game of a portable game record {project, buildOptions}: the logical viewport is the build
    /// options' width × height as they are (the project's own size when they are not numbers). A failure shows
    /// in the status line.
    void boot(const Json& portableGame);

    GameShell& shell() { return *m_shell; }
    GameSession* session() { return m_session.get(); }
    const std::vector<std::string>& consoleLines() const { return m_console; }

private:
    void writeConsole(const std::string& level, const std::string& message);

    GameSessionOptions m_options;
    GameShell* m_shell;
    std::unique_ptr<GameSession> m_session;
    std::vector<std::string> m_console;
    bool m_fullscreen = false;
};

} // namespace zantu::host
