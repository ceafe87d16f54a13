/*
 * Checks how script modules are found, evaluated and reported on failure. The first tests call the
 * resolver and the stack frame parser directly with plain asset lists. The later ones play a whole
 * ScriptGame, where a Script component's module is loaded through require and its value, or its
 * error, arrives as a log line. Failures are followed over several synchronisations, because a
 * component that could not be created is tried again.
 */
#include "scriptFixtures.h"

#include "runtime/scripting/system/scriptModules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantu::runtime::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Ids follow the position in the list, asset_0, asset_1 and so on, so two names that differ only
// in case still have different ids and a test can tell which one was chosen.
std::vector<AssetPtr> named(std::vector<std::string> names) {
    std::vector<AssetPtr> assets;
    for (std::size_t i = 0; i < names.size(); ++i) {
        assets.push_back(scriptAsset("asset_" + std::to_string(i), names[i], "exports.default = class {};"));
    }
    return assets;
}

// A row describes either a success or a failure: expectedName decides which, and the field that
// does not apply stays null.
struct ResolveCase {
    const char* label;
    std::vector<std::string> assets;
    const char* from;
    const char* specifier;
    const char* expectedName; // null: the import fails with `error`
    const char* error;
};

TEST(ScriptImports, ResolveRelativePathsAndRefuseTheRest) {
    // Paths are taken from the folder of the importing script. For "../shared/./helper" in
    // scripts/enemies/Bat.ts that means scripts/enemies, up to scripts, down to shared, the single
    // dot dropped, and then scripts/shared/helper.ts once the extension is tried. The importing
    // script need not be in the asset list itself, as several rows show.
    const ResolveCase cases[] = {
        {"same folder",
         {"scripts/enemies/Bat.ts", "scripts/enemies/util.ts"},
         "scripts/enemies/Bat.ts",
         "./util",
         "scripts/enemies/util.ts",
         nullptr},
        {"ignoring case",
         {"scripts/enemies/Util.TS"},
         "scripts/enemies/Bat.ts",
         "./util",
         "scripts/enemies/Util.TS",
         nullptr},
        {"index file",
         {"scripts/enemies/util/index.ts"},
         "scripts/enemies/Bat.ts",
         "./util",
         "scripts/enemies/util/index.ts",
         nullptr},
        {"tsx", {"scripts/view.tsx"}, "scripts/Main.ts", "./view", "scripts/view.tsx", nullptr},
        {"exact name", {"scripts/data.ts"}, "scripts/Main.ts", "./data.ts", "scripts/data.ts", nullptr},
        {"parent folder",
         {"scripts/shared/helper.ts"},
         "scripts/enemies/Bat.ts",
         "../shared/./helper",
         "scripts/shared/helper.ts",
         nullptr},
        {"backslashes",
         {"scripts/shared/helper.ts"},
         "scripts\\enemies\\Bat.ts",
         "..\\shared\\helper",
         "scripts/shared/helper.ts",
         nullptr},
        {"top level", {"Main.ts", "util.ts"}, "Main.ts", "./util", "util.ts", nullptr},
        {"first in asset order wins",
         {"scripts/a.ts", "scripts/A.ts"},
         "scripts/Main.ts",
         "./a",
         "scripts/a.ts",
         nullptr},
        {"bare package",
         {"lodash.ts"},
         "scripts/Main.ts",
         "lodash",
         nullptr,
         "Unsupported script import \"lodash\". Use @engine/runtime or a relative script path."},
        {"no match",
         {"scripts/other.ts"},
         "scripts/enemies/Bat.ts",
         "./missing",
         nullptr,
         "Cannot resolve \"./missing\" from scripts/enemies/Bat.ts"},
    };
    for (const ResolveCase& c : cases) {
        const std::vector<AssetPtr> assets = named(c.assets);
        if (c.expectedName != nullptr) {
            // The resolver answers with an id while the table holds names, so the asset is looked
            // up again. Comparing names keeps the rows readable and also settles the "first in
            // asset order wins" row, where a.ts and A.ts both match when case is ignored.
            const std::string id = scripting::resolveScriptImport(assets, c.from, c.specifier);
            const auto found =
                std::find_if(assets.begin(), assets.end(), [&](const AssetPtr& a) { return a->id == id; });
            ASSERT_NE(found, assets.end()) << c.label;
            EXPECT_EQ((*found)->name, c.expectedName) << c.label;
        } else {
            try {
                scripting::resolveScriptImport(assets, c.from, c.specifier);
                // Reached only if no exception came. It does not end the test, so the remaining
                // rows are still checked.
                ADD_FAILURE() << c.label << ": resolved";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), c.error) << c.label;
            }
        }
    }
}

