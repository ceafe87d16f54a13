#include "runtime/audio/AudioOutput.h"

#include "shared/utils/base64.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <vector>

namespace zantu::runtime {

namespace {

/// The device and its context; kept alive by every buffer and source made in it.
struct AlDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ~AlDevice() {
        if (alcGetCurrentContext() == context) {
            alcMakeContextCurrent(nullptr);
        }
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        if (device != nullptr) {
            alcCloseDevice(device);
        }
    }
};

/// Decoded samples in an OpenAL buffer.
struct AlBuffer {
    std::shared_ptr<AlDevice> device;
    ALuint id = 0;
    ~AlBuffer() {
        if (id != 0) {
            alDeleteBuffers(1, &id);
        }
    }
};

/// libsndfile reading from bytes in memory.
struct MemoryFile {
    const std::string& bytes;
    sf_count_t offset = 0;
};

sf_count_t memoryLength(void* data) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(data)->bytes.size());
}
sf_count_t memorySeek(sf_count_t offset, int whence, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    sf_count_t base = whence == SEEK_CUR ? file->offset : whence == SEEK_END ? size : 0;
    file->offset = std::clamp<sf_count_t>(base + offset, 0, size);
    return file->offset;
}
sf_count_t memoryRead(void* target, sf_count_t count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - file->offset);
    std::memcpy(target, file->bytes.data() + file->offset, static_cast<std::size_t>(n));
    file->offset += n;
    return n;
}
sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t memoryTell(void* data) {
    return static_cast<MemoryFile*>(data)->offset;
}

/// 16-bit samples of the bytes, mono or stereo (more channels are mixed down to stereo); none when
/// libsndfile cannot read them.
std::optional<std::pair<std::vector<short>, SF_INFO>> decode(const std::string& bytes) {
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (sound == nullptr) {
        return std::nullopt;
    }
    if (info.channels <= 0 || info.frames <= 0 || info.samplerate <= 0) {
        sf_close(sound);
        return std::nullopt;
    }
    std::vector<short> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t read = sf_readf_short(sound, samples.data(), info.frames);
    sf_close(sound);
    samples.resize(static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels));
    if (info.channels > 2) {
        // Keep the first two channels: enough for a game's sound and what OpenAL plays everywhere.
        std::vector<short> stereo(static_cast<std::size_t>(read) * 2);
        for (sf_count_t frame = 0; frame < read; ++frame) {
            stereo[static_cast<std::size_t>(frame) * 2] = samples[static_cast<std::size_t>(frame * info.channels)];
            stereo[static_cast<std::size_t>(frame) * 2 + 1] =
                samples[static_cast<std::size_t>(frame * info.channels + 1)];
        }
        samples = std::move(stereo);
        info.channels = 2;
    }
    info.frames = read;
    return std::make_pair(std::move(samples), info);
}

class OpenAlPlayer final : public AudioPlayer {
public:
    explicit OpenAlPlayer(std::shared_ptr<AlBuffer> buffer) : m_buffer(std::move(buffer)) {
        alGenSources(1, &m_source);
        alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer->id));
        // Game sounds are not positioned: they play as they are, whatever the listener's place.
        alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    ~OpenAlPlayer() override {
        alSourceStop(m_source);
        alDeleteSources(1, &m_source);
    }
    void setVolume(double volume) override {
        m_volume = volume;
        alSourcef(m_source, AL_GAIN, static_cast<ALfloat>(volume));
    }
    void setLooping(bool looping) override {
        m_looping = looping;
        alSourcei(m_source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    }
    void setRate(double rate) override {
        m_rate = rate;
        alSourcef(m_source, AL_PITCH, static_cast<ALfloat>(rate));
    }
    std::optional<std::string> play() override {
        if (state() == AL_PLAYING) {
            return std::nullopt;
        }
        alGetError();
        alSourcePlay(m_source);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            const char* text = alGetString(error);
            return std::string(text != nullptr ? text : "");
        }
        m_started = true;
        return std::nullopt;
    }
    void pause() override {
        if (state() == AL_PLAYING) {
            alSourcePause(m_source);
        }
    }
    void rewind() override {
        alSourceRewind(m_source);
        m_started = false;
    }
    double position() const override {
        ALfloat seconds = 0;
        alGetSourcef(m_source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    bool playing() const override { return state() == AL_PLAYING; }
    bool ended() const override { return m_started && !m_looping && state() == AL_STOPPED; }
    double volume() const override { return m_volume; }
    double rate() const override { return m_rate; }
    bool looping() const override { return m_looping; }

private:
    ALint state() const {
        ALint value = AL_INITIAL;
        alGetSourcei(m_source, AL_SOURCE_STATE, &value);
        return value;
    }

    std::shared_ptr<AlBuffer> m_buffer;
    ALuint m_source = 0;
    double m_volume = 1;
    double m_rate = 1;
    bool m_looping = false;
    bool m_started = false;
};

class OpenAlOutput final : public AudioOutput {
public:
    explicit OpenAlOutput(std::shared_ptr<AlDevice> device) : m_device(std::move(device)) {}

    std::unique_ptr<AudioPlayer> load(const AssetData& asset) override {
        alcMakeContextCurrent(m_device->context);
        std::shared_ptr<AlBuffer> buffer = m_buffers[asset.id].lock();
        if (!buffer) {
            buffer = decodeAsset(asset);
            if (!buffer) {
                return nullptr;
            }
            m_buffers[asset.id] = buffer;
        }
        return std::make_unique<OpenAlPlayer>(std::move(buffer));
    }

private:
    std::shared_ptr<AlBuffer> decodeAsset(const AssetData& asset) {
        std::string bytes;
        try {
            bytes = parseDataUrl(std::string_view(asset.src)).bytes;
        } catch (const std::exception&) {
            return nullptr;
        }
        auto decoded = decode(bytes);
        if (!decoded) {
            return nullptr;
        }
        const auto& [samples, info] = *decoded;
        auto buffer = std::make_shared<AlBuffer>();
        buffer->device = m_device;
        alGetError();
        alGenBuffers(1, &buffer->id);
        alBufferData(buffer->id, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(short)), info.samplerate);
        if (alGetError() != AL_NO_ERROR) {
            return nullptr;
        }
        return buffer;
    }

    std::shared_ptr<AlDevice> m_device;
    /// Decoded samples by asset id, while some player uses them.
    std::unordered_map<std::string, std::weak_ptr<AlBuffer>> m_buffers;
};

} // namespace

std::shared_ptr<AudioOutput> openAudioOutput() {
    auto device = std::make_shared<AlDevice>();
    device->device = alcOpenDevice(nullptr);
    if (device->device == nullptr) {
        return nullptr; // no sound card: the game plays silently
    }
    device->context = alcCreateContext(device->device, nullptr);
    if (device->context == nullptr || alcMakeContextCurrent(device->context) == ALC_FALSE) {
        return nullptr;
    }
    return std::make_shared<OpenAlOutput>(std::move(device));
}

} // namespace zantu::runtime
