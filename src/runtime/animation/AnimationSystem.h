#pragma once

#include "runtime/animation/animationPlayback.h"
#include "shared/types/animation.h"
#include "shared/types/animator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zantu {

class LiveScene;
struct AnimatorComponent;
struct EntityData;
struct ProjectData;

/// Where animation reports go: the script layer implements it. Both calls happen inside
/// AnimationSystem::update(), which tolerates any call back into the system.
class AnimationCallbacks {
public:
    virtual ~AnimationCallbacks() = default;
    /// Playback of an entity crossed an event marker.
    virtual void animationEvent(const std::string& entityId, const AnimationEvent& event) = 0;
    /// Runs a completion listener. The script layer runs listeners that a script owns through its guard;
    /// the default simply calls it.
    virtual void animationComplete(const std::string& entityId, const std::optional<std::string>& ownerId,
                                   const std::function<void()>& callback) {
        (void)entityId;
        (void)ownerId;
        callback();
    }
};

/// A read-only view of one entity's playback, for scripts and the animator debug view.
struct AnimatorSnapshot {
    std::string entityId;
    std::optional<std::string> currentStateId;
    /// The state's name, or none.
    std::optional<std::string> currentState;
    /// The clip's name, or none.
    std::optional<std::string> currentAnimation;
    /// Elapsed time ÷ clip duration (0 for no length); grows past 1 on looping clips.
    double normalizedTime = 0;
    /// Sprite clips: the frame index at the clip's frame rate; 0 otherwise.
    int frame = 0;
    bool playing = false;
    /// The Animator's speed.
    double speed = 1;
    std::optional<std::string> activeTransitionId;
    /// Parameter name → value (for triggers whether armed), in the controller's order.
    std::vector<std::pair<std::string, AnimatorValue>> parameters;
};

/// Plays the animators of one live scene: direct clips and controller state machines, writing poses
/// straight into the live component records, and reporting marker crossings and completions.
///
/// Every entity whose first Animator component is enabled has a playback state; states are created (with
/// the first pose applied) and dropped as Animators come and go. Missing clips, states, controllers and
/// parameters are ignored.
class AnimationSystem {
public:
    /// Synchronises at once, so every enabled Animator shows its first pose even when it does not autoplay.
    AnimationSystem(LiveScene& scene, std::vector<AnimationClipPtr> clips,
                    std::vector<AnimatorControllerPtr> controllers, AnimationCallbacks* callbacks = nullptr);
    /// The clips and controllers of a project.
    AnimationSystem(LiveScene& scene, const ProjectData& project, AnimationCallbacks* callbacks = nullptr);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void setCallbacks(AnimationCallbacks* callbacks) { m_callbacks = callbacks; }

    /// Advances every animator by a scaled delta in seconds: transitions, time, pose, events, completions.
    void update(double dt);

    /// Plays a controller state or a clip (by id or name). Does nothing when that clip is already playing,
    /// so calling it every frame does not restart the animation.
    void play(std::string_view entityId, std::string_view stateOrClip);
    void pause(std::string_view entityId);
    /// Restarts time when there is a clip.
    void resume(std::string_view entityId);
    /// Rewinds to the start and stops; drops any pending transition.
    void stop(std::string_view entityId);

    /// Calls `callback` on every completion of the animation (clip id, clip name or state name) on the
    /// entity. Returns a function that removes the listener (safe to call after the system is gone).
    std::function<void()> onComplete(std::string_view entityId, std::string animationName,
                                     std::function<void()> callback, std::optional<std::string> ownerId = {});
    /// Removes every completion listener of an owner (a script being destroyed).
    void removeOwner(std::string_view ownerId);

    /// Parameters, found by id or name among the controller parameters of the matching type.
    void setBool(std::string_view entityId, std::string_view parameter, bool value);
    void setFloat(std::string_view entityId, std::string_view parameter, double value);
    /// Truncates toward zero.
    void setInteger(std::string_view entityId, std::string_view parameter, double value);
    void setTrigger(std::string_view entityId, std::string_view parameter);
    void resetTrigger(std::string_view entityId, std::string_view parameter);
    /// False when missing.
    bool getBool(std::string_view entityId, std::string_view parameter);
    /// 0 when missing.
    double getFloat(std::string_view entityId, std::string_view parameter);
    double getInteger(std::string_view entityId, std::string_view parameter);

    /// Whether the entity's controller has a state with this id or name.
    bool hasState(std::string_view entityId, std::string_view state) const;
    /// Whether a project clip with this id or name belongs to the entity's Animator.
    bool hasAnimation(std::string_view entityId, std::string_view animation) const;
    /// Stores max(0, value) in the Animator's speed.
    void setSpeed(std::string_view entityId, double speed);
    /// The Animator's speed (1 without an Animator).
    double getSpeed(std::string_view entityId) const;

    /// The entity's playback, or none when it has no enabled Animator.
    std::optional<AnimatorSnapshot> snapshot(std::string_view entityId);
    /// Every entity's playback, after a synchronisation.
    std::vector<AnimatorSnapshot> snapshots();

    /// Whether the entity has a playback state (an enabled Animator seen by the last synchronisation).
    bool hasPlayback(std::string_view entityId) const;

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <class T> using ById = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

