/*
 * Plays animation clips on scene entities, with an optional controller whose states and
 * transitions choose the clip. Each entity with an enabled animator gets one playback record, and
 * `synchronise` matches these records to the scene, both at the start of an update and when a call
 * needs a record that does not exist yet. An update evaluates transitions, advances time, writes
 * the clip into the entity, and then delivers events and completions. Parameter setters only store
 * values, which the next transition check reads. Callbacks may call back into the system, so
 * records are dropped only outside an update.
 */
#include "runtime/animation/AnimationSystem.h"

#include "engine/animation/spriteAnimation.h"
#include "engine/live/LiveScene.h"
#include "shared/types/components/animator.h"
#include "shared/types/project.h"

#include <algorithm>
#include <cmath>

namespace zantu {

namespace {

// Booleans count as 1 and 0, so ordered comparisons also work between a boolean and a number: true
// is greater than 0.5.
double numberOf(const AnimatorValue& value) {
    return std::holds_alternative<bool>(value) ? (std::get<bool>(value) ? 1.0 : 0.0) : std::get<double>(value);
}

// NaN counts as false, like zero.
bool truthy(const AnimatorValue& value) {
    if (std::holds_alternative<bool>(value)) {
        return std::get<bool>(value);
    }
    const double number = std::get<double>(value);
    return number != 0 && !std::isnan(number);
}

// Values of different types are never equal, so true does not equal 1.0. NaN is not even equal to
// itself, so "not-equals" holds for it.
bool strictlyEqual(const AnimatorValue& a, const AnimatorValue& b) {
    return a.index() == b.index() && (std::holds_alternative<bool>(a) ? std::get<bool>(a) == std::get<bool>(b)
                                                                      : std::get<double>(a) == std::get<double>(b));
}

bool compare(const std::string& op, const AnimatorValue& value, const AnimatorValue& expected) {
    if (op == "equals") {
        return strictlyEqual(value, expected);
    }
    if (op == "not-equals") {
        return !strictlyEqual(value, expected);
    }
    if (op == "greater") {
        return numberOf(value) > numberOf(expected);
    }
    if (op == "less") {
        return numberOf(value) < numberOf(expected);
    }
    if (op == "greater-or-equal") {
        return numberOf(value) >= numberOf(expected);
    }
    if (op == "less-or-equal") {
        return numberOf(value) <= numberOf(expected);
    }
    // An operator not listed above ignores `expected` and tests whether the value itself is
    // truthy.
    return truthy(value);
}

// Rounds toward zero, so 2.7 gives 2 and -2.7 gives -2; NaN and infinities become 0.
double truncated(double value) {
    return std::isfinite(value) ? std::trunc(value) : 0;
}

} // namespace

AnimationSystem::AnimationSystem(LiveScene& scene, std::vector<AnimationClipPtr> clips,
                                 std::vector<AnimatorControllerPtr> controllers, AnimationCallbacks* callbacks)
    : m_scene(scene), m_clips(std::move(clips)), m_controllers(std::move(controllers)), m_callbacks(callbacks),
      m_listeners(std::make_shared<Listeners>()) {
    // The id maps hold plain pointers to records owned through `m_clips` and `m_controllers`, so
    // those vectors must keep their entries as long as the maps are used. When two records share
    // an id, `try_emplace` keeps the first; null entries are skipped.
    for (const AnimationClipPtr& clip : m_clips) {
        if (clip) {
            m_clipsById.try_emplace(clip->id, clip.get());
        }
    }
    for (const AnimatorControllerPtr& controller : m_controllers) {
        if (controller) {
            m_controllersById.try_emplace(controller->id, controller.get());
        }
    }
    // Must come after both maps are filled, because new playbacks look up their controller and
    // clip there.
    synchronise();
}

AnimationSystem::AnimationSystem(LiveScene& scene, const ProjectData& project, AnimationCallbacks* callbacks)
    : AnimationSystem(scene, project.animations, project.animatorControllers, callbacks) {}

AnimationSystem::~AnimationSystem() = default;

// Lookups -----------------------------------------------------------------------------------------------------

AnimatorComponent* AnimationSystem::enabledAnimator(EntityData& entity) const {
    // A disabled animator counts as no animator. The next `synchronise` outside an update then
    // drops its playback, so enabling it later starts again from the defaults.
    AnimatorComponent* animator = LiveScene::component<AnimatorComponent>(entity);
    return animator != nullptr && animator->enabled ? animator : nullptr;
}

const AnimationClip* AnimationSystem::findClip(std::string_view id) const {
    const auto found = m_clipsById.find(id);
    return found == m_clipsById.end() ? nullptr : found->second;
}

// An id that matches no controller gives null just like a missing id, and callers then treat the
// animator as having plain clips without states.
const AnimatorController* AnimationSystem::controllerOf(const AnimatorComponent& animator) const {
    if (!animator.controllerId) {
        return nullptr;
    }
    const auto found = m_controllersById.find(*animator.controllerId);
    return found == m_controllersById.end() ? nullptr : found->second;
}

const AnimationState* AnimationSystem::findState(const AnimatorController& controller,
                                                 std::string_view idOrName) const {
    // Ids and names are tested together in list order, so an earlier state whose name equals a
    // later state's id is the one returned.
    for (const AnimationState& state : controller.states) {
        if (state.id == idOrName || state.name == idOrName) {
            return &state;
        }
    }
    return nullptr;
}

// A clip belongs to an animator either by being listed on it or by being used in a state of its
// controller. `hasAnimation` and the search by name in `play` rely on this to leave out clips of
// other animators.
bool AnimationSystem::belongsToAnimator(const AnimationClip& clip, const AnimatorComponent& animator) const {
    if (std::find(animator.clipIds.begin(), animator.clipIds.end(), clip.id) != animator.clipIds.end()) {
        return true;
    }
    if (const AnimatorController* controller = controllerOf(animator)) {
        return std::any_of(controller->states.begin(), controller->states.end(),
                           [&](const AnimationState& state) { return state.clipId == clip.id; });
    }
    return false;
}

// States -----------------------------------------------------------------------------------------------------

AnimationSystem::Playback AnimationSystem::makePlayback(const EntityData& entity,
                                                        const AnimatorComponent& animator) const {
    Playback playback;
    playback.entityId = entity.id;
    playback.playing = animator.autoplay;
    if (const AnimatorController* controller = controllerOf(animator)) {
        const AnimationState* state =
            controller->defaultStateId ? findState(*controller, *controller->defaultStateId) : nullptr;
        // Also reached when the default state id matches nothing, so a controller with at least
        // one state always starts in one.
        if (state == nullptr && !controller->states.empty()) {
            state = &controller->states.front();
        }
        if (state != nullptr) {
            playback.stateId = state->id;
            if (state->clipId) {
                playback.clipId = *state->clipId;
            }
        }
        for (const AnimatorParameter& parameter : controller->parameters) {
            // Triggers have no stored value: a trigger is armed while its id is in `triggers`, and
            // that list starts empty whatever default the parameter has.
            if (parameter.type != "trigger") {
                playback.parameters.insert_or_assign(parameter.id, parameter.defaultValue);
            }
        }
    }
    // The animator's own default clip is used when there is no controller, or when the starting
    // state names no clip.
    if (!playback.clipId && animator.defaultClipId) {
        playback.clipId = *animator.defaultClipId;
    }
    return playback;
}

void AnimationSystem::synchronise() {
    for (std::size_t i = 0; i < m_scene.size(); ++i) {
        EntityData& entity = m_scene.at(i);
        // An existing playback is left untouched, so its time, state and parameters survive
        // repeated calls.
        if (m_playbacks.contains(entity.id)) {
            continue;
        }
        const AnimatorComponent* animator = enabledAnimator(entity);
        if (animator == nullptr) {
            continue;
        }
        Playback playback = makePlayback(entity, *animator);
        // Writes the clip's values at time 0 straight away, so the entity shows its starting pose
        // even before the first update or when autoplay is off.
        if (const AnimationClip* clip = playback.clipId ? findClip(*playback.clipId) : nullptr) {
            applyAnimationClip(entity, *clip, 0);
        }
        m_order.push_back(entity.id);
        m_playbacks.emplace(entity.id, std::move(playback));
    }
    if (m_updating) {
        return; // states are dropped between updates only, so the update loop's references stay valid
    }
    // `m_order` and `m_playbacks` must hold the same ids. The predicate erases the map entry
    // itself, so one pass removes an entity from both when it has left the scene or has no enabled
    // animator.
    std::erase_if(m_order, [this](const std::string& id) {
        EntityData* entity = m_scene.find(id);
        if (entity != nullptr && enabledAnimator(*entity) != nullptr) {
            return false;
        }
        m_playbacks.erase(id);
        return true;
    });
}

AnimationSystem::Playback* AnimationSystem::findPlayback(std::string_view entityId) {
    const auto found = m_playbacks.find(entityId);
    return found == m_playbacks.end() ? nullptr : &found->second;
}

const AnimationSystem::Playback* AnimationSystem::findPlayback(std::string_view entityId) const {
    const auto found = m_playbacks.find(entityId);
    return found == m_playbacks.end() ? nullptr : &found->second;
}

// Returns a playback only for an entity that exists and has an enabled animator, creating it when
// needed. The scene is checked first because a record may outlive its animator until the next
// clean-up. Callers rely on this guarantee and dereference the entity and its animator without
// testing them again.
AnimationSystem::Playback* AnimationSystem::ensurePlayback(std::string_view entityId) {
    EntityData* entity = m_scene.find(entityId);
    if (entity == nullptr || enabledAnimator(*entity) == nullptr) {
        return nullptr;
    }
    if (Playback* playback = findPlayback(entityId)) {
        return playback;
    }
    synchronise();
    return findPlayback(entityId);
}

bool AnimationSystem::hasPlayback(std::string_view entityId) const {
    return findPlayback(entityId) != nullptr;
}

// Update -----------------------------------------------------------------------------------------------------

void AnimationSystem::update(double dt) {
    // An invalid step counts as zero instead of ending the update: transitions are still evaluated
    // and the current pose is still written, but no time passes.
    if (!std::isfinite(dt) || dt < 0) {
        dt = 0;
    }
    synchronise();
    m_updating = true;
    // Callbacks may add states (appended to the order) but never drop them while the update runs.
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        Playback* playback = findPlayback(m_order[i]);
        if (playback != nullptr) {
            updatePlayback(*playback, dt);
        }
    }
    m_updating = false;
}

