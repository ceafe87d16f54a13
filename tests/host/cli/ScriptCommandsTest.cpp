/*
 * Checks the compile and play subcommands end to end: each test writes a project file into its own
 * temporary folder, runs a command on it in-process and reads the status, the captured output or a
 * file the run left behind. Small TypeScript sources are embedded as string constants, attached to
 * the project as script assets and bound to entities by asset id. Effects on the game are read
 * from the scene that a headless run dumps as JSON, by finding an entity by name and then its
 * Transform. The saves test also redirects XDG_DATA_HOME for the length of its two runs and puts
 * it back before any check that could end the test.
 */
#include "cli/CompileCommand.h"
#include "cli/PlayCommand.h"
#include "cli/ProjectCommands.h"

#include "../testSupport.h"
#include "cliTestSupport.h"

#include "engine/project/createProject.h"
#include "shared/utils/file.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace zantu::cli {
namespace {

namespace fs = std::filesystem;

// Returns a copy of the first entity with this name, so the result stays usable after the parsed
// scene is gone. When there is none, the failure is recorded and an empty object goes back to the
// caller.
Json findEntity(const Json& scene, std::string_view name) {
    for (const Json& entity : scene["entities"]) {
        if (entity["name"] == name) {
            return entity;
        }
    }
    ADD_FAILURE() << "no entity " << name;
    return Json::object();
}

// Components are a list and not keyed by type, so the Transform is searched for. Without one the
// failure is recorded and a default Vector2 is returned.
Vector2 positionOf(const Json& entity) {
    for (const Json& component : entity["components"]) {
        if (component["type"] == "Transform") {
            return {component["position"]["x"].get<double>(), component["position"]["y"].get<double>()};
        }
    }
    ADD_FAILURE() << "no transform";
    return {};
}

class ScriptCommands : public ::testing::Test {
protected:
    /// An empty project with these assets, written to a file; returns its path.
    std::string writeProject(const Json& assets, const std::function<void(Json&)>& edit = {}) {
        Json document = toJson(*createEmptyProject());
        for (const Json& asset : assets) {
            document["assets"].push_back(asset);
        }
        // Runs after the assets are in and before the file is written, so an edit can refer to
        // them and its changes reach the disk. An empty std::function tests false here; calling it
        // would throw.
        if (edit) {
            edit(document);
        }
        // The name is fixed, so a second call in the same test would write to the same path.
        const fs::path path = folder / "game.zantu";
        host::test::writeBytes(path, writeJson(document));
        return path.string();
    }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        host::test::writeBytes(path, text);
        return path.string();
    }

    host::test::TempFolder folder;
};

