// Starting a scene whose music is a five-minute Ogg Vorbis track: streamed (a few buffers decoded ahead by a
// decoder thread) against decoded whole into one buffer, the baseline. Reports the wall time of the scene start
// and how much the process's resident memory grew with it. The track is made at the start of the run with
// libsndfile: stereo, 44.1 kHz, a slowly moving chord with a little noise, so the encoder works as on music.
//
// Audio plays on OpenAL Soft's null device (ALSOFT_DRIVERS=null), which needs no sound card.

#include "runtime/audio/AudioOutput.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/GameRuntime.h"
#include "shared/types/components/audio.h"
#include "shared/types/components/transform.h"
#include "shared/utils/base64.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unistd.h>

namespace {

using namespace zantu;
using namespace zantu::runtime;

constexpr int kSeconds = 5 * 60;
// Five minutes at this rate are 13,230,000 frames.
constexpr int kRate = 44'100;

/// libsndfile writing into a string.
struct MemorySink {
    std::string bytes;
    // Where the next read or write starts; sinkSeek keeps it from going below 0.
    sf_count_t offset = 0;
};

sf_count_t sinkLength(void* data) {
    return static_cast<sf_count_t>(static_cast<MemorySink*>(data)->bytes.size());
}
// Follows fseek: the base is the current offset, the end or 0. With 100 bytes stored, SEEK_END and
// -10 give 90. Returns the new offset, as libsndfile expects.
sf_count_t sinkSeek(sf_count_t offset, int whence, void* data) {
    auto* sink = static_cast<MemorySink*>(data);
    const auto size = static_cast<sf_count_t>(sink->bytes.size());
    const sf_count_t base = whence == SEEK_CUR ? sink->offset : whence == SEEK_END ? size : 0;
    sink->offset = std::max<sf_count_t>(0, base + offset);
    return sink->offset;
}
sf_count_t sinkRead(void* target, sf_count_t count, void* data) {
    auto* sink = static_cast<MemorySink*>(data);
    // Gives no more than the bytes left: at offset 90 of 100, a request for 20 yields 10.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, static_cast<sf_count_t>(sink->bytes.size()) - sink->offset);
    std::memcpy(target, sink->bytes.data() + sink->offset, static_cast<std::size_t>(n));
    sink->offset += n;
    return n;
}
sf_count_t sinkWrite(const void* source, sf_count_t count, void* data) {
    auto* sink = static_cast<MemorySink*>(data);
    // Writes may replace earlier bytes as well as append. The string grows only when the end
    // passes its size: 20 bytes at offset 90 of 100 make it 110 long.
    const auto end = static_cast<std::size_t>(sink->offset + count);
    if (sink->bytes.size() < end) {
        sink->bytes.resize(end);
    }
    std::memcpy(sink->bytes.data() + sink->offset, source, static_cast<std::size_t>(count));
    sink->offset += count;
    return count;
}
sf_count_t sinkTell(void* data) {
    return static_cast<MemorySink*>(data)->offset;
}

/// The five-minute track, encoded once per run.
const std::string& fiveMinuteOgg() {
    // The lambda runs on the first call only; later calls return the same string.
    static const std::string bytes = [] {
        MemorySink sink;
        // The callbacks must stand in the order length, seek, read, write, tell. The sink is
        // handed to each of them as its data pointer and must live until sf_close.
        SF_VIRTUAL_IO io{sinkLength, sinkSeek, sinkRead, sinkWrite, sinkTell};
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
        if (file == nullptr) {
            std::fprintf(stderr, "libsndfile cannot write Ogg Vorbis: %s\n", sf_strerror(nullptr));
            std::abort();
        }
        double quality = 0.4;
        // Has to come before the first samples are written, as the encoder is set up by then.
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
        constexpr int kChunk = 4096;
        std::vector<float> samples(kChunk * 2);
        const double notes[] = {220.0, 277.18, 329.63};
        // Writes whole chunks only, so the track runs slightly over: 3,230 chunks are 13,230,080
        // frames, 80 more than five minutes.
        for (sf_count_t frame = 0; frame < sf_count_t{kSeconds} * kRate; frame += kChunk) {
            for (int i = 0; i < kChunk; ++i) {
                const double t = static_cast<double>(frame + i) / kRate;
                // Moves between 0 and 1 about every nine seconds. The left channel is scaled by it
                // and the right by 1 minus it, so the chord wanders from side to side.
                const double swell = 0.5 + 0.5 * std::sin(t * 0.7);
                double value = 0;
                for (const double note : notes) {
                    // Dividing by the three notes keeps the sum within -1 to 1; with the 0.3 gain
                    // and the noise, samples stay within about 0.32 and cannot clip.
                    value += std::sin(2 * M_PI * note * (1 + 0.01 * std::sin(t * 0.3)) * t) / 3;
                }
                samples[i * 2] = static_cast<float>(0.3 * swell * value) + noise(random);
                samples[i * 2 + 1] = static_cast<float>(0.3 * (1 - swell) * value) + noise(random);
            }
            sf_writef_float(file, samples.data(), kChunk);
        }
        // Closing flushes the last encoded data into the sink, so the bytes are only complete
        // after it.
        sf_close(file);
        return sink.bytes;
    }();
    return bytes;
}

// The smallest project that plays the track: one scene, one entity, and an audio source that
// refers to the asset by id and starts with the scene. The track is embedded as a data URL.
ProjectData musicProject() {
    auto asset = std::make_shared<AssetData>();
    asset->id = "asset_music";
    asset->name = "Theme.ogg";
    asset->type = "audio";
    asset->mimeType = "audio/ogg";
    asset->src = SharedText(makeDataUrl("audio/ogg", fiveMinuteOgg()));
    auto music = createAudioSource();
    music->assetId = asset->id;
    music->bus = "music";
    music->loop = true;
    music->playOnStart = true;
    auto entity = std::make_shared<EntityData>();
    entity->id = "entity_music";
    entity->name = "Music";
    entity->components = {createTransform({0, 0}), music};
    auto scene = std::make_shared<SceneData>();
    scene->id = "scene_main";
    scene->name = "Main";
    scene->entities.push_back(entity);
    scene->rootEntityIds.push_back(entity->id);
    ProjectData project;
    project.id = "project_bench";
    project.activeSceneId = scene->id;
    project.scenes = {scene};
    project.assets = {asset};
    return project;
}

/// The process's resident memory in bytes.
double residentBytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // The first two fields are total and resident size, both in pages; the first is read only
        // to reach the second. If the file cannot be opened or parsed, the result is 0.
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void sceneStart(benchmark::State& state, AudioOutputOptions options) {
    // The final 0 keeps a driver already chosen in the environment. This must come before the
    // output is opened.
    setenv("ALSOFT_DRIVERS", "null", 0);
    const ProjectData project = musicProject();
    const std::shared_ptr<AudioOutput> output = openAudioOutput(options);
    if (!output) {
        state.SkipWithError("OpenAL Soft's null device is not available");
        return;
    }
    double grown = 0;
    bool streamed = false;
    for (auto _ : state) {
        state.PauseTiming();
        AudioSystem* audio = nullptr;
        GameRuntimeCallbacks callbacks;
        callbacks.onFrame = [](const SceneData&, double) {};
        GameRuntimeOptions runtimeOptions;
        // A clock that stands still, so no game time passes during the measurement.
        runtimeOptions.clock = [] { return 0.0; };
        runtimeOptions.systems.audio = [&output, &audio](const SceneSystemSetup& setup) {
            auto system = std::make_unique<AudioSystem>(setup, output);
            // The runtime takes ownership of the system; this plain pointer is for asking about
            // playback afterwards and is valid only until runtime.reset().
            audio = system.get();
            return system;
        };
        auto runtime = std::make_unique<GameRuntime>(project, project.activeSceneId, std::move(callbacks),
                                                     std::move(runtimeOptions));
        // Taken once the runtime exists, so the growth covers start() alone.
        const double before = residentBytes();
        state.ResumeTiming();

        runtime->start();

        state.PauseTiming();
        // Keeps the largest growth of all turns: memory freed by an earlier turn can stay with the
        // process and be reused, which makes later growth look smaller.
        grown = std::max(grown, residentBytes() - before);
        const auto playing = audio->playerState("entity_music");
        // True when the music is playing, in the baseline too; the last turn decides. It must be
        // read before the runtime stops.
        streamed = playing && playing->playing;
        runtime->stop();
        // Destroyed while the clock is paused, so teardown is not timed.
        runtime.reset();
        state.ResumeTiming();
    }
    if (!streamed) {
        state.SkipWithError("the music did not start");
        return;
    }
    state.counters["residentMB"] = grown / 1e6;
    state.counters["oggMB"] = static_cast<double>(fiveMinuteOgg().size()) / 1e6;
}

void BM_SceneStartFiveMinuteOggStreamed(benchmark::State& state) {
    sceneStart(state, AudioOutputOptions{});
}
/// The baseline: the whole track decoded into one buffer before the scene starts.
void BM_SceneStartFiveMinuteOggDecodedWhole(benchmark::State& state) {
    // A threshold of a billion seconds is far above the track's 300, so it is never streamed.
    sceneStart(state, AudioOutputOptions{.streamAboveSeconds = 1e9});
}

} // namespace

// Real time is reported because CPU time by default covers only the benchmark's own thread, not a
// decoder thread.
BENCHMARK(BM_SceneStartFiveMinuteOggStreamed)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SceneStartFiveMinuteOggDecodedWhole)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
