// The script compiler once warm. Run by hand: build/bench/zantu_scripts_bench.
#include "scripts/compiler/ScriptCompiler.h"
#include "scripts/compiler/scriptTemplates.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using namespace zantu::scripts;

ScriptCompiler& warmCompiler() {
    static ScriptCompiler compiler;
    if (const auto failure = compiler.waitUntilReady()) {
        throw std::runtime_error(*failure);
    }
    return compiler;
}

// One save of a typical script: the platformer controller template, about 80 lines with six inspector fields.
void compileTypicalScript(benchmark::State& state) {
    ScriptCompiler& compiler = warmCompiler();
    const ScriptTemplate& chosen = scriptTemplate("platformer-controller");
    const ScriptCompileInput input{"asset_bench", "scripts/PlatformerController.ts",
                                   chosen.generate(chosen.defaultName)};
    for (auto _ : state) {
        const ScriptCompileResult result = compiler.compileScriptAssetNow(input);
        if (!result.compiledSource) {
            state.SkipWithError("the script did not compile");
            break;
        }
    }
}
BENCHMARK(compileTypicalScript)->Unit(benchmark::kMillisecond);

// The same script type-checked against the engine's declarations (what blocks a save with type errors).
void typeCheckTypicalScript(benchmark::State& state) {
    ScriptCompiler& compiler = warmCompiler();
    const ScriptTemplate& chosen = scriptTemplate("platformer-controller");
    const std::vector<ScriptSource> scripts{{"scripts/PlatformerController.ts", chosen.generate(chosen.defaultName)}};
    compiler.checkTypesNow(scripts);
    for (auto _ : state) {
        benchmark::DoNotOptimize(compiler.checkTypesNow(scripts));
    }
}
BENCHMARK(typeCheckTypicalScript)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
