/*
 * Runs the commands that edit animator controllers against a fixture project and checks the result
 * each one returns. A command takes a project and hands back another one, together with a history
 * key and, where something was created, its id; the project passed in stays as it was. When the
 * controller, state, parameter or transition named does not exist, the tests expect the very same
 * project pointer back, so pointer equality stands for "nothing changed". Malformed changes throw
 * AnimationError instead. Expected values such as "State 4" or "Parameter 3" depend on how many
 * items the fixture already holds.
 */
#include "engine/animation/animatorCommands.h"

#include "animationFixture.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

using namespace animation_test;

// The expected history keys below spell this id out as text, so a new id has to be changed there
// too.
constexpr const char* kHero = "animator_controller_hero";

// Dereferences without a null check, so it suits only results whose project still has this
// controller. The reference points into the project held by the result, which is why callers keep
// the result in a local variable.
const AnimatorController& hero(const AnimationCommandResult& result) {
    return *controllerOf(result.project, kHero);
}

// Reducing items to their ids in order lets one comparison check both which items remain and how
// they are sorted.
template <class T> std::vector<std::string> idsOf(const std::vector<T>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) {
        ids.push_back(item.id);
    }
    return ids;
}

// Flattens the conditions of all transitions into one list, in transition order and then in
// condition order.
std::vector<std::string> conditionIds(const AnimatorController& controller) {
    std::vector<std::string> ids;
    for (const auto& transition : controller.transitions) {
        for (const auto& condition : transition.conditions) {
            ids.push_back(condition.id);
        }
    }
    return ids;
}

// Searches across transitions, as a condition is stored inside its transition and not in the
// controller itself. Returns null when no condition has the id; otherwise the pointer is into the
// controller and lives no longer than it does.
const AnimatorTransitionCondition* conditionOf(const AnimatorController& controller, std::string_view id) {
    for (const auto& transition : controller.transitions) {
        for (const auto& condition : transition.conditions) {
            if (condition.id == id) {
                return &condition;
            }
        }
    }
    return nullptr;
}

TEST(CreateAnimatorController, SeedsItsStateFromTheTargetAnimator) {
    struct Case {
        std::optional<std::string> target;
        const char* stateName;
        std::optional<std::string> stateClip;
        std::vector<std::string> clipIdsAfter; // of the target's Animator; empty with no target
    };
    const std::vector<Case> cases = {
        // The default clip seeds the state, which takes the clip's name.
        {"animated", "Idle", "animation_idle", {"animation_idle", "animation_blink"}},
        // No default clip: the first clip; a clip that does not exist gives the state "Default".
        {"bare", "Default", "animation_gone", {"animation_gone"}},
        // No Animator: one is added, and the state stays empty.
        {"hero", "New State", std::nullopt, {}},
        {"nobody", "New State", std::nullopt, {}},
        {std::nullopt, "New State", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps the expected name at "Animator Controller 2"; reusing
        // one result would raise the number.
        const ProjectPtr before = fixtureProject();
        // Taken before the command runs and compared afterwards, to catch an edit made in place on
        // the shared project.
        const Json original = snapshot(before);
        const AnimationCommandResult result = createAnimatorController(before, c.target);
        ASSERT_TRUE(result.id);
        const AnimatorController* controller = controllerOf(result.project, *result.id);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->name, "Animator Controller 2");
        ASSERT_EQ(controller->states.size(), 1u);
        EXPECT_EQ(controller->states[0].name, c.stateName);
        // The cast views clipId as a plain optional, so a state without a clip equals nullopt and
        // one with a clip is compared by its id.
        EXPECT_EQ(static_cast<const std::optional<std::string>&>(controller->states[0].clipId), c.stateClip);
        EXPECT_EQ(controller->defaultStateId, std::optional<std::string>(controller->states[0].id));

        // A new controller comes with an asset that carries its name plus ".controller". The
        // update test below checks that a rename keeps the two in step.
        const AssetData* asset = companionOf(result.project, *result.id);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->name, "Animator Controller 2.controller");
        EXPECT_EQ(asset->type, "animator-controller");
        EXPECT_EQ(asset->mimeType, "application/x-zantu-animator-controller");
        EXPECT_EQ(asset->src, "");
        EXPECT_EQ(asset->size, 0);

        EXPECT_EQ(result.historyKey, "animator-controller:create:" + *result.id);
        EXPECT_EQ(result.activeAnimatorControllerId, result.id);
        ASSERT_EQ(result.console.size(), 1u);
        EXPECT_EQ(result.console[0].message, "Animator Controller 2 created");
        EXPECT_EQ(result.console[0].source, "Animation");
        EXPECT_EQ(snapshot(before), original);

        // An unknown target still yields a controller, just attached to nothing. For "nobody" and
        // for no target, the lookup falls back to "hero", which must still have no Animator; this
        // shows that the command did not pick an entity by itself.
        const bool attached = c.target && *c.target != "nobody";
        const AnimatorComponent* animator =
            animatorOf(result.project, "scene_main", attached ? *c.target : std::string("hero"));
        if (!attached) {
            EXPECT_EQ(animator, nullptr);
            continue;
        }
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->controllerId, result.id);
        EXPECT_EQ(animator->clipIds, c.clipIdsAfter);
    }
}

