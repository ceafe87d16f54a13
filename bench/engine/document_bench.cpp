// Document edits and undo snapshots on a large project.
//
// Each iteration edits one component of one entity in a scene of 10,000 entities through Scene and keeps
// the previous project value as an undo snapshot (the last 100 are kept). Compare the time per edit with
// 50 MB of inline asset data against none: an edit must not touch assets, so the ratio should be near 1.
// The "snapshot_bytes" counter is the memory that 100 snapshots hold beyond the current project.

#include "benchScenes.h"
#include "engine/core/Scene.h"
#include "shared/types/components/transform.h"
#include "shared/types/project.h"
#include "shared/utils/json.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <malloc.h>

namespace {

/// Bytes currently allocated on the heap (glibc's own count).
long long liveHeapBytes() {
    return static_cast<long long>(mallinfo2().uordblks);
}

} // namespace

namespace zantu {
namespace {

constexpr int kEntities = 10000;
constexpr int kUndoSteps = 100;

ProjectPtr makeProject(std::size_t assetBytes) {
    auto project = std::make_shared<ProjectData>();
    project->id = "project_bench";
    project->name = "Bench";
    project->scenes.push_back(bench::groupedScene("Big", kEntities).serialize());
    project->activeSceneId = project->scenes[0]->id;
    constexpr std::size_t kAssetSize = 1 << 20;
    for (std::size_t made = 0; made < assetBytes; made += kAssetSize) {
        auto asset = std::make_shared<AssetData>();
        asset->id = "asset_" + std::to_string(made);
        asset->unknownKeys.set("src", "data:image/png;base64," + std::string(kAssetSize, 'A'));
        project->assets.push_back(std::move(asset));
    }
    return project;
}

/// The editor store's road for one component edit: Scene from the active scene, the operation, and a new
/// project value holding the serialized scene.
ProjectPtr moveEntity(const ProjectPtr& project, std::size_t entityIndex, double x) {
    Scene scene(project->scenes[0]);
    const EntityPtr& entity = scene.data().entities[entityIndex];
    auto transform = std::static_pointer_cast<TransformComponent>(entity->transform()->clone());
    transform->position.x = x;
    scene.updateComponent(entity->id, std::move(transform));
    auto next = std::make_shared<ProjectData>(*project);
    next->scenes[0] = scene.serialize();
    return next;
}

void BM_UpdateComponentWithUndo(benchmark::State& state) {
    ProjectPtr project = makeProject(static_cast<std::size_t>(state.range(0)) << 20);
    std::deque<ProjectPtr> undo;
    const long long before = liveHeapBytes();
    std::size_t step = 0;
    for (auto _ : state) {
        undo.push_back(project);
        if (undo.size() > kUndoSteps) {
            undo.pop_front();
        }
        project = moveEntity(project, (step * 7919) % kEntities, static_cast<double>(step));
        ++step;
    }
    state.counters["snapshot_bytes"] = static_cast<double>(liveHeapBytes() - before);
    state.counters["undo_steps"] = static_cast<double>(undo.size());
}
BENCHMARK(BM_UpdateComponentWithUndo)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

/// Fills 100 undo steps exactly, to read the memory they hold.
void BM_HundredSnapshotsMemory(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ProjectPtr project = makeProject(static_cast<std::size_t>(state.range(0)) << 20);
        std::deque<ProjectPtr> undo;
        const long long before = liveHeapBytes();
        state.ResumeTiming();
        for (int step = 0; step < kUndoSteps; ++step) {
            undo.push_back(project);
            project = moveEntity(project, static_cast<std::size_t>(step * 97) % kEntities, step);
        }
        state.PauseTiming();
        state.counters["bytes_for_100_snapshots"] = static_cast<double>(liveHeapBytes() - before);
        undo.clear();
        project.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HundredSnapshotsMemory)->Arg(0)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zantu

BENCHMARK_MAIN();
