#pragma once

#include "lib/preview/GameSceneDrawer.h"
#include "lib/preview/GameView.h"
#include "runtime/core/GameRuntime.h"
#include "shared/types/project.h"

#include <functional>
#include <memory>
#include <string>

namespace zantu::host {

/// The runtime systems of a game window: the runtime's own (physics, input, animation) plus the script system.
runtime::RuntimeSystemFactories gameWindowSystems();

/// How a game run reports and draws.
struct GameSessionOptions {
    /// Put before every runtime message ("[Zantu Preview] ", "[Zantu] ").
    std::string logPrefix;
    /// Receives every runtime message, already prefixed.
    std::function<void(runtime::RuntimeLogLevel, const std::string&)> log;
    /// When set, receives every runtime message (already prefixed) with the script line it comes from, in
    /// place of `log`.
    std::function<void(runtime::RuntimeLogLevel, const std::string&,
                       const std::optional<runtime::ScriptSourceLocation>&)>
        logAt;
    /// Receives every animator's state after each scene load and unpaused frame.
    std::function<void(const runtime::AnimatorSnapshots&)> animatorDebug;
    /// Receives the message of a failed full render ("Render failed" when it had none).
    std::function<void(const std::string&)> renderFailed;
    /// Receives the renderer's warnings, already prefixed ("Unable to load font asset Title.ttf").
    std::function<void(const std::string&)> warn;
    /// Makes the scene drawer once the view's GL device exists.
    GameSceneDrawerFactory drawers = defaultGameSceneDrawerFactory();
    /// The runtime's systems; empty makers give the runtime's own (and no scripts).
    runtime::RuntimeSystemFactories systems = gameWindowSystems();
};

/// One run of a game in a game view: a GameRuntime on its own copy of the project, started on the view (whose
/// events feed the runtime's input manager), advanced at each of the view's frames, and drawn through a scene
/// drawer that follows each frame with a patch or, after scene loads and changes a patch cannot follow, a
/// full render. Destroying the session stops the game and frees what it drew with.
class GameSession final : public GameViewClient {
public:
    /// Prepares a run of the project's active (else first) scene at a logical size. Throws the runtime's
    /// error when the project has no such scene.
    GameSession(GameView& view, ProjectPtr project, Vector2 logicalSize, GameSessionOptions options);
    ~GameSession() override;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// Starts the game on the view; the first full render and frame follow at the view's next paint.
    void start();
    /// Stops the game; the view keeps its last picture until the session goes.
    void stop();
    /// Freezes or continues the game.
    void pause();
    void resume();
    bool paused() const;
    /// Shows or hides the on-screen touch controls without a touch.
    void setTouchControlsPreview(bool visible);

    runtime::GameRuntime& runtime() { return *m_runtime; }
    const ProjectData& project() const { return *m_project; }
    Vector2 logicalSize() const { return m_logicalSize; }
    /// Whether the first full render is still to come.
    bool booting() const { return m_booting; }

    // GameViewClient
    void renderFrame(double timestampMs, gfx::Canvas& canvas, const gfx::FrameTarget& target) override;
    void releaseGraphics() override;

private:
    void onFrame(const SceneData& scene, double deltaSeconds);
    void onSceneLoaded(const SceneData& scene);
    void fullRender(const SceneData& scene);
    void reportRenderFailure(const std::string& message);

    GameView& m_view;
    ProjectPtr m_project;
    Vector2 m_logicalSize;
    GameSessionOptions m_options;
    std::unique_ptr<runtime::GameRuntime> m_runtime;
    std::unique_ptr<GameSceneDrawer> m_drawer;
    /// The resolution the drawer was made for; a target at another one (the window moved to another screen)
    /// gets a new drawer.
    float m_drawerResolution = 0;
    bool m_booting = true;
    bool m_rendering = false;
    bool m_needsFullRender = false;
    /// Whether the view shows the pointing hand over a UI button.
    bool m_pointingHand = false;
};

} // namespace zantu::host