TEST(UpdateAnimatorController, CopiesFieldsAndRenamesTheAsset) {
    const AnimationCommandResult result =
        updateAnimatorController(fixtureProject(), kHero, parseJson(R"({"name": "Player", "graphZoom": 2})"));
    EXPECT_EQ(hero(result).name, "Player");
    // graphZoom is no typed field of the controller, so the update keeps it among the unknown keys
    // instead of dropping it.
    EXPECT_EQ(*hero(result).unknownKeys.find("graphZoom"), 2);
    EXPECT_EQ(assetOf(result.project, "asset_hero_controller")->name, "Player.controller");
    EXPECT_EQ(result.historyKey, "animator-controller:update:animator_controller_hero");
    // An object where the list of states belongs is refused as a whole, not replaced by a default.
    EXPECT_THROW(updateAnimatorController(fixtureProject(), kHero, parseJson(R"({"states": {}})")), AnimationError);
}

TEST(AnimatorStates, AddNamesPlacesAndDefaultsNewStates) {
    // The name comes from the clip when it exists. A clip id that leads nowhere gives the plain
    // "State" but is still stored in the new state, and no clip at all gives the number of states
    // plus one: three in the fixture, so "State 4".
    struct Case {
        std::optional<std::string> clip;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"animation_flap", "Flap"},
        {"animation_ghost", "State"},
        {std::nullopt, "State 4"},
    };
    for (const auto& c : cases) {
        const AnimationCommandResult result = addAnimatorState(fixtureProject(), kHero, c.clip);
        ASSERT_TRUE(result.id);
        const AnimationState& state = hero(result).states.back();
        EXPECT_EQ(state.id, *result.id);
        EXPECT_EQ(state.name, c.name);
        EXPECT_EQ(static_cast<const std::optional<std::string>&>(state.clipId), c.clip);
        // The fourth state starts the second row.
        EXPECT_EQ(state.position, (Vector2{220, 220}));
        // The controller already has a default state, so adding another must not take over that
        // role.
        EXPECT_EQ(hero(result).defaultStateId, std::optional<std::string>("state_idle"));
        EXPECT_EQ(result.historyKey, "animator-controller:add-state:animator_controller_hero");
    }
    const ProjectPtr before = fixtureProject();
    const AnimationCommandResult missing = addAnimatorState(before, "animator_controller_ghost", std::nullopt);
    EXPECT_FALSE(missing.id);
    // With an unknown controller there is neither an id nor a new project.
    EXPECT_EQ(missing.project, before);
}

