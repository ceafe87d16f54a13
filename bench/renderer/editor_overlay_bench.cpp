// The editor's per-gesture costs on a 10,000-entity scene, without GL: picking at a random point (every
// pointer press) and rebuilding the overlay for one selected entity (every drag step).

#include "renderer/overlay/editorPicking.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zantu;
using namespace zantu::gfx;

// Holds the scene and a matching list of render objects, one per entity with the same id and
// position, as picking and the overlay read both.
struct Scene10k {
    SceneData scene;
    std::vector<RenderObject> objects;

    explicit Scene10k(int count) {
        // A fixed seed gives the same layout in every run, so timings can be compared.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> place(-2000, 2000);
        std::vector<EntityPtr> entities;
        for (int i = 0; i < count; ++i) {
            auto entity = std::make_shared<EntityData>();
            entity->id = "e" + std::to_string(i);
            entity->name = entity->id;
            auto transform = std::make_shared<TransformComponent>();
            transform->position = {place(random), place(random)};
            entity->components = {transform, createSpriteRenderer(std::nullopt, {32, 32}),
                                  createBoxCollider2D({32, 32})};
            // Position and size repeat those of the entity's transform and sprite; the two must
            // agree, as no renderer derives one from the other here.
            RenderObject object;
            object.entityId = entity->id;
            object.position = transform->position;
            object.width = 32;
            object.height = 32;
            objects.push_back(object);
            scene.rootEntityIds.push_back(entity->id);
            entities.push_back(std::move(entity));
        }
        for (auto& entity : entities)
            scene.entities.push_back(entity);
    }

    EditorOverlayView view() const {
        EditorOverlayView v;
        // The view keeps a pointer to this fixture's scene, so the fixture must outlive it.
        v.scene = &scene;
        v.renderObjects = objects;
        return v;
    }
};

// Points come from the same square as the entities. 10,000 sprites of 32 × 32 cover 10.24 million
// of its 16 million square units, so a point lies over about 0.64 sprites on average, and hits and
// misses both occur.
void pickAtRandomPoints(benchmark::State& state) {
    const Scene10k fixture(static_cast<int>(state.range(0)));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-2000, 2000);
    const EditorOverlayView view = fixture.view();
    // The same answer for every object, so no texture or asset is needed.
    const SpritePickLookup sprites = [](const RenderObject&) { return SpritePickInfo{true, 1, false, false, false}; };
    for (auto _ : state) {
        benchmark::DoNotOptimize(pickEntity({place(random), place(random)}, {}, view, sprites));
    }
}
BENCHMARK(pickAtRandomPoints)->Arg(10000)->Unit(benchmark::kMicrosecond);

void overlayForOneSelected(benchmark::State& state) {
    const Scene10k fixture(static_cast<int>(state.range(0)));
    const EditorOverlayView view = fixture.view();
    // Entity ids run from e0 to count - 1, so the count must be above 5000 for this selection to
    // exist.
    const EditorOverlayState selection{{"e5000"}, "move", {}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildEditorOverlay(view, selection));
    }
}
BENCHMARK(overlayForOneSelected)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