void AnimationSystem::updatePlayback(Playback& playback, double dt) {
    EntityData* entity = m_scene.find(playback.entityId);
    AnimatorComponent* animator = entity != nullptr ? enabledAnimator(*entity) : nullptr;
    // Reached when a callback earlier in this pass removed the entity or disabled its animator;
    // the record itself stays until the next clean-up.
    if (animator == nullptr) {
        return;
    }
    const AnimatorController* controller = controllerOf(*animator);
    // Runs before time advances, so a transition taken now starts the new clip at 0 and already
    // plays it for this step. It also runs while paused, which lets a transition start playback
    // again.
    if (controller != nullptr) {
        evaluateTransitions(playback, *controller, dt);
    }
    const AnimationClip* clip = playback.clipId ? findClip(*playback.clipId) : nullptr;
    if (clip == nullptr) {
        return;
    }
    // Read after the transitions, so the span from `previous` to `now` lies wholly within the clip
    // that is playing now, even when the state has just changed.
    const double previous = playback.time;
    if (playback.playing) {
        const AnimationState* state =
            controller != nullptr && playback.stateId ? findState(*controller, *playback.stateId) : nullptr;
        // The speeds multiply: a step of 0.1 with animator speed 2, clip speed 0.5 and state speed
        // 1.5 adds 0.15. The sum is not wrapped for looping clips, so later passes keep counting
        // up.
        playback.time += dt * animator->speed * clip->speed * (state != nullptr ? state->speed : 1.0);
    }
    // Applied even while paused, so changes made elsewhere to the animated fields do not stick.
    applyAnimationClip(*entity, *clip, playback.time);
    if (!playback.playing) {
        return;
    }
    // Callbacks run below may change this playback (play, stop...), so what they need is taken first.
    // Records it points at stay put: clips and controllers live as long as the system, and playback
    // states are never dropped while an update runs.
    const std::string& entityId = playback.entityId;
    const AnimationState* playedState =
        controller != nullptr && playback.stateId ? findState(*controller, *playback.stateId) : nullptr;
    const double now = playback.time;
    // True only for the first playing step after a start, stop or transition, so the start instant
    // is included once and not again when a later step continues from `previous`.
    const bool includeStart = !playback.eventCursorStarted;
    playback.eventCursorStarted = true;
    // Playback is marked as ended before any callback runs. A callback can then call `play` for
    // the same clip and really restart it, since `play` ignores a clip that is still playing, and
    // nothing afterwards overwrites that restart.
    if (resolveAnimationTime(*clip, now).completed) {
        playback.playing = false;
    }
    collectAnimationEvents(*clip, previous, now, includeStart, m_crossings);
    if (!m_crossings.empty() && m_callbacks != nullptr) {
        // Moved out while delivering: a callback may reach this system again, which reuses the storage.
        std::vector<AnimationEventCrossing> crossings = std::move(m_crossings);
        for (const AnimationEventCrossing& crossing : crossings) {
            m_callbacks->animationEvent(entityId, crossing.event);
        }
        // The emptied vector goes back to the member so that its capacity is reused by later
        // updates.
        crossings.clear();
        m_crossings = std::move(crossings);
    }
    // Counts from the saved clip and times instead of the playback, which an event callback may
    // have restarted or switched by now.
    const int completions = countAnimationCompletions(*clip, previous, now);
    if (completions > 0) {
        deliverCompletions(entityId, *clip, playedState, completions);
    }
}

