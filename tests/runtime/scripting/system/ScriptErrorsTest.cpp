/*
 * Runs small script modules in a ScriptGame and checks what the game reports when they log, throw,
 * loop without end, use too much memory or damage their globals. Tests build entities whose script
 * component names an asset id, put both into a project, call start() and then, where the hooks
 * under test need it, frames(n). Results are read back as text lines and as locations, two lists
 * that share one index: locations[i] belongs to lines[i]. Script instances live as long as their
 * game, so counters kept on `this` show which calls really happened.
 */
#include "scriptFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantu::runtime::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// The compiled Thrower fixture with its source map, as the compiler stores it on the asset.
AssetPtr throwerAsset() {
    // The source map passed last is what lets errors be expected at lines of Thrower.ts; the other
    // tests pass none, and a position checked there is one in the compiled module.
    return scriptAsset("asset_thrower", "scripts/Thrower.ts", fixtureText("Thrower.js"), {{"speed", "number"}},
                       Json::parse(fixtureText("Thrower.js.map")));
}

TEST(ScriptErrors, ReportsNameTheEntityHookAndTypeScriptPosition) {
    // The asset id must equal the one given to scriptAsset, since that is how the component finds
    // its code.
    auto hero = makeEntity("hero", "Hero", {}, std::nullopt, {scriptOf("script_hero", "asset_thrower")});
    ScriptGame game(scriptProject({hero}, {throwerAsset()}));
    game.start();
    game.frames(1);

    // One expected report: the full text of the line, the hook it is tied to (none for a plain
    // log), and the TypeScript line, where 0 means that no position is known.
    struct Expected {
        std::string line;
        std::optional<std::string> method;
        int tsLine;
    };
    const Expected expected[] = {
        {"info logged from line 14", std::nullopt, 14},
        {"error Hero.start(): boom at line 16", "start", 16},
        {"error Hero.update(): a string", "update", 0},
        {"error Hero.fixedUpdate(): ", "fixedUpdate", 25},
    };
    std::vector<std::string> lines = game.scriptLines();
    // The loop below looks only for expected lines, so an unexpected extra one is caught by this
    // count alone.
    ASSERT_EQ(lines.size(), std::size(expected)) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Searches game.lines and not the scriptLines() result, because only an index into
        // game.lines can be used on game.locations.
        const auto found = std::find(game.lines.begin(), game.lines.end(), expected[i].line);
        ASSERT_NE(found, game.lines.end()) << expected[i].line;
        const auto& location = game.locations[static_cast<std::size_t>(found - game.lines.begin())];
        ASSERT_TRUE(location.has_value()) << expected[i].line;
        EXPECT_EQ(location->assetId, "asset_thrower");
        EXPECT_EQ(location->file, "scripts/Thrower.ts");
        EXPECT_EQ(location->method, expected[i].method) << expected[i].line;
        EXPECT_EQ(location->line, expected[i].tsLine) << expected[i].line;
        if (expected[i].tsLine == 0) {
            EXPECT_EQ(location->column, 0) << "a thrown string has no stack, so no position is claimed";
        } else {
            // The exact column is left open; it only has to lie past the first one.
            EXPECT_GT(location->column, 1) << expected[i].line;
            ASSERT_TRUE(location->stack.has_value());
            // "scripts" appears twice on purpose: once in the URL prefix and once as the folder in
            // the asset's own path.
            EXPECT_THAT(*location->stack, HasSubstr("zantu://scripts/scripts/Thrower.ts:"));
        }
    }
}

// The counter is raised before the throw, so the second call sees 2 and logs. "update 2" therefore
// proves that the same instance was called again, and "other 1" that the throw did not end the
// frame for the next entity.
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

// Arguments are joined by single spaces: strings bare, objects and arrays as JSON, null and
// undefined by name. JSON cannot hold a cycle, so the cyclic object falls back to [object Object]
// instead of making the log call fail.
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
    // No frame is run: the start hook has already been called when start() returns.
    game.start();
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info a 1 {\"x\":2} [true] null undefined", "info info", "warning warn", "error error",
                            "warning cyclic [object Object]", "error {\"x\":1,\"y\":2}"));
    // Lines without a location are passed over. Those with one must name the script file but no
    // method, even though the logging happened inside start: a hook name goes with errors, not
    // with logs.
    for (const auto& location : game.locations) {
        if (location) {
            EXPECT_EQ(location->file, "scripts/Logger.ts");
            EXPECT_FALSE(location->method.has_value());
        }
    }
}

