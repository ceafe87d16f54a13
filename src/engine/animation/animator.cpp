/*
 * Builds the parts of an animator controller graph (states, parameters, transitions, conditions)
 * with fresh ids and starting values, and holds the rules that tie a parameter's type to its
 * operators and values. createAnimatorController makes its first state through
 * createAnimationState, and createAnimatorCondition fills a new condition through
 * resetAnimatorCondition, which takes the first entry of the operator table for the type. Nothing
 * is stored here: callers place the returned values in a controller themselves.
 */
#include "engine/animation/animator.h"

#include "shared/utils/id.h"

#include <array>
#include <cmath>

namespace zantu {

namespace {

constexpr std::array<AnimatorConditionOperatorOption, 1> kTriggerOperators = {{{"set", "Is Set"}}};
constexpr std::array<AnimatorConditionOperatorOption, 2> kBoolOperators = {{
    {"equals", "Equals"},
    {"not-equals", "Not Equals"},
}};
// Order matters: resetAnimatorCondition takes the first entry, so a fresh condition on a numeric
// parameter reads "greater than 0".
constexpr std::array<AnimatorConditionOperatorOption, 6> kNumberOperators = {{
    {"greater", ">"},
    {"less", "<"},
    {"greater-or-equal", ">="},
    {"less-or-equal", "<="},
    {"equals", "Equals"},
    {"not-equals", "Not Equals"},
}};

// Shared by createAnimatorParameter and coerceAnimatorValue, so a new default and a coerced one
// agree on which types hold a boolean.
bool holdsBoolean(std::string_view parameterType) {
    return parameterType == "bool" || parameterType == "trigger";
}

} // namespace

AnimationState createAnimationState(std::string name, Nullable<std::string> clipId, std::size_t index) {
    AnimationState state;
    state.id = createId("animation_state");
    state.name = std::move(name);
    state.clipId = std::move(clipId);
    state.speed = 1;
    // Columns are 180 apart and rows 120 apart, starting at (220, 100). Index 4 is column 1 of row
    // 1, so it lands at (400, 220).
    state.position = {220 + static_cast<double>(index % 3) * 180, 100 + static_cast<double>(index / 3) * 120};
    return state;
}

AnimatorParameter createAnimatorParameter(std::string name, std::string_view type) {
    AnimatorParameter parameter;
    parameter.id = createId("animator_parameter");
    parameter.name = std::move(name);
    parameter.type = std::string(type);
    parameter.defaultValue = holdsBoolean(type) ? AnimatorValue(false) : AnimatorValue(0.0);
    return parameter;
}

AnimatorTransition createAnimatorTransition(Nullable<std::string> fromStateId, std::string toStateId) {
    AnimatorTransition transition;
    transition.id = createId("animator_transition");
    transition.fromStateId = std::move(fromStateId);
    transition.toStateId = std::move(toStateId);
    transition.hasExitTime = false;
    transition.exitTime = 1;
    transition.duration = 0;
    return transition;
}

AnimatorController createAnimatorController(std::string name, Nullable<std::string> clipId) {
    AnimatorController controller;
    controller.id = createId("animator_controller");
    controller.name = std::move(name);
    // Read before clipId is moved into the state below, since the moved-from value must not be
    // relied on.
    const bool seeded = clipId.has_value();
    AnimationState state = createAnimationState(seeded ? "Default" : "New State", std::move(clipId), 0);
    controller.defaultStateId = state.id;
    controller.states.push_back(std::move(state));
    return controller;
}

std::span<const AnimatorConditionOperatorOption> animatorConditionOperators(std::string_view parameterType) {
    if (parameterType == "trigger") {
        return kTriggerOperators;
    }
    if (parameterType == "bool") {
        return kBoolOperators;
    }
    if (parameterType == "float" || parameterType == "integer") {
        return kNumberOperators;
    }
    return {};
}

AnimatorValue coerceAnimatorValue(std::string_view parameterType, const AnimatorValue& value) {
    if (holdsBoolean(parameterType)) {
        if (const double* number = std::get_if<double>(&value)) {
            // NaN compares unequal to 0, so without the second test it would count as true.
            return *number != 0 && !std::isnan(*number);
        }
        return value;
    }
    if (parameterType != "float" && parameterType != "integer") {
        return value;
    }
    double number = 0;
    if (const bool* flag = std::get_if<bool>(&value)) {
        number = *flag ? 1 : 0;
    } else {
        number = std::get<double>(value);
    }
    // Infinity and NaN become 0 before the truncation below, which would pass them through
    // unchanged.
    if (!std::isfinite(number)) {
        number = 0;
    }
    // Truncation drops the fraction on either side of zero: 2.7 gives 2 and -2.7 gives -2.
    if (parameterType == "integer") {
        number = std::trunc(number);
    }
    return number;
}

void resetAnimatorCondition(AnimatorTransitionCondition& condition, const AnimatorParameter& parameter) {
    const auto operators = animatorConditionOperators(parameter.type);
    condition.parameterId = parameter.id;
    // A type this program does not know keeps a plain equality test.
    condition.op = operators.empty() ? "equals" : std::string(operators.front().op);
    // The value is replaced along with the operator, because one chosen for another type may not
    // fit this one. A trigger is tested with "set" and still gets 0.
    condition.value = parameter.type == "bool" ? AnimatorValue(true) : AnimatorValue(0.0);
}

std::optional<AnimatorTransitionCondition> createAnimatorCondition(const AnimatorController& controller) {
    if (controller.parameters.empty()) {
        return std::nullopt;
    }
    AnimatorTransitionCondition condition;
    condition.id = createId("animator_condition");
    resetAnimatorCondition(condition, controller.parameters.front());
    return condition;
}

} // namespace zantu
