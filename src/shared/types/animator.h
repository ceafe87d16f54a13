#pragma once

#include "shared/types/record.h"
#include "shared/types/vector2.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zantu {

/// A parameter's default value or a condition's comparison value: a boolean for `bool` and `trigger`
/// parameters, a number for `float` and `integer` ones.
using AnimatorValue = std::variant<bool, double>;

/// A value a script sets and transition conditions test.
struct AnimatorParameter : RecordBase {
    std::string id;
    std::string name;
    /// `bool`, `float`, `integer` or `trigger`.
    std::string type = "bool";
    AnimatorValue defaultValue = false;
};
ZANTU_DECLARE_RECORD(AnimatorParameter);

/// One node of a controller: the clip it plays and how fast.
struct AnimationState : RecordBase {
    std::string id;
    std::string name;
    Nullable<std::string> clipId;
    /// Speed multiplier, at least 0.
    double speed = 1;
    /// The node's place in the graph editor.
    Vector2 position{220, 120};
};
ZANTU_DECLARE_RECORD(AnimationState);

/// One test of a transition: a parameter compared with a value by an operator.
struct AnimatorTransitionCondition : RecordBase {
    std::string id;
    std::string parameterId;
    /// `set`, `equals`, `not-equals`, `greater`, `less`, `greater-or-equal` or `less-or-equal`.
    std::string op = "equals";
    AnimatorValue value = false;
};
ZANTU_DECLARE_RECORD(AnimatorTransitionCondition);

/// A directed edge between states, taken when its exit time has passed and all its conditions hold.
struct AnimatorTransition : RecordBase {
    std::string id;
    /// Source state; null for Any State.
    Nullable<std::string> fromStateId;
    std::string toStateId;
    bool hasExitTime = false;
    /// Normalised state time at least 0; 1 waits for one complete playback of the state.
    double exitTime = 1;
    /// Seconds the switch waits once the transition is chosen (nothing is blended), at least 0.
    double duration = 0;
    std::vector<AnimatorTransitionCondition> conditions;
};
ZANTU_DECLARE_RECORD(AnimatorTransition);

/// A state machine that chooses which clip an animator plays. Transitions are tried in list order.
struct AnimatorController : RecordBase {
    std::string id;
    std::string name;
    /// The entry state; names a state whenever there is one once the document is loaded.
    Nullable<std::string> defaultStateId;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationState> states;
    std::vector<AnimatorTransition> transitions;
};
ZANTU_DECLARE_RECORD(AnimatorController);
using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

} // namespace zantu
