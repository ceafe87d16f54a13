// Physics hot paths: building bodies for a scene and stepping it.

#include "engine/live/LiveScene.h"
#include "physics/PhysicsWorld.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace zantu;

/// A floor and `count` dynamic boxes in loose rows above it, half of them free to rotate, a few triggers.
SceneData pile(int count) {
    SceneData scene;
    scene.id = "bench";
    const auto add = [&](EntityData e) {
        // The id must be copied before the next line moves the entity away.
        scene.rootEntityIds.push_back(e.id);
        scene.entities.push_back(std::make_shared<EntityData>(std::move(e)));
    };
    EntityData floor;
    floor.id = floor.name = "floor";
    floor.components = {createTransform({0, 200}), createBoxCollider2D({4000, 40})};
    add(std::move(floor));
    for (int i = 0; i < count; ++i) {
        EntityData e;
        e.id = e.name = "box" + std::to_string(i);
        auto body = createRigidbody2D();
        // Even-numbered boxes keep their angle, odd ones may turn.
        body->fixedRotation = i % 2 == 0;
        auto collider = createBoxCollider2D({16, 16});
        // Every fiftieth box, starting with box 0, is a trigger: 20 of 1,000.
        collider->isTrigger = i % 50 == 0;
        // A hundred boxes to a row, 24 apart, so 16-wide boxes start with gaps of 8. The integer
        // division picks the row and y falls as rows go up: box 250 is at x = 50 * 24 - 1200 = 0,
        // y = -48.
        e.components = {createTransform({(i % 100) * 24.0 - 1200, -(i / 100) * 24.0}), body, collider};
        add(std::move(e));
    }
    return scene;
}

// Times a first rebuild plus 60 steps of 1/60 s, one simulated second. All three collision
// callbacks are set, so delivering events is part of the cost.
void rebuildAndStep(benchmark::State& state) {
    const SceneData authored = pile(static_cast<int>(state.range(0)));
    std::size_t events = 0;
    PhysicsWorldCallbacks callbacks;
    callbacks.onCollisionEnter = [&](const CollisionEvent&) { ++events; };
    callbacks.onCollisionStay = [&](const CollisionEvent&) { ++events; };
    callbacks.onCollisionExit = [&](const CollisionEvent&) { ++events; };
    for (auto _ : state) {
        // The scene and world are new each turn, so every rebuild starts from an empty world;
        // making them is not timed.
        state.PauseTiming();
        LiveScene live(authored);
        PhysicsWorld world(callbacks, {}, {});
        state.ResumeTiming();
        world.rebuild(live);
        for (int i = 0; i < 60; ++i) {
            world.step(live, 1000.0 / 60.0);
        }
        benchmark::DoNotOptimize(live.find("box0"));
    }
    state.counters["events/iteration"] = benchmark::Counter(static_cast<double>(events) / state.iterations());
}
BENCHMARK(rebuildAndStep)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same world is rebuilt over and over, so every turn after the first meets an unchanged scene
// whose bodies it has already seen. Compare rebuildAndStep, which starts with a new world each
// turn.
void rebuildOnly(benchmark::State& state) {
    const SceneData authored = pile(static_cast<int>(state.range(0)));
    LiveScene live(authored);
    PhysicsWorld world({}, {}, {});
    for (auto _ : state) {
        world.rebuild(live);
    }
}
BENCHMARK(rebuildOnly)->Arg(1000)->Unit(benchmark::kMillisecond);

/// A rebuild after one unrelated entity came or went, on a pile that has settled (its pairs touching), as the
/// runtime does after a coin is collected or a bullet spawned.
void rebuildAfterOneChange(benchmark::State& state) {
    const SceneData authored = pile(static_cast<int>(state.range(0)));
    LiveScene live(authored);
    PhysicsWorld world({}, {}, {});
    world.rebuild(live);
    // Two simulated seconds for the pile to settle, before the loop and so untimed.
    for (int i = 0; i < 120; ++i) {
        world.step(live, 1000.0 / 60.0);
    }
    EntityData coin;
    coin.id = coin.name = "coin";
    // No rigidbody, and well above the pile, whose top row of 1,000 boxes starts at y = -216.
    coin.components = {createTransform({0, -400}), createBoxCollider2D({8, 8})};
    std::size_t built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Turns alternate between adding the coin and removing it, so each timed rebuild finds
        // exactly one entity changed and the scene does not grow.
        if (live.contains("coin")) {
            live.remove({"coin"});
        } else {
            live.append(coin);
        }
        state.ResumeTiming();
        world.rebuild(live);
        // The stats describe the latest rebuild only, so they are added up every turn and averaged
        // after the loop.
        built += world.lastRebuildStats().built + world.lastRebuildStats().removed;
    }
    state.counters["bodies made or removed/rebuild"] = static_cast<double>(built) / state.iterations();
}
BENCHMARK(rebuildAfterOneChange)->Arg(1000)->Unit(benchmark::kMillisecond);

/// `count` dynamic boxes made at one spot over a floor (a careless spawner): the first frame is the rebuild and
/// one step, in which every pair of boxes starts touching.
void boxesAtOneSpot(benchmark::State& state) {
    // With a count of 0 the pile is just the floor.
    SceneData authored = pile(0);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        EntityData e;
        e.id = e.name = "spawned" + std::to_string(i);
        // The same position for all: 1,000 boxes make 1000 * 999 / 2 = 499,500 pairs, and 2,000
        // make 1,999,000, so doubling the boxes gives about four times the contacts.
        e.components = {createTransform({0, 0}), createRigidbody2D(), createBoxCollider2D({16, 16})};
        authored.rootEntityIds.push_back(e.id);
        authored.entities.push_back(std::make_shared<EntityData>(std::move(e)));
    }
    std::size_t events = 0;
    PhysicsWorldCallbacks callbacks;
    callbacks.onCollisionEnter = [&](const CollisionEvent&) { ++events; };
    for (auto _ : state) {
        state.PauseTiming();
        LiveScene live(authored);
        PhysicsWorld world(callbacks, {}, {});
        state.ResumeTiming();
        world.rebuild(live);
        world.step(live, 1000.0 / 60.0);
        benchmark::DoNotOptimize(live.find("spawned0"));
    }
    state.counters["enter events/frame"] = benchmark::Counter(static_cast<double>(events) / state.iterations());
}
BENCHMARK(boxesAtOneSpot)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void raycastThroughPile(benchmark::State& state) {
    const SceneData authored = pile(1000);
    LiveScene live(authored);
    PhysicsWorld world({}, {}, {});
    world.rebuild(live);
    for (auto _ : state) {
        // The world is never stepped, so the boxes are still in their starting rows. The ray
        // starts left of the first column (x = -1200) and reaches x = 1700, past the last one at
        // 1176; y = -100 runs through the row centred on -96.
        benchmark::DoNotOptimize(world.raycast({-1300, -100}, {1, 0}, 3000));
    }
}
BENCHMARK(raycastThroughPile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