TEST(ScriptErrors, DebugOutsideAHookGoesToTheHostConsoleWithoutALocation) {
    // A delay of 0 still does not run the callback inside start; it comes with the next frame,
    // outside any hook, which is why one frame is needed.
    const std::string timed = scriptModule(R"(
    start() { this.timer.after(0, () => runtime_1.Debug.log("from a timer")); })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_timed")});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_timed", "scripts/Timed.ts", timed)}));
    game.start();
    game.frames(1);
    const auto found = std::find(game.lines.begin(), game.lines.end(), "info from a timer");
    ASSERT_NE(found, game.lines.end());
    // The entry at this index exists but is empty, so the two lists stay in step even for lines
    // without a location.
    EXPECT_FALSE(game.locations[static_cast<std::size_t>(found - game.lines.begin())].has_value());
}

// Only the first update loops. Were the hook called again, n would be 2 and "looper 2" would be
// logged, so the absence of that line over three frames shows that the component is disabled.
TEST(ScriptErrors, AnEndlessLoopIsStoppedAndReportedOnceItsScriptDisabledAndTheGameGoesOn) {
    const std::string endless = scriptModule(R"(
    update() {
        this.n = (this.n || 0) + 1;
        if (this.n === 1) {
            for (;;) {}
        }
        runtime_1.Debug.log("looper " + this.n);
    })");
    const std::string other = scriptModule(R"(
    update() { this.n = (this.n || 0) + 1; runtime_1.Debug.log("other " + this.n); })");
    auto a = makeEntity("a", "Looper", {}, std::nullopt, {scriptOf("script_a", "asset_endless")});
    auto b = makeEntity("b", "Other", {}, std::nullopt, {scriptOf("script_b", "asset_other")});
    ScriptSystemOptions options;
    // The message gives the limit in seconds, so 200 ms must appear as 0.2 in the expected text.
    options.timeLimit = std::chrono::milliseconds(200);
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_endless", "scripts/Endless.ts", endless),
                                           scriptAsset("asset_other", "scripts/Other.ts", other)}),
                    options);
    game.start();
    game.frames(3);
    // Called again, it would cost the whole limit every frame: the component is disabled, every hook of it.
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("error Looper.update(): Script execution took longer than 0.2 seconds and was stopped "
                            "(is there an endless loop?); its Script component (scripts/Endless.ts) is disabled",
                            "info other 1", "info other 2", "info other 3"));
    // Finds the report by its prefix, to get the index of its location.
    const auto& location = game.locations[static_cast<std::size_t>(
        std::find_if(game.lines.begin(), game.lines.end(),
                     [](const std::string& l) { return l.starts_with("error"); }) -
        game.lines.begin())];
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->assetId, "asset_endless");
    EXPECT_EQ(location->method, "update");
    // Where the loop was stopped, in the compiled module (the engine places it on the loop or the line before).
    EXPECT_GE(location->line, 8);
    EXPECT_LE(location->line, 9);
}

// A stuck constructor is reported under the name "create", as it is no hook. The second script has
// a harmless update that would log once; its line must be missing, because a runaway awake
// disables the later hooks as well.
TEST(ScriptErrors, ARunawayWhileCreatingOrInAwakeIsReportedOnce) {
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
    // Begins at the parentheses so that the entity and hook name can be put in front and the file
    // behind. The 0.1 follows from the 100 ms set above.
    const std::string limit =
        "(): Script execution took longer than 0.1 seconds and was stopped (is there an endless loop?); its Script "
        "component ";
    EXPECT_THAT(game.scriptLines(), ElementsAre("error A.create" + limit + "(scripts/Stuck.ts) is disabled",
                                                "error B.awake" + limit + "(scripts/StuckAwake.ts) is disabled"));
}

