// Saving and opening projects whose assets are large: the base64 round trip, the asset file writes and the
// atomic project write dominate. Run by hand: build/bench/host_project_files
#include "lib/commands/HostEvents.h"
#include "lib/core/DesktopState.h"
#include "lib/files/ProjectFileService.h"
#include "lib/files/assetFiles.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace zantu::host {
namespace {

// Each image gets the same bytes and differs only in its id. They are encoded here, so building
// the project stays outside the timed loops.
Json projectWithImages(int count, std::size_t bytesEach) {
    std::string bytes(bytesEach, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Steps through all values 0 to 250 before repeating: byte 0 is 0, byte 1 is 131, byte 2
        // is 262 % 251 = 11.
        bytes[i] = static_cast<char>((i * 131) % 251);
    }
    Json assets = Json::array();
    for (int i = 0; i < count; ++i) {
        assets.push_back({{"id", "img_" + std::to_string(i)},
                          {"name", "tile.png"},
                          {"type", "image"},
                          {"mimeType", "image/png"},
                          {"src", dataUrl(Json("image/png"), bytes)}});
    }
    return Json{{"schemaVersion", 1}, {"scenes", Json::array()}, {"assets", std::move(assets)}};
}

// Members are built in this order and destroyed in reverse: files needs state and events, project
// needs folder, and the temporary directory is deleted last.
struct Fixture {
    QTemporaryDir folder;
    DesktopState state;
    HostEvents events;
    ProjectFileService files{state, events, HostPaths{}};
    std::filesystem::path project = std::filesystem::path(folder.path().toStdString()) / "bench.zantu";
};

void saveProject(benchmark::State& state) {
    Fixture fixture;
    const Json project = projectWithImages(static_cast<int>(state.range(0)), 64 * 1024);
    for (auto _ : state) {
        // Each turn saves to the same path, so every save after the first meets an existing
        // project.
        benchmark::DoNotOptimize(fixture.files.save(fixture.project.string(), project));
    }
    // Counts raw image bytes, not the longer base64 text: 10 images make 655,360 bytes a turn.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 64 * 1024);
}

void openProject(benchmark::State& state) {
    Fixture fixture;
    // Saved once before the loop, so that only opening is timed.
    fixture.files.save(fixture.project.string(), projectWithImages(static_cast<int>(state.range(0)), 64 * 1024));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.files.open(fixture.project.string()));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 64 * 1024);
}

BENCHMARK(saveProject)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(openProject)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zantu::host

BENCHMARK_MAIN();