TEST(AnimatorStates, TheFirstStateOfAnEmptyControllerBecomesTheDefault) {
    ProjectPtr project = fixtureProject();
    // Each removal works on the project returned by the one before; starting from the fixture each
    // time would remove just one state.
    for (const char* state : {"state_idle", "state_flap", "state_rest"}) {
        project = removeAnimatorState(project, kHero, state).project;
    }
    EXPECT_FALSE(controllerOf(project, kHero)->defaultStateId);
    const AnimationCommandResult result = addAnimatorState(project, kHero, std::nullopt);
    EXPECT_EQ(hero(result).states[0].name, "State 1");
    EXPECT_EQ(hero(result).defaultStateId, result.id);
}

// Removing a state also removes the transitions that start or end at it, since they would
// otherwise point to a missing state. The default moves only if it was the removed state, and then
// goes to the first one left: without state_idle it is state_flap, while removing state_flap or
// state_rest leaves state_idle in place.
TEST(AnimatorStates, RemoveTakesTransitionsAndPassesOnTheDefault) {
    struct Case {
        const char* state;
        std::vector<std::string> states;
        std::vector<std::string> transitions;
        std::optional<std::string> defaultState;
    };
    const std::vector<Case> cases = {
        {"state_idle", {"state_flap", "state_rest"}, {"tr_any_rest"}, "state_flap"},
        {"state_flap", {"state_idle", "state_rest"}, {"tr_any_rest"}, "state_idle"},
        {"state_rest", {"state_idle", "state_flap"}, {"tr_idle_flap", "tr_flap_idle"}, "state_idle"},
    };
    for (const auto& c : cases) {
        const AnimationCommandResult result = removeAnimatorState(fixtureProject(), kHero, c.state);
        EXPECT_EQ(idsOf(hero(result).states), c.states) << c.state;
        EXPECT_EQ(idsOf(hero(result).transitions), c.transitions) << c.state;
        EXPECT_EQ(hero(result).defaultStateId, c.defaultState) << c.state;
        EXPECT_EQ(result.historyKey,
                  std::string("animator-controller:remove-state:animator_controller_hero:") + c.state);
    }
    const ProjectPtr before = fixtureProject();
    EXPECT_EQ(removeAnimatorState(before, kHero, "state_ghost").project, before);
}

// A negative speed is raised to the lower limit and not rejected: -2 becomes 0, and the position
// given in the same change still takes effect.
TEST(AnimatorStates, UpdateKeepsSpeedAtLeastZero) {
    const AnimationCommandResult result = updateAnimatorState(
        fixtureProject(), kHero, "state_flap", parseJson(R"({"speed": -2, "position": {"x": 10, "y": 0}})"));
    const AnimationState& state = hero(result).states[1];
    EXPECT_EQ(state.speed, 0);
    EXPECT_EQ(state.position, (Vector2{10, 0}));
    EXPECT_EQ(result.historyKey, "animator-controller:state:animator_controller_hero:state_flap");
    const ProjectPtr before = fixtureProject();
    EXPECT_EQ(updateAnimatorState(before, kHero, "state_ghost", parseJson(R"({"speed": 2})")).project, before);
}

TEST(AnimatorParameters, AddAppendsNumberedBoolParameters) {
    const AnimationCommandResult first = addAnimatorParameter(fixtureProject(), kHero);
    const AnimatorParameter& parameter = hero(first).parameters.back();
    EXPECT_EQ(parameter.id, *first.id);
    // The fixture has two parameters, so the next one gets number 3.
    EXPECT_EQ(parameter.name, "Parameter 3");
    EXPECT_EQ(parameter.type, "bool");
    EXPECT_EQ(parameter.defaultValue, AnimatorValue(false));
    EXPECT_EQ(first.historyKey, "animator-controller:add-parameter:animator_controller_hero");
    EXPECT_FALSE(addAnimatorParameter(fixtureProject(), "animator_controller_ghost").id);
}