// Calls every matching listener once for each completion, in rounds: two completions with
// listeners A and B run A, B, A, B. A listener may have named the clip by id or name, or the state
// that was playing. Listeners added by a callback are not in the list of ids taken at the start,
// so they wait for a later completion; removed ones are skipped.
void AnimationSystem::deliverCompletions(const std::string& entityId, const AnimationClip& clip,
                                         const AnimationState* state, int completions) {
    // Listener ids matching now; each is looked up again before it runs, since a callback may unsubscribe.
    std::vector<std::uint64_t> matching;
    for (const CompletionListener& listener : m_listeners->items) {
        if (listener.entityId == entityId &&
            (listener.animationName == clip.id || listener.animationName == clip.name ||
             (state != nullptr && listener.animationName == state->name))) {
            matching.push_back(listener.id);
        }
    }
    const std::shared_ptr<Listeners> listeners = m_listeners;
    for (int round = 0; round < completions; ++round) {
        for (std::uint64_t id : matching) {
            const auto found = std::find_if(listeners->items.begin(), listeners->items.end(),
                                            [id](const CompletionListener& listener) { return listener.id == id; });
            if (found == listeners->items.end()) {
                continue;
            }
            // Copied: the callback may unsubscribe itself, which destroys the stored function.
            const std::function<void()> callback = found->callback;
            const std::optional<std::string> owner = found->ownerId;
            // With a callbacks object, the function and its owner are handed over and running it
            // is left to that object; otherwise it is called directly.
            if (m_callbacks != nullptr) {
                m_callbacks->animationComplete(entityId, owner, callback);
            } else {
                callback();
            }
        }
    }
}

