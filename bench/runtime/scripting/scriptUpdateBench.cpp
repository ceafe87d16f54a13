// One frame of script updates: 100 or 1,000 entities each running
// `update(dt) { this.transform.position.x += 60 * dt; }` through the script system with the time limit armed,
// against the same loop over plain JavaScript objects in the same engine (the floor the system's own loop is
// measured against). Run by hand, one benchmark per process for steady figures:
// build/bench/zantu_script_update_bench --benchmark_filter='^scriptSystemFrame/1000$'.

#include "engine/live/LiveScene.h"
#include "runtime/core/RuntimeSystems.h"
#include "runtime/core/RuntimeTime.h"
#include "runtime/scripting/jsc/JsRuntime.h"
#include "runtime/scripting/system/ScriptSystem.h"
#include "shared/types/components/script.h"
#include "shared/types/components/transform.h"
#include "shared/utils/json.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

using namespace zantu;
using namespace zantu::runtime;

constexpr double kDelta = 1.0 / 60.0;

std::string moverModule(const char* update) {
    return std::string(R"("use strict";
Object.defineProperty(exports, "__esModule", { value: true });
const runtime_1 = require("@engine/runtime");
class Mover extends runtime_1.Script {
    update(dt) { )") +
           update + R"( }
}
exports.default = Mover;)";
}

ProjectData moverProject(const char* update, int entities) {
    auto asset = std::make_shared<AssetData>();
    asset->id = "asset_mover";
    asset->name = "scripts/Mover.ts";
    asset->type = "script";
    asset->compiledSource = SharedText(moverModule(update));
    auto scene = std::make_shared<SceneData>();
    scene->id = "scene_bench";
    scene->name = "Bench";
    for (int i = 0; i < entities; ++i) {
        auto entity = std::make_shared<EntityData>();
        entity->id = "entity_" + std::to_string(i);
        entity->name = "Mover " + std::to_string(i);
        entity->components.push_back(createTransform({0, static_cast<double>(i)}));
        auto script = createScript("asset_mover");
        script->id = "script_" + std::to_string(i);
        entity->components.push_back(script);
        scene->rootEntityIds.push_back(entity->id);
        scene->entities.push_back(entity);
    }
    ProjectData project;
    project.id = "project_bench";
    project.name = "Bench";
    project.activeSceneId = scene->id;
    project.scenes = {scene};
    project.assets = {asset};
    return project;
}

/// What one iteration runs: the update phase alone, or a whole frame's script phases.
enum class Phases { Update, WholeFrame };

void runFrames(benchmark::State& state, const char* update, Phases phases = Phases::Update,
               ScriptSystemOptions options = {}) {
    const ProjectData project = moverProject(update, static_cast<int>(state.range(0)));
    auto scene = std::make_shared<LiveScene>(*project.scenes.front());
    auto physics = makeNullPhysics();
    auto input = makeNullInput();
    auto animations = makeNullAnimations();
    auto audio = makeNullAudio();
    auto dialogue = makeNullDialogue();
    RuntimeTime time;
    ScriptSetup setup{.project = project,
                      .scene = scene,
                      .physics = *physics,
                      .input = *input,
                      .time = time,
                      .animations = *animations,
                      .audio = *audio,
                      .dialogue = *dialogue,
                      .loadScene = {},
                      .reloadScene = {},
                      .paused = {},
                      .pause = {},
                      .resume = {},
                      .structureChanged = [] {},
                      .log = {}};
    auto scripts = makeScriptSystem(setup, options);
    scripts->start();
    for (auto _ : state) {
        if (phases == Phases::WholeFrame) {
            scripts->advanceTimers(kDelta, kDelta);
        }
        scripts->update(kDelta);
        if (phases == Phases::WholeFrame) {
            scripts->fixedUpdate(kDelta);
        }
    }
    const auto* moved = scene->find("entity_0")->transform();
    state.counters["x"] = moved->position.x;
    scripts->destroy();
}

