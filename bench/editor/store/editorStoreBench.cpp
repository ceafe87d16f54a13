// The editor store's hot paths on a large project: 10,000 entities in one scene and 50 MB of inline assets.
//
// - moveEntity during a drag (one transaction of 600 steps): each command must cost O(path), far below
//   50 µs, and copy no other entity, scene or asset.
// - updateComponent with coalescing (the same key every 10 ms of store time).
// - 100 undo steps of edits to different entities: "history_bytes" is the heap the history holds beyond the
//   current project (goal: under 5 MB); then the time of one undo.
// - paintTileAt on a 512 × 512 layer: the painted tilemap component is copied, nothing else.
// - 50 selectors, each watching one entity: one edit calls only the selector whose entity changed
//   ("notified" per edit should be 1).
// - the recovery snapshot: the UI thread's cost of an edit with the snapshot worker on (compare with
//   moveEntity), and the worker's own cost of writing the 50 MB project.

#include "benchScenes.h"
#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"
#include "engine/core/Scene.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/utils/json.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace zantu::editor {
namespace {

constexpr int kEntities = 10000;
constexpr std::size_t kAssetBytes = 50u << 20;

long long liveHeapBytes() {
    return static_cast<long long>(mallinfo2().uordblks);
}

/// Ten-entity groups under a root each, and 50 assets of 1 MB inline data.
ProjectPtr makeProject() {
    auto project = std::make_shared<ProjectData>();
    project->id = "project_bench";
    project->name = "Bench";
    project->scenes.push_back(bench::groupedScene("Big", kEntities).serialize());
    project->activeSceneId = project->scenes[0]->id;
    constexpr std::size_t kAssetSize = 1u << 20;
    for (std::size_t made = 0; made < kAssetBytes; made += kAssetSize) {
        auto asset = std::make_shared<AssetData>();
        asset->id = "asset_" + std::to_string(made);
        asset->name = "image" + std::to_string(made) + ".png";
        asset->type = "image";
        asset->mimeType = "image/png";
        asset->src = "data:image/png;base64," + std::string(kAssetSize, 'A');
        asset->size = static_cast<double>(kAssetSize);
        project->assets.push_back(std::move(asset));
    }
    return project;
}

const ProjectPtr& bigProject() {
    static const ProjectPtr project = makeProject();
    return project;
}

/// A store over the big project with a clock the benchmark moves.
struct BenchStore {
    explicit BenchStore(bool recovery = false) {
        EditorStoreOptions options;
        options.storage = &storage;
        options.clock = [this] { return now; };
        if (recovery) {
            options.recoveryStorage = &recoveryStorage;
        }
        store = std::make_unique<EditorStore>(std::move(options));
        store->replaceProject(bigProject());
        store->setSnapEnabled(false);
        for (const EntityPtr& entity : store->getState().activeScene()->entities) {
            ids.push_back(entity->id);
        }
    }