// Transitions ------------------------------------------------------------------------------------------------

void AnimationSystem::evaluateTransitions(Playback& playback, const AnimatorController& controller, double dt) {
    // While a transition is pending, no other one is considered and its conditions are not tested
    // again. The old clip goes on playing until the duration has passed.
    if (playback.pendingTransitionId) {
        const auto pending = std::find_if(
            controller.transitions.begin(), controller.transitions.end(),
            [&](const AnimatorTransition& transition) { return transition.id == *playback.pendingTransitionId; });
        // The pending id may belong to another controller if the animator's controller was changed
        // meanwhile; the wait is then dropped and the search resumes on the next update.
        if (pending == controller.transitions.end()) {
            playback.pendingTransitionId.reset();
            playback.transitionTime = 0;
            return;
        }
        playback.transitionTime += dt;
        // With a duration of 0.25 and steps of 0.1, the time reads 0.1, 0.2 and 0.3 on the updates
        // after the choice, so the third one makes the switch.
        if (playback.transitionTime >= pending->duration) {
            // Cleared here and not left to `takeTransition`, which returns early when the target
            // state is missing or already current and would leave the transition pending.
            playback.pendingTransitionId.reset();
            playback.transitionTime = 0;
            takeTransition(playback, controller, *pending);
        }
        return;
    }
    const AnimationClip* clip = playback.clipId ? findClip(*playback.clipId) : nullptr;
    // Time in clip lengths: 1.5 into a clip of length 2 gives 0.75, and 5 gives 2.5 because time
    // is not wrapped. An exit time once passed therefore stays passed. The lower bound avoids
    // dividing by zero, and having no clip counts as finished.
    const double normalized = clip != nullptr ? playback.time / std::max(0.0001, getAnimationClipDuration(*clip)) : 1.0;
    for (const AnimatorTransition& transition : controller.transitions) {
        // A transition without a source state can start from any state, or from none.
        if (transition.fromStateId && transition.fromStateId != playback.stateId) {
            continue;
        }
        // Elapsed time is a sum of frame steps, so a clip that has just reached its end may read a hair
        // short of it; the same tolerance decides that a clip has ended.
        if (transition.hasExitTime && normalized + kAnimationTimeTolerance < transition.exitTime) {
            continue;
        }
        if (!conditionsPass(playback, controller, transition)) {
            continue;
        }
        // A timed transition uses up its triggers when it is chosen, although the switch comes
        // later. `takeTransition` disarms them once more, so a trigger set again during the wait
        // does not carry over into the new state.
        if (transition.duration > 0) {
            playback.pendingTransitionId = transition.id;
            playback.transitionTime = 0;
            disarmTriggers(playback, controller, transition);
        } else {
            takeTransition(playback, controller, transition);
        }
        // The first transition that passes ends the search, so list order is priority and at most
        // one is chosen per update.
        return;
    }
}

