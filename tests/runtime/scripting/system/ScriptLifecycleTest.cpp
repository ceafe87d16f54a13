/*
 * Plays small projects through ScriptGame and compares the logged hook calls with exact lists,
 * which fixes the order and number of script lifecycle hooks. Tests build entities with makeEntity
 * and scriptOf, start the game, step frames, and change the live scene between frames to see what
 * the next synchronisation does with it. The probe script logs its update only once per instance,
 * so later frames add lines only when something else in the lifecycle changed. clear() drops the
 * lines already checked, so each following list covers just one step.
 */
#include "scriptFixtures.h"

#include "engine/live/LiveScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantu::runtime::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Returns a reference into the running scene, so a write through it is what the next
// synchronisation sees. Neither dereference is checked: the entity must exist and must carry a
// Script component when this is called.
ScriptComponent& liveScript(LiveScene& scene, const std::string& entityId) {
    return *LiveScene::component<ScriptComponent>(*scene.find(entityId));
}

// Awake and onEnable are paired for each entity, while start waits until both entities have been
// through that pair. A script can therefore rely in start on the awake of the others having run,
// but not in its own awake. Stopping also goes entity by entity in scene order, with onDisable
// directly before onDestroy.
TEST(ScriptLifecycle, ScriptsPresentAtLoadAwakeAndEnableInSceneOrderThenStart) {
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_probe")});
    auto b = makeEntity("b", "B", {}, std::nullopt, {scriptOf("script_b", "asset_probe")});
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_probe", "scripts/Probe.ts", probeModule())}));
    game.start();
    game.frames(1);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info A:awake", "info A:onEnable", "info B:awake", "info B:onEnable",
                                                "info A:start", "info B:start", "info A:update", "info B:update"));
    game.clear();
    game.runtime->stop();
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info A:onDisable", "info A:onDestroy", "info B:onDisable", "info B:onDestroy"));
}

// A script that is disabled at load is still created, which is why awake is logged, but onEnable,
// start and update are held back until the flag turns true.
TEST(ScriptLifecycle, DisabledScriptGetsAwakeOnlyUntilEnabledAndNeverRepeatsStart) {
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_probe", false)});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_probe", "scripts/Probe.ts", probeModule())}));
    game.start();
    game.frames(2);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info A:awake"));

    game.clear();
    liveScript(game.scene(), "a").enabled = true;
    game.frames(1);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info A:onEnable", "info A:start", "info A:update"));

    // One frame has to run between the two writes: the flag is only compared at a synchronisation,
    // so off and on again within one gap would leave nothing to notice. The final list has no
    // start because that hook runs once per instance, and no update because the probe logs only
    // its first.
    game.clear();
    liveScript(game.scene(), "a").enabled = false;
    game.frames(1);
    liveScript(game.scene(), "a").enabled = true;
    game.frames(1);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info A:onDisable", "info A:onEnable"));
}

// Three cases in one scene: C is enabled below a disabled parent and runs normally, while O is
// disabled itself and gets awake only. The check looks at the flag of the script's own entity and
// does not walk up the parents.
TEST(ScriptLifecycle, TheEntityFlagCountsNotTheAncestors) {
    auto parent = makeEntity("p", "P");
    parent->enabled = false;
    auto child = makeEntity("c", "C", {}, std::string("p"), {scriptOf("script_c", "asset_probe")});
    auto off = makeEntity("o", "O", {}, std::nullopt, {scriptOf("script_o", "asset_probe")});
    off->enabled = false;
    ScriptGame game(
        scriptProject({parent, child, off}, {scriptAsset("asset_probe", "scripts/Probe.ts", probeModule())}));
    game.start();
    game.frames(1);
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info C:awake", "info C:onEnable", "info O:awake", "info C:start", "info C:update"));
}

// The entity begins without scripts, so the first frame must log nothing. A component added
// between frames then goes through awake, onEnable, start and update within the single next frame.
TEST(ScriptLifecycle, ScriptAddedLaterAwakesEnablesAndStartsAtOnce) {
    auto a = makeEntity("a", "A");
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_probe", "scripts/Probe.ts", probeModule())}));
    game.start();
    game.frames(1);
    EXPECT_THAT(game.scriptLines(), IsEmpty());
    game.runtime->entity("a").addComponent(*scriptOf("script_a", "asset_probe"));
    game.frames(1);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info A:awake", "info A:onEnable", "info A:start", "info A:update"));
}

// The component keeps its id and only its asset id changes, which is enough to replace the
// instance. Both closing hooks of the old instance must come before the awake of the new one.
// Other defines no update, so the list ends at its start.
TEST(ScriptLifecycle, SwappingTheScriptAssetDestroysTheOldInstanceAndCreatesTheNew) {
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_probe")});
    const std::string other = scriptModule(R"(
    awake() { runtime_1.Debug.log("Other:awake"); }
    onEnable() { runtime_1.Debug.log("Other:onEnable"); }
    start() { runtime_1.Debug.log("Other:start"); })");
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_probe", "scripts/Probe.ts", probeModule()),
                                        scriptAsset("asset_other", "scripts/Other.ts", other)}));
    game.start();
    game.frames(1);
    game.clear();
    liveScript(game.scene(), "a").scriptAssetId = std::string("asset_other");
    game.frames(1);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info A:onDisable", "info A:onDestroy", "info Other:awake",
                                                "info Other:onEnable", "info Other:start"));
}