TEST(ScriptImports, StackFramesNameTheScriptAndItsPosition) {
    const auto frame = scripting::firstScriptFrame(
        "update@zantu://scripts/scripts/My%20Player.ts:12:7\nrunPhase@zantu://engine/prelude.js:3:4");
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->assetName, "scripts/My Player.ts");
    EXPECT_EQ(frame->line, 12);
    EXPECT_EQ(frame->column, 7);
    EXPECT_FALSE(scripting::firstScriptFrame("f@zantu://engine/prelude.js:3:4").has_value());
    EXPECT_EQ(scripting::scriptSourceUrl("scripts/My Player.ts"), "zantu://scripts/scripts/My%20Player.ts");
}

// Builds a main module that imports one dependency and logs its value at start. The require stands
// before the class, so a failing import stops the evaluation before there is a default export. The
// specifier is pasted into a JavaScript string without escaping, so it must hold no quotes or
// backslashes.
std::string requiring(const std::string& specifier) {
    return "const dep = require(\"" + specifier + "\");\n" +
           scriptModule("start() { runtime_1.Debug.log(\"value \" + dep.value); }");
}

TEST(ScriptModules, LoadsRelativeImportsAndCircularRequires) {
    const std::string first = R"(exports.fromFirst = 1;
const second = require("./second");
exports.value = "first saw " + second.seen;)";
    const std::string second = R"(const first = require("./first");
exports.seen = "fromFirst=" + first.fromFirst + " value=" + first.value;)";
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_main")});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_main", "scripts/Main.ts", requiring("./lib/first")),
                                        scriptAsset("asset_first", "scripts/lib/first.ts", first),
                                        scriptAsset("asset_second", "scripts/lib/Second.ts", second)}));
    game.start();
    EXPECT_THAT(game.scriptLines(), ElementsAre("info value first saw fromFirst=1 value=undefined"));
}

// The library assigns a new object to module.exports, so require has to return what is there after
// evaluation and not the exports object it handed in. The text also reads names that it never
// imports; typeof turns each into "function" when it is provided.
TEST(ScriptModules, ModuleFreeNamesAndReplacedExports) {
    const std::string lib = R"(module.exports = { value: __filename + "|" + __dirname + "|" + (typeof Script) +
    "|" + (typeof Input.isPressed) + "|" + (typeof instantiate) + "|" + (typeof destroy) + "|" +
    (typeof SceneManager.loadScene) + "|" + (typeof console.warn) };)";
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_main")});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_main", "Main.ts", requiring("./sub/lib")),
                                        scriptAsset("asset_lib", "sub/lib.ts", lib)}));
    game.start();
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info value sub/lib.ts|sub|function|function|function|function|function|function"));
}

// `expected` is only a part of the first logged line, which leaves room for text that depends on
// the JavaScript engine, as in the syntax error row.
struct FailureCase {
    const char* label;
    std::vector<AssetPtr> assets;
    const char* expected;
};

