// The engine's declarations for game scripts must stay valid and complete: a tour script that touches every
// declared member type-checks cleanly, and no declared member is left out of the tour.
#include "runtime/resources/ResourcePack.h"
#include "runtime/scripting/jsc/JsRuntime.h"
#include "sharedCompiler.h"
#include "zantu_scripts_resources.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

namespace zantu::scripts {
namespace {

using testing::sharedCompiler;
using testing::testData;

// The type check and the coverage test both read this one list, so a member counts as covered only
// through code that is also type-checked.
std::vector<ScriptSource> tourScripts() {
    return {
        {"scripts/ApiTour.ts", testData("api-tour.ts")},
        {"scripts/GlobalsTour.ts", testData("globals-tour.ts")},
        {"scripts/helpers.ts", "export const help = 1;\n"},
    };
}

TEST(EngineDeclarations, TheTourOfEveryMemberTypeChecks) {
    const ScriptTypeCheckResult result = sharedCompiler().checkTypesNow(tourScripts());
    // Each diagnostic becomes its own non-fatal failure, so one run lists them all; an empty list
    // passes.
    for (const ScriptDiagnostic& diagnostic : result.diagnostics) {
        ADD_FAILURE() << diagnostic.file << ":" << diagnostic.line << ":" << diagnostic.column << ": "
                      << diagnostic.message;
    }
}

TEST(EngineDeclarations, TheTourCompilesToAModule) {
    const ScriptCompileResult result = testing::compile("ApiTour.ts", testData("api-tour.ts"));
    EXPECT_TRUE(result.diagnostics.empty());
    ASSERT_TRUE(result.compiledSource.has_value());
    // A fatal check, because the next line indexes the second property.
    ASSERT_EQ(result.scriptProperties.size(), 2u);
    EXPECT_EQ(result.scriptProperties[1].type, "entity");
}

TEST(EngineDeclarations, MisuseIsReported) {
    const char* source = R"(import { Script, Nope } from "@engine/runtime";
export default class Wrong extends Script {
    start(): void {
        this.entity.teleport({ x: 1, y: 2 });
        Input.isPressed(3);
    }
}
)";
    const ScriptTypeCheckResult result = sharedCompiler().checkTypesNow({{"scripts/Wrong.ts", source}});
    std::set<int> lines;
    for (const ScriptDiagnostic& diagnostic : result.diagnostics) {
        lines.insert(diagnostic.line);
    }
    EXPECT_EQ(lines, (std::set<int>{1, 4, 5}));
}

TEST(EngineDeclarations, EveryDeclaredMemberIsInTheTour) {
    const auto& pack = resources::scriptResources();
    js::JsRuntime runtime;
    js::JsContext context(runtime);
    // Installed before any script is evaluated, so the scripts below can call it. The pack is
    // declared before the runtime and context and therefore outlives the reference held by the
    // lambda. An unknown name yields undefined instead of an error.
    context.globalObject().setProperty(
        "zantuReadResource", context.function("zantuReadResource", [&pack](const js::JsCall& call) {
            const resources::ResourceEntry* entry = pack.find(call.argument(0).toString());
            return entry ? call.context.string(resources::decompress(*entry)) : call.context.undefined();
        }));
    for (const char* name : {"typescript/typescript.js", "scripts/script-compiler.js"}) {
        const js::JsResult loaded = context.evaluate(resources::readResource(pack, name), name);
        ASSERT_TRUE(loaded.ok()) << loaded.error->describe();
    }
    // The script's completion value is itself a function, which is called below with the tour
    // sources.
    const js::JsResult coverage = context.evaluate(testData("declaration-coverage.js"), "declaration-coverage.js");
    ASSERT_TRUE(coverage.ok()) << coverage.error->describe();

    nlohmann::json files = nlohmann::json::array();
    for (const ScriptSource& script : tourScripts()) {
        files.push_back({{"name", script.name}, {"text", script.text}});
    }
    // The sources cross into JavaScript as one JSON string holding an array of name and text
    // objects.
    const js::JsResult missing = coverage.value.call(std::vector{context.string(files.dump())});
    ASSERT_TRUE(missing.ok()) << missing.error->describe();
    // Comparing the result as text makes a failure print whatever the script returned.
    EXPECT_EQ(missing.value.toString(), "[]") << "declared but not used by tests/scripts/data/api-tour.ts";
}

} // namespace
} // namespace zantu::scripts