TEST(ScriptErrors, ThrownValuesThatAreNotErrorsAreReportedByTheirText) {
    // `thrown` is script source pasted after the throw keyword; `reported` is the text expected
    // after "error A.update(): ".
    struct Case {
        const char* thrown;
        const char* reported;
    };
    // A string is shown as it is, while other values get "threw " in front, so 42 gives "threw
    // 42". In the last row the message getter itself throws, and the report must fall back to a
    // fixed text.
    const Case cases[] = {
        {"42", "threw 42"},
        {"null", "threw null"},
        {"undefined", "threw undefined"},
        {"Symbol('token')", "threw Symbol(token)"},
        {"'plain text'", "plain text"},
        {"{ code: 5 }", "threw {\"code\":5}"},
        // Formatting a proxy never runs its traps (which would log, or loop).
        {"new Proxy({}, { get() { runtime_1.Debug.log('trap ran'); for (;;) {} },"
         " getPrototypeOf() { runtime_1.Debug.log('trap ran'); return Error.prototype; } })",
         "threw a Proxy object"},
        {"Proxy.revocable(new Error('x'), {}).proxy", "threw a Proxy object"},
        {"Object.defineProperty(new Error(), 'message', { get() { throw 1; } })",
         "threw a value that could not be shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thrown);
        const std::string thrower = scriptModule("    update() { throw " + std::string(c.thrown) + "; }");
        auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_thrower")});
        ScriptSystemOptions options;
        // Ends the proxy's endless trap should it ever run; the test would then fail on the
        // different lines instead of hanging.
        options.timeLimit = std::chrono::milliseconds(500);
        ScriptGame game(scriptProject({a}, {scriptAsset("asset_thrower", "scripts/T.ts", thrower)}), options);
        game.start();
        game.frames(1);
        EXPECT_THAT(game.scriptLines(), ElementsAre("error A.update(): " + std::string(c.reported)));
    }
}

// The globals are gone after awake, before the first update. Logging an object and an array,
// reporting a thrown string and moving the other entity must all still work, in both frames.
TEST(ScriptErrors, ScriptsReplacingGlobalsDoNotBreakTheEngine) {
    const std::string vandal = scriptModule(R"(
    awake() {
        for (const name of ["Object", "Array", "JSON", "String", "Number", "Math", "Error", "Map", "Set", "Symbol",
                            "Reflect", "Proxy", "Function"]) {
            globalThis[name] = undefined;
        }
    }
    update() { runtime_1.Debug.log("vandal", { x: 1 }, [2]); throw "after"; })");
    const std::string other = scriptModule(R"(
    update() { this.transform.position.x += 1; runtime_1.Debug.log("other", this.transform.position.x); })");
    // The other script's module is loaded before the globals go (its own code needs them).
    auto a = makeEntity("a", "Vandal", {}, std::nullopt, {scriptOf("script_a", "asset_vandal")});
    auto b = makeEntity("b", "Other", {}, std::nullopt, {scriptOf("script_b", "asset_other")});
    // The entity b is listed first, so its module is loaded and its update called before the
    // vandal's, as the expected order of lines shows.
    ScriptGame game(scriptProject({b, a}, {scriptAsset("asset_vandal", "scripts/Vandal.ts", vandal),
                                           scriptAsset("asset_other", "scripts/Other.ts", other)}));
    game.start();
    game.frames(2);
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info other 1", "info vandal {\"x\":1} [2]", "error Vandal.update(): after", "info other 2",
                            "info vandal {\"x\":1} [2]", "error Vandal.update(): after"));
}

