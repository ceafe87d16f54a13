#pragma once

#include "shared/types/animation.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zantu {

/// A new state with a fresh id, speed 1, placed on the graph in rows of three by its index.
AnimationState createAnimationState(std::string name, Nullable<std::string> clipId = {}, std::size_t index = 0);

/// A new parameter with a fresh id; its default is false for `bool` and `trigger`, 0 for the numeric types.
AnimatorParameter createAnimatorParameter(std::string name, std::string_view type = "bool");

/// A new transition with a fresh id, no exit time (exit time 1), no wait and no conditions. A null source
/// is Any State.
AnimatorTransition createAnimatorTransition(Nullable<std::string> fromStateId, std::string toStateId);

/// A new controller with one state, which is also the default state: "Default" playing the clip when one is
/// given, else an empty "New State".
AnimatorController createAnimatorController(std::string name = "Animator Controller",
                                            Nullable<std::string> clipId = {});

/// One comparison a condition can make, with the label the editor shows for it.
struct AnimatorConditionOperatorOption {
    std::string_view op;
    std::string_view label;
};

/// The operators offered for a parameter type, in order; the first is the default of a new condition.
/// Empty for a type this program does not know.
std::span<const AnimatorConditionOperatorOption> animatorConditionOperators(std::string_view parameterType);

/// A value of the kind a parameter type holds: a boolean for `bool` and `trigger` (a number counts as true
/// unless it is 0), a number for `float` and `integer` (true is 1; integers are truncated toward zero).
/// A type this program does not know keeps the value as it is.
AnimatorValue coerceAnimatorValue(std::string_view parameterType, const AnimatorValue& value);

/// Points a condition at a parameter with that type's first operator and its default comparison value
/// (true for `bool`, 0 otherwise).
void resetAnimatorCondition(AnimatorTransitionCondition& condition, const AnimatorParameter& parameter);

/// A new condition on the controller's first parameter, or nothing when it has no parameters.
std::optional<AnimatorTransitionCondition> createAnimatorCondition(const AnimatorController& controller);

} // namespace zantu
