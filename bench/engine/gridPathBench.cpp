// Grid path finding on large open maps: the open set is a heap, so a 256 x 256 search costs milliseconds.
// Run: build/bench/grid_path_bench

#include "engine/navigation/gridPath.h"

#include <benchmark/benchmark.h>

namespace {

void openMapCornerToCorner(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const bool diagonal = state.range(1) != 0;
    zantu::GridPathfindingOptions options;
    options.columns = size;
    options.rows = size;
    options.start = {0, 0};
    options.goal = {size - 1, size - 1};
    options.isBlocked = [](zantu::GridCell) { return false; };
    options.allowDiagonal = diagonal;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zantu::findGridPath(options));
    }
}
BENCHMARK(openMapCornerToCorner)->Args({64, 0})->Args({256, 0})->Args({256, 1})->Unit(benchmark::kMillisecond);

// The worst case for the budget: the goal is walled off, so every reachable cell is expanded.
void walledOffGoal(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    zantu::GridPathfindingOptions options;
    options.columns = size;
    options.rows = size;
    options.start = {0, 0};
    options.goal = {size - 1, size - 1};
    options.isBlocked = [size](zantu::GridCell c) { return c.x == size - 2 || c.y == size - 2; };
    for (auto _ : state) {
        benchmark::DoNotOptimize(zantu::findGridPath(options));
    }
}
BENCHMARK(walledOffGoal)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
