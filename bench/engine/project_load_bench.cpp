// Loading a large project: what the editor does each time it opens a file, receives a document from the
// assistant bridge or starts a build.
//
// The document has 20,000 entities over 10 scenes (sprites, bodies, colliders, scripts, animators) and 50 MB
// of inline asset data. `ParseOnly` reads the JSON text; `ParseAndLoad` reads it and runs the whole loading
// pass (shape test, repairs, component completion, asset completion and validation of every scene). The
// loading pass on its own costs the difference; the goal is that it costs less than the parse itself.

#include "benchScenes.h"
#include "engine/components/factories.h"
#include "engine/core/Scene.h"
#include "engine/project/ProjectStorage.h"
#include "engine/project/createProject.h"

#include <benchmark/benchmark.h>

namespace zantu {
namespace {

constexpr int kScenes = 10;
constexpr int kEntitiesPerScene = 2000;
constexpr std::size_t kAssetBytes = 50u << 20;

std::string makeProjectText() {
    auto project = std::make_shared<ProjectData>(*createStarterProject());
    project->scenes.clear();
    for (int s = 0; s < kScenes; ++s) {
        const Scene scene = bench::groupedScene("Level " + std::to_string(s), kEntitiesPerScene, [](int i) {
            std::vector<ComponentPtr> components = {createSpriteRenderer()};
            if (i % 4 == 0) {
                components.push_back(createRigidbody2D());
                components.push_back(createBoxCollider2D());
            }
            if (i % 10 == 1) {
                components.push_back(createScript("builtin:platformer-controller"));
                components.push_back(createAnimator());
            }
            return components;
        });
        project->scenes.push_back(scene.serialize());
    }
    project->activeSceneId = project->scenes[0]->id;
    Json document = writeProject(*project);
    constexpr std::size_t kAssetSize = 1u << 20;
    for (std::size_t made = 0; made < kAssetBytes; made += kAssetSize) {
        const std::string id = "asset_" + std::to_string(made / kAssetSize);
        document["assets"].push_back({{"id", id},
                                      {"name", id + ".png"},
                                      {"type", "image"},
                                      {"mimeType", "image/png"},
                                      {"size", kAssetSize},
                                      {"src", "data:image/png;base64," + std::string(kAssetSize, 'A')}});
    }
    return writeCompactJson(document);
}

const std::string& projectText() {
    static const std::string text = makeProjectText();
    return text;
}

void ParseOnly(benchmark::State& state) {
    const std::string& text = projectText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseJson(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

void ParseAndLoad(benchmark::State& state) {
    const std::string& text = projectText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProjectStorage::parse(std::string_view(text)));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseAndLoad)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zantu

BENCHMARK_MAIN();
