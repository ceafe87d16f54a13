// One headless frame of the game loop on a 10,000-entity scene: a resting scene (the live scene is drawn
// as it is) against one where a share of the bodies move every step (those are blended into shallow
// copies), with the runtime's own input and animation systems, and the loop alone as a baseline. Physics
// is a stand-in, so the figures are the loop's cost rather than the simulation's.

#include "engine/live/LiveScene.h"
#include "runtime/core/GameRuntime.h"
#include "runtime/scripting/system/ScriptSystem.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/script.h"
#include "shared/types/components/transform.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zantu;
using namespace zantu::runtime;

constexpr int kEntities = 10'000;
/// One entity in ten has a dynamic body; the rest are scenery under 100 group roots.
constexpr int kBodyEvery = 10;

ProjectData bigProject() {
    auto scene = std::make_shared<SceneData>();
    scene->id = "scene_big";
    scene->name = "Big";
    std::vector<std::shared_ptr<EntityData>> groups;
    for (int i = 0; i < kEntities; ++i) {
        auto entity = std::make_shared<EntityData>();
        entity->id = "entity_" + std::to_string(i);
        entity->name = "Entity " + std::to_string(i);
        entity->components.push_back(createTransform({double(i % 100) * 10, double(i / 100) * 10}));
        if (i % kBodyEvery == 0) {
            entity->components.push_back(createRigidbody2D("dynamic"));
            entity->components.push_back(createBoxCollider2D());
        }
        if (i < 100) {
            groups.push_back(entity);
            scene->rootEntityIds.push_back(entity->id);
        } else {
            auto& parent = groups[i % 100];
            entity->parentId = parent->id;
            parent->children.push_back(entity->id);
        }
        scene->entities.push_back(entity);
    }
    ProjectData project;
    project.id = "project_bench";
    project.activeSceneId = scene->id;
    project.scenes = {scene};
    return project;
}

/// Moves every dynamic body a little each step when `moving`, like a falling pile.
class BenchPhysics final : public RuntimePhysics {
public:
    explicit BenchPhysics(bool moving) : m_moving(moving) {}
    void rebuild(LiveScene&) override {}
    void step(LiveScene& scene, double) override {
        if (!m_moving) {
            return;
        }
        for (std::size_t i = 0; i < scene.size(); i += kBodyEvery) {
            if (auto* transform = LiveScene::component<TransformComponent>(scene.at(i))) {
                transform->position.y += 1;
            }
        }
    }
    void setVelocity(std::string_view, zantu::Vector2) override {}
    zantu::Vector2 getVelocity(std::string_view) const override { return {}; }
    bool teleport(std::string_view, zantu::Vector2) override { return false; }
    void destroy() override {}

private:
    bool m_moving;
};