// All conditions must hold, so a transition without conditions always passes, and one that refers
// to an unknown parameter never does.
bool AnimationSystem::conditionsPass(const Playback& playback, const AnimatorController& controller,
                                     const AnimatorTransition& transition) const {
    for (const AnimatorTransitionCondition& condition : transition.conditions) {
        const auto parameter =
            std::find_if(controller.parameters.begin(), controller.parameters.end(),
                         [&](const AnimatorParameter& candidate) { return candidate.id == condition.parameterId; });
        if (parameter == controller.parameters.end()) {
            return false;
        }
        // For a trigger, only being armed counts; the condition's operator and value are ignored.
        if (parameter->type == "trigger") {
            if (std::find(playback.triggers.begin(), playback.triggers.end(), parameter->id) ==
                playback.triggers.end()) {
                return false;
            }
            continue;
        }
        const auto stored = playback.parameters.find(parameter->id);
        const AnimatorValue& value = stored != playback.parameters.end() ? stored->second : parameter->defaultValue;
        if (!compare(condition.op, value, condition.value)) {
            return false;
        }
    }
    return true;
}

// Only triggers named in this transition's conditions are disarmed; others stay armed for later
// transitions.
void AnimationSystem::disarmTriggers(Playback& playback, const AnimatorController& controller,
                                     const AnimatorTransition& transition) {
    for (const AnimatorTransitionCondition& condition : transition.conditions) {
        const bool trigger = std::any_of(
            controller.parameters.begin(), controller.parameters.end(), [&](const AnimatorParameter& parameter) {
                return parameter.id == condition.parameterId && parameter.type == "trigger";
            });
        if (trigger) {
            std::erase(playback.triggers, condition.parameterId);
        }
    }
}

void AnimationSystem::takeTransition(Playback& playback, const AnimatorController& controller,
                                     const AnimatorTransition& transition) {
    const auto target = std::find_if(controller.states.begin(), controller.states.end(),
                                     [&](const AnimationState& state) { return state.id == transition.toStateId; });
    // A missing target or the current state itself changes nothing: the clip is not restarted and
    // the triggers are not disarmed here.
    if (target == controller.states.end() || playback.stateId == target->id) {
        return;
    }
    disarmTriggers(playback, controller, transition);
    playback.stateId = target->id;
    // A state without a clip leaves the playback with none. The entity then keeps its last written
    // values, and exit times are measured as if a clip had finished.
    playback.clipId = target->clipId ? std::optional<std::string>(*target->clipId) : std::nullopt;
    playback.time = 0;
    // Set even if playback was paused or had ended, so entering a state always starts it.
    playback.playing = true;
    playback.pendingTransitionId.reset();
    playback.transitionTime = 0;
    // Lets events at the very start of the new clip fire again.
    playback.eventCursorStarted = false;
}

// Direct playback ------------------------------------------------------------------------------------------------

void AnimationSystem::play(std::string_view entityId, std::string_view stateOrClip) {
    // Looks for a controller state with a clip first, then a clip by id, then a clip by name. A
    // call that matches nothing leaves the current playback as it is.
    Playback* playback = ensurePlayback(entityId);
    if (playback == nullptr) {
        return;
    }
    const AnimatorComponent& animator = *enabledAnimator(*m_scene.find(entityId));
    const AnimatorController* controller = controllerOf(animator);
    const AnimationState* matchedState = nullptr;
    const AnimationClip* clip = nullptr;
    if (controller != nullptr) {
        for (const AnimationState& state : controller->states) {
            if ((state.id == stateOrClip || state.name == stateOrClip) && state.clipId) {
                matchedState = &state;
                clip = findClip(*state.clipId);
                break;
            }
        }
    }
    // Also covers a matched state whose clip id finds no clip; the argument is then tried as a
    // clip and the state is forgotten.
    if (clip == nullptr) {
        matchedState = nullptr;
        clip = findClip(stateOrClip);
    }
    if (clip == nullptr) {
        for (const AnimationClipPtr& candidate : m_clips) {
            // Names are matched only among clips tied to this animator, whereas the id lookup
            // above accepts a clip that the animator does not list.
            if (candidate && candidate->name == stateOrClip && belongsToAnimator(*candidate, animator)) {
                clip = candidate.get();
                break;
            }
        }
    }
    if (clip == nullptr) {
        return;
    }
    // Makes repeated calls harmless to progress: asking every frame for what is already playing
    // does not rewind it. A paused or finished clip does start over.
    if (playback->playing && playback->clipId == clip->id &&
        (matchedState == nullptr || playback->stateId == matchedState->id)) {
        return;
    }
    std::optional<std::string> stateId;
    if (matchedState != nullptr) {
        stateId = matchedState->id;
    } else if (controller != nullptr) {
        // A clip asked for directly takes the first state that uses it, so transitions leaving
        // that state apply. If there is none, the state is cleared and only transitions without a
        // source state can follow.
        for (const AnimationState& state : controller->states) {
            if (state.clipId == clip->id) {
                stateId = state.id;
                break;
            }
        }
    }
    // Restarts from time 0 and drops a waiting transition, but parameters and armed triggers stay
    // as they were.
    playback->clipId = clip->id;
    playback->stateId = std::move(stateId);
    playback->time = 0;
    playback->playing = true;
    playback->pendingTransitionId.reset();
    playback->transitionTime = 0;
    playback->eventCursorStarted = false;
}

