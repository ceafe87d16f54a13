/*
 * Registers the audio source with the component system through one table of keys, members and
 * editing options, next to a factory that relies entirely on the member defaults.
 */
#include "shared/types/components/audio.h"

#include "shared/types/components/component_io.h"

namespace zantu {

constexpr ComponentOptions kAudioSourceOptions{
    .title = "Audio Source",
    .category = "Gameplay & World",
    .keywords = "gameplay media audio source sound music",
};

// Volume has a min and max of 0 and 1, while the playback rate uses the separate offeredMin and
// offeredMax options. The bus list has to contain the member default, "master".
ZANTU_DEFINE_COMPONENT(AudioSourceComponent, "AudioSource", kAudioSourceOptions,
                       field("assetId", &AudioSourceComponent::assetId, {.label = "Audio clip"}),
                       field("volume", &AudioSourceComponent::volume, {.min = 0, .max = 1, .step = 0.01}),
                       field("loop", &AudioSourceComponent::loop),
                       field("playOnStart", &AudioSourceComponent::playOnStart, {.label = "Play on start"}),
                       field("playbackRate", &AudioSourceComponent::playbackRate,
                             {.label = "Rate", .offeredMin = 0.25, .offeredMax = 4, .step = 0.05}),
                       field("bus", &AudioSourceComponent::bus, {.options = {"master", "music", "sfx", "ui"}}))

std::shared_ptr<AudioSourceComponent> createAudioSource() {
    return std::make_shared<AudioSourceComponent>();
}

} // namespace zantu
