#pragma once

#include "shared/types/components/component.h"

#include <string>

namespace zantu {

/// Plays an `audio` asset through a mixer bus.
struct AudioSourceComponent final : ComponentOf<AudioSourceComponent> {
    Nullable<std::string> assetId;
    double volume = 1;
    bool loop = false;
    bool playOnStart = true;
    double playbackRate = 1;
    /// "master", "music", "sfx" or "ui"; "master" applies no bus volume beyond the master volume.
    std::string bus = "master";
};

ZANTU_DECLARE_COMPONENT(AudioSourceComponent);

/// A default audio source: no clip, full volume, playing once on start on the master bus.
std::shared_ptr<AudioSourceComponent> createAudioSource();

} // namespace zantu