// Keeps the time and a waiting transition. Updates go on writing the pose and evaluating
// transitions, so the entity can still leave the paused state.
void AnimationSystem::pause(std::string_view entityId) {
    if (Playback* playback = ensurePlayback(entityId)) {
        playback->playing = false;
    }
}

void AnimationSystem::resume(std::string_view entityId) {
    if (Playback* playback = ensurePlayback(entityId)) {
        // Without a clip that can be found, there is nothing to continue, so the playback stays
        // paused. Otherwise it goes on from the kept time.
        if (playback->clipId && findClip(*playback->clipId) != nullptr) {
            playback->playing = true;
        }
    }
}

// Rewinds and pauses but keeps the state, clip and parameters, so `resume` plays from the
// beginning. The rewound pose is written by the next update, not here.
void AnimationSystem::stop(std::string_view entityId) {
    if (Playback* playback = ensurePlayback(entityId)) {
        playback->time = 0;
        playback->playing = false;
        playback->pendingTransitionId.reset();
        playback->transitionTime = 0;
        playback->eventCursorStarted = false;
    }
}

// Listeners ----------------------------------------------------------------------------------------------------

std::function<void()> AnimationSystem::onComplete(std::string_view entityId, std::string animationName,
                                                  std::function<void()> callback, std::optional<std::string> ownerId) {
    // Listeners are known by a number that is not reused, because their positions in the vector
    // shift when others are removed.
    const std::uint64_t id = m_listeners->nextId++;
    m_listeners->items.push_back(
        {id, std::string(entityId), std::move(animationName), std::move(callback), std::move(ownerId)});
    // The returned function holds only a weak pointer, so it does not keep the list alive and does
    // nothing once the list is gone. Calling it a second time finds no such id and has no effect.
    std::weak_ptr<Listeners> weak = m_listeners;
    return [weak, id] {
        if (const auto listeners = weak.lock()) {
            std::erase_if(listeners->items, [id](const CompletionListener& listener) { return listener.id == id; });
        }
    };
}

// Listeners registered without an owner are never removed here; only their own unsubscribe
// function does that.
void AnimationSystem::removeOwner(std::string_view ownerId) {
    std::erase_if(m_listeners->items, [ownerId](const CompletionListener& listener) {
        return listener.ownerId && *listener.ownerId == ownerId;
    });
}

// Parameters ---------------------------------------------------------------------------------------------------

const AnimatorParameter* AnimationSystem::findParameter(std::string_view entityId, std::string_view parameter,
                                                        std::string_view type) {
    // A non-null result also means that the playback exists, and the setters and getters below
    // rely on that when they dereference `findPlayback`.
    if (ensurePlayback(entityId) == nullptr) {
        return nullptr;
    }
    const AnimatorController* controller = controllerOf(*enabledAnimator(*m_scene.find(entityId)));
    if (controller == nullptr) {
        return nullptr;
    }
    for (const AnimatorParameter& candidate : controller->parameters) {
        // The type must match as well as the id or name, so calling `setFloat` for an integer
        // parameter does nothing.
        if (candidate.type == type && (candidate.id == parameter || candidate.name == parameter)) {
            return &candidate;
        }
    }
    return nullptr;
}

void AnimationSystem::setBool(std::string_view entityId, std::string_view parameter, bool value) {
    if (const AnimatorParameter* found = findParameter(entityId, parameter, "bool")) {
        findPlayback(entityId)->parameters.insert_or_assign(found->id, value);
    }
}

void AnimationSystem::setFloat(std::string_view entityId, std::string_view parameter, double value) {
    if (const AnimatorParameter* found = findParameter(entityId, parameter, "float")) {
        findPlayback(entityId)->parameters.insert_or_assign(found->id, value);
    }
}