TEST_F(ScriptCommands, CompilePrintsEachScriptsOutcome) {
    // One script that compiles, one with an error and one that has compiled code but no source
    // text. Built stands after Bad in the list, so finding its line also shows that an error does
    // not stop the remaining scripts.
    const std::string path = writeProject(Json::array({
        scriptAsset("asset_good", "scripts/Good.ts", "export default class Good { speed = 2; }\n"),
        scriptAsset("asset_bad", "scripts/Bad.ts", "const a = ;\n"),
        scriptAsset("asset_built", "scripts/Built.ts", std::nullopt, "module.exports = {};"),
    }));
    const Output result = call(runCompileCommand, {path});
    EXPECT_EQ(result.status, 1) << "a script with errors fails the command";
    EXPECT_NE(result.out.find("scripts/Good.ts: ok\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("scripts/Bad.ts:1:11: error: Expression expected."), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("scripts/Built.ts: no source text"), std::string::npos) << result.out;
}

TEST_F(ScriptCommands, CompileSucceedsWhenEveryScriptIsClean) {
    const std::string path = writeProject(Json::array({
        scriptAsset("asset_a", "scripts/A.ts", "export default class A {}\n"),
        scriptAsset("asset_b", "scripts/B.ts", "export const twice = (n: number) => n * 2;\n"),
    }));
    const Output result = call(runCompileCommand, {path});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // The full output is compared, which fixes the order to that of the assets and rules out extra
    // lines.
    EXPECT_EQ(result.out, "scripts/A.ts: ok\nscripts/B.ts: ok\n");
}

TEST_F(ScriptCommands, CompileRefusesBadCommandLinesAndMissingFiles) {
    // No project, two projects and an unknown option are all usage errors with status 2. A
    // well-formed command whose file does not exist gives 1 instead.
    EXPECT_EQ(call(runCompileCommand, {}).status, 2);
    EXPECT_EQ(call(runCompileCommand, {"a.zantu", "b.zantu"}).status, 2);
    EXPECT_EQ(call(runCompileCommand, {"--fast"}).status, 2);
    const Output missing = call(runCompileCommand, {(folder / "missing.zantu").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(missing.err.empty());
}

TEST_F(ScriptCommands, PlayRefusesAMalformedInputFileNamingTheEntry) {
    const std::string project = (folder / "game.zantu").string();
    ASSERT_EQ(call(runNew, {"platformer", project}).status, 0);
    const std::string events =
        write("events.json", R"([{"frame": 1, "type": "keydown", "code": "Space"}, {"frame": 2, "type": "press"}])");
    const Output result = call(runPlayCommand, {"--headless", project, "--input", events});
    EXPECT_EQ(result.status, 1);
    // Entries are counted from one. The first entry is valid, so the message has to point past it
    // to the second.
    EXPECT_NE(result.err.find("Input event 2 (frame 2): unknown type \"press\""), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << "nothing was played";
}

// Shared by two tests that look for its log line, so changing the text means changing both
// expectations. Multiplying by dt makes the distance depend on elapsed time: 60 units per second,
// whatever the step.
constexpr const char* kMoverSource = R"(import { Script, Debug } from "@engine/runtime";

export default class Mover extends Script {
    start() {
        Debug.log("Mover ready");
    }

    update(dt: number) {
        this.transform.position.x += 60 * dt;
    }
}
)";

TEST_F(ScriptCommands, CompiledScriptsLogAndMoveTheirEntityInAHeadlessRun) {
    const std::string path =
        writeProject(Json::array({scriptAsset("asset_mover", "scripts/Mover.ts", kMoverSource)}), [](Json& document) {
            document["scenes"][0]["entities"].push_back(scriptedEntity("Mover", "asset_mover", {10, 20}));
        });
    ASSERT_EQ(call(runCompileCommand, {path}).out, "scripts/Mover.ts: ok\n");

    const std::string dump = (folder / "out.json").string();
    const Output result = call(runPlayCommand, {"--headless", path, "--frames", "60", "--dump", dump});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("info Mover ready\n"), std::string::npos) << result.out;
    const Vector2 moved = positionOf(findEntity(parseJson(readFile(dump)), "Mover"));
    // The entity starts at x = 10 and gains about 60 in one second, hence 70. The tolerance of 1.5
    // is 0.025 seconds of travel, one and a half steps of a sixtieth.
    EXPECT_NEAR(moved.x, 70, 1.5) << "60 px/s for about one second";
    // The script does not write y, so it must come back from the dump exactly as it went in.
    EXPECT_DOUBLE_EQ(moved.y, 20);
}

// With nothing saved, Save.get falls back to 0 and the first run logs "run 1"; the next finds 1
// and logs "run 2".
constexpr const char* kCounterSource = R"(import { Script, Save, Debug } from "@engine/runtime";

export default class Counter extends Script {
    awake() {
        const runs = (Save.get("runs", 0) as number) + 1;
        Save.set("runs", runs);
        Debug.log("run " + runs);
    }
}
)";

// A game's saves outlive the run: the second headless run reads what the first one saved.
TEST_F(ScriptCommands, SavedValuesCarryOverToTheNextHeadlessRun) {
    const std::string path =
        writeProject(Json::array({scriptAsset("asset_counter", "scripts/Counter.ts", kCounterSource)}),
                     [](Json& document) {
                         // The save file is named after the project id, so a fixed id makes its
                         // path known to the check at the end.
                         document["id"] = "project_counter";
                         document["scenes"][0]["entities"].push_back(
                             scriptedEntity("Counter", "asset_counter", {0, 0}));
                     });
    // The app data folder follows XDG_DATA_HOME: point it at the test's own folder.
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied before the variable is changed, because setenv may invalidate the pointer that getenv
    // returned. The optional keeps "not set" apart from "set to an empty text".
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const Output first = call(runPlayCommand, {"--headless", path, "--frames", "2"});
    const Output second = call(runPlayCommand, {"--headless", path, "--frames", "2"});
    // Restored before the first ASSERT: a failing one leaves the test at once, and later tests in
    // this process would inherit the redirected folder.
    if (saved) {
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("info run 1\n"), std::string::npos) << first.out;
    EXPECT_NE(second.out.find("info run 2\n"), std::string::npos) << second.out;
    const fs::path file = folder / "data" / "com.zantu.editor" / "saves" / "project_counter.json";
    // Compares the whole document, so the file may hold nothing besides the one key.
    EXPECT_EQ(parseJson(readFile(file)), (Json{{"runs", 2}}));
}

TEST_F(ScriptCommands, PlayRunsTheSourceNotStaleCompiledCode) {
    // Adjacent literals join into one string of compiled code. It defines the same class as
    // kMoverSource but logs a different text, so the output tells which of the two ran.
    const std::string stale =
        R"("use strict"; Object.defineProperty(exports, "__esModule", { value: true });)"
        R"( const runtime_1 = require("@engine/runtime");)"
        R"( class Mover extends runtime_1.Script { start() { runtime_1.Debug.log("stale code"); } })"
        R"( exports.default = Mover;)";
    const std::string path = writeProject(
        Json::array({scriptAsset("asset_mover", "scripts/Mover.ts", kMoverSource, stale)}), [](Json& document) {
            document["scenes"][0]["entities"].push_back(scriptedEntity("Mover", "asset_mover", {0, 0}));
        });
    const Output result = call(runPlayCommand, {"--headless", path, "--frames", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("info Mover ready\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("stale code"), std::string::npos) << result.out;
}

TEST_F(ScriptCommands, ScriptErrorsSayWhereTheyHappenedAndFailTheRunWithItsOwnStatus) {
    // The log line tries to forge a line of its own and to clear the terminal.
    const char* source = R"(import { Script, Debug } from "@engine/runtime";

export default class Broken extends Script {
    start() {
        Debug.log("\r\nerror fake\u001b[2J\u009b");
        throw new Error("no fuel");
    }
}
)";
    const std::string path =
        writeProject(Json::array({scriptAsset("asset_broken", "scripts/Broken.ts", source)}), [](Json& document) {
            document["scenes"][0]["entities"].push_back(scriptedEntity("Broken", "asset_broken", {0, 0}));
        });
    const Output result = call(runPlayCommand, {"--headless", path, "--frames", "2"});
    // Status 3 stands apart from 1, a refused input, and 2, a bad command line.
    EXPECT_EQ(result.status, 3) << "the game ran to its end, with an error reported: " << result.err;
    EXPECT_NE(result.out.find("no fuel"), std::string::npos) << result.out;
    // The throw is on the sixth line of the TypeScript source, counting its import as the first.
    // The column is left open.
    EXPECT_NE(result.out.find("    at scripts/Broken.ts:6:"), std::string::npos) << result.out;
    // The doubled backslashes stand for single printed ones: the control characters must come out
    // as visible escapes. Only the last \n is a real line end, so the whole message stays on one
    // line.
    EXPECT_NE(result.out.find("info \\r\\nerror fake\\x1b[2J\\u009b\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("\nerror fake"), std::string::npos) << result.out;
}

TEST_F(ScriptCommands, ScriptedInputDrivesTheStarterPlayerRightAndOffTheGround) {
    const std::string project = (folder / "game.zantu").string();
    ASSERT_EQ(call(runNew, {"platformer", project}).status, 0);
    // Let the player land first, then hold ArrowRight for a second and jump half-way through.
    const std::string events = write("events.json", R"([
        {"frame": 60, "type": "keydown", "code": "ArrowRight"},
        {"frame": 90, "type": "keydown", "code": "Space"},
        {"frame": 92, "type": "keyup", "code": "Space"},
        {"frame": 120, "type": "keyup", "code": "ArrowRight"}
    ])");
    // Every call plays the project again from its start, so positions at different frame counts
    // come from separate runs of the same input. The two calls with 100 frames share a dump name,
    // which works because each dump is read before the next run overwrites it.
    const auto playerAfter = [&](int frames, const std::optional<std::string>& input) {
        const std::string dump = (folder / ("after" + std::to_string(frames) + ".json")).string();
        std::vector<std::string> args = {"--headless", project, "--frames", std::to_string(frames), "--dump", dump};
        if (input) {
            args.insert(args.end(), {"--input", *input});
        }
        const Output result = call(runPlayCommand, args);
        EXPECT_EQ(result.status, 0) << result.err;
        return positionOf(findEntity(parseJson(readFile(dump)), "Player"));
    };
    // 59 frames end before the first key event at frame 60, so this is the resting position with
    // no input applied yet.
    const Vector2 landed = playerAfter(59, events);
    const Vector2 jumping = playerAfter(100, events);
    // From frame 60 to 100 there are about 40 steps of 5 px, roughly 200 px, so asking for 100
    // leaves a wide margin.
    EXPECT_GT(jumping.x, landed.x + 100) << "moved right at 5 px per step";
    // Up is towards smaller y. The jump key goes down at frame 90, about ten steps before this
    // position is taken.
    EXPECT_LT(jumping.y, landed.y - 20) << "left the ground";
    // The same length without input is the control: it shows that the sideways movement came from
    // the keys.
    const Vector2 idle = playerAfter(100, std::nullopt);
    EXPECT_NEAR(idle.x, landed.x, 0.5) << "no input, no walking";
}

} // namespace
} // namespace zantu::cli
