/*
 * Checks how the mixer combines authored settings with saved choices, how its setters clamp, save
 * and notify, and how master, bus and mute give one multiplier. Where saving matters, each store
 * is loaded before a mixer is built on it, and a second store on the same backend plays the part
 * of the next run.
 */
#include "runtime/audio/AudioMixer.h"

#include "runtime/save/SaveStore.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zantu::runtime {
namespace {

AudioMixerSettings authored(double master, double music = 1, bool muted = false) {
    AudioMixerSettings settings;
    settings.masterVolume = master;
    settings.busVolumes.music = music;
    settings.muted = muted;
    return settings;
}

TEST(AudioMixer, SavedChoicesWinFieldByField) {
    auto backend = std::make_shared<MemorySaveBackend>();
    // Only two fields are saved here, so music and the muted flag have to come from the authored
    // settings.
    backend->persist(Json{{kAudioMixerSaveKey, {{"masterVolume", 0.5}, {"busVolumes", {{"sfx", 0.25}}}}}});
    SaveStore store(backend);
    store.load();
    AudioMixer mixer(authored(0.8, 0.6, true), &store);
    EXPECT_DOUBLE_EQ(mixer.masterVolume(), 0.5);
    EXPECT_DOUBLE_EQ(mixer.busVolume("music"), 0.6); // not saved: authored
    EXPECT_DOUBLE_EQ(mixer.busVolume("sfx"), 0.25);
    EXPECT_TRUE(mixer.muted());
}

TEST(AudioMixer, SettersClampSaveAndRefresh) {
    auto backend = std::make_shared<MemorySaveBackend>();
    SaveStore store(backend);
    store.load();
    AudioMixer mixer(std::nullopt, &store);
    int refreshes = 0;
    mixer.setRefreshCallback([&refreshes] { ++refreshes; });
    mixer.setMasterVolume(2);
    mixer.setBusVolume("ui", -1);
    mixer.setBusVolume("music", 0.5);
    mixer.setMasterVolume(std::nan("")); // not a number: unchanged
    EXPECT_DOUBLE_EQ(mixer.masterVolume(), 1);
    // The count matches the four setter calls, the NaN one included even though it leaves the
    // volume alone.
    EXPECT_EQ(refreshes, 4);
    EXPECT_EQ(
        backend->data()[kAudioMixerSaveKey],
        (Json{{"masterVolume", 1.0}, {"busVolumes", {{"music", 0.5}, {"sfx", 1.0}, {"ui", 0.0}}}, {"muted", false}}));

    // The next run starts from what was saved.
    SaveStore next(backend);
    next.load();
    AudioMixer again(authored(0.3), &next);
    // The saved 1, clamped from 2, beats the authored 0.3.
    EXPECT_DOUBLE_EQ(again.masterVolume(), 1);
    EXPECT_DOUBLE_EQ(again.busVolume("ui"), 0);
}

TEST(AudioMixer, ResolveGivesEachBusItsMultiplier) {
    AudioMixer mixer(authored(0.8, 0.5), nullptr);
    EXPECT_DOUBLE_EQ(mixer.resolve("master"), 0.8);
    EXPECT_DOUBLE_EQ(mixer.resolve("music"), 0.4);
    // What a sound with its own volume of 0.5 gets on this bus: 0.5 * 0.8 * 0.5 = 0.2.
    EXPECT_DOUBLE_EQ(0.5 * mixer.resolve("music"), 0.2);
    EXPECT_DOUBLE_EQ(mixer.resolve("sfx"), 0.8);
    mixer.setMuted(true);
    EXPECT_DOUBLE_EQ(mixer.resolve("master"), 0);
    EXPECT_DOUBLE_EQ(mixer.resolve("music"), 0);
    mixer.setMuted(false);
    EXPECT_DOUBLE_EQ(mixer.resolve("music"), 0.4); // unmuting restores the buses
}

TEST(AudioMixer, UnknownBusesAreRefused) {
    AudioMixer mixer(std::nullopt, nullptr);
    EXPECT_THROW(mixer.setBusVolume("voice", 0.5), std::invalid_argument);
    EXPECT_THROW((void)mixer.busVolume("voice"), std::invalid_argument);
    // Unlike "voice", "master" is accepted as a bus name and sets the master volume.
    mixer.setBusVolume("master", 0.3);
    EXPECT_DOUBLE_EQ(mixer.masterVolume(), 0.3);
}

} // namespace
} // namespace zantu::runtime