TEST(ScriptErrors, AScriptHoldingMoreThanTheHeapLimitIsStoppedAndDisabled) {
    // One way of using up the heap, with the script that runs beside it.
    struct Case {
        const char* name;
        /// The hog's update: all at once in one frame, or a little more every frame.
        const char* update;
        /// What the other script keeps every frame besides counting: the limit may well be passed in its hook,
        /// but the hog grew the heap and is the one stopped.
        const char* otherKeeps;
    };
    // With 8 bytes per element, 2 << 20 elements are 16 MB a frame, so about 16 frames reach the
    // 256 MB limit, well within the 40 run. The neighbour's 1 << 16 elements are 0.5 MB a frame,
    // about 20 MB in the end. One ArrayBuffer of 2 ** 28 bytes is as large as the whole limit.
    const Case cases[] = {
        {"in one endless hook", "this.keep = []; for (;;) { this.keep.push(new Array(4096).fill(this.keep.length)); }",
         ""},
        {"a buffer every frame", "(this.keep = this.keep || []).push(new Float64Array(2 << 20).fill(1));", ""},
        {"memory the engine refuses before the limit is seen",
         "this.keep = []; for (;;) this.keep.push(new ArrayBuffer(2 ** 28));", ""},
        {"a buffer every frame, beside a script keeping a little",
         "(this.keep = this.keep || []).push(new Float64Array(2 << 20).fill(1));",
         "(this.keep = this.keep || []).push(new Float64Array(1 << 16).fill(2));"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string hog = scriptModule("    update() { " + std::string(c.update) + " }");
        const std::string other = scriptModule("    update() { " + std::string(c.otherKeeps) + R"(
        this.n = (this.n || 0) + 1; if (this.n % 10 === 0) runtime_1.Debug.log("other " + this.n); })");
        auto a = makeEntity("a", "Hog", {}, std::nullopt, {scriptOf("script_a", "asset_hog")});
        auto b = makeEntity("b", "Other", {}, std::nullopt, {scriptOf("script_b", "asset_other")});
        ScriptSystemOptions options;
        options.heapLimitBytes = std::size_t{256} << 20;
        // Set far above what the cases need, so that the endless loops are ended by the heap limit
        // and not by the time limit.
        options.timeLimit = std::chrono::seconds(60);
        ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_hog", "scripts/Hog.ts", hog),
                                               scriptAsset("asset_other", "scripts/Other.ts", other)}),
                        options);
        game.start();
        // The neighbour logs at every tenth call, so "other 40" appears only if it ran in each of
        // the 40 frames.
        game.frames(40);
        EXPECT_THAT(game.linesWith("error"),
                    ElementsAre("error Hog.update(): Script ran out of memory: it holds more than the 256 MB heap "
                                "limit and was stopped; its Script component (scripts/Hog.ts) is disabled"));
        EXPECT_THAT(game.linesWith("other 40"), ElementsAre("info other 40")) << "the game goes on";
    }
}

TEST(ScriptErrors, ValuesNestedDeeperThanAnyDocumentAreRefusedBothWays) {
    // Stored in the component (from a document or a tool): left out with an error, the script still made.
    Json deep = 1;
    // Each turn wraps the value in one more array; 600 levels are clearly past the 512 named in
    // the message.
    for (int i = 0; i < 600; ++i) {
        deep = Json::array({std::move(deep)});
    }
    // Handed to the host by a script's call: refused with an error the script can catch. (Writes into a live
    // component record are handed over later, when the phase ends, so they cannot throw at the assignment.)
    const std::string probe = scriptModule(R"(
    start() {
        runtime_1.Debug.log("speed " + this.speed + ", deep " + typeof this.deep);
        let value = 0;
        for (let i = 0; i < 600; i++) value = [value];
        try {
            runtime_1.Save.set("deep", value);
        } catch (error) {
            runtime_1.Debug.log("write refused: " + error.message);
        }
    })");
    auto a = makeEntity("a", "A", {}, std::nullopt,
                        {scriptOf("script_a", "asset_probe", true, Json{{"speed", 3}, {"deep", deep}})});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_probe", "scripts/Probe.ts", probe)}));
    game.start();
    game.frames(1);
    // The property error comes first because stored values are applied while the script is
    // created, before start. Only "deep" is dropped: speed keeps its 3.
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("error A.create(): property \"deep\" of scripts/Probe.ts is left out: The JSON value is "
                            "nested too deeply (more than 512 levels)",
                            "info speed 3, deep undefined",
                            "info write refused: The JSON value is nested too deeply (more than 512 levels)"));
}

} // namespace
} // namespace zantu::runtime::testing
