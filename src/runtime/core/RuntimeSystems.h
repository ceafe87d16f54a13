#pragma once

#include "physics/PhysicsWorld.h"
#include "runtime/animation/AnimationSystem.h"
#include "runtime/input/InputManager.h"
#include "shared/types/input.h"
#include "shared/types/project.h"
#include "shared/types/vector2.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zantu {
class LiveScene;
}

namespace zantu::runtime {

class RuntimeTime;
class SaveStore;
class SaveStorageBackend;
class AudioMixer;

/// The level of a runtime message: "info", "warning" or "error".
enum class RuntimeLogLevel { Info, Warning, Error };

/// The level's word as hosts print it.
std::string_view logLevelName(RuntimeLogLevel level);

/// Where in a script a message comes from.
struct ScriptSourceLocation {
    std::string assetId;
    std::string file;
    int line = 0;
    int column = 0;
    std::optional<std::string> method;
    std::optional<std::string> stack;
};

/// The runtime's message sink.
using RuntimeLog = std::function<void(RuntimeLogLevel, const std::string&, const std::optional<ScriptSourceLocation>&)>;

/// Every animator's snapshot, one per entity with an enabled Animator.
using AnimatorSnapshots = std::vector<AnimatorSnapshot>;

// Each system below is one per scene load unless said otherwise. The runtime only talks to these small
// interfaces, so a host or a test can plug in its own, and a missing system is a do-nothing one.

/// The rigid-body simulation of one scene.
class RuntimePhysics {
public:
    virtual ~RuntimePhysics() = default;
    /// Drops every body and makes new ones for the scene's entities.
    virtual void rebuild(LiveScene& scene) = 0;
    /// One simulation step; writes moved bodies back into the scene's Transform records.
    virtual void step(LiveScene& scene, double milliseconds) = 0;
    virtual void setVelocity(std::string_view entityId, zantu::Vector2 velocity) = 0;
    virtual zantu::Vector2 getVelocity(std::string_view entityId) const = 0;
    /// Moves a movable body; false when the entity has none (or a static one).
    virtual bool teleport(std::string_view entityId, zantu::Vector2 worldPosition) = 0;
    virtual void destroy() = 0;
    /// The simulation behind scene queries (ray casts, overlaps), or null when there is none.
    virtual PhysicsWorld* world() { return nullptr; }
};

/// Keyboard, pointer, touch and gamepad state. One per runtime, kept across scene loads.
class RuntimeInput {
public:
    virtual ~RuntimeInput() = default;
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    virtual void setViewport(std::optional<zantu::Vector2> viewport) = 0;
    virtual void attach(InputTarget& target) = 0;
    virtual void detach() = 0;
    virtual void setWorldPositionResolver(std::function<zantu::Vector2(zantu::Vector2)> resolver) = 0;
    virtual void setTouchControlsPreview(bool visible) = 0;
    /// The input state scripts read, or null when there is none.
    virtual InputManager* manager() { return nullptr; }
};

/// The scripts of one scene, their timers and listeners.
class RuntimeScripts {
public:
    virtual ~RuntimeScripts() = default;
    /// Creates every script: `awake`, `onEnable` when enabled, `start`.
    virtual void start() = 0;
    virtual void advanceTimers(double scaledSeconds, double unscaledSeconds) = 0;
    virtual void update(double seconds) = 0;
    virtual void fixedUpdate(double seconds) = 0;
    /// Drops event buses, timers, listeners and callbacks owned by the scripts of these entities.
    virtual void entitiesDestroyed(const std::unordered_set<std::string>& entityIds) = 0;
    virtual void dispatchUIEvent(const std::string& entityId, const std::string& type) = 0;
    virtual void onCollisionEnter(const CollisionEvent& event) = 0;
    virtual void onCollisionStay(const CollisionEvent& event) = 0;
    virtual void onCollisionExit(const CollisionEvent& event) = 0;
    /// Whether the collision events this entity receives can reach anything (an active script with a collision
    /// or trigger hook). Physics builds no stay events for receivers that are not heard.
    virtual bool hearsCollisions(const std::string& entityId) const {
        (void)entityId;
        return true;
    }
    /// Whether any entity's collision events may reach something; false lets physics skip stay events entirely.
    virtual bool hearsAnyCollisions() const { return true; }
    /// Playback of the entity crossed an animation event marker: its active scripts get `onAnimationEvent`.
    virtual void animationEvent(const std::string& entityId, const AnimationEvent& event) {
        (void)entityId;
        (void)event;
    }
    /// `onDisable` for every active script, then `onDestroy` for every script.
    virtual void destroy() = 0;
};

/// Animator playback of one scene.
class RuntimeAnimations {
public:
    virtual ~RuntimeAnimations() = default;
    virtual void update(double seconds) = 0;
    virtual AnimatorSnapshots snapshots() = 0;
    virtual void play(const std::string& entityId, const std::string& clipOrState) = 0;
    virtual void stop(const std::string& entityId) = 0;
    /// The playback system behind script Animator views, or null when there is none.
    virtual AnimationSystem* system() { return nullptr; }
};

/// The audio players of one scene.
class RuntimeAudio {
public:
    virtual ~RuntimeAudio() = default;
    /// Makes a player for every AudioSource (and starts those that play on awake).
    virtual void start() = 0;
    virtual void play(const std::string& entityId) = 0;
    virtual void pauseAll() = 0;
    /// Resumes the players that had started and not ended.
    virtual void resumeAll() = 0;
    virtual void destroy() = 0;
    /// Recomputes every player's volume from its AudioSource and the mixer (after a mixer change).
    virtual void refreshVolumes() {}
    /// Entities joined the scene during play (instantiated or cloned): their AudioSources get players.
    virtual void entitiesCreated(const std::vector<std::string>& entityIds) { (void)entityIds; }
    /// Entities left the scene: their players are dropped.
    virtual void entitiesDestroyed(const std::unordered_set<std::string>& entityIds) { (void)entityIds; }
};

/// The dialogue boxes of one scene.
class RuntimeDialogue {
public:
    virtual ~RuntimeDialogue() = default;
    virtual void update(double seconds) = 0;
    virtual void dispatchUIEvent(const std::string& entityId, const std::string& type) = 0;
    // The scripts' `Dialogue` API; without a dialogue system nothing is ever active.
    virtual void start(const std::string& entityId) { (void)entityId; }
    virtual void advance(const std::string& entityId) { (void)entityId; }
    virtual void choose(const std::string& entityId, const std::string& choiceId) {
        (void)entityId;
        (void)choiceId;
    }
    virtual void end(const std::string& entityId) { (void)entityId; }
    virtual bool isActive(const std::string& entityId) const {
        (void)entityId;
        return false;
    }
    virtual std::optional<std::string> currentLineId(const std::string& entityId) const {
        (void)entityId;
        return std::nullopt;
    }
};

/// Keyboard and gamepad focus among the UI buttons of one scene.
class RuntimeUIFocus {
public:
    virtual ~RuntimeUIFocus() = default;
    /// Runs every frame, paused or not.
    virtual void update() = 0;
    /// Moves focus to the entity when it is a focusable button.
    virtual void focus(const std::string& entityId) = 0;
    virtual void clear() = 0;
};

/// What a physics world is made with.
struct PhysicsSetup {
    PhysicsWorldCallbacks callbacks;
    const ProjectSettings& settings;
    const std::vector<AssetPtr>& assets;
};

/// What the script system of a scene is given.
struct ScriptSetup {
    const ProjectData& project;
    std::shared_ptr<LiveScene> scene;
    RuntimePhysics& physics;
    RuntimeInput& input;
    RuntimeTime& time;
    RuntimeAnimations& animations;
    RuntimeAudio& audio;
    RuntimeDialogue& dialogue;
    /// Scene manager: queue a switch by name or id, or to the active scene again.
    std::function<void(const std::string&)> loadScene;
    std::function<void()> reloadScene;
    /// Game context.
    std::function<bool()> paused;
    std::function<void()> pause;
    std::function<void()> resume;
    /// Marks the scene's structure changed (one physics rebuild at the next frame).
    std::function<void()> structureChanged;
    RuntimeLog log;
    /// The run's save store and mixer (kept across scene switches); null in hosts without them.
    SaveStore* save = nullptr;
    AudioMixer* mixer = nullptr;
};

/// What the other per-scene systems are given.
struct SceneSystemSetup {
    const ProjectData& project;
    std::shared_ptr<LiveScene> scene;
    RuntimeInput& input;
    /// The viewport for UI layout: the options' viewport, else the project's size.
    zantu::Vector2 viewport;
    std::function<void()> structureChanged;
    RuntimeLog log;
    /// The run's mixer (kept across scene switches); null in hosts without one.
    AudioMixer* mixer = nullptr;
};

/// Makers of the runtime's systems. An empty maker gives a do-nothing system, so a runtime without
/// scripts, audio or animation still plays (physics is the real simulation unless replaced).
struct RuntimeSystemFactories {
    std::function<std::unique_ptr<RuntimeInput>(const InputConfiguration&)> input;
    std::function<std::unique_ptr<RuntimePhysics>(const PhysicsSetup&)> physics;
    std::function<std::unique_ptr<RuntimeScripts>(const ScriptSetup&)> scripts;
    std::function<std::unique_ptr<RuntimeAnimations>(const SceneSystemSetup&)> animations;
    std::function<std::unique_ptr<RuntimeAudio>(const SceneSystemSetup&)> audio;
    std::function<std::unique_ptr<RuntimeDialogue>(const SceneSystemSetup&)> dialogue;
    /// `render` reports the focused entity (or none) and whether it is being submitted.
    std::function<std::unique_ptr<RuntimeUIFocus>(const SceneSystemSetup&,
                                                  std::function<void(const std::optional<std::string>&, bool)> render)>
        uiFocus;
    /// The back end of the run's save store, made once per run (the project's id names the game's save);
    /// values live in memory only when empty.
    std::function<std::shared_ptr<SaveStorageBackend>(const ProjectData&)> saveBackend;
};

/// Do-nothing systems, used where a real one is not plugged in.
std::unique_ptr<RuntimeInput> makeNullInput();
std::unique_ptr<RuntimePhysics> makeNullPhysics();
std::unique_ptr<RuntimeScripts> makeNullScripts();
std::unique_ptr<RuntimeAnimations> makeNullAnimations();
std::unique_ptr<RuntimeAudio> makeNullAudio();
std::unique_ptr<RuntimeDialogue> makeNullDialogue();
std::unique_ptr<RuntimeUIFocus> makeNullUIFocus();

} // namespace zantu::runtime