// When the changes include a type, conditions on that parameter go back to the operator and value
// a new condition of that type would have: equals true for bool, set 0 for trigger, greater 0 for
// numbers. The parameter's default value is converted instead of reset: 0.5 becomes true for bool
// and trigger, and 2.9 becomes 2 for integer. A condition left alone would keep an operator such
// as less, which a bool does not offer.
TEST(AnimatorParameters, ChangingTheTypeResetsItsConditions) {
    struct Case {
        const char* parameter;
        const char* changes;
        const char* condition;
        const char* op;
        AnimatorValue value;
        AnimatorValue defaultValue;
    };
    const std::vector<Case> cases = {
        {"param_speed", R"({"type": "bool"})", "cond_speed", "equals", true, true},
        {"param_speed", R"({"type": "trigger"})", "cond_speed_low", "set", 0.0, true},
        {"param_speed", R"({"type": "integer", "defaultValue": 2.9})", "cond_speed", "greater", 0.0, 2.0},
        // Giving the same type again still resets, as the type was given.
        {"param_speed", R"({"type": "float"})", "cond_speed", "greater", 0.0, 0.5},
        {"param_jump", R"({"type": "float"})", "cond_jump", "greater", 0.0, 0.0},
        // Without a type the conditions stay as they were.
        {"param_speed", R"({"name": "velocity"})", "cond_speed_low", "less", 0.05, 0.5},
    };
    for (const auto& c : cases) {
        const AnimationCommandResult result =
            updateAnimatorParameter(fixtureProject(), kHero, c.parameter, parseJson(c.changes));
        const AnimatorTransitionCondition* condition = conditionOf(hero(result), c.condition);
        ASSERT_NE(condition, nullptr);
        EXPECT_EQ(condition->parameterId, c.parameter);
        EXPECT_EQ(condition->op, c.op) << c.changes;
        EXPECT_EQ(condition->value, c.value) << c.changes;
        const auto& parameters = hero(result).parameters;
        // The iterator is used without a check against end, as an update must keep the parameter
        // and its id.
        const auto parameter =
            std::find_if(parameters.begin(), parameters.end(), [&](const auto& p) { return p.id == c.parameter; });
        EXPECT_EQ(parameter->defaultValue, c.defaultValue) << c.changes;
        EXPECT_EQ(result.historyKey,
                  std::string("animator-controller:parameter:animator_controller_hero:") + c.parameter);
    }
    // Conditions on other parameters are left alone.
    const auto result =
        updateAnimatorParameter(fixtureProject(), kHero, "param_jump", parseJson(R"({"type": "bool"})"));
    EXPECT_EQ(conditionOf(hero(result), "cond_speed")->op, "greater");
    // A type outside the four known ones throws, so there is no result to inspect.
    EXPECT_THROW(updateAnimatorParameter(fixtureProject(), kHero, "param_jump", parseJson(R"({"type": "string"})")),
                 AnimationError);
}

// Only the conditions go; the three transitions stay, even if one of them is left with fewer
// conditions than before.
TEST(AnimatorParameters, RemoveTakesItsConditions) {
    const AnimationCommandResult result = removeAnimatorParameter(fixtureProject(), kHero, "param_speed");
    EXPECT_EQ(idsOf(hero(result).parameters), std::vector<std::string>{"param_jump"});
    EXPECT_EQ(conditionIds(hero(result)), std::vector<std::string>{"cond_jump"});
    EXPECT_EQ(idsOf(hero(result).transitions).size(), 3u);
    EXPECT_EQ(result.historyKey, "animator-controller:remove-parameter:animator_controller_hero:param_speed");
    const ProjectPtr before = fixtureProject();
    EXPECT_EQ(removeAnimatorParameter(before, kHero, "param_ghost").project, before);
}

