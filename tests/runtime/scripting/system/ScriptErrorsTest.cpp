#include "scriptFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantu::runtime::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// The compiled Thrower fixture with its source map, as the compiler stores it on the asset.
AssetPtr throwerAsset() {
    return scriptAsset("asset_thrower", "scripts/Thrower.ts", fixtureText("Thrower.js"), {{"speed", "number"}},
                       Json::parse(fixtureText("Thrower.js.map")));
}

TEST(ScriptErrors, ReportsNameTheEntityHookAndTypeScriptPosition) {
    auto hero = makeEntity("hero", "Hero", {}, std::nullopt, {scriptOf("script_hero", "asset_thrower")});
    ScriptGame game(scriptProject({hero}, {throwerAsset()}));
    game.start();
    game.frames(1);

    struct Expected {
        std::string line;
        std::optional<std::string> method;
        int tsLine;
    };
    const Expected expected[] = {
        {"info logged from line 14", std::nullopt, 14},
        {"error Hero.start(): boom at line 16", "start", 16},
        {"error Hero.update(): Unknown script error", "update", 1},
        {"error Hero.fixedUpdate(): ", "fixedUpdate", 25},
    };
    std::vector<std::string> lines = game.scriptLines();
    ASSERT_EQ(lines.size(), std::size(expected)) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto found = std::find(game.lines.begin(), game.lines.end(), expected[i].line);
        ASSERT_NE(found, game.lines.end()) << expected[i].line;
        const auto& location = game.locations[static_cast<std::size_t>(found - game.lines.begin())];
        ASSERT_TRUE(location.has_value()) << expected[i].line;
        EXPECT_EQ(location->assetId, "asset_thrower");
        EXPECT_EQ(location->file, "scripts/Thrower.ts");
        EXPECT_EQ(location->method, expected[i].method) << expected[i].line;
        EXPECT_EQ(location->line, expected[i].tsLine) << expected[i].line;
        if (expected[i].tsLine == 1) {
            EXPECT_EQ(location->column, 1) << "a thrown string has no stack";
        } else {
            EXPECT_GT(location->column, 1) << expected[i].line;
            ASSERT_TRUE(location->stack.has_value());
            EXPECT_THAT(*location->stack, HasSubstr("zantu://scripts/scripts/Thrower.ts:"));
        }
    }
}

TEST(ScriptErrors, AHookThatThrowsIsCalledAgainNextTimeAndTheGameGoesOn) {
    const std::string flaky = scriptModule(R"(
    update() { this.n = (this.n || 0) + 1; if (this.n === 1) throw new Error("first"); runtime_1.Debug.log("update " + this.n); })");
    const std::string other = scriptModule(R"(
    update() { this.n = (this.n || 0) + 1; runtime_1.Debug.log("other " + this.n); })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_flaky")});
    auto b = makeEntity("b", "B", {}, std::nullopt, {scriptOf("script_b", "asset_other")});
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_flaky", "scripts/Flaky.ts", flaky),
                                           scriptAsset("asset_other", "scripts/Other.ts", other)}));
    game.start();
    game.frames(2);
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("error A.update(): first", "info other 1", "info update 2", "info other 2"));
}

TEST(ScriptErrors, ConsoleAndDebugJoinValuesAndWriteAtTheirLevels) {
    const std::string logger = scriptModule(R"(
    start() {
        console.log("a", 1, { x: 2 }, [true], null, undefined);
        console.info("info");
        console.warn("warn");
        console.error("error");
        const cyclic = {}; cyclic.self = cyclic;
        runtime_1.Debug.warn("cyclic", cyclic);
        runtime_1.Debug.error(new runtime_1.Vector2(1, 2));
    })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_logger")});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_logger", "scripts/Logger.ts", logger)}));
    game.start();
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info a 1 {\"x\":2} [true] null undefined", "info info", "warning warn", "error error",
                            "warning cyclic [object Object]", "error {\"x\":1,\"y\":2}"));
    for (const auto& location : game.locations) {
        if (location) {
            EXPECT_EQ(location->file, "scripts/Logger.ts");
            EXPECT_FALSE(location->method.has_value());
        }
    }
}

TEST(ScriptErrors, DebugOutsideAHookGoesToTheHostConsoleWithoutALocation) {
    const std::string timed = scriptModule(R"(
    start() { this.timer.after(0, () => runtime_1.Debug.log("from a timer")); })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_timed")});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_timed", "scripts/Timed.ts", timed)}));
    game.start();
    game.frames(1);
    const auto found = std::find(game.lines.begin(), game.lines.end(), "info from a timer");
    ASSERT_NE(found, game.lines.end());
    EXPECT_FALSE(game.locations[static_cast<std::size_t>(found - game.lines.begin())].has_value());
}

TEST(ScriptErrors, AnEndlessLoopIsStoppedAndReportedAndTheGameGoesOn) {
    const std::string endless = scriptModule(R"(
    update() { this.n = (this.n || 0) + 1; if (this.n === 1) { for (;;) {} } runtime_1.Debug.log("looper " + this.n); })");
    const std::string other = scriptModule(R"(
    update() { this.n = (this.n || 0) + 1; runtime_1.Debug.log("other " + this.n); })");
    auto a = makeEntity("a", "Looper", {}, std::nullopt, {scriptOf("script_a", "asset_endless")});
    auto b = makeEntity("b", "Other", {}, std::nullopt, {scriptOf("script_b", "asset_other")});
    ScriptSystemOptions options;
    options.timeLimit = std::chrono::milliseconds(200);
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_endless", "scripts/Endless.ts", endless),
                                           scriptAsset("asset_other", "scripts/Other.ts", other)}),
                    options);
    game.start();
    game.frames(2);
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("error Looper.update(): Script execution took longer than 0.2 seconds and was stopped "
                            "(is there an endless loop?)",
                            "info other 1", "info looper 2", "info other 2"));
    const auto& location = game.locations[static_cast<std::size_t>(
        std::find_if(game.lines.begin(), game.lines.end(),
                     [](const std::string& l) { return l.starts_with("error"); }) -
        game.lines.begin())];
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->assetId, "asset_endless");
    EXPECT_EQ(location->method, "update");
}

TEST(ScriptErrors, ARunawayWhileCreatingIsReportedOnceAndARunawayAwakeKeepsTheScript) {
    const std::string stuckConstructor = scriptModule(R"(
    constructor() { super(); for (;;) {} })");
    const std::string stuckAwake = scriptModule(R"(
    awake() { for (;;) {} }
    update() { if (!this.done) { this.done = true; runtime_1.Debug.log("updated after a stuck awake"); } })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_constructor")});
    auto b = makeEntity("b", "B", {}, std::nullopt, {scriptOf("script_b", "asset_awake")});
    ScriptSystemOptions options;
    options.timeLimit = std::chrono::milliseconds(100);
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_constructor", "scripts/Stuck.ts", stuckConstructor),
                                           scriptAsset("asset_awake", "scripts/StuckAwake.ts", stuckAwake)}),
                    options);
    game.start();
    game.frames(3);
    const std::string limit =
        "(): Script execution took longer than 0.1 seconds and was stopped (is there an endless loop?)";
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("error A.create" + limit, "error B.awake" + limit, "info updated after a stuck awake"));
}

} // namespace
} // namespace zantu::runtime::testing
