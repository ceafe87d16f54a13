#pragma once

#include "runtime/core/RuntimeEntity.h"
#include "runtime/core/RuntimeSystems.h"
#include "runtime/core/RuntimeTime.h"
#include "runtime/ui/UILayerModel.h"
#include "shared/types/project.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zantu {
class LiveScene;
}

namespace zantu::runtime {

class AudioMixer;
class SaveStore;

/// What the host hears from a running game.
struct GameRuntimeCallbacks {
    /// Required: the scene to draw (valid until the callback returns) and the frame's scaled delta in
    /// seconds. Called after each unpaused frame, and with 0 right after each scene is initialised.
    std::function<void(const SceneData& scene, double deltaSeconds)> onFrame;
    /// A scene was initialised; called before that scene's first `onFrame`.
    std::function<void(const SceneData& scene)> onSceneLoaded;
    /// Every animator's state, after each scene load and once per unpaused frame.
    std::function<void(const AnimatorSnapshots& snapshots)> onAnimatorDebug;
    /// The focused UI button (or none) and whether it is being submitted this frame.
    std::function<void(const std::optional<std::string>& focusedId, bool submitting)> onUIFocusChanged;
    /// Every runtime message.
    RuntimeLog onLog;
    /// Every pointer event while the game runs, in viewport pixels, for the UI layer's buttons (the primary
    /// mouse button, touches and pens; other mouse buttons are left out).
    std::function<void(UIPointerPhase phase, zantu::Vector2 position, int pointerId, bool touch)> onUIPointer;
};

/// How a runtime is set up beyond the project.
struct GameRuntimeOptions {
    /// The fixed logical game resolution when the game surface is scaled to its window (Game Preview and
    /// exported games); none in the editor's Play Mode.
    std::optional<zantu::Vector2> viewport;
    /// The host's clock in milliseconds; a steady clock when empty. Frame time stamps are on this clock.
    std::function<double()> clock;
    /// The runtime's systems; empty makers give do-nothing systems.
    RuntimeSystemFactories systems;
};

/// Plays one project: a private copy of the project and of the current scene, advanced one frame at a time
/// by the host's frame callback.
///
/// The host owns the clock and the display loop: after `start` it calls `frame` with a time stamp whenever
/// `frameRequested()` is true (every display refresh in a window, at fixed 1000/60 ms steps headless). Each
/// frame runs input, a queued scene switch, UI focus, the clock, timers, one deferred physics rebuild when
/// the structure changed, then (unless paused) scripts, animation, dialogue, up to four fixed physics steps
/// of 1/60 s, and hands the host an interpolated scene to draw.
///
/// Entity views handed out by the runtime must not outlive it.
class GameRuntime {
public:
    /// The fixed step, 1/60 s.
    static constexpr double kFixedDeltaSeconds = RuntimeTime::kFixedDeltaTime;
    /// A longer frame (a stall, a hidden window) counts as this long.
    static constexpr double kMaxFrameMilliseconds = 33.333;
    /// At most this many fixed steps per frame; excess time is dropped.
    static constexpr int kMaxFixedSteps = 4;

    /// Copies the project and the scene with this id. Nothing runs yet. Throws RuntimeError
    /// "Runtime scene {sceneId} was not found".
    GameRuntime(const ProjectData& project, const std::string& sceneId, GameRuntimeCallbacks callbacks,
                GameRuntimeOptions options = {});
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    /// Starts playing on a surface (none in headless runs): input attached, the first scene initialised,
    /// the first frame requested. Ignored when already running, and after `stop` (a stopped runtime is not
    /// restarted). The surface must outlive the runtime's play.
    void start(InputTarget* target = nullptr);
    /// Forces the on-screen touch controls to show, or stops forcing them.
    void setTouchControlsPreview(bool visible);
    /// Freezes the game (focus navigation, unscaled timers and the clock still advance).
    void pause();
    /// Continues a paused game; the paused interval is not counted as frame time.
    void resume();
    /// Ends play: scripts get `onDisable` and `onDestroy`, audio and physics are dropped, input detached.
    void stop();