TEST(ScriptLifecycle, AComponentLeftWithoutARecordIsTriedAgainUntilItCanBeMade) {
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_missing")});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_probe", "scripts/Probe.ts", probeModule())}));
    game.start();
    game.frames(1);
    // The lines are not cleared between the two counts, so the second can only be greater if the
    // two further frames logged the warning again.
    const auto warnings = game.linesWith("has no script asset").size();
    game.frames(2);
    EXPECT_GT(game.linesWith("has no script asset").size(), warnings) << "every synchronisation reports it again";

    // Mended in place, with no entity or component added or removed: the next synchronisation makes it.
    game.clear();
    liveScript(game.scene(), "a").scriptAssetId = std::string("asset_probe");
    game.frames(1);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info A:awake", "info A:onEnable", "info A:start", "info A:update"));
}

// Getters stand where the update hooks would be, so a plain property read by the engine would show
// up as a log line. Only start() is called and no frame is run, so no update pass has a reason to
// look at them.
TEST(ScriptLifecycle, CreatingScriptsRunsNoneOfTheirGettersOutsideTheirHooks) {
    // Two components of one script: the second creation is where the engine's own bookkeeping reads instances.
    const std::string sneaky = scriptModule(R"(
    get update() { runtime_1.Debug.log("update read"); return undefined; }
    get fixedUpdate() { runtime_1.Debug.log("fixedUpdate read"); return undefined; })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_sneaky")});
    auto b = makeEntity("b", "B", {}, std::nullopt, {scriptOf("script_b", "asset_sneaky")});
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_sneaky", "scripts/Sneaky.ts", sneaky)}));
    game.start();
    EXPECT_THAT(game.scriptLines(), IsEmpty());
}

TEST(ScriptLifecycle, RemovingTheComponentOrTheEntityDestroysTheRecord) {
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_probe")});
    auto b = makeEntity("b", "B", {}, std::nullopt, {scriptOf("script_b", "asset_probe")});
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_probe", "scripts/Probe.ts", probeModule())}));
    game.start();
    game.frames(1);
    game.clear();
    // Component removal is requested first, yet the expected lines put B before A: the hooks of a
    // destroyed entity come ahead of those of a removed component. Code that needs a certain order
    // of teardown cannot take it from the order of these two calls.
    game.runtime->entity("a").removeComponent("Script", std::string("script_a"));
    game.runtime->entity("b").destroy();
    game.frames(1);
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info B:onDisable", "info B:onDestroy", "info A:onDisable", "info A:onDestroy"));
}

// Killer comes first in the scene, so it destroys Victim before the turn of Victim in the same
// pass. Victim's update still runs, but its entity view already answers false for exists and the
// live scene no longer holds "b". Scripts must therefore expect to run once with their entity
// gone. The done flags limit each script to one action, so further fixed or variable steps cannot
// change the result.
TEST(ScriptLifecycle, AnEntityDestroyedDuringAnUpdatePassStillGetsThatPassButNoLongerExists) {
    const std::string killer = scriptModule(R"(
    update() { if (!this.done) { this.done = true; runtime_1.Scene.findByName("Victim").destroy(); } })");
    const std::string victim = scriptModule(R"(
    update() { if (!this.done) { this.done = true; runtime_1.Debug.log("victim update, exists " + this.entity.exists); } })");
    auto a = makeEntity("a", "Killer", {}, std::nullopt, {scriptOf("script_a", "asset_killer")});
    auto b = makeEntity("b", "Victim", {}, std::nullopt, {scriptOf("script_b", "asset_victim")});
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_killer", "scripts/Killer.ts", killer),
                                           scriptAsset("asset_victim", "scripts/Victim.ts", victim)}));
    game.start();
    game.frames(1);
    EXPECT_FALSE(game.scene().contains("b"));
    EXPECT_THAT(game.scriptLines(), ElementsAre("info victim update, exists false"));
}

// B has no update line because the update pass was already under way when A set the flag. Its
// onEnable and start follow within the same frame, and its first update would belong to the next
// one.
TEST(ScriptLifecycle, EnablingFromAnotherScriptTakesEffectAtTheNextSynchronisationOfTheFrame) {
    const std::string enabler = scriptModule(R"(
    update() { const other = runtime_1.Scene.findByName("B"); const c = other.getComponent("Script");
               if (c && !c.enabled) { c.enabled = true; } })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_enabler")});
    auto b = makeEntity("b", "B", {}, std::nullopt, {scriptOf("script_b", "asset_probe", false)});
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_probe", "scripts/Probe.ts", probeModule()),
                                           scriptAsset("asset_enabler", "scripts/Enabler.ts", enabler)}));
    game.start();
    game.frames(1);
    // Enabled during update: the fixed step's synchronisation of the same frame enables and starts it.
    EXPECT_THAT(game.scriptLines(), ElementsAre("info B:awake", "info B:onEnable", "info B:start"));
}

TEST(ScriptLifecycle, TwoEntitiesWithTheSameScriptDoNotShareModuleState) {
    // Written out in full instead of through scriptModule because it needs a variable at module
    // level. With one module shared by both entities the class would be shared too, and the second
    // line would read "loaded 1 starts 2". Getting "loaded 1 starts 1" twice shows that each
    // component evaluated its own copy.
    const std::string counter = R"("use strict";
Object.defineProperty(exports, "__esModule", { value: true });
const runtime_1 = require("@engine/runtime");
let loaded = 0;
loaded++;
class Counter extends runtime_1.Script {
    start() { Counter.starts = (Counter.starts || 0) + 1; runtime_1.Debug.log("loaded " + loaded + " starts " + Counter.starts); }
}
exports.default = Counter;)";
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_counter")});
    auto b = makeEntity("b", "B", {}, std::nullopt, {scriptOf("script_b", "asset_counter")});
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_counter", "scripts/Counter.ts", counter)}));
    game.start();
    EXPECT_THAT(game.scriptLines(), ElementsAre("info loaded 1 starts 1", "info loaded 1 starts 1"));
}

} // namespace
} // namespace zantu::runtime::testing
