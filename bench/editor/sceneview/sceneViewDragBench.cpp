// One step of dragging an entity in the scene view on a 10,000-entity scene, without drawing: the store's move
// command, the renderer's editor patch and the overlay rebuilt; and one pick at a random point. Both run once
// per pointer event, so both must stay well under a millisecond.

#include "editor/store/EditorHost.h"
#include "editor/store/EditorStore.h"
#include "renderer/gl/GraphicsDevice.h"
#include "renderer/offscreen/OffscreenContext.h"
#include "renderer/scene/SceneRenderer.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/transform.h"
#include "shared/types/project.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

using namespace zantu;
using namespace zantu::editor;
using namespace zantu::gfx;

ProjectPtr largeProject(int count) {
    auto scene = std::make_shared<SceneData>();
    scene->id = "scene_bench";
    scene->name = "Bench";
    for (int i = 0; i < count; ++i) {
        auto entity = std::make_shared<EntityData>();
        entity->id = "entity_" + std::to_string(i);
        entity->name = "Entity " + std::to_string(i);
        // The steps spread entities over -2000 to 1999 on both axes: entity 100 lands at (1700,
        // -900). Both patterns repeat after 4,000 entities, so entities 0, 4000 and 8000 share one
        // point, and a pick can meet two or three stacked there.
        entity->components.push_back(createTransform(
            {static_cast<double>((i * 37) % 4000 - 2000), static_cast<double>((i * 91) % 4000 - 2000)}));
        entity->components.push_back(createSpriteRenderer(std::nullopt, {32, 32}));
        entity->components.push_back(createBoxCollider2D({32, 32}));
        scene->entities.push_back(entity);
        // Every entity is also listed as a root, so the scene is flat and the dragged entity has
        // no children to carry along.
        scene->rootEntityIds.push_back(entity->id);
    }
    auto project = std::make_shared<ProjectData>();
    project->id = "project_bench";
    project->name = "Bench";
    project->scenes.push_back(scene);
    project->activeSceneId = scene->id;
    return project;
}

// Declaration order matters here: the context is made before the device, and the renderer,
// declared last, is destroyed first, while its device, the store and the context still exist.
struct Fixture {
    std::unique_ptr<OffscreenContext> context = OffscreenContext::create();
    std::unique_ptr<GraphicsDevice> device = GraphicsDevice::create();
    MemoryStorage storage;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<SceneRenderer> renderer;
    // This id must exist in the project built below, so the entity count passed there has to stay
    // above 5000.
    std::vector<std::string> selection{"entity_5000"};

    Fixture() {
        EditorStoreOptions options;
        options.storage = &storage;
        store = std::make_unique<EditorStore>(std::move(options));
        store->replaceProject(largeProject(10000));
        store->setSnapEnabled(false);
        store->selectEntity(selection.front());
        SceneRendererOptions rendererOptions;
        rendererOptions.logicalSize = Vec2{1280, 720};
        rendererOptions.resolution = 1.0f;
        renderer = std::make_unique<SceneRenderer>(*device, rendererOptions);
        // One full render comes first, because the drag benchmark only patches what the renderer
        // already holds. It uses the same selection and tool as the later patches.
        renderer->render(*store->getState().activeScene(), store->getState().project->assets, selection, true, "move");
    }
};

// Built on the first call and shared by both benchmarks, so the scene is set up once. Changes made
// by the drag, such as the entity's last position, are still there when picking runs afterwards.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void dragStep(benchmark::State& state) {
    Fixture& f = fixture();
    // One transaction spans the whole loop, as in a real drag. It is held in an optional so that
    // it can be ended explicitly after the last step.
    std::optional<HistoryTransaction> drag(f.store->transaction());
    double x = 0;
    for (auto _ : state) {
        // Advancing before the move gives each step in a run a new position, starting at x = 1.
        x += 1;
        f.store->moveEntity(f.selection.front(), {x, 0});
        const EditorState& now = f.store->getState();
        // A false result means that the patch could not be applied. Timing on would then measure
        // something else, so the run is reported as an error, and the loop has to be left by hand
        // after SkipWithError.
        if (!f.renderer->updateEditorScene(*now.activeScene(), now.project->assets, f.selection, "move")) {
            state.SkipWithError("the editor patch fell back to a full render");
            break;
        }
        benchmark::DoNotOptimize(f.renderer->editorOverlay().size());
    }
    drag.reset();
}
BENCHMARK(dragStep)->Unit(benchmark::kMicrosecond);

void pickAtRandomPoint(benchmark::State& state) {
    Fixture& f = fixture();
    // The fixed seed gives the same sequence of points in each run, so timings can be compared.
    // The ranges match the renderer's logical size of 1280 by 720; change them together.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> x(0, 1280), y(0, 720);
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.renderer->pick({x(random), y(random)}));
    }
}
BENCHMARK(pickAtRandomPoint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