void AnimationSystem::setInteger(std::string_view entityId, std::string_view parameter, double value) {
    if (const AnimatorParameter* found = findParameter(entityId, parameter, "integer")) {
        // Truncated before storing, so conditions compare a whole number: setting 3.9 stores 3.
        // Non-finite input stores 0.
        findPlayback(entityId)->parameters.insert_or_assign(found->id, truncated(value));
    }
}

void AnimationSystem::setTrigger(std::string_view entityId, std::string_view parameter) {
    if (const AnimatorParameter* found = findParameter(entityId, parameter, "trigger")) {
        std::vector<std::string>& triggers = findPlayback(entityId)->triggers;
        // A trigger is armed at most once, so setting it twice before a transition uses it counts
        // as one. It stays armed across updates until it is used or reset.
        if (std::find(triggers.begin(), triggers.end(), found->id) == triggers.end()) {
            triggers.push_back(found->id);
        }
    }
}

void AnimationSystem::resetTrigger(std::string_view entityId, std::string_view parameter) {
    if (const AnimatorParameter* found = findParameter(entityId, parameter, "trigger")) {
        std::erase(findPlayback(entityId)->triggers, found->id);
    }
}

bool AnimationSystem::getBool(std::string_view entityId, std::string_view parameter) {
    const AnimatorParameter* found = findParameter(entityId, parameter, "bool");
    if (found == nullptr) {
        return false;
    }
    const Playback& playback = *findPlayback(entityId);
    const auto stored = playback.parameters.find(found->id);
    // The controller's default stands in when the playback holds no value for this parameter.
    return truthy(stored != playback.parameters.end() ? stored->second : found->defaultValue);
}

double AnimationSystem::getFloat(std::string_view entityId, std::string_view parameter) {
    const AnimatorParameter* found = findParameter(entityId, parameter, "float");
    if (found == nullptr) {
        return 0;
    }
    const Playback& playback = *findPlayback(entityId);
    const auto stored = playback.parameters.find(found->id);
    return numberOf(stored != playback.parameters.end() ? stored->second : found->defaultValue);
}

double AnimationSystem::getInteger(std::string_view entityId, std::string_view parameter) {
    const AnimatorParameter* found = findParameter(entityId, parameter, "integer");
    if (found == nullptr) {
        return 0;
    }
    const Playback& playback = *findPlayback(entityId);
    const auto stored = playback.parameters.find(found->id);
    // Truncates on reading too, because a default taken from the controller has not passed through
    // `setInteger`: a default of 2.5 reads as 2.
    return truncated(numberOf(stored != playback.parameters.end() ? stored->second : found->defaultValue));
}

// Queries ------------------------------------------------------------------------------------------------------

bool AnimationSystem::hasState(std::string_view entityId, std::string_view state) const {
    // Reads the component directly instead of asking for a playback, so it also answers for a
    // disabled animator and creates nothing.
    EntityData* entity = m_scene.find(entityId);
    const AnimatorComponent* animator = entity != nullptr ? LiveScene::component<AnimatorComponent>(*entity) : nullptr;
    const AnimatorController* controller = animator != nullptr ? controllerOf(*animator) : nullptr;
    return controller != nullptr && findState(*controller, state) != nullptr;
}

bool AnimationSystem::hasAnimation(std::string_view entityId, std::string_view animation) const {
    EntityData* entity = m_scene.find(entityId);
    const AnimatorComponent* animator = entity != nullptr ? LiveScene::component<AnimatorComponent>(*entity) : nullptr;
    if (animator == nullptr) {
        return false;
    }
    return std::any_of(m_clips.begin(), m_clips.end(), [&](const AnimationClipPtr& clip) {
        return clip && (clip->id == animation || clip->name == animation) && belongsToAnimator(*clip, *animator);
    });
}

void AnimationSystem::setSpeed(std::string_view entityId, double speed) {
    EntityData* entity = m_scene.find(entityId);
    if (AnimatorComponent* animator = entity != nullptr ? LiveScene::component<AnimatorComponent>(*entity) : nullptr) {
        // The speed is stored on the component, so it survives the loss of the playback. Negative
        // and non-finite values become 0, which holds time still without marking the animator as
        // paused.
        animator->speed = std::isfinite(speed) ? std::max(0.0, speed) : 0.0;
    }
}

