// The code editor's language service once warm, over the platformer's scripts plus one long script. Run by hand:
// build/bench/zantu_language_service_bench.
#include "scripts/compiler/scriptTemplates.h"
#include "scripts/language/ScriptLanguageService.h"

#include <benchmark/benchmark.h>

#include <future>
#include <string>

namespace {

using namespace zantu::scripts;

/// A 2,000-line script: many small methods that use the engine's API.
std::string longScript() {
    std::string text =
        "import { Script, Vector2 } from \"@engine/runtime\";\n\nexport default class Long extends Script {\n";
    for (int i = 0; i < 398; ++i) {
        text += "    step" + std::to_string(i) + "(delta: number): void {\n";
        text += "        const offset = new Vector2(delta * " + std::to_string(i) + ", 0);\n";
        text += "        this.transform.position = this.transform.position.add(offset);\n";
        text += "    }\n\n";
    }
    return text + "}\n";
}

std::vector<ScriptSource> benchScripts(int keystroke) {
    std::vector<ScriptSource> scripts;
    for (const char* id : {"platformer-controller", "camera-follow", "collectible", "game-manager"}) {
        const ScriptTemplate& chosen = scriptTemplate(id);
        scripts.push_back({"scripts/" + std::string(chosen.defaultName) + ".ts", chosen.generate(chosen.defaultName)});
    }
    // Each "keystroke" changes the long script, as typing does.
    scripts.push_back({"scripts/Long.ts", longScript() + "// " + std::to_string(keystroke) + "\n"});
    return scripts;
}

ScriptLanguageService& warmService() {
    static ScriptLanguageService service;
    static bool warmed = false;
    if (!warmed) {
        std::promise<void> done;
        service.diagnostics(benchScripts(0), [&](std::vector<ScriptDiagnostic>) { done.set_value(); });
        done.get_future().wait();
        warmed = true;
    }
    return service;
}

// Diagnostics of every script after one keystroke in the long one (the goal is under 100 ms).
void diagnosticsAfterKeystroke(benchmark::State& state) {
    ScriptLanguageService& service = warmService();
    int keystroke = 1;
    for (auto _ : state) {
        std::promise<std::size_t> done;
        service.diagnostics(benchScripts(keystroke++),
                            [&](std::vector<ScriptDiagnostic> found) { done.set_value(found.size()); });
        benchmark::DoNotOptimize(done.get_future().get());
    }
}
BENCHMARK(diagnosticsAfterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// Completions after "this.transform." in the long script (the goal is under 50 ms).
void completionsInLongScript(benchmark::State& state) {
    ScriptLanguageService& service = warmService();
    const std::vector<ScriptSource> scripts = benchScripts(0);
    for (auto _ : state) {
        std::promise<std::size_t> done;
        // Line 5 is "        this.transform.position = ..." of step0; character 23 follows "this.transform.".
        service.completions(scripts, {"scripts/Long.ts", 5, 23},
                            [&](std::vector<ScriptCompletion> entries) { done.set_value(entries.size()); });
        benchmark::DoNotOptimize(done.get_future().get());
    }
}
BENCHMARK(completionsInLongScript)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