void runFrames(benchmark::State& state, bool moving, bool ownSystems = true) {
    const ProjectData project = bigProject();
    double clock = 0;
    std::size_t drawn = 0;
    GameRuntimeCallbacks callbacks;
    callbacks.onFrame = [&drawn](const SceneData& scene, double) { drawn += scene.entities.size(); };
    GameRuntimeOptions options;
    options.clock = [&clock] { return clock; };
    options.systems.physics = [moving](const PhysicsSetup&) { return std::make_unique<BenchPhysics>(moving); };
    if (!ownSystems) {
        options.systems.input = [](const InputConfiguration&) { return makeNullInput(); };
        options.systems.animations = [](const SceneSystemSetup&) { return makeNullAnimations(); };
    }
    GameRuntime runtime(project, "scene_big", std::move(callbacks), std::move(options));
    runtime.start();
    for (auto _ : state) {
        clock += 1000.0 / 60.0;
        runtime.frame(clock);
    }
    benchmark::DoNotOptimize(drawn);
    state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_FrameRestingScene(benchmark::State& state) {
    runFrames(state, false);
}
void BM_FrameMovingBodies(benchmark::State& state) {
    runFrames(state, true);
}
/// The loop alone, without input polling and animator synchronisation: the baseline of the two above.
void BM_FrameLoopOnly(benchmark::State& state) {
    runFrames(state, false, false);
}

// ---- trigger contacts that no script hears ----

constexpr int kTriggerPairs = 1'000;

/// A body resting in a trigger zone per pair (or beside it when `touching` is off), with real physics and
/// a script system whose only script sits on an entity of its own: every enter and stay event of the pairs
/// reaches the script system and must cost next to nothing there.
ProjectData triggerProject(bool touching) {
    auto scene = std::make_shared<SceneData>();
    scene->id = "scene_triggers";
    scene->name = "Triggers";
    auto add = [&scene](std::shared_ptr<EntityData> entity) {
        scene->rootEntityIds.push_back(entity->id);
        scene->entities.push_back(std::move(entity));
    };
    for (int i = 0; i < kTriggerPairs; ++i) {
        const double x = (i % 50) * 100.0;
        const double y = (i / 50) * 100.0;
        auto zone = std::make_shared<EntityData>();
        zone->id = "zone_" + std::to_string(i);
        zone->name = "Zone";
        zone->components.push_back(createTransform({x, y}));
        zone->components.push_back(createRigidbody2D("static"));
        auto sensor = createBoxCollider2D({40, 40});
        sensor->isTrigger = true;
        zone->components.push_back(sensor);
        add(zone);
        auto body = std::make_shared<EntityData>();
        body->id = "body_" + std::to_string(i);
        body->name = "Body";
        body->components.push_back(createTransform({x + (touching ? 0.0 : 50.0), y}));
        auto rigidbody = createRigidbody2D("dynamic");
        rigidbody->gravityScale = 0;
        body->components.push_back(rigidbody);
        body->components.push_back(createBoxCollider2D({10, 10}));
        add(body);
    }
    auto scripted = std::make_shared<EntityData>();
    scripted->id = "scripted";
    scripted->name = "Scripted";
    scripted->components.push_back(createTransform({-500, -500}));
    scripted->components.push_back(createScript("asset_idle"));
    add(scripted);

    auto script = std::make_shared<AssetData>();
    script->id = "asset_idle";
    script->name = "scripts/Idle.ts";
    script->type = "script";
    script->compiledSource =
        SharedText("\"use strict\";\nObject.defineProperty(exports, \"__esModule\", { value: true });\n"
                   "const runtime_1 = require(\"@engine/runtime\");\n"
                   "class Idle extends runtime_1.Script { update() {} }\nexports.default = Idle;");
    ProjectData project;
    project.id = "project_triggers";
    project.activeSceneId = scene->id;
    project.scenes = {scene};
    project.assets = {script};
    return project;
}

void runTriggerFrames(benchmark::State& state, bool touching) {
    const ProjectData project = triggerProject(touching);
    double clock = 0;
    GameRuntimeCallbacks callbacks;
    callbacks.onFrame = [](const SceneData&, double) {};
    GameRuntimeOptions options;
    options.clock = [&clock] { return clock; };
    options.systems.scripts = makeScriptSystemFactory();
    GameRuntime runtime(project, "scene_triggers", std::move(callbacks), std::move(options));
    runtime.start();
    for (int i = 0; i < 10; ++i) { // let the pairs begin touching
        clock += 1000.0 / 60.0;
        runtime.frame(clock);
    }
    for (auto _ : state) {
        clock += 1000.0 / 60.0;
        runtime.frame(clock);
    }
}

/// 1,000 trigger pairs in contact, none of them scripted: the goal is within 1.5x of the pairs apart.
void BM_FrameTriggersTouchingUnheard(benchmark::State& state) {
    runTriggerFrames(state, true);
}
/// The same bodies and zones, apart.
void BM_FrameTriggersApart(benchmark::State& state) {
    runTriggerFrames(state, false);
}

BENCHMARK(BM_FrameTriggersTouchingUnheard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTriggersApart)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FrameRestingScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMovingBodies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLoopOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