    bool running() const { return m_running; }
    bool paused() const { return m_paused; }
    /// Whether the host should call `frame` again (set by `start` and by every frame while running).
    bool frameRequested() const { return m_frameRequested; }

    /// The live scene.
    const SceneData& getScene() const;
    LiveScene& liveScene() { return *m_scene; }
    const ProjectData& project() const { return m_project; }
    RuntimeTime& time() { return m_time; }
    const RuntimeTime& time() const { return m_time; }
    /// The run's save store and mixer, made by `start` and kept across scene switches; null before.
    SaveStore* saveStore() { return m_save.get(); }
    AudioMixer* mixer() { return m_mixer.get(); }

    /// Queues a switch to the scene with this name or id; it happens at the start of the next frame.
    void loadScene(std::string nameOrId);
    /// Queues a fresh copy of the current scene, as authored.
    void reloadScene();
    /// A UI button interaction from the renderer: "click", "pointerenter", "pointerexit", "focus" or "blur".
    void dispatchUIEvent(const std::string& entityId, const std::string& type);

    /// Runs one frame for a time stamp in milliseconds on the host's clock. Ignored when not running.
    void frame(double timestampMs);

    /// A view of an entity of the live scene, acting for a script component when `ownerId` is given.
    RuntimeEntity entity(const std::string& entityId, std::optional<std::string> ownerId = std::nullopt);
    /// A pointer position in viewport pixels converted to world space through the primary camera.
    zantu::Vector2 mouseToWorld(zantu::Vector2 pointer) const;

    /// The dialogue system and focus navigation of the current scene (valid while it plays).
    RuntimeDialogue& dialogue() { return *m_dialogue; }
    RuntimeUIFocus& uiFocus() { return *m_uiFocus; }

    /// Whether a structural change waits for the physics rebuild of the next frame.
    bool structureDirty() const { return m_structureDirty; }
    /// Scaled seconds not yet consumed by fixed steps.
    double fixedAccumulator() const { return m_fixedAccumulator; }

private:
    struct Captured {
        EntityPtr entity;
        std::size_t index = 0;
        zantu::Vector2 position;
        double rotation = 0;
    };

    double now() const;
    void log(RuntimeLogLevel level, const std::string& message);
    template <class F> void guarded(F&& step);
    void initialiseScene();
    void teardownScene();
    void switchScene();
    void capturePhysicsTransforms();
    const SceneData& interpolatedScene();
    void markStructureChanged() { m_structureDirty = true; }
    /// Sends a UI event from focus navigation to the scripts, then to the dialogue system.
    void deliverUIEvent(const std::string& entityId, const std::string& type);

    GameRuntimeCallbacks m_callbacks;
    GameRuntimeOptions m_options;
    ProjectData m_project;
    /// One per run: they outlive every scene's systems, which point at them.
    std::unique_ptr<SaveStore> m_save;
    std::unique_ptr<AudioMixer> m_mixer;
    std::shared_ptr<LiveScene> m_scene;
    std::unique_ptr<RuntimeInput> m_input;
    std::unique_ptr<RuntimePhysics> m_physics;
    std::unique_ptr<RuntimeScripts> m_scripts;
    std::unique_ptr<RuntimeAnimations> m_animations;
    /// Sends the animation system's event markers on to the scripts of the scene.
    std::unique_ptr<AnimationCallbacks> m_animationEvents;
    std::unique_ptr<RuntimeAudio> m_audio;
    std::unique_ptr<RuntimeDialogue> m_dialogue;
    std::unique_ptr<RuntimeUIFocus> m_uiFocus;
    std::shared_ptr<const RuntimeEntityHooks> m_hooks;
    InputTarget* m_target = nullptr;

    bool m_frameRequested = false;
    double m_lastTimestamp = 0;
    bool m_running = false;
    bool m_paused = false;
    bool m_stopped = false;
    bool m_structureDirty = false;
    std::optional<std::string> m_pendingScene;
    double m_fixedAccumulator = 0;
    std::vector<Captured> m_captured;
    RuntimeTime m_time;

    /// The scene handed to `onFrame` when some bodies are drawn between steps; reset after each frame.
    SceneData m_interpolated;
};

} // namespace zantu::runtime