    MemoryStorage storage;
    MemoryStorage recoveryStorage;
    std::int64_t now = 1'700'000'000'000;
    std::unique_ptr<EditorStore> store;
    std::vector<std::string> ids;
};

void dragSteps(benchmark::State& state, bool recovery) {
    BenchStore bench(recovery);
    const std::string& id = bench.ids[4321];
    int step = 0;
    std::optional<HistoryTransaction> drag(bench.store->transaction());
    for (auto _ : state) {
        bench.store->moveEntity(id, {static_cast<double>(step % 600), static_cast<double>(step % 7)});
        bench.now += 16;
        if (++step % 600 == 0) {
            state.PauseTiming();
            drag.reset();
            drag.emplace(bench.store->transaction());
            state.ResumeTiming();
        }
    }
    drag.reset();
    state.counters["undo_steps"] = bench.store->getState().canUndo ? 1 : 0;
}

void BM_MoveEntityDrag(benchmark::State& state) {
    dragSteps(state, false);
}
BENCHMARK(BM_MoveEntityDrag)->Unit(benchmark::kMicrosecond);

void BM_MoveEntityDragWithRecoverySnapshots(benchmark::State& state) {
    dragSteps(state, true);
}
BENCHMARK(BM_MoveEntityDragWithRecoverySnapshots)->Unit(benchmark::kMicrosecond);

void BM_UpdateComponentCoalesced(benchmark::State& state) {
    BenchStore bench;
    const std::string& id = bench.ids[777];
    double rotation = 0;
    for (auto _ : state) {
        const EntityData* entity = bench.store->getState().activeScene()->findEntity(id);
        auto transform = std::static_pointer_cast<TransformComponent>(entity->transform()->clone());
        transform->rotation = ++rotation;
        bench.store->updateComponent(id, std::move(transform));
        bench.now += 10;
    }
}
BENCHMARK(BM_UpdateComponentCoalesced)->Unit(benchmark::kMicrosecond);

void BM_HundredUndoSteps(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchStore bench;
        const long long before = liveHeapBytes();
        for (int i = 0; i < 100; ++i) {
            const std::string& id = bench.ids[static_cast<std::size_t>(i * 97)];
            const EntityData* entity = bench.store->getState().activeScene()->findEntity(id);
            auto transform = std::static_pointer_cast<TransformComponent>(entity->transform()->clone());
            transform->rotation = i + 1;
            bench.store->updateComponent(id, std::move(transform));
            bench.now += 1000;
        }
        state.counters["history_bytes"] = static_cast<double>(liveHeapBytes() - before);
        state.ResumeTiming();
        while (bench.store->getState().canUndo) {
            bench.store->undo();
        }
        state.PauseTiming();
        bench.store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HundredUndoSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PaintTileAt(benchmark::State& state) {
    BenchStore bench;
    const std::string map = bench.store->createEmptyEntity();
    bench.store->updateComponent(map, createTilemap(512, 512, {16, 16}));
    bench.store->setSelectedTile(3);
    const ProjectPtr before = bench.store->getState().project;
    int step = 0;
    std::optional<HistoryTransaction> stroke(bench.store->transaction());
    for (auto _ : state) {
        const double x = (step * 37 % 512) * 16 + 8;
        const double y = (step * 91 % 512) * 16 + 8;
        bench.store->setSelectedTile(step % 5);
        bench.store->paintTileAt(map, {x, y});
        ++step;
    }
    stroke.reset();
    const ProjectPtr after = bench.store->getState().project;
    state.counters["assets_shared"] = after->assets == before->assets ? 1 : 0;
}
BENCHMARK(BM_PaintTileAt)->Unit(benchmark::kMicrosecond);

void BM_FiftySelectorsOneEdit(benchmark::State& state) {
    BenchStore bench;
    std::vector<ScopedSubscription> subscriptions;
    long long notified = 0;
    for (int i = 0; i < 50; ++i) {
        const std::string id = bench.ids[static_cast<std::size_t>(i * 200)];
        subscriptions.emplace_back(subscribeSelector(
            *bench.store,
            [id](const EditorState& s) {
                const SceneData& scene = *s.activeScene();
                return scene.entities[*scene.indexOf(id)];
            },
            [&](const EntityPtr&, const EntityPtr&) { ++notified; }));
    }
    const std::string& moved = bench.ids[200 * 7];
    double x = 0;
    for (auto _ : state) {
        bench.store->moveEntity(moved, {++x, 0});
        bench.now += 1000;
    }
    state.counters["notified"] =
        benchmark::Counter(static_cast<double>(notified) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FiftySelectorsOneEdit)->Unit(benchmark::kMicrosecond);

void BM_RecoverySnapshotWorkerWrite(benchmark::State& state) {
    MemoryStorage storage;
    for (auto _ : state) {
        storage.set(kRecoveryKey, writeCompactJson(writeProject(*bigProject())));
    }
}
BENCHMARK(BM_RecoverySnapshotWorkerWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace zantu::editor

BENCHMARK_MAIN();
