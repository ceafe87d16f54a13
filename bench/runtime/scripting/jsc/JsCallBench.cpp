// Costs at the boundary between C++ and JavaScript. Run by hand: build/bench/zantu_runtime_bench.
#include "runtime/scripting/jsc/JsRuntime.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace zantu::js;

/// A runtime with a small function ready to call.
struct Fixture {
    JsRuntime runtime;
    JsContext context{runtime};
    JsValue add = context.evaluate("(function add(a, b) { return a + b; })").value;
    JsValue tick = context.evaluate("(function () { let n = 0; return function tick() { return ++n; }; })()").value;
};

// C++ -> JS: call a function with no arguments and read its number result.
void callWithoutArguments(benchmark::State& state) {
    Fixture fixture;
    double sum = 0;
    for (auto _ : state) {
        sum += fixture.tick.call().value.toNumber();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(callWithoutArguments);

// C++ -> JS with two arguments made on the C++ side.
void callWithArguments(benchmark::State& state) {
    Fixture fixture;
    const std::vector<JsValue> arguments{fixture.context.number(2), fixture.context.number(3)};
    double sum = 0;
    for (auto _ : state) {
        sum += fixture.add.call(arguments).value.toNumber();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(callWithArguments);

// The same call while an execution time limit is armed (as the game runtime runs scripts): the engine's
// watchdog makes every entry dearer, which is why the runtime enters JavaScript once per frame phase.
void callWithTimeLimit(benchmark::State& state) {
    Fixture fixture;
    fixture.runtime.setExecutionTimeLimit(std::chrono::seconds(5));
    double sum = 0;
    for (auto _ : state) {
        sum += fixture.tick.call().value.toNumber();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(callWithTimeLimit);

// JS -> C++: a loop in JavaScript calling a native function; the time is per native call.
void nativeCallFromJavaScript(benchmark::State& state) {
    Fixture fixture;
    double total = 0;
    fixture.context.globalObject().setProperty("record",
                                               fixture.context.function("record", [&total](const JsCall& call) {
                                                   total += call.argument(0).toNumber();
                                                   return JsValue{};
                                               }));
    const JsValue loop = fixture.context.evaluate("(function (n) { for (let i = 0; i < n; i++) record(i); })").value;
    constexpr int kCallsPerIteration = 1000;
    const std::vector<JsValue> count{fixture.context.number(kCallsPerIteration)};
    for (auto _ : state) {
        loop.call(count);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    benchmark::DoNotOptimize(total);
}
BENCHMARK(nativeCallFromJavaScript);

} // namespace

BENCHMARK_MAIN();
