// MCP Live's watcher on a large project: what an idle turn of the fallback poll costs (the file's stamp only)
// against reading, parsing and checking the whole file, which only a real change pays for.
// Run by hand: build/bench/host_mcp_live
#include "lib/commands/HostEvents.h"
#include "lib/mcp/McpLiveBridge.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace zantu::host {
namespace {

/// A project document of about `megabytes` MB: one scene and images carried inline, as the active-project file has
/// them.
Json largeProject(int megabytes) {
    Json assets = Json::array();
    const std::string src = "data:image/png;base64," + std::string(1024 * 1024, 'A');
    for (int i = 0; i < megabytes; ++i) {
        assets.push_back({{"id", "img_" + std::to_string(i)}, {"name", "big.png"}, {"type", "image"}, {"src", src}});
    }
    return Json{{"schemaVersion", 1},
                {"name", "Large"},
                {"scenes", Json::array({Json{{"id", "scene_1"}}})},
                {"assets", assets}};
}

struct LiveFixture {
    QTemporaryDir folder;
    DesktopState state;
    HostEvents events;
    McpLiveBridge bridge{state, events,
                         HostPaths{std::filesystem::path(folder.path().toStdString()), std::nullopt, std::nullopt, {}},
                         checkProjectShape, "/opt/zantu/zantu"};

    explicit LiveFixture(int megabytes) { bridge.setLive(true, largeProject(megabytes)); }
};

void idlePollTurn(benchmark::State& state) {
    LiveFixture live(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        live.bridge.pollFileNow();
    }
}
BENCHMARK(idlePollTurn)->Arg(50)->Unit(benchmark::kMicrosecond);

void readParseAndCompare(benchmark::State& state) {
    LiveFixture live(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        live.bridge.checkFileNow();
    }
}
BENCHMARK(readParseAndCompare)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zantu::host

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