double AnimationSystem::getSpeed(std::string_view entityId) const {
    EntityData* entity = m_scene.find(entityId);
    const AnimatorComponent* animator = entity != nullptr ? LiveScene::component<AnimatorComponent>(*entity) : nullptr;
    // An entity without an animator reports the neutral speed.
    return animator != nullptr ? animator->speed : 1.0;
}

AnimatorSnapshot AnimationSystem::makeSnapshot(const Playback& playback) const {
    AnimatorSnapshot snapshot;
    snapshot.entityId = playback.entityId;
    snapshot.currentStateId = playback.stateId;
    snapshot.playing = playback.playing;
    snapshot.activeTransitionId = playback.pendingTransitionId;
    snapshot.speed = getSpeed(playback.entityId);

    EntityData* entity = m_scene.find(playback.entityId);
    const AnimatorComponent* animator = entity != nullptr ? LiveScene::component<AnimatorComponent>(*entity) : nullptr;
    const AnimatorController* controller = animator != nullptr ? controllerOf(*animator) : nullptr;
    if (controller != nullptr && playback.stateId) {
        if (const AnimationState* state = findState(*controller, *playback.stateId)) {
            snapshot.currentState = state->name;
        }
    }
    if (const AnimationClip* clip = playback.clipId ? findClip(*playback.clipId) : nullptr) {
        snapshot.currentAnimation = clip->name;
        const double duration = getAnimationClipDuration(*clip);
        // Not wrapped or limited: time 3 in a clip of length 2 gives 1.5. An empty clip gives 0
        // instead of dividing by zero.
        snapshot.normalizedTime = duration > 0 ? playback.time / duration : 0;
        if (isSpriteAnimationClip(*clip)) {
            const double stored = clip->fps.value_or(0);
            // A missing, zero or negative rate uses the default, and a rate below 1 is raised to
            // 1.
            const double fps = std::max(1.0, stored > 0 ? stored : kDefaultSpriteFps);
            // The frame uses the resolved time rather than the running total. At 12 frames per
            // second, a resolved time of 0.3 gives 3.6, so frame 3.
            const double timeline = resolveAnimationTime(*clip, playback.time).time;
            snapshot.frame = static_cast<int>(std::floor(timeline * fps));
        }
    }
    if (controller != nullptr) {
        for (const AnimatorParameter& parameter : controller->parameters) {
            AnimatorValue value = parameter.defaultValue;
            // A trigger is reported as a boolean telling whether it is armed now; its default
            // value is not used.
            if (parameter.type == "trigger") {
                value = std::find(playback.triggers.begin(), playback.triggers.end(), parameter.id) !=
                        playback.triggers.end();
            } else if (const auto stored = playback.parameters.find(parameter.id);
                       stored != playback.parameters.end()) {
                value = stored->second;
            }
            // Listed under the parameter's name, although values are stored by id.
            snapshot.parameters.emplace_back(parameter.name, value);
        }
    }
    return snapshot;
}

std::optional<AnimatorSnapshot> AnimationSystem::snapshot(std::string_view entityId) {
    // May create the playback, so merely asking for a snapshot can start tracking an entity added
    // since the last update.
    const Playback* playback = ensurePlayback(entityId);
    if (playback == nullptr) {
        return std::nullopt;
    }
    return makeSnapshot(*playback);
}

std::vector<AnimatorSnapshot> AnimationSystem::snapshots() {
    synchronise();
    std::vector<AnimatorSnapshot> result;
    result.reserve(m_order.size());
    // Follows `m_order`, so snapshots come in the order the playbacks were created.
    for (const std::string& id : m_order) {
        if (const Playback* playback = findPlayback(id)) {
            result.push_back(makeSnapshot(*playback));
        }
    }
    return result;
}

// RuntimeAnimator ----------------------------------------------------------------------------------------------

std::optional<std::string> RuntimeAnimator::currentState() const {
    // Each of these getters builds a full snapshot, parameters included, so code that needs
    // several values does less work by taking one snapshot itself. Without an enabled animator,
    // they return an empty optional, 0 or false.
    const auto snapshot = m_system->snapshot(m_entityId);
    return snapshot ? snapshot->currentState : std::nullopt;
}

std::optional<std::string> RuntimeAnimator::currentAnimation() const {
    const auto snapshot = m_system->snapshot(m_entityId);
    return snapshot ? snapshot->currentAnimation : std::nullopt;
}

double RuntimeAnimator::normalizedTime() const {
    const auto snapshot = m_system->snapshot(m_entityId);
    return snapshot ? snapshot->normalizedTime : 0;
}

bool RuntimeAnimator::isPlaying() const {
    const auto snapshot = m_system->snapshot(m_entityId);
    return snapshot && snapshot->playing;
}

} // namespace zantu
