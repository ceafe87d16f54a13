/*
 * Checks the functions that build animator states, parameters, transitions, controllers and
 * conditions, and the rules that tie operators and values to a parameter's type. The factories
 * work without a project: they return new records whose ids start with a fixed prefix, and those
 * tests compare the starting values. A condition is the exception, as it is built from a
 * controller and needs its first parameter.
 */
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// The position comes from the index: x is 220 plus 180 times the remainder by 3, y is 100 plus 120
// times the whole quotient. Index 7 is column 1 of row 2, so 400 and 340.
TEST(AnimatorFactories, PlaceStatesInRowsOfThree) {
    struct Case {
        std::size_t index;
        Vector2 position;
    };
    const std::vector<Case> cases = {
        {0, {220, 100}}, {1, {400, 100}}, {2, {580, 100}}, {3, {220, 220}}, {7, {400, 340}}};
    for (const auto& c : cases) {
        const AnimationState state = createAnimationState("S", {}, c.index);
        EXPECT_EQ(state.position, c.position) << c.index;
    }
    const AnimationState state = createAnimationState("Run", std::string("animation_run"));
    EXPECT_TRUE(state.id.starts_with("animation_state_"));
    EXPECT_EQ(state.name, "Run");
    EXPECT_EQ(state.clipId, std::optional<std::string>("animation_run"));
    EXPECT_EQ(state.speed, 1);
}

TEST(AnimatorFactories, DefaultParameterValuesFollowTheType) {
    struct Case {
        const char* type;
        AnimatorValue expected;
    };
    // Numeric defaults are doubles, for integer parameters too. A trigger defaults to false,
    // although a new condition on a trigger holds 0.0.
    const std::vector<Case> cases = {{"bool", false}, {"trigger", false}, {"float", 0.0}, {"integer", 0.0}};
    for (const auto& c : cases) {
        const AnimatorParameter parameter = createAnimatorParameter("P", c.type);
        EXPECT_EQ(parameter.defaultValue, c.expected) << c.type;
        EXPECT_EQ(parameter.type, c.type);
        EXPECT_TRUE(parameter.id.starts_with("animator_parameter_"));
    }
    EXPECT_EQ(createAnimatorParameter("P").type, "bool");
}

TEST(AnimatorFactories, NewTransitionWaitsForNothing) {
    const AnimatorTransition any = createAnimatorTransition({}, "b");
    EXPECT_FALSE(any.fromStateId);
    EXPECT_EQ(any.toStateId, "b");
    EXPECT_FALSE(any.hasExitTime);
    EXPECT_EQ(any.exitTime, 1);
    EXPECT_EQ(any.duration, 0);
    EXPECT_TRUE(any.conditions.empty());
    EXPECT_TRUE(any.id.starts_with("animator_transition_"));
}

TEST(AnimatorFactories, NewControllerHasOneDefaultState) {
    const AnimatorController empty = createAnimatorController();
    EXPECT_EQ(empty.name, "Animator Controller");
    ASSERT_EQ(empty.states.size(), 1u);
    EXPECT_EQ(empty.states[0].name, "New State");
    EXPECT_FALSE(empty.states[0].clipId);
    EXPECT_EQ(empty.defaultStateId, std::optional<std::string>(empty.states[0].id));
    EXPECT_TRUE(empty.id.starts_with("animator_controller_"));

    const AnimatorController seeded = createAnimatorController("Hero", std::string("animation_idle"));
    // The factory gets a clip id and no project, so it cannot look up the clip's name and uses
    // "Default". createAnimatorController with a target names the state after the clip when it
    // finds one.
    EXPECT_EQ(seeded.states[0].name, "Default");
    EXPECT_EQ(seeded.states[0].clipId, std::optional<std::string>("animation_idle"));
    EXPECT_TRUE(seeded.parameters.empty());
    EXPECT_TRUE(seeded.transitions.empty());
}

// The order matters beyond display: in each of these lists the first operator is the one a new
// condition starts with, as the next test shows.
TEST(AnimatorConditions, OperatorsPerParameterTypeInOrder) {
    const auto ops = [](const char* type) {
        std::vector<std::string> names;
        for (const auto& option : animatorConditionOperators(type)) {
            names.emplace_back(option.op);
        }
        return names;
    };
    EXPECT_EQ(ops("trigger"), (std::vector<std::string>{"set"}));
    EXPECT_EQ(ops("bool"), (std::vector<std::string>{"equals", "not-equals"}));
    const std::vector<std::string> numeric = {"greater",       "less",   "greater-or-equal",
                                              "less-or-equal", "equals", "not-equals"};
    EXPECT_EQ(ops("float"), numeric);
    EXPECT_EQ(ops("integer"), numeric);
    // An unknown type gives an empty list, so indexing as below needs a known type.
    EXPECT_TRUE(ops("string").empty());
    EXPECT_EQ(animatorConditionOperators("trigger")[0].label, "Is Set");
    EXPECT_EQ(animatorConditionOperators("float")[2].label, ">=");
}

TEST(AnimatorConditions, NewConditionTestsTheFirstParameter) {
    AnimatorController controller = createAnimatorController();
    // With no parameter to test there is no condition, and the caller gets an empty optional.
    EXPECT_FALSE(createAnimatorCondition(controller));

    struct Case {
        const char* type;
        const char* op;
        AnimatorValue value;
    };
    const std::vector<Case> cases = {
        {"bool", "equals", true}, {"trigger", "set", 0.0}, {"float", "greater", 0.0}, {"integer", "greater", 0.0}};
    for (const auto& c : cases) {
        // The second parameter is a bool throughout; picking it by mistake would show in the id,
        // and for the other types in the operator as well.
        controller.parameters = {createAnimatorParameter("first", c.type), createAnimatorParameter("second")};
        const auto condition = createAnimatorCondition(controller);
        ASSERT_TRUE(condition) << c.type;
        EXPECT_EQ(condition->parameterId, controller.parameters[0].id);
        EXPECT_EQ(condition->op, c.op) << c.type;
        EXPECT_EQ(condition->value, c.value) << c.type;
        EXPECT_TRUE(condition->id.starts_with("animator_condition_"));
    }
}

TEST(AnimatorValues, CoerceToTheParameterKind) {
    struct Case {
        const char* type;
        AnimatorValue value;
        AnimatorValue expected;
    };
    const std::vector<Case> cases = {
        {"bool", 2.0, true},      {"bool", 0.0, false},    {"trigger", true, true},
        {"float", true, 1.0},     {"float", 2.75, 2.75},   {"integer", 2.75, 2.0},
        {"integer", -2.75, -2.0}, {"integer", false, 0.0}, {"mystery", 3.5, 3.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(coerceAnimatorValue(c.type, c.value), c.expected) << c.type;
    }
}

} // namespace
} // namespace zantu