// Both ends must be states of the controller, but the source may be left out: nullopt is accepted,
// while an id that is not found is refused.
TEST(AnimatorTransitions, AddNeedsExistingStates) {
    struct Case {
        std::optional<std::string> from;
        const char* to;
        bool added;
    };
    const std::vector<Case> cases = {
        {"state_rest", "state_idle", true},
        {std::nullopt, "state_flap", true},
        {"state_idle", "state_ghost", false},
        {"state_ghost", "state_idle", false},
    };
    for (const auto& c : cases) {
        const ProjectPtr before = fixtureProject();
        const AnimationCommandResult result = addAnimatorTransition(before, kHero, c.from, c.to);
        EXPECT_EQ(result.id.has_value(), c.added) << c.to;
        // The history key is filled in even when no transition was added, so a caller has to look
        // at the id, not at the key, to learn whether the command did anything.
        EXPECT_EQ(result.historyKey, "animator-controller:add-transition:animator_controller_hero");
        if (!c.added) {
            EXPECT_EQ(result.project, before);
            // Without an added transition, back() would be one of the fixture's own, so the
            // remaining checks do not apply.
            continue;
        }
        const AnimatorTransition& transition = hero(result).transitions.back();
        EXPECT_EQ(transition.id, *result.id);
        EXPECT_EQ(static_cast<const std::optional<std::string>&>(transition.fromStateId), c.from);
        EXPECT_EQ(transition.toStateId, c.to);
        EXPECT_FALSE(transition.hasExitTime);
        EXPECT_EQ(transition.exitTime, 1);
        EXPECT_EQ(transition.duration, 0);
    }
    EXPECT_FALSE(addAnimatorTransition(fixtureProject(), "animator_controller_ghost", std::nullopt, "state_idle").id);
}

// Negative times are raised to 0, so exitTime -1 and duration -0.5 both end up as 0. The
// conditions given replace the old list, and an empty list clears it.
TEST(AnimatorTransitions, UpdateClampsTimingAndRemoveDropsIt) {
    const AnimationCommandResult updated = updateAnimatorTransition(
        fixtureProject(), kHero, "tr_any_rest", parseJson(R"({"exitTime": -1, "duration": -0.5, "hasExitTime": false,
            "conditions": []})"));
    // Index 1 is tr_any_rest in the fixture's order, and an update does not move it.
    const AnimatorTransition& transition = hero(updated).transitions[1];
    EXPECT_EQ(transition.exitTime, 0);
    EXPECT_EQ(transition.duration, 0);
    EXPECT_FALSE(transition.hasExitTime);
    EXPECT_TRUE(transition.conditions.empty());
    EXPECT_EQ(updated.historyKey, "animator-controller:transition:animator_controller_hero:tr_any_rest");

    const AnimationCommandResult removed = removeAnimatorTransition(fixtureProject(), kHero, "tr_any_rest");
    EXPECT_EQ(idsOf(hero(removed).transitions), (std::vector<std::string>{"tr_idle_flap", "tr_flap_idle"}));
    EXPECT_EQ(removed.historyKey, "animator-controller:remove-transition:animator_controller_hero:tr_any_rest");
    const ProjectPtr before = fixtureProject();
    EXPECT_EQ(removeAnimatorTransition(before, kHero, "tr_ghost").project, before);
}

// Compares pointers, not contents: an edit replaces the changed controller and lets the new
// project share clips and scenes with the old one. The last check shows that the old controller
// did not gain the added parameter.
TEST(AnimatorCommands, LeaveOtherControllersAndClipsShared) {
    const ProjectPtr before = fixtureProject();
    const AnimationCommandResult result = addAnimatorParameter(before, kHero);
    EXPECT_NE(result.project->animatorControllers[0], before->animatorControllers[0]);
    EXPECT_EQ(result.project->animations[0], before->animations[0]);
    EXPECT_EQ(result.project->scenes[0], before->scenes[0]);
    EXPECT_EQ(before->animatorControllers[0]->parameters.size(), 2u);
}

} // namespace
} // namespace zantu
