// 1,000 boxes falling into a tilemap bowl: our steps per second, and the same scene in matter-js under Node.js
// as a yardstick measured in the same run.

#include "engine/live/LiveScene.h"
#include "physics/PhysicsWorld.h"
#include "physics/tilemapCollider.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace zantu;

/// The bowl and the boxes, in pixels. The boxes start as a grid in the upper half of the bowl.
struct BowlLayout {
    int steps = 600;
    double boxSize = 12;
    int columns = 50;
    int rows = 20;
    double spacing = 16;
    double firstX = 88;
    double firstY = 40;
    // The tilemap: a floor row and a wall column on each side.
    int mapColumns = 60;
    int mapRows = 40;
    double tileSize = 16;
};

std::shared_ptr<TilemapComponent> bowlTilemap(const BowlLayout& layout) {
    auto tilemap = createTilemap(layout.mapColumns, layout.mapRows, {layout.tileSize, layout.tileSize});
    TilemapLayer& layer = tilemap->layers.front();
    layer.collision = true;
    for (int row = 0; row < layout.mapRows; ++row) {
        for (int column = 0; column < layout.mapColumns; ++column) {
            const bool solid = row == layout.mapRows - 1 || column == 0 || column == layout.mapColumns - 1;
            layer.tiles[static_cast<std::size_t>(row * layout.mapColumns + column)] = solid ? 0 : -1;
        }
    }
    return tilemap;
}

SceneData bowlScene(const BowlLayout& layout) {
    SceneData scene;
    scene.id = "bowl";
    const auto add = [&](EntityData e) {
        scene.rootEntityIds.push_back(e.id);
        scene.entities.push_back(std::make_shared<EntityData>(std::move(e)));
    };
    EntityData bowl;
    bowl.id = bowl.name = "bowl";
    bowl.components = {createTransform({0, 0}), bowlTilemap(layout), createTilemapCollider2D()};
    add(std::move(bowl));
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            EntityData box;
            box.id = box.name = "box" + std::to_string(row * layout.columns + column);
            box.components = {
                createTransform({layout.firstX + column * layout.spacing, layout.firstY + row * layout.spacing}),
                createRigidbody2D(), createBoxCollider2D({layout.boxSize, layout.boxSize})};
            add(std::move(box));
        }
    }
    return scene;
}

/// The bowl's collision rectangles as matter-js arguments: "centre x,centre y,width,height", merged the way the
/// physics world merges them.
std::vector<std::string> rectangleArguments(const BowlLayout& layout) {
    const auto tilemap = bowlTilemap(layout);
    const auto collider = createTilemapCollider2D();
    std::vector<std::string> out;
    for (const TileCollisionRectangle& r : mergeTilemapCollisionRectangles(*tilemap, *collider)) {
        const double t = layout.tileSize;
        out.push_back(std::to_string((r.column + r.columns / 2.0) * t) + "," +
                      std::to_string((r.row + r.rows / 2.0) * t) + "," + std::to_string(r.columns * t) + "," +
                      std::to_string(r.rows * t));
    }
    return out;
}

/// What running the matter-js script gave: its figure, or why there is none.
struct MatterResult {
    std::optional<double> stepsPerSecond;
    std::string problem;
};

/// Runs `node matterBowl.js ...` with a fixed argument list (no shell) and reads the figure it prints.
MatterResult runMatter(const BowlLayout& layout) {
    std::vector<std::string> arguments = {"node",
                                          ZANTU_MATTER_BOWL_SCRIPT,
                                          std::to_string(layout.steps),
                                          std::to_string(layout.boxSize),
                                          std::to_string(layout.columns),
                                          std::to_string(layout.rows),
                                          std::to_string(layout.spacing),
                                          std::to_string(layout.firstX),
                                          std::to_string(layout.firstY)};
    for (std::string& r : rectangleArguments(layout)) {
        arguments.push_back(std::move(r));
    }
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {std::nullopt, std::string("no pipe: ") + std::strerror(errno)};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return {std::nullopt, std::string("node could not be started: ") + std::strerror(spawned)};
    }
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        return {std::nullopt, "node is not installed"};
    }
    if (WEXITSTATUS(status) == 3) {
        return {std::nullopt, "matter-js is not installed (npm ci)"};
    }
    double figure = 0;
    if (WEXITSTATUS(status) != 0 || std::sscanf(output.c_str(), "steps/s %lf", &figure) != 1) {
        return {std::nullopt, "the matter-js script failed"};
    }
    return {figure, {}};
}

/// The processor time this process has used: both sides are timed by it, so other work on a busy machine does not
/// tilt the ratio.
double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// Steps the bowl; with `listening`, every collision callback is set (as when scripts are running), so the
/// enter, stay and exit events of the resting contacts are built and delivered.
void stepBowl(benchmark::State& state, bool listening) {
    const BowlLayout layout;
    const SceneData authored = bowlScene(layout);
    double seconds = 0;
    std::size_t events = 0;
    PhysicsWorldCallbacks callbacks;
    if (listening) {
        const auto count = [&events](const CollisionEvent&) { ++events; };
        callbacks.onCollisionEnter = count;
        callbacks.onCollisionStay = count;
        callbacks.onCollisionExit = count;
    }
    for (auto _ : state) {
        LiveScene live(authored);
        PhysicsWorld world(callbacks, {}, {});
        world.rebuild(live);
        // Only the steps are timed, as in the matter-js script.
        const double start = processCpuSeconds();
        for (int i = 0; i < layout.steps; ++i) {
            world.step(live, 1000.0 / 60.0);
        }
        const double elapsed = processCpuSeconds() - start;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        benchmark::DoNotOptimize(live.find("box0"));
    }
    const double ours = static_cast<double>(state.iterations()) * layout.steps / seconds;
    state.counters["steps/s"] = ours;
    if (listening) {
        state.counters["events/step"] =
            static_cast<double>(events) / (static_cast<double>(state.iterations()) * layout.steps);
        return;
    }

    // The yardstick runs once per program run, outside the timed loop.
    static const MatterResult matter = runMatter(layout);
    if (!matter.stepsPerSecond) {
        state.SetLabel("matter-js skipped: " + matter.problem);
        return;
    }
    state.counters["matter-js steps/s"] = *matter.stepsPerSecond;
    // The goal is at least 10.
    state.counters["ours/matter-js"] = ours / *matter.stepsPerSecond;
}
void tilemapBowl(benchmark::State& state) {
    stepBowl(state, false);
}
BENCHMARK(tilemapBowl)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The same with every collision callback set; matter-js is only run for the plain one.
void tilemapBowlWithListeners(benchmark::State& state) {
    stepBowl(state, true);
}
BENCHMARK(tilemapBowlWithListeners)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
