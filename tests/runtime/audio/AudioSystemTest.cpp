/*
 * Plays generated silent WAV sounds through OpenAL Soft's null device, first inside a whole game
 * and then directly on an audio output. Two clocks are at work: the game's frames follow a clock
 * the test sets by hand, while the device plays in real time, so tests that depend on playback
 * have to sleep or poll. Each test skips itself when no output can be opened. The expected volumes
 * all come from the mixer settings in `audioProject`, multiplied by the volume of the source.
 */
#include "runtime/audio/AudioSystem.h"

#include "../core/runtimeFixtures.h"

#include "runtime/audio/AudioMixer.h"
#include "shared/types/components/audio.h"
#include "shared/utils/base64.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace zantu::runtime::testing {
namespace {

using ::testing::ElementsAre;

/// A mono 16-bit WAV file of silence lasting `milliseconds`.
std::string wavBytes(int milliseconds) {
    constexpr int kRate = 8000;
    // For 500 ms this gives 4000 samples, which is 8000 bytes of data at two bytes each.
    const int samples = kRate * milliseconds / 1000;
    // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
    auto le = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    std::string wav = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36, plus the samples.
    le(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    le(wav, 16, 4);
    le(wav, 1, 2); // PCM
    le(wav, 1, 2); // mono
    le(wav, kRate, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample. They have to agree with
    // the mono 16-bit format above.
    le(wav, kRate * 2, 4);
    le(wav, 2, 2);
    le(wav, 16, 2);
    wav += "data";
    le(wav, samples * 2, 4);
    wav.append(static_cast<std::size_t>(samples) * 2, '\0');
    return wav;
}

// The sound travels inside the asset as a data URL, so no test needs a file on disk.
AssetPtr audioAsset(std::string id, int milliseconds) {
    auto asset = std::make_shared<AssetData>();
    asset->id = std::move(id);
    // Built from `asset->id`, because `id` has just been moved from.
    asset->name = asset->id + ".wav";
    asset->type = "audio";
    asset->mimeType = "audio/wav";
    asset->src = SharedText(makeDataUrl("audio/wav", wavBytes(milliseconds)));
    return asset;
}

// Sounds loop by default, so a 500 ms tone is still playing however late a test looks at it. Tests
// that need an ending pass `loop` as false.
ComponentPtr source(std::string assetId, double volume, std::string bus = "master", double rate = 1, bool loop = true) {
    auto component = createAudioSource();
    component->assetId = std::move(assetId);
    component->volume = volume;
    component->bus = std::move(bus);
    component->playbackRate = rate;
    component->loop = loop;
    return component;
}

/// A game whose audio plays on OpenAL Soft's null device, which advances in real time without a sound card.
class AudioGame {
public:
    explicit AudioGame(ProjectData project) {
        // Has to come before the output is opened, since OpenAL Soft reads the variable when it
        // initialises. The final 0 keeps a value that is already set in the environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        m_output = openAudioOutput();
        // The callbacks, the clock and the system factory all capture `this`, so an AudioGame must
        // stay at the address where it was built.
        GameRuntimeCallbacks callbacks;
        callbacks.onFrame = [](const SceneData&, double) {};
        callbacks.onLog = [this](RuntimeLogLevel level, const std::string& message,
                                 const std::optional<ScriptSourceLocation>&) {
            lines.push_back(std::string(logLevelName(level)) + " " + message);
        };
        GameRuntimeOptions options;
        options.clock = [this] { return m_clock; };
        options.systems.audio = [this](const SceneSystemSetup& setup) {
            auto system = std::make_unique<AudioSystem>(setup, m_output);
            // The runtime takes ownership of the system; `audio` only observes it and must not be
            // used once the runtime is gone.
            audio = system.get();
            return system;
        };
        runtime =
            std::make_unique<GameRuntime>(project, project.activeSceneId, std::move(callbacks), std::move(options));
    }
    bool hasOutput() const { return m_output != nullptr; }
    // Moves only the game's clock, by 1/60 s a frame. The device does not wait for it, so this is
    // no way to let a sound play on.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            m_clock += 1000.0 / 60.0;
            runtime->frame(m_clock);
        }
    }
    // An entity without a player gives a default state here, so tests for a missing player ask
    // `playerState` itself.
    AudioPlayerState state(const std::string& id) const { return audio->playerState(id).value_or(AudioPlayerState{}); }

    std::vector<std::string> lines;
    AudioSystem* audio = nullptr;

private:
    // Declared before `runtime`, so this reference to the output is released only after the
    // runtime has been destroyed.
    std::shared_ptr<AudioOutput> m_output;
    double m_clock = 0;

public:
    /// Last, so it goes first: stopping logs into `lines`.
    std::unique_ptr<GameRuntime> runtime;
};

ProjectData audioProject(std::vector<std::shared_ptr<EntityData>> entities, std::vector<AssetPtr> assets) {
    ProjectData project = makeProject({makeScene("scene_main", "Main", std::move(entities))});
    project.assets = std::move(assets);
    AudioMixerSettings mixer;
    mixer.masterVolume = 0.8;
    mixer.busVolumes.music = 0.5;
    project.settings.audioMixer = mixer;
    return project;
}

TEST(AudioSystem, PlayersFollowTheirSourceAndTheMixer) {
    AudioGame game(audioProject({makeEntity("a", "A", {}, std::nullopt, {source("tone", 0.5)}),
                                 makeEntity("b", "B", {}, std::nullopt, {source("tone", 0.5, "music")}),
                                 makeEntity("c", "C", {}, std::nullopt, {source("tone", 1, "sfx", 10)}),
                                 makeEntity("d", "D", {}, std::nullopt, {source("tone", 1, "sfx", 0.1)}),
                                 makeEntity("e", "E", {}, std::nullopt, {source("gone", 1)})},
                                {audioAsset("tone", 500)}));
    if (!game.hasOutput()) {
        GTEST_SKIP() << "OpenAL Soft's null device is not available";
    }
    game.runtime->start();
    // Source 0.5 * master 0.8 = 0.4; on the music bus a further 0.5 makes it 0.2.
    EXPECT_DOUBLE_EQ(game.state("a").volume, 0.4);
    EXPECT_DOUBLE_EQ(game.state("b").volume, 0.2);
    // Playback rates are held between 0.25 and 4, so the authored 10 and 0.1 end at the limits.
    EXPECT_DOUBLE_EQ(game.state("c").rate, 4);
    EXPECT_DOUBLE_EQ(game.state("d").rate, 0.25);
    EXPECT_TRUE(game.state("a").playing);
    EXPECT_TRUE(game.state("a").looping);
    // A source whose asset is not in the project gets a warning and no player, and the other
    // sources still play.
    EXPECT_FALSE(game.audio->playerState("e"));
    EXPECT_THAT(game.lines, ::testing::Contains("warning E: audio asset is missing"));

    game.runtime->mixer()->setMuted(true);
    // No frame runs between the mixer change and this check: players that already exist are
    // updated at once.
    EXPECT_DOUBLE_EQ(game.state("a").volume, 0);
    EXPECT_DOUBLE_EQ(game.state("b").volume, 0);
    game.runtime->mixer()->setMuted(false);
    game.runtime->mixer()->setBusVolume("music", 1);
    EXPECT_DOUBLE_EQ(game.state("b").volume, 0.4);
}

TEST(AudioSystem, PauseKeepsThePlaceAndFinishedSoundsStaySilent) {
    AudioGame game(audioProject({makeEntity("music", "Music", {}, std::nullopt, {source("long", 1)}),
                                 makeEntity("blip", "Blip", {}, std::nullopt, {source("short", 1, "sfx", 1, false)})},
                                {audioAsset("long", 2000), audioAsset("short", 20)}));
    if (!game.hasOutput()) {
        GTEST_SKIP() << "OpenAL Soft's null device is not available";
    }
    game.runtime->start();
    // The null device plays in real time on its own thread: wait (within reason) for the short sound to end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for both conditions, because the pause below is only worth checking once the music has
    // moved off zero.
    while ((!game.state("blip").ended || game.state("music").position <= 0) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(game.state("blip").ended);
    game.runtime->pause();
    const double paused = game.state("music").position;
    EXPECT_FALSE(game.state("music").playing);
    EXPECT_GT(paused, 0);
    // Real time passes here, so a player that was still running would show a later position.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_DOUBLE_EQ(game.state("music").position, paused);
    game.runtime->resume();
    EXPECT_TRUE(game.state("music").playing);
    // Resuming restarts only what the pause interrupted. A sound that had already ended stays
    // silent.
    EXPECT_FALSE(game.state("blip").playing);
    EXPECT_GE(game.state("music").position, paused);
    // `play` starts a finished sound again from the beginning.
    game.runtime->entity("blip").playAudio();
    EXPECT_FALSE(game.state("blip").ended);
}

TEST(AudioSystem, EntitiesMadeInPlayGetPlayersAndLoseThemWhenRemoved) {
    AudioGame game(
        audioProject({makeEntity("coin", "Coin", {}, std::nullopt, {source("tone", 1)})}, {audioAsset("tone", 500)}));
    if (!game.hasOutput()) {
        GTEST_SKIP() << "OpenAL Soft's null device is not available";
    }
    game.runtime->start();
    RuntimeEntity copy = game.runtime->entity("coin").clone();
    // The clone has its player straight away, without waiting for a frame, and loses it just as
    // directly when destroyed.
    ASSERT_TRUE(game.audio->playerState(copy.id()));
    EXPECT_TRUE(game.state(copy.id()).playing);
    copy.destroy();
    EXPECT_FALSE(game.audio->playerState(copy.id()));

    game.runtime->reloadScene();
    // The reload takes effect at the start of the next frame, so one has to run before the new
    // player can be checked.
    game.frames(1);
    EXPECT_TRUE(game.state("coin").playing); // the new scene's own player
    game.runtime->stop();
    EXPECT_FALSE(game.audio->playerState("coin"));
}

/// Waits (within reason) until the condition holds; the null device plays in real time on its own thread.
bool waitFor(const std::function<bool()>& condition, int seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Long sounds are decoded a few buffers ahead while they play, not whole, and behave as decoded ones do.
TEST(AudioOutput, LongSoundsStreamAndPlayLikeDecodedOnes) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    // 512 frames at 8 kHz: four buffers hold a quarter of a second, so playing on needs the decoder thread.
    const auto output = openAudioOutput({.streamAboveSeconds = 0.5, .streamBufferFrames = 512});
    if (!output) {
        GTEST_SKIP() << "OpenAL Soft's null device is not available";
    }
    // At 1.2 s this is above the 0.5 s limit and streams; the 0.3 s blip is below it.
    const std::unique_ptr<AudioPlayer> music = output->load(*audioAsset("music", 1200));
    const std::unique_ptr<AudioPlayer> blip = output->load(*audioAsset("blip", 300));
    ASSERT_TRUE(music && blip);
    EXPECT_TRUE(music->streaming());
    EXPECT_FALSE(blip->streaming()) << "short effects stay decoded in memory";

    // `play` returns something that tests false on success, hence ASSERT_FALSE.
    ASSERT_FALSE(music->play());
    EXPECT_TRUE(music->playing());
    // The first four buffers end at 4 * 512 / 8000 = 0.256 s, so reaching 0.6 s proves that they
    // were refilled.
    ASSERT_TRUE(waitFor([&] { return music->position() > 0.6; })) << "played past its first buffers";
    music->pause();
    const double paused = music->position();
    EXPECT_FALSE(music->playing());
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_DOUBLE_EQ(music->position(), paused);
    ASSERT_FALSE(music->play());
    EXPECT_GE(music->position(), paused);
    ASSERT_TRUE(waitFor([&] { return music->ended(); })) << "a sound that does not loop ends";
    EXPECT_FALSE(music->playing());

    ASSERT_FALSE(music->play());
    EXPECT_FALSE(music->ended()) << "playing a finished sound starts it again";
    EXPECT_LT(music->position(), 0.5);

    music->rewind();
    music->setLooping(true);
    ASSERT_FALSE(music->play());
    // Longer than the 1.2 s sound, so it has to wrap at least once. The position checked below is
    // the place within the sound, not the total time played.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_TRUE(music->playing()) << "a looping sound goes round";
    EXPECT_FALSE(music->ended());
    EXPECT_LT(music->position(), 1.2);
}

} // namespace
} // namespace zantu::runtime::testing