TEST(ScriptModules, CreationFailuresAreReportedAndRetriedAtEverySynchronisation) {
    auto uncompiled = scriptAsset("asset_main", "scripts/Main.ts", std::nullopt);
    auto diagnosed = scriptAsset("asset_main", "scripts/Main.ts", std::nullopt);
    // scriptAsset creates the object as non-const and only hands it out through a pointer to
    // const, so writing through the cast is well defined. With an empty diagnostics list the
    // generic "has not compiled" line appears; with entries, they replace it, joined by line
    // breaks.
    std::const_pointer_cast<AssetData>(diagnosed)->diagnostics = std::vector<std::string>{"first", "second"};
    const FailureCase cases[] = {
        {"no asset", {}, "warning Script component has no script asset"},
        {"not compiled", {uncompiled}, "error scripts/Main.ts has not compiled"},
        {"diagnostics", {diagnosed}, "error first\nsecond"},
        {"no default export",
         {scriptAsset("asset_main", "scripts/Main.ts", "exports.other = 1;")},
         "error A.create(): Script scripts/Main.ts does not export a default class"},
        {"bare import",
         {scriptAsset("asset_main", "scripts/Main.ts", requiring("lodash"))},
         "error A.create(): Unsupported script import \"lodash\". Use @engine/runtime or a relative script path."},
        {"unresolved import",
         {scriptAsset("asset_main", "scripts/Main.ts", requiring("./missing"))},
         "error A.create(): Cannot resolve \"./missing\" from scripts/Main.ts"},
        {"throws while evaluating",
         {scriptAsset("asset_main", "scripts/Main.ts", "throw new TypeError(\"bad\");")},
         "error A.create(): bad"},
        {"throws a string",
         {scriptAsset("asset_main", "scripts/Main.ts", "throw \"bad\";")},
         "error A.create(): Script scripts/Main.ts failed to evaluate"},
        {"syntax error", {scriptAsset("asset_main", "scripts/Main.ts", "class {")}, "error A.create(): "},
        {"constructor throws",
         {scriptAsset("asset_main", "scripts/Main.ts",
                      scriptModule("constructor() { super(); throw new Error(\"no\"); }"))},
         "error A.create(): no"},
        {"imported module not compiled",
         {scriptAsset("asset_main", "scripts/Main.ts", requiring("./dep")),
          scriptAsset("asset_dep", "scripts/dep.ts", std::nullopt)},
         "error A.create(): Script scripts/dep.ts has not compiled"},
    };
    for (const FailureCase& c : cases) {
        auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_main")});
        ScriptGame game(scriptProject({a}, c.assets));
        game.start();
        game.frames(1);
        const auto lines = game.scriptLines();
        // Ends the test on an empty list, since front() below must not be called on one.
        ASSERT_FALSE(lines.empty()) << c.label;
        EXPECT_THAT(lines.front(), HasSubstr(c.expected)) << c.label;
        // Once at start, then again before the frame's timers, update and fixed update.
        EXPECT_EQ(game.linesWith(lines.front()).size(), 4u) << c.label;
    }
}

// The counter lives on globalThis, so it outlasts the failed evaluation. The attempt at start
// throws with attempts at 1, and the next synchronisation evaluates the module again with attempts
// at 2. A cached failure would leave dep.value undefined instead of "attempt 2".
TEST(ScriptModules, AFailedModuleIsNotCachedSoALaterAttemptCanSucceed) {
    const std::string flaky = R"(globalThis.attempts = (globalThis.attempts || 0) + 1;
if (globalThis.attempts === 1) { throw new Error("first attempt fails"); }
exports.value = "attempt " + globalThis.attempts;)";
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_main")});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_main", "scripts/Main.ts", requiring("./flaky")),
                                        scriptAsset("asset_flaky", "scripts/flaky.ts", flaky)}));
    game.start();
    game.frames(1);
    EXPECT_THAT(game.scriptLines(), ElementsAre("error A.create(): first attempt fails", "info value attempt 2"));
    ASSERT_TRUE(game.locations.size() >= 2);
}

TEST(ScriptModules, AFailureInAnImportedModuleIsReportedAgainstThatModule) {
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_main")});
    ScriptGame game(
        scriptProject({a}, {scriptAsset("asset_main", "scripts/Main.ts", requiring("./dep")),
                            scriptAsset("asset_dep", "scripts/dep.ts", "throw new Error(\"dep broke\");")}));
    game.start();
    ASSERT_FALSE(game.locations.empty());
    // Locations are recorded for every log line, in step with `lines`, so the front entry belongs
    // to the first line logged. It must name the dependency that threw, although the component
    // being created refers to asset_main.
    const auto& location = game.locations.front();
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->assetId, "asset_dep");
    EXPECT_EQ(location->file, "scripts/dep.ts");
    EXPECT_EQ(location->method, "create");
}

} // namespace
} // namespace zantu::runtime::testing
