/*
 * Exercises the editor features of the script language service: diagnostics, completions,
 * definitions, references, hover text and renaming. Every test sends its scripts to one shared
 * service, whose answers arrive through callbacks. A callback fulfils a promise local to the test,
 * and waitFor() blocks on its future, so the promise must stay in scope until the answer is in.
 * Request positions count lines and columns from zero, while diagnostics count both from one.
 */
#include "scripts/language/ScriptLanguageService.h"

#include "scripts/language/textPositions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace zantu::scripts {
namespace {

using namespace std::chrono_literals;

/// One service for the test program: loading TypeScript takes a while.
ScriptLanguageService& service() {
    static ScriptLanguageService instance;
    return instance;
}

// Turns a missing answer into a failed test instead of a hang. The future is taken by value
// because get() may be called only once.
template <typename Answer> Answer waitFor(std::future<Answer> future) {
    if (future.wait_for(120s) != std::future_status::ready) {
        throw std::runtime_error("the language service did not answer");
    }
    return future.get();
}

const char* kPlayer = R"(import { Script } from "@engine/runtime";
import { Helper } from "./Helper";

export default class Player extends Script {
    private helper = new Helper();

    update(): void {
        this.entity.name;
        this.helper.jump(2);
    }
}
)";

const char* kHelper = R"(export class Helper {
    jump(height: number): number {
        return height;
    }
}
)";

TEST(ScriptLanguageService, OnlyTheNewestDiagnosticsAreAnswered) {
    std::mutex mutex;
    std::vector<int> answered;
    std::promise<std::vector<ScriptDiagnostic>> last;
    // Five requests are queued without waiting, then superseded by the one below. The loop counter
    // is captured by value, since it changes before a callback could run; the mutex guards the
    // list against callbacks on another thread.
    for (int i = 0; i < 5; ++i) {
        service().diagnostics({{"scripts/A.ts", "export const n: number = " + std::to_string(i) + ";\n"}},
                              [&, i](std::vector<ScriptDiagnostic>) {
                                  std::lock_guard lock(mutex);
                                  answered.push_back(i);
                              });
    }
    // An emoji and an accent before the error: TypeScript's column counts UTF-16 units.
    const std::string line = "export const label = \"\U0001F600 \u00e9\"; export const n: number = \"x\";";
    service().diagnostics({{"scripts/A.ts", "export {};\n" + line + "\n"}},
                          [&](std::vector<ScriptDiagnostic> found) { last.set_value(std::move(found)); });
    const std::vector<ScriptDiagnostic> diagnostics = waitFor(last.get_future());
    // Gives a late answer to a superseded request time to show up before the list is checked.
    std::this_thread::sleep_for(100ms);
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(answered.empty());
    }
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].file, "scripts/A.ts");
    EXPECT_EQ(diagnostics[0].line, 2);
    // The emoji takes four UTF-8 bytes but two UTF-16 units, and the accented letter two bytes but
    // one unit. So "n" sits at byte 45 but at unit 42, reported as column 43. The first check
    // proves that the column is not a byte offset, and the second that the conversion restores 45.
    const int nByte = static_cast<int>(line.find("n: number"));
    EXPECT_LT(diagnostics[0].column - 1, nByte);
    EXPECT_EQ(utf8OffsetOfUtf16Column(line, diagnostics[0].column - 1), nByte);
}

TEST(ScriptLanguageService, UnusedCodeIsAWarning) {
    std::promise<std::vector<ScriptDiagnostic>> answer;
    // The imported Vector2 is never used, and that is the only thing to report here.
    service().diagnostics({{"scripts/B.ts", "import { Vector2 } from \"@engine/runtime\";\nexport {};\n"}},
                          [&](std::vector<ScriptDiagnostic> found) { answer.set_value(std::move(found)); });
    const std::vector<ScriptDiagnostic> diagnostics = waitFor(answer.get_future());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].category, "warning");
    EXPECT_TRUE(diagnostics[0].unnecessary);
}

