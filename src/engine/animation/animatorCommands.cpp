/*
 * Carries out the editing commands on animator controllers: creating and updating a controller,
 * and adding, changing or removing its states, parameters and transitions. Edits to the parts of a
 * controller go through editController, which copies the controller, lets a callback alter the
 * copy and stores it only if the callback returns true. Creating and updating a whole controller
 * use ProjectEdit directly, because they also touch companion assets and, on creation, the target
 * entity's animator. Removals also clear the references that would otherwise point at the removed
 * item.
 */
#include "engine/animation/animatorCommands.h"

#include "engine/animation/animator.h"
#include "engine/animation/commandSupport_private.h"
#include "shared/types/assets.h"
#include "shared/utils/id.h"

#include <algorithm>

namespace zantu {

using animation_internal::ProjectEdit;

namespace {

// Builds the undo coalescing key from the action and the ids it concerns: action "state" on
// controller "c1" and item "s1" gives "animator-controller:state:c1:s1". An empty item id is left
// out together with its colon. Including the item id keeps edits to two different states under
// separate keys.
std::string commandKey(std::string_view action, std::string_view controllerId, std::string_view itemId = {}) {
    std::string key = "animator-controller:" + std::string(action) + ":" + std::string(controllerId);
    if (!itemId.empty()) {
        key += ":" + std::string(itemId);
    }
    return key;
}

// Returns the first item with the id, or null. The pointer refers into the vector, so it must not
// be used after items are added or removed.
template <class T> T* findById(std::vector<T>& items, std::string_view id) {
    const auto found = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

template <class T> const T* findById(const std::vector<T>& items, std::string_view id) {
    const auto found = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

/// One change to a copy of a controller: the copy, the id the command returns, and the project around it.
struct ControllerChange {
    // The working copy owned by editController; changes to it reach the project only when the
    // callback returns true.
    AnimatorController& controller;
    // Refers to a local of editController. An add command assigns the new item's id here, and it
    // ends up in the result; edits and removals leave it empty.
    std::optional<std::string>& id;
    // Read-only access for lookups outside the controller, such as finding a clip's name.
    const ProjectData& project;
};

/// Runs one change on a copy of a controller and stores the copy; nothing happens when no controller has
/// the id or the change reports that it found nothing to change.
template <class Change>
AnimationCommandResult editController(const ProjectPtr& project, std::string_view controllerId, std::string key,
                                      Change change) {
    ProjectEdit edit(project);
    const auto index = edit.controllerIndex(controllerId);
    if (!index) {
        return edit.finish(std::move(key));
    }
    // The stored controller is shared with the given project, so the change is made on a copy. Its
    // states, parameters and transitions are held by value and are copied with it.
    AnimatorController controller = *edit.current().animatorControllers[*index];
    std::optional<std::string> id;
    // A false return leaves before setController, so the working copy is dropped, along with
    // anything the callback did to it.
    if (!change(ControllerChange{controller, id, edit.current()})) {
        return edit.finish(std::move(key));
    }
    edit.setController(*index, std::move(controller));
    AnimationCommandResult result = edit.finish(std::move(key));
    result.id = std::move(id);
    return result;
}

} // namespace

// Creates a controller seeded from the target entity's Animator, adds its companion asset and
// assigns it to that entity. Without a target, the controller and asset are still created, with no
// clip in the first state and no entity changed.
AnimationCommandResult createAnimatorController(const ProjectPtr& project,
                                                const std::optional<std::string>& targetEntityId) {
    ProjectEdit edit(project);
    const EntityData* target = edit.activeSceneEntity(targetEntityId);
    Nullable<std::string> seedClipId;
    if (const AnimatorComponent* animator = target ? target->component<AnimatorComponent>() : nullptr) {
        // The default clip takes priority and the first listed clip is the fallback. With neither,
        // the controller starts with an empty state.
        if (animator->defaultClipId) {
            seedClipId = *animator->defaultClipId;
        } else if (!animator->clipIds.empty()) {
            seedClipId = animator->clipIds.front();
        }
    }

    // Numbered by the current count plus one: with two controllers present, the new one is
    // "Animator Controller 3" and its asset "Animator Controller 3.controller".
    const std::string name = "Animator Controller " + std::to_string(edit.current().animatorControllers.size() + 1);
    // The string first argument selects the factory from animator.h, not this command of the same
    // name. The seed id is passed as a copy because it is needed again below.
    AnimatorController controller = createAnimatorController(name, seedClipId);
    // A seeded state takes the clip's name, or "Default" when the id matches no clip. An unseeded
    // one keeps the name "New State" from the factory.
    if (seedClipId) {
        const AnimationClip* clip = edit.findClip(*seedClipId);
        controller.states.front().name = clip ? clip->name : "Default";
    }

    auto companion = std::make_shared<AssetData>();
    companion->id = createId("asset");
    companion->name = name + ".controller";
    companion->type = std::string(AssetType::AnimatorController);
    companion->mimeType = std::string(kAnimatorControllerMimeType);
    companion->src = "";
    companion->size = 0;
    // This id links the asset to its controller; updateAnimatorController finds the assets to
    // rename through it.
    companion->animatorControllerId = controller.id;

    // Taken before the controller is moved into the project, since the entity, the history key and
    // the result all need it afterwards.
    const std::string controllerId = controller.id;
    edit.edit().animatorControllers.push_back(std::make_shared<const AnimatorController>(std::move(controller)));
    edit.edit().assets.push_back(std::move(companion));
    // From here the target serves only as a null test; the component itself is changed through
    // editAnimator. Dereferencing targetEntityId relies on a target being found only when an id
    // was given.
    if (target != nullptr) {
        edit.editAnimator(*targetEntityId, [&](AnimatorComponent& animator) {
            animator.controllerId = controllerId;
            // The seed may come from the default clip, which need not be in the clip list, so it
            // is added when absent. The search prevents a duplicate when it is already there.
            if (seedClipId &&
                std::find(animator.clipIds.begin(), animator.clipIds.end(), *seedClipId) == animator.clipIds.end()) {
                animator.clipIds.push_back(*seedClipId);
            }
        });
    }

    // The new controller's id is part of the key, so creating two controllers in a row gives two
    // different keys.
    AnimationCommandResult result = edit.finish(commandKey("create", controllerId));
    result.id = controllerId;
    result.activeAnimatorControllerId = controllerId;
    result.console.push_back({"info", name + " created"});
    return result;
}

// Does not use editController, because the companion assets have to follow the controller's name
// within the same edit.
AnimationCommandResult updateAnimatorController(const ProjectPtr& project, std::string_view controllerId,
                                                const Json& changes) {
    ProjectEdit edit(project);
    const std::string key = commandKey("update", controllerId);
    const auto index = edit.controllerIndex(controllerId);
    if (!index) {
        return edit.finish(key);
    }
    AnimatorController controller = *edit.current().animatorControllers[*index];
    // The changes go onto a local copy, so an exception thrown here leaves the given project as it
    // was.
    animation_internal::applyChanges(controller, changes);
    // The id and asset name are read after the changes, so the asset gets the new name, and before
    // the move below empties the controller.
    const std::string id = controller.id;
    const std::string assetName = controller.name + ".controller";
    edit.setController(*index, std::move(controller));
    edit.renameAssets([&](const AssetData& asset) { return asset.animatorControllerId == id; }, assetName);
    return edit.finish(key);
}

// Adds a state that plays the given clip, or an empty one. The history key names only the
// controller, because it is built before the new state has an id.
AnimationCommandResult addAnimatorState(const ProjectPtr& project, std::string_view controllerId,
                                        const std::optional<std::string>& clipId) {
    return editController(project, controllerId, commandKey("add-state", controllerId), [&](ControllerChange change) {
        // The parameter is passed by value but its members are references, so these names reach
        // the working copy and the returned id held by editController.
        auto& [controller, id, current] = change;
        // Counted before the new state is added: with two states present the name is "State 3",
        // and index 2 places it in the third column of the first row.
        const std::size_t count = controller.states.size();
        std::string name = "State " + std::to_string(count + 1);
        Nullable<std::string> clip;
        if (clipId) {
            clip = *clipId;
            const auto& clips = current.animations;
            const auto found =
                std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c && c->id == *clipId; });
            // An id that matches no clip is still stored on the state; only the name falls back to
            // "State".
            name = found != clips.end() ? (*found)->name : "State";
        }
        AnimationState state = createAnimationState(name, std::move(clip), count);
        // A default id that names no existing state counts as missing too, so the new state
        // replaces a dangling default as well as an unset one.
        const bool hasDefault = controller.defaultStateId && findById(controller.states, *controller.defaultStateId);
        if (!hasDefault) {
            controller.defaultStateId = state.id;
        }
        // Must come before the push below, which moves the state and its id away.
        id = state.id;
        controller.states.push_back(std::move(state));
        return true;
    });
}

AnimationCommandResult updateAnimatorState(const ProjectPtr& project, std::string_view controllerId,
                                           std::string_view stateId, const Json& changes) {
    return editController(project, controllerId, commandKey("state", controllerId, stateId),
                          [&](ControllerChange change) {
                              AnimatorController& controller = change.controller;
                              AnimationState* state = findById(controller.states, stateId);
                              if (state == nullptr) {
                                  return false;
                              }
                              // The pointer leads into the working copy, so the fields are changed
                              // in place and need no storing back.
                              animation_internal::applyChanges(*state, changes);
                              return true;
                          });
}

// Removes a state along with the transitions that lead to or from it, and picks another default
// state when needed. An unknown id changes nothing.
AnimationCommandResult removeAnimatorState(const ProjectPtr& project, std::string_view controllerId,
                                           std::string_view stateId) {
    return editController(
        project, controllerId, commandKey("remove-state", controllerId, stateId), [&](ControllerChange change) {
            AnimatorController& controller = change.controller;
            if (std::erase_if(controller.states, [&](const AnimationState& s) { return s.id == stateId; }) == 0) {
                return false;
            }
            // A transition from Any State has no source id, so it is removed only when it leads to
            // this state. The null test must come before the dereference.
            std::erase_if(controller.transitions, [&](const AnimatorTransition& t) {
                return t.toStateId == stateId || (t.fromStateId && *t.fromStateId == stateId);
            });
            // The first remaining state takes over: with Idle, Run and Jump and Idle as default,
            // removing Idle makes Run the default. Removing the last state leaves no default. A
            // default that names another state is kept.
            if (controller.defaultStateId && *controller.defaultStateId == stateId) {
                controller.defaultStateId.reset();
                if (!controller.states.empty()) {
                    controller.defaultStateId = controller.states.front().id;
                }
            }
            return true;
        });
}

AnimationCommandResult addAnimatorParameter(const ProjectPtr& project, std::string_view controllerId) {
    return editController(project, controllerId, commandKey("add-parameter", controllerId),
                          [&](ControllerChange change) {
                              auto& [controller, id, current] = change;
                              // Numbered by count plus one, so the first parameter of a controller
                              // is "Parameter 1". It starts as a bool with default false.
                              const std::string name = "Parameter " + std::to_string(controller.parameters.size() + 1);
                              AnimatorParameter parameter = createAnimatorParameter(name, "bool");
                              id = parameter.id;
                              controller.parameters.push_back(std::move(parameter));
                              return true;
                          });
}

// Applies the fields to a parameter, then brings its default value and the conditions that test it
// in line with its type.
AnimationCommandResult updateAnimatorParameter(const ProjectPtr& project, std::string_view controllerId,
                                               std::string_view parameterId, const Json& changes) {
    return editController(project, controllerId, commandKey("parameter", controllerId, parameterId),
                          [&](ControllerChange change) {
                              AnimatorController& controller = change.controller;
                              AnimatorParameter* parameter = findById(controller.parameters, parameterId);
                              if (parameter == nullptr) {
                                  return false;
                              }
                              animation_internal::applyChanges(*parameter, changes);
                              // Runs after the changes so that it sees the new type: a float
                              // default of 2.5 becomes 2 when the type turns to integer, and true
                              // when it turns to bool.
                              parameter->defaultValue = coerceAnimatorValue(parameter->type, parameter->defaultValue);
                              // The operators and comparison values depend on the type, so
                              // "greater" would mean nothing on a bool. The test is for the
                              // presence of the key, so giving the same type again also resets
                              // these conditions to their defaults.
                              if (changes.contains("type")) {
                                  for (auto& transition : controller.transitions) {
                                      for (auto& condition : transition.conditions) {
                                          if (condition.parameterId == parameter->id) {
                                              resetAnimatorCondition(condition, *parameter);
                                          }
                                      }
                                  }
                              }
                              return true;
                          });
}

// Removes a parameter and the conditions that test it, across the transitions of the controller.
AnimationCommandResult removeAnimatorParameter(const ProjectPtr& project, std::string_view controllerId,
                                               std::string_view parameterId) {
    return editController(
        project, controllerId, commandKey("remove-parameter", controllerId, parameterId), [&](ControllerChange change) {
            AnimatorController& controller = change.controller;
            if (std::erase_if(controller.parameters, [&](const AnimatorParameter& p) { return p.id == parameterId; }) ==
                0) {
                return false;
            }
            for (auto& transition : controller.transitions) {
                // Only the conditions go. The transition itself stays, even when this was its last
                // condition.
                std::erase_if(transition.conditions,
                              [&](const AnimatorTransitionCondition& c) { return c.parameterId == parameterId; });
            }
            return true;
        });
}

// Adds a transition between two states of the controller. An absent source means Any State and
// skips the source check; the target must exist in either case.
AnimationCommandResult addAnimatorTransition(const ProjectPtr& project, std::string_view controllerId,
                                             const std::optional<std::string>& fromStateId,
                                             std::string_view toStateId) {
    return editController(
        project, controllerId, commandKey("add-transition", controllerId), [&](ControllerChange change) {
            auto& [controller, id, current] = change;
            // A transition from or to a state that does not exist could never run and
            // would be dropped the next time the project loads.
            if (!findById(controller.states, toStateId) ||
                (fromStateId && !findById(controller.states, *fromStateId))) {
                return false;
            }
            // Stays null when no source was given, which is how a transition from Any State is
            // stored.
            Nullable<std::string> from;
            if (fromStateId) {
                from = *fromStateId;
            }
            AnimatorTransition transition = createAnimatorTransition(std::move(from), std::string(toStateId));
            // Copied out before the transition is moved into the list.
            id = transition.id;
            controller.transitions.push_back(std::move(transition));
            return true;
        });
}

// Copies the given fields onto a transition found by id. The state ids are not checked here
// against the controller's states, as addAnimatorTransition does.
AnimationCommandResult updateAnimatorTransition(const ProjectPtr& project, std::string_view controllerId,
                                                std::string_view transitionId, const Json& changes) {
    return editController(project, controllerId, commandKey("transition", controllerId, transitionId),
                          [&](ControllerChange change) {
                              AnimatorController& controller = change.controller;
                              AnimatorTransition* transition = findById(controller.transitions, transitionId);
                              if (transition == nullptr) {
                                  return false;
                              }
                              animation_internal::applyChanges(*transition, changes);
                              return true;
                          });
}

AnimationCommandResult removeAnimatorTransition(const ProjectPtr& project, std::string_view controllerId,
                                                std::string_view transitionId) {
    return editController(project, controllerId, commandKey("remove-transition", controllerId, transitionId),
                          [&](ControllerChange change) {
                              AnimatorController& controller = change.controller;
                              // The number of erased transitions serves as the answer: zero means
                              // the id matched nothing, and editController then stores no copy.
                              // States, parameters and the default state are not affected, since
                              // none of them refers to a transition.
                              return std::erase_if(controller.transitions, [&](const AnimatorTransition& t) {
                                         return t.id == transitionId;
                                     }) > 0;
                          });
}

} // namespace zantu
