#pragma once

#include "shared/types/assets.h"

#include <memory>
#include <optional>
#include <string>

namespace zantu::runtime {

/// One sound the platform can play: volume, looping, rate, start, pause, rewind and what it is doing.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    /// Volume 0-1.
    virtual void setVolume(double volume) = 0;
    virtual void setLooping(bool looping) = 0;
    /// Playback rate (1 is normal speed).
    virtual void setRate(double rate) = 0;
    /// Starts from the beginning, resumes a paused sound, or lets a playing one continue. Returns the
    /// platform's reason when it refuses to play (an empty reason when it gives none).
    virtual std::optional<std::string> play() = 0;
    virtual void pause() = 0;
    /// Stops and goes back to the beginning.
    virtual void rewind() = 0;
    /// Seconds from the beginning.
    virtual double position() const = 0;
    virtual bool playing() const = 0;
    /// Whether a non-looping sound played to its end.
    virtual bool ended() const = 0;
    virtual double volume() const = 0;
    virtual double rate() const = 0;
    virtual bool looping() const = 0;
    /// Whether the sound is decoded piece by piece while it plays rather than held decoded whole.
    virtual bool streaming() const { return false; }
};

/// The platform's audio output. Made once per run and shared by the scenes' audio systems.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// A player for an audio asset, its bytes read from the asset's data URL (`src`); null when they cannot
    /// be decoded. Players of one asset share its decoded samples.
    virtual std::unique_ptr<AudioPlayer> load(const AssetData& asset) = 0;
};

/// How the OpenAL output holds sounds.
struct AudioOutputOptions {
    /// Sounds longer than this (music, ambience) are streamed: a decoder thread per player keeps a short queue of
    /// buffers filled from the encoded bytes. Shorter ones (effects) are decoded whole once and shared.
    double streamAboveSeconds = 5.0;
    /// Sample frames per streaming buffer; a player queues four (about 0.75 s at 44.1 kHz).
    int streamBufferFrames = 8192;
};

/// Audio through OpenAL Soft with samples decoded by libsndfile (WAV, Ogg Vorbis, FLAC, Opus, MP3), or null
/// when no audio device opens: the game then plays silently.
std::shared_ptr<AudioOutput> openAudioOutput(AudioOutputOptions options = {});

} // namespace zantu::runtime