TEST(ScriptLanguageService, CompletesTheEntitysMembers) {
    std::promise<std::vector<ScriptCompletion>> answer;
    service().completions({{"scripts/Player.ts", kPlayer}, {"scripts/Helper.ts", kHelper}},
                          {"scripts/Player.ts", 7, 20},
                          [&](std::vector<ScriptCompletion> found) { answer.set_value(std::move(found)); });
    const std::vector<ScriptCompletion> entries = waitFor(answer.get_future());
    const auto has = [&](const std::string& name) {
        return std::any_of(entries.begin(), entries.end(), [&](const ScriptCompletion& e) { return e.name == name; });
    };
    EXPECT_TRUE(has("name"));
    EXPECT_TRUE(has("children"));
    EXPECT_TRUE(has("layer"));
    EXPECT_FALSE(has("update"));
}

TEST(ScriptLanguageService, FindsDefinitionsAndReferencesAcrossScripts) {
    const std::vector<ScriptSource> scripts{{"scripts/Player.ts", kPlayer}, {"scripts/Helper.ts", kHelper}};
    std::promise<std::vector<ScriptPlace>> definition;
    // "jump" in this.helper.jump(2).
    service().definition(scripts, {"scripts/Player.ts", 8, 22},
                         [&](std::vector<ScriptPlace> found) { definition.set_value(std::move(found)); });
    // The answer points at the name "jump" inside Helper, four columns in on the second line.
    EXPECT_EQ(waitFor(definition.get_future()), (std::vector<ScriptPlace>{{"scripts/Helper.ts", 1, 4}}));

    std::promise<std::vector<ScriptPlace>> references;
    // Column 14 falls inside the class name "Helper", which starts at 13.
    service().references(scripts, {"scripts/Helper.ts", 0, 14},
                         [&](std::vector<ScriptPlace> found) { references.set_value(std::move(found)); });
    const std::vector<ScriptPlace> uses = waitFor(references.get_future());
    // The class is named at its declaration, in Player's import and in "new Helper()".
    EXPECT_GE(uses.size(), 3u);
    EXPECT_TRUE(
        std::any_of(uses.begin(), uses.end(), [](const ScriptPlace& p) { return p.file == "scripts/Player.ts"; }));

    std::promise<std::string> info;
    service().quickInfo(scripts, {"scripts/Player.ts", 8, 22}, [&](std::string text) { info.set_value(text); });
    EXPECT_EQ(waitFor(info.get_future()), "(method) Helper.jump(height: number): number");
}

TEST(ScriptLanguageService, RenamesAClassInEveryScriptThatUsesIt) {
    const std::vector<ScriptSource> scripts{{"scripts/Player.ts", kPlayer}, {"scripts/Helper.ts", kHelper}};
    std::promise<std::pair<std::vector<ScriptSource>, std::string>> answer;
    // The callback delivers two values, so they are packed into a pair to pass through one
    // promise.
    service().rename(scripts, {"scripts/Helper.ts", 0, 14}, "Sidekick",
                     [&](std::vector<ScriptSource> edits, std::string error) {
                         answer.set_value({std::move(edits), std::move(error)});
                     });
    auto [edits, error] = waitFor(answer.get_future());
    EXPECT_EQ(error, "");
    ASSERT_EQ(edits.size(), 2u);
    // Sorting by name puts Helper before Player, so the indexes below do not depend on the order
    // of the answer.
    std::sort(edits.begin(), edits.end(), [](const ScriptSource& a, const ScriptSource& b) { return a.name < b.name; });
    EXPECT_EQ(edits[0].name, "scripts/Helper.ts");
    // An edit carries the script's whole new text, not just the changed range, so it can be read
    // from the start; the prefix is 22 characters long.
    EXPECT_EQ(edits[0].text.substr(0, 22), "export class Sidekick ");
    // Only the class is renamed: the import still points to "./Helper".
    EXPECT_NE(edits[1].text.find("import { Sidekick } from \"./Helper\";"), std::string::npos);
    EXPECT_NE(edits[1].text.find("new Sidekick()"), std::string::npos);

    std::promise<std::string> refused;
    // Column 2 lies inside the keyword "import", which cannot be renamed, so a non-empty reason
    // must come back.
    service().rename(scripts, {"scripts/Player.ts", 0, 2}, "x",
                     [&](std::vector<ScriptSource>, std::string why) { refused.set_value(why); });
    EXPECT_NE(waitFor(refused.get_future()), "");
}

} // namespace
} // namespace zantu::scripts
