#pragma once

#include "editor/sceneview/PlaySurface.h"
#include "lib/preview/GameSession.h"

namespace zantu::host {

class GameShell;

/// Play inside the editor's scene view: the game shell (game view and status line) over a game session on the
/// editor's project, as the Game Preview window runs it.
class ScenePlaySurface final : public editor::PlaySurface {
public:
    /// Starts the project's active scene; throws the runtime's error when it cannot.
    ScenePlaySurface(const editor::PlaySurfaceSetup& setup, GameSessionOptions options);
    ~ScenePlaySurface() override;

    QWidget* widget() override;
    void setPaused(bool paused) override;
    void setTouchControlsPreview(bool visible) override;

    GameSession& session() { return *m_session; }

private:
    GameShell* m_shell;
    std::unique_ptr<GameSession> m_session;
    double m_lastAnimatorDebugMs = -1;
};

/// The factory the desktop program gives the editor: surfaces with the game windows' systems (scripts, audio,
/// saves).
editor::PlaySurfaceFactory scenePlaySurfaceFactory();

} // namespace zantu::host
