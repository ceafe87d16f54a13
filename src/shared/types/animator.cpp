/*
 * Maps animator controllers to and from JSON: parameters, states, and transitions with their
 * conditions. A codec handles the one type that may be stored in two forms, a boolean or a number,
 * and stands ahead of the records whose fields use it. The records nest, with a controller holding
 * lists of the others, and refer to each other by id strings, not by pointers. Nothing here checks
 * that such an id names an existing state, parameter or clip.
 */
#include "shared/types/animator.h"

#include "shared/types/record_io.h"

namespace zantu {

namespace detail {

/// A parameter or condition value is a boolean or a number; any other stored value keeps the default.
template <>
struct Codec<AnimatorValue> {
    static constexpr FieldKind kind = FieldKind::Any;
    static bool read(const Json& json, AnimatorValue& value) {
        // The stored JSON type alone picks the alternative; the parameter's `type` word is not
        // consulted. A stored 1 becomes the number 1.0, not true, and a stored true stays a
        // boolean even for a `float` parameter.
        if (json.is_boolean()) {
            value = json.get<bool>();
        } else if (json.is_number()) {
            value = json.get<double>();
        } else {
            // Null and strings end here too. The value is not written, so the default set by the
            // record's member initialiser, false, survives.
            return false;
        }
        return true;
    }
    static Json write(const AnimatorValue& value) {
        if (const bool* flag = std::get_if<bool>(&value)) {
            return *flag;
        }
        // With the boolean ruled out, the variant holds a double, so this get does not throw.
        return numberToJson(std::get<double>(value));
    }
};

} // namespace detail

// The key "operator" maps to the member `op` because the word is reserved in C++. The option lists
// repeat the words that the `type` and `op` strings may hold, so a new kind of parameter or
// comparison has to be added here as well.
ZANTU_DEFINE_RECORD(AnimatorParameter, "AnimatorParameter",
                    field("id", &AnimatorParameter::id),
                    field("name", &AnimatorParameter::name),
                    field("type", &AnimatorParameter::type, {.options = {"bool", "float", "integer", "trigger"}}),
                    field("defaultValue", &AnimatorParameter::defaultValue))

ZANTU_DEFINE_RECORD(AnimationState, "AnimationState",
                    field("id", &AnimationState::id),
                    field("name", &AnimationState::name),
                    field("clipId", &AnimationState::clipId),
                    field("speed", &AnimationState::speed, {.min = 0, .step = 0.1}),
                    field("position", &AnimationState::position))

ZANTU_DEFINE_RECORD(AnimatorTransitionCondition, "AnimatorTransitionCondition",
                    field("id", &AnimatorTransitionCondition::id),
                    field("parameterId", &AnimatorTransitionCondition::parameterId),
                    field("operator", &AnimatorTransitionCondition::op,
                          {.options = {"set", "equals", "not-equals", "greater", "less", "greater-or-equal",
                                       "less-or-equal"}}),
                    field("value", &AnimatorTransitionCondition::value))

ZANTU_DEFINE_RECORD(AnimatorTransition, "AnimatorTransition",
                    field("id", &AnimatorTransition::id),
                    field("fromStateId", &AnimatorTransition::fromStateId),
                    field("toStateId", &AnimatorTransition::toStateId),
                    field("hasExitTime", &AnimatorTransition::hasExitTime),
                    field("exitTime", &AnimatorTransition::exitTime, {.min = 0, .step = 0.05}),
                    field("duration", &AnimatorTransition::duration, {.min = 0, .step = 0.05}),
                    field("conditions", &AnimatorTransition::conditions))

ZANTU_DEFINE_RECORD(AnimatorController, "AnimatorController",
                    field("id", &AnimatorController::id),
                    field("name", &AnimatorController::name),
                    field("defaultStateId", &AnimatorController::defaultStateId),
                    field("parameters", &AnimatorController::parameters),
                    field("states", &AnimatorController::states),
                    field("transitions", &AnimatorController::transitions))

} // namespace zantu
