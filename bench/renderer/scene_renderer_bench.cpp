// The scene renderer's frame: N sprites of one 32 × 32 texture that all move every frame, patched and drawn
// offscreen at 1280 × 720 on the surfaceless EGL context (Mesa's software rasteriser here). "Frame" is the
// whole frame a game host pays (patch, draw, wait for the GPU); "PatchOnly" is the patch path alone on an
// unchanged structure, the part that scales with the scene rather than with the pixels. "FirstEditorFrame" is
// what opening a project costs before the scene view shows it: the project file read and loaded, the editor's
// first full render of its scene and the draw.

#include "benchScenes.h"
#include "engine/components/factories.h"
#include "engine/live/LiveScene.h"
#include "engine/project/ProjectStorage.h"
#include "engine/project/createProject.h"
#include "renderer/gl/GraphicsDevice.h"
#include "renderer/image/Image.h"
#include "renderer/offscreen/OffscreenContext.h"
#include "renderer/scene/SceneRenderer.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/transform.h"
#include "shared/utils/base64.h"
#include "shared/utils/json.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zantu;
using namespace zantu::gfx;

struct Fixture {
    std::unique_ptr<OffscreenContext> context = OffscreenContext::create();
    std::unique_ptr<GraphicsDevice> device = GraphicsDevice::create();
    std::shared_ptr<RenderTarget> target = device->createRenderTarget(1280, 720);
    std::vector<AssetPtr> assets;

    Fixture() {
        auto asset = std::make_shared<AssetData>();
        asset->id = "img_ball";
        asset->name = "ball.png";
        asset->type = std::string(AssetType::Image);
        const auto png = encodePng(Image::filled(32, 32, 200, 120, 60, 255));
        asset->src = makeDataUrl("image/png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        asset->width = 32;
        asset->height = 32;
        assets.push_back(asset);
    }
    ~Fixture() {
        target.reset();
        device.reset();
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

/// A scene of `count` sprites spread over the screen around the world origin.
SceneData spriteScene(int count) {
    SceneData scene;
    scene.id = "scene_bench";
    for (int i = 0; i < count; ++i) {
        auto entity = std::make_shared<EntityData>();
        entity->id = "sprite_" + std::to_string(i);
        entity->components.push_back(
            createTransform({static_cast<double>((i * 37) % 1280 - 640), static_cast<double>((i * 91) % 720 - 360)}));
        entity->components.push_back(createSpriteRenderer(std::string("img_ball"), {32, 32}));
        scene.entities.push_back(entity);
        scene.rootEntityIds.push_back(entity->id);
    }
    return scene;
}

/// Moves every sprite a little, as a game would between frames.
void moveAll(LiveScene& live, double time) {
    for (std::size_t i = 0; i < live.size(); ++i) {
        auto* transform = LiveScene::component<TransformComponent>(live.at(i));
        transform->position.x += std::sin(time + static_cast<double>(i)) * 2.0;
        transform->rotation += 1.0;
    }
}

void runFrames(benchmark::State& state, bool drawing) {
    Fixture& f = fixture();
    const int count = static_cast<int>(state.range(0));
    SceneRendererOptions options;
    options.logicalSize = Vec2{1280, 720};
    options.resolution = 1.0f;
    SceneRenderer renderer(*f.device, options);
    renderer.enterRuntime();
    LiveScene live(spriteScene(count));
    renderer.render(live.data(), f.assets, {}, false);
    double time = 0;
    bool patched = true;
    for (auto _ : state) {
        moveAll(live, time);
        patched = renderer.updateRuntimeScene(live.data(), 1.0 / 60.0) && patched;
        if (drawing) {
            renderer.draw(FrameTarget::of(*f.target), Color::black());
            f.device->finish();
        }
        time += 1.0 / 60.0;
    }
    if (!patched) {
        state.SkipWithError("a patch asked for a full render");
    }
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SceneFrame(benchmark::State& state) {
    runFrames(state, true);
}

void BM_ScenePatchOnly(benchmark::State& state) {
    runFrames(state, false);
}

BENCHMARK(BM_SceneFrame)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(15000)
    ->Arg(20000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScenePatchOnly)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A project file whose scene has `count` sprites, a tenth of them parents of the next nine.
std::string projectText(int count) {
    auto project = std::make_shared<ProjectData>(*createStarterProject());
    project->scenes = {
        bench::groupedScene("Level", count, [](int) { return std::vector<ComponentPtr>{createSpriteRenderer()}; })
            .serialize()};
    project->activeSceneId = project->scenes[0]->id;
    return writeCompactJson(writeProject(*project));
}

void BM_FirstEditorFrame(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string text = projectText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const ProjectPtr project = ProjectStorage::parse(text);
        SceneRenderer renderer(*f.device);
        renderer.render(*project->scenes[0], project->assets);
        renderer.draw(FrameTarget::of(*f.target), Color::black());
        f.device->finish();
    }
}
BENCHMARK(BM_FirstEditorFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