    /// The playback of one entity.
    struct Playback {
        std::string entityId;
        std::optional<std::string> clipId;
        std::optional<std::string> stateId;
        double time = 0;
        bool playing = false;
        /// Non-trigger parameter values by parameter id.
        ById<AnimatorValue> parameters;
        /// Armed trigger parameter ids.
        std::vector<std::string> triggers;
        std::optional<std::string> pendingTransitionId;
        double transitionTime = 0;
        bool eventCursorStarted = false;
    };
    struct CompletionListener {
        std::uint64_t id = 0;
        std::string entityId;
        std::string animationName;
        std::function<void()> callback;
        std::optional<std::string> ownerId;
    };
    struct Listeners {
        std::vector<CompletionListener> items;
        std::uint64_t nextId = 1;
    };

    void synchronise();
    Playback* ensurePlayback(std::string_view entityId);
    Playback* findPlayback(std::string_view entityId);
    const Playback* findPlayback(std::string_view entityId) const;
    Playback makePlayback(const EntityData& entity, const AnimatorComponent& animator) const;

    AnimatorComponent* enabledAnimator(EntityData& entity) const;
    const AnimationClip* findClip(std::string_view id) const;
    const AnimatorController* controllerOf(const AnimatorComponent& animator) const;
    const AnimationState* findState(const AnimatorController& controller, std::string_view idOrName) const;
    const AnimatorParameter* findParameter(std::string_view entityId, std::string_view parameter,
                                           std::string_view type);
    bool belongsToAnimator(const AnimationClip& clip, const AnimatorComponent& animator) const;

    void updatePlayback(Playback& playback, double dt);
    void evaluateTransitions(Playback& playback, const AnimatorController& controller, double dt);
    bool conditionsPass(const Playback& playback, const AnimatorController& controller,
                        const AnimatorTransition& transition) const;
    void disarmTriggers(Playback& playback, const AnimatorController& controller, const AnimatorTransition& transition);
    void takeTransition(Playback& playback, const AnimatorController& controller, const AnimatorTransition& transition);
    void deliverCompletions(const std::string& entityId, const AnimationClip& clip, const AnimationState* state,
                            int completions);
    AnimatorSnapshot makeSnapshot(const Playback& playback) const;

    LiveScene& m_scene;
    std::vector<AnimationClipPtr> m_clips;
    std::vector<AnimatorControllerPtr> m_controllers;
    ById<const AnimationClip*> m_clipsById;
    ById<const AnimatorController*> m_controllersById;
    AnimationCallbacks* m_callbacks = nullptr;

    /// Playback states by entity id; node-based, so references survive insertions made by callbacks.
    ById<Playback> m_playbacks;
    /// Entity ids in the order their states were made (scene order at creation).
    std::vector<std::string> m_order;
    bool m_updating = false;
    std::shared_ptr<Listeners> m_listeners;
    std::vector<AnimationEventCrossing> m_crossings;
};

/// The Animator of one entity as scripts see it: every call forwards to the scene's AnimationSystem.
class RuntimeAnimator {
public:
    RuntimeAnimator(AnimationSystem& system, std::string entityId)
        : m_system(&system), m_entityId(std::move(entityId)) {}

    const std::string& entityId() const { return m_entityId; }
    /// Plays a state or clip by name or id.
    void play(std::string_view stateOrClip) { m_system->play(m_entityId, stateOrClip); }
    /// Plays a clip record (by its id), or a clip by name or id.
    void playClip(const AnimationClip& clip) { m_system->play(m_entityId, clip.id); }
    void playClip(std::string_view clipNameOrId) { m_system->play(m_entityId, clipNameOrId); }
    void pause() { m_system->pause(m_entityId); }
    void resume() { m_system->resume(m_entityId); }
    void stop() { m_system->stop(m_entityId); }
    void setBool(std::string_view name, bool value) { m_system->setBool(m_entityId, name, value); }
    void setFloat(std::string_view name, double value) { m_system->setFloat(m_entityId, name, value); }
    void setInteger(std::string_view name, double value) { m_system->setInteger(m_entityId, name, value); }
    void setTrigger(std::string_view name) { m_system->setTrigger(m_entityId, name); }
    void resetTrigger(std::string_view name) { m_system->resetTrigger(m_entityId, name); }
    bool getBool(std::string_view name) { return m_system->getBool(m_entityId, name); }
    double getFloat(std::string_view name) { return m_system->getFloat(m_entityId, name); }
    double getInteger(std::string_view name) { return m_system->getInteger(m_entityId, name); }
    bool hasState(std::string_view name) const { return m_system->hasState(m_entityId, name); }
    bool hasAnimation(std::string_view name) const { return m_system->hasAnimation(m_entityId, name); }
    /// Calls back on every completion of the animation; returns the unsubscribe function.
    std::function<void()> onComplete(std::string animationName, std::function<void()> callback,
                                     std::optional<std::string> ownerId = {}) {
        return m_system->onComplete(m_entityId, std::move(animationName), std::move(callback), std::move(ownerId));
    }
    double speed() const { return m_system->getSpeed(m_entityId); }
    /// Stores max(0, value).
    void setSpeed(double value) { m_system->setSpeed(m_entityId, value); }
    std::optional<std::string> currentState() const;
    std::optional<std::string> currentAnimation() const;
    double normalizedTime() const;
    bool isPlaying() const;

private:
    AnimationSystem* m_system;
    std::string m_entityId;
};

} // namespace zantu