// The figure the goal is about.
void scriptSystemFrame(benchmark::State& state) {
    runFrames(state, "this.transform.position.x += 60 * dt;");
}
BENCHMARK(scriptSystemFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole frame as the game loop runs it: the timer advance, the update and one fixed step.
void scriptWholeFrame(benchmark::State& state) {
    runFrames(state, "this.transform.position.x += 60 * dt;", Phases::WholeFrame);
}
BENCHMARK(scriptWholeFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole frame while the process holds more than three quarters of the scripts' heap limit: every hook is then
// followed by a look at the heap (the resident memory is read; the engine collects only when it grew).
void scriptWholeFrameNearHeapLimit(benchmark::State& state) {
    // A limit a third above what the process holds now: near it from the start.
    unsigned long long pages = 0;
    unsigned long long resident = 0;
    if (std::FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%llu %llu", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(file);
    }
    ScriptSystemOptions options;
    options.heapLimitBytes =
        static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / 3 * 4;
    runFrames(state, "this.transform.position.x += 60 * dt;", Phases::WholeFrame, options);
}
BENCHMARK(scriptWholeFrameNearHeapLimit)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The system's own cost per frame: synchronisation, the loop and the guard, with hooks that do nothing.
void emptyUpdateFrame(benchmark::State& state) {
    runFrames(state, "");
}
BENCHMARK(emptyUpdateFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// The script system's loop over plain JavaScript objects in the same engine, with the time limit armed.
/// `setup` defines `makeInstance(i)`, which makes the i-th instance with its transform.
void runPlainLoop(benchmark::State& state, const std::string& setup) {
    js::JsRuntime runtime;
    runtime.setExecutionTimeLimit(std::chrono::seconds(5));
    js::JsContext context(runtime);
    const js::JsValue make = context
                                 .evaluate("(function (count) {\n" + setup + R"(
    const order = [];
    for (let i = 0; i < count; i++) {
        order.push({ instance: makeInstance(i), active: true, started: true });
    }
    return function runPhase(method, delta) {
        for (let i = 0; i < order.length; i++) {
            const record = order[i];
            if (!record.active) continue;
            const fn = record.instance[method];
            if (typeof fn !== "function") continue;
            try { fn.call(record.instance, delta); } catch (error) { }
        }
    };
}))")
                                 .value;
    const js::JsValue run = make.call(std::array{context.number(static_cast<double>(state.range(0)))}).value;
    const std::array arguments{context.string("update"), context.number(kDelta)};
    for (auto _ : state) {
        run.call(arguments);
    }
}

void plainObjectsFrame(benchmark::State& state) {
    runPlainLoop(state, R"(
    class Mover { update(dt) { this.transform.position.x += 60 * dt; } }
    function makeInstance(i) {
        const instance = new Mover();
        instance.transform = { position: { x: 0, y: i } };
        return instance;
    })");
}
BENCHMARK(plainObjectsFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The plain loop again, but with one class per instance made by one shared factory, the way every Script
// component loads its own copy of its module, and each instance's transform behind accessors over a
// Float64Array. What this costs above plainObjectsFrame is the price of module isolation and of shared
// transform memory, before any of the script system's own work.
void plainComponentClassesFrame(benchmark::State& state) {
    runPlainLoop(state, R"(
    const T = new Float64Array((count + 1) * 8);
    class SlotVector {
        constructor(slot) { this._base = slot * 8; }
        get x() { return T[this._base]; }
        set x(value) { T[this._base] = +value; T[this._base + 6] = 1; }
    }
    class Transform {
        constructor(slot) { this._position = new SlotVector(slot); }
        get position() { return this._position; }
    }
    class Base {}
    const factory = new Function("Base",
        "return class Mover extends Base { update(dt) { this.transform.position.x += 60 * dt; } }");
    const probe = new Function("instance", "return instance.update;");
    function makeInstance(i) {
        const instance = new (factory(Base))();
        probe(instance);
        instance.transform = new Transform(i + 1);
        return instance;
    })");
}
BENCHMARK(plainComponentClassesFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
