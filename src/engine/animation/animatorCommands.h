#pragma once

#include "engine/animation/animationCommands.h"

#include <optional>
#include <string>
#include <string_view>

namespace zantu {

// Store commands that edit animator controllers. They follow the conventions of the clip commands in
// animationCommands.h: a new project value per change, the given one returned when nothing changed, and
// AnimationError for malformed arguments.

/// Adds a controller "Animator Controller {n}" with its `.controller` companion asset. Its one state plays
/// the target entity's Animator default clip (else its first clip), and the target's Animator (added when
/// missing) is set to use the new controller. The result opens it in the controller editor.
AnimationCommandResult createAnimatorController(const ProjectPtr& project,
                                                const std::optional<std::string>& targetEntityId = std::nullopt);

/// Copies the given fields (a JSON object; `id` is never changed) onto a controller; its companion asset
/// takes the name followed by ".controller".
AnimationCommandResult updateAnimatorController(const ProjectPtr& project, std::string_view controllerId,
                                                const Json& changes);

/// Appends a state playing a clip (named after it, "State" when the clip does not exist) or an empty
/// "State {n}"; it becomes the default state when there is none. Returns the state id (none when no
/// controller has the id).
AnimationCommandResult addAnimatorState(const ProjectPtr& project, std::string_view controllerId,
                                        const std::optional<std::string>& clipId);

/// Copies the given fields onto a state; its speed is kept at least 0.
AnimationCommandResult updateAnimatorState(const ProjectPtr& project, std::string_view controllerId,
                                           std::string_view stateId, const Json& changes);

/// Removes a state with every transition from or to it; a removed default state passes the role to the
/// first remaining state (or to none).
AnimationCommandResult removeAnimatorState(const ProjectPtr& project, std::string_view controllerId,
                                           std::string_view stateId);

/// Appends a bool parameter "Parameter {n}" defaulting to false. Returns its id.
AnimationCommandResult addAnimatorParameter(const ProjectPtr& project, std::string_view controllerId);

/// Copies the given fields onto a parameter and keeps its default of the kind its type holds. A given
/// `type` resets every condition on the parameter to that type's first operator and default value.
AnimationCommandResult updateAnimatorParameter(const ProjectPtr& project, std::string_view controllerId,
                                               std::string_view parameterId, const Json& changes);

/// Removes a parameter and every condition that tests it.
AnimationCommandResult removeAnimatorParameter(const ProjectPtr& project, std::string_view controllerId,
                                               std::string_view parameterId);

/// Appends a transition between two states of the controller (from Any State when the source is none).
/// Returns its id; none, changing nothing, when the controller or either named state does not exist.
AnimationCommandResult addAnimatorTransition(const ProjectPtr& project, std::string_view controllerId,
                                             const std::optional<std::string>& fromStateId, std::string_view toStateId);

/// Copies the given fields onto a transition; exit time and duration are kept at least 0.
AnimationCommandResult updateAnimatorTransition(const ProjectPtr& project, std::string_view controllerId,
                                                std::string_view transitionId, const Json& changes);

/// Removes a transition.
AnimationCommandResult removeAnimatorTransition(const ProjectPtr& project, std::string_view controllerId,
                                                std::string_view transitionId);

} // namespace zantu
