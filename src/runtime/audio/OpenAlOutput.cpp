#include "runtime/audio/AudioOutput.h"

#include "shared/utils/base64.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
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
    std::string_view bytes;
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

/// An open libsndfile decoder over encoded bytes it keeps alive. Gives 16-bit samples, mono or stereo (more
/// channels keep their first two: enough for a game's sound and what OpenAL plays everywhere).
class Decoder {
public:
    /// A decoder for the bytes, or null when libsndfile cannot read them or they hold no sound.
    static std::unique_ptr<Decoder> open(std::shared_ptr<const std::string> bytes) {
        auto decoder = std::unique_ptr<Decoder>(new Decoder(std::move(bytes)));
        decoder->m_sound = sf_open_virtual(&decoder->m_io, SFM_READ, &decoder->m_info, &decoder->m_file);
        const SF_INFO& info = decoder->m_info;
        if (decoder->m_sound == nullptr || info.channels <= 0 || info.frames <= 0 || info.samplerate <= 0) {
            return nullptr;
        }
        return decoder;
    }
    ~Decoder() {
        if (m_sound != nullptr) {
            sf_close(m_sound);
        }
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int channels() const { return m_info.channels == 1 ? 1 : 2; }
    int sampleRate() const { return m_info.samplerate; }
    sf_count_t frames() const { return m_info.frames; }
    double seconds() const { return static_cast<double>(m_info.frames) / m_info.samplerate; }
    ALenum format() const { return channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

    /// Reads up to `frames` frames into `out` (resized to what was read); returns the frames read, 0 at the end.
    sf_count_t read(std::vector<short>& out, sf_count_t frames) {
        const int given = m_info.channels;
        if (given <= 2) {
            out.resize(static_cast<std::size_t>(frames * given));
            const sf_count_t read = std::max<sf_count_t>(0, sf_readf_short(m_sound, out.data(), frames));
            out.resize(static_cast<std::size_t>(read * given));
            return read;
        }
        m_wide.resize(static_cast<std::size_t>(frames * given));
        const sf_count_t read = std::max<sf_count_t>(0, sf_readf_short(m_sound, m_wide.data(), frames));
        out.resize(static_cast<std::size_t>(read * 2));
        for (sf_count_t frame = 0; frame < read; ++frame) {
            out[static_cast<std::size_t>(frame * 2)] = m_wide[static_cast<std::size_t>(frame * given)];
            out[static_cast<std::size_t>(frame * 2 + 1)] = m_wide[static_cast<std::size_t>(frame * given + 1)];
        }
        return read;
    }
    /// Goes back to the first frame.
    void rewind() { sf_seek(m_sound, 0, SEEK_SET); }

private:
    explicit Decoder(std::shared_ptr<const std::string> bytes) : m_bytes(std::move(bytes)), m_file{*m_bytes} {}

    std::shared_ptr<const std::string> m_bytes;
    MemoryFile m_file;
    SF_VIRTUAL_IO m_io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO m_info{};
    SNDFILE* m_sound = nullptr;
    std::vector<short> m_wide;
};

/// One OpenAL source whose gain and pitch are the player's volume and rate, not positioned: game sounds play as
/// they are, whatever the listener's place.
class AlSource {
public:
    AlSource() {
        alGenSources(1, &m_id);
        alSourcei(m_id, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    ~AlSource() {
        alSourceStop(m_id);
        alSourcei(m_id, AL_BUFFER, 0);
        alDeleteSources(1, &m_id);
    }
    AlSource(const AlSource&) = delete;
    AlSource& operator=(const AlSource&) = delete;

    ALuint id() const { return m_id; }
    ALint state() const {
        ALint value = AL_INITIAL;
        alGetSourcei(m_id, AL_SOURCE_STATE, &value);
        return value;
    }
    /// Starts or resumes; the platform's reason when it refuses.
    std::optional<std::string> play() const {
        alGetError();
        alSourcePlay(m_id);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            const char* text = alGetString(error);
            return std::string(text != nullptr ? text : "");
        }
        return std::nullopt;
    }
    void setGain(double volume) const { alSourcef(m_id, AL_GAIN, static_cast<ALfloat>(volume)); }
    void setPitch(double rate) const { alSourcef(m_id, AL_PITCH, static_cast<ALfloat>(rate)); }

private:
    ALuint m_id = 0;
};

/// A sound decoded whole into one shared buffer: short effects.
class OpenAlPlayer final : public AudioPlayer {
public:
    explicit OpenAlPlayer(std::shared_ptr<AlBuffer> buffer) : m_buffer(std::move(buffer)) {
        alSourcei(m_source.id(), AL_BUFFER, static_cast<ALint>(m_buffer->id));
    }
    void setVolume(double volume) override {
        m_volume = volume;
        m_source.setGain(volume);
    }
    void setLooping(bool looping) override {
        m_looping = looping;
        alSourcei(m_source.id(), AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    }
    void setRate(double rate) override {
        m_rate = rate;
        m_source.setPitch(rate);
    }
    std::optional<std::string> play() override {
        if (m_source.state() == AL_PLAYING) {
            return std::nullopt;
        }
        if (auto refused = m_source.play()) {
            return refused;
        }
        m_started = true;
        return std::nullopt;
    }
    void pause() override {
        if (m_source.state() == AL_PLAYING) {
            alSourcePause(m_source.id());
        }
    }
    void rewind() override {
        alSourceRewind(m_source.id());
        m_started = false;
    }
    double position() const override {
        ALfloat seconds = 0;
        alGetSourcef(m_source.id(), AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    bool playing() const override { return m_source.state() == AL_PLAYING; }
    bool ended() const override { return m_started && !m_looping && m_source.state() == AL_STOPPED; }
    double volume() const override { return m_volume; }
    double rate() const override { return m_rate; }
    bool looping() const override { return m_looping; }

private:
    std::shared_ptr<AlBuffer> m_buffer;
    AlSource m_source;
    double m_volume = 1;
    double m_rate = 1;
    bool m_looping = false;
    bool m_started = false;
};

/// A long sound streamed from its encoded bytes: a few buffers queued on the source, refilled by a decoder thread
/// of the player's own as the source finishes them, so memory stays small and starting costs one short decode.
/// Looping wraps the decoder to the first frame. Every call and the thread share one lock.
class StreamingPlayer final : public AudioPlayer {
public:
    StreamingPlayer(std::shared_ptr<AlDevice> device, std::unique_ptr<Decoder> decoder, int bufferFrames)
        : m_device(std::move(device)), m_decoder(std::move(decoder)), m_bufferFrames(std::max(256, bufferFrames)) {
        alGenBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
        m_free.assign(m_buffers.begin(), m_buffers.end());
        fill(); // ready to start at once
        // Wake four times per buffer: a buffer is refilled well before the queue runs dry.
        const double bufferMs = 1000.0 * m_bufferFrames / m_decoder->sampleRate();
        m_interval = std::chrono::milliseconds(std::clamp(static_cast<int>(bufferMs / 4), 5, 50));
        m_thread = std::thread([this] { run(); });
    }
    ~StreamingPlayer() override {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
        alSourceStop(m_source.id());
        alSourcei(m_source.id(), AL_BUFFER, 0);
        alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
    }

    void setVolume(double volume) override {
        const std::lock_guard lock(m_mutex);
        m_volume = volume;
        m_source.setGain(volume);
    }
    void setLooping(bool looping) override {
        const std::lock_guard lock(m_mutex);
        m_looping = looping;
        if (looping && m_decoderDone && m_mode != Mode::Ended) {
            // The end is already queued: carry on from the first frame after it.
            m_decoderDone = false;
            fill();
        }
    }
    void setRate(double rate) override {
        const std::lock_guard lock(m_mutex);
        m_rate = rate;
        m_source.setPitch(rate);
    }
    std::optional<std::string> play() override {
        const std::lock_guard lock(m_mutex);
        if (m_mode == Mode::Playing && !endedLocked()) {
            return std::nullopt;
        }
        if (m_mode == Mode::Ended || endedLocked()) {
            restart();
        }
        if (!m_queued.empty() && m_source.state() != AL_PLAYING) {
            if (auto refused = m_source.play()) {
                return refused;
            }
        }
        m_mode = Mode::Playing;
        m_started = true;
        m_wake.notify_all();
        return std::nullopt;
    }
    void pause() override {
        const std::lock_guard lock(m_mutex);
        if (m_mode == Mode::Playing) {
            alSourcePause(m_source.id());
            m_mode = Mode::Paused;
        }
    }
    void rewind() override {
        const std::lock_guard lock(m_mutex);
        restart();
        m_mode = Mode::Idle;
        m_started = false;
    }
    double position() const override {
        const std::lock_guard lock(m_mutex);
        ALint offset = 0;
        alGetSourcei(m_source.id(), AL_SAMPLE_OFFSET, &offset);
        // The offset counts from the first buffer still queued; the queue may wrap around the loop point.
        sf_count_t remaining = std::max<ALint>(0, offset);
        for (const Queued& queued : m_queued) {
            if (remaining < queued.frames) {
                return static_cast<double>(queued.start + remaining) / m_decoder->sampleRate();
            }
            remaining -= queued.frames;
        }
        return 0;
    }
    bool playing() const override {
        const std::lock_guard lock(m_mutex);
        return m_mode == Mode::Playing && !endedLocked();
    }
    bool ended() const override {
        const std::lock_guard lock(m_mutex);
        return endedLocked();
    }
    double volume() const override {
        const std::lock_guard lock(m_mutex);
        return m_volume;
    }
    double rate() const override {
        const std::lock_guard lock(m_mutex);
        return m_rate;
    }
    bool looping() const override {
        const std::lock_guard lock(m_mutex);
        return m_looping;
    }
    bool streaming() const override { return true; }

private:
    enum class Mode { Idle, Playing, Paused, Ended };
    /// A buffer on the source's queue and the frames of the sound it holds.
    struct Queued {
        ALuint buffer = 0;
        sf_count_t start = 0;
        sf_count_t frames = 0;
    };
    static constexpr std::size_t kBuffers = 4;

    bool endedLocked() const {
        if (!m_started || m_looping) {
            return false;
        }
        // The source stops on its own only when it has played everything queued; with nothing left to decode
        // that is the end (otherwise the decoder fell behind and the thread starts it again).
        return m_mode == Mode::Ended || (m_mode == Mode::Playing && m_decoderDone && m_source.state() == AL_STOPPED);
    }

    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            service();
            m_wake.wait_for(lock, m_interval);
        }
    }

    /// Takes back the buffers the source has played, refills them and keeps a playing source playing.
    void service() {
        ALint processed = 0;
        alGetSourcei(m_source.id(), AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0 && !m_queued.empty(); --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_source.id(), 1, &buffer);
            m_queued.pop_front();
            m_free.push_back(buffer);
        }
        fill();
        if (m_mode == Mode::Playing && m_source.state() != AL_PLAYING) {
            if (m_decoderDone && m_queued.empty()) {
                m_mode = m_looping ? Mode::Playing : Mode::Ended;
            } else if (!m_queued.empty()) {
                m_source.play(); // the queue ran dry before the decoder caught up
            }
        }
    }

    /// Decodes into every free buffer and queues it, until the sound ends (unless it loops).
    void fill() {
        while (!m_free.empty() && !m_decoderDone) {
            sf_count_t frames = m_decoder->read(m_samples, m_bufferFrames);
            if (frames == 0 && m_looping && m_readFrame > 0) {
                m_decoder->rewind();
                m_readFrame = 0;
                frames = m_decoder->read(m_samples, m_bufferFrames);
            }
            if (frames == 0) {
                m_decoderDone = true;
                break;
            }
            const ALuint buffer = m_free.back();
            m_free.pop_back();
            alBufferData(buffer, m_decoder->format(), m_samples.data(),
                         static_cast<ALsizei>(m_samples.size() * sizeof(short)), m_decoder->sampleRate());
            alSourceQueueBuffers(m_source.id(), 1, &buffer);
            m_queued.push_back({buffer, m_readFrame, frames});
            m_readFrame += frames;
        }
    }

    /// Stops, empties the queue and fills it again from the first frame.
    void restart() {
        alSourceStop(m_source.id());
        alSourcei(m_source.id(), AL_BUFFER, 0);
        m_queued.clear();
        m_free.assign(m_buffers.begin(), m_buffers.end());
        m_decoder->rewind();
        m_readFrame = 0;
        m_decoderDone = false;
        m_mode = Mode::Idle;
        fill();
    }

    std::shared_ptr<AlDevice> m_device;
    std::unique_ptr<Decoder> m_decoder;
    const int m_bufferFrames;
    AlSource m_source;
    std::array<ALuint, kBuffers> m_buffers{};
    std::vector<ALuint> m_free;
    std::deque<Queued> m_queued;
    std::vector<short> m_samples;
    /// The frame of the sound the decoder reads next.
    sf_count_t m_readFrame = 0;
    /// The decoder reached the end and the sound does not loop.
    bool m_decoderDone = false;
    Mode m_mode = Mode::Idle;
    bool m_started = false;
    bool m_looping = false;
    double m_volume = 1;
    double m_rate = 1;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::milliseconds m_interval{20};
    bool m_quit = false;
    std::thread m_thread;
};

class OpenAlOutput final : public AudioOutput {
public:
    OpenAlOutput(std::shared_ptr<AlDevice> device, AudioOutputOptions options)
        : m_device(std::move(device)), m_options(options) {}

    std::unique_ptr<AudioPlayer> load(const AssetData& asset) override {
        alcMakeContextCurrent(m_device->context);
        if (std::shared_ptr<AlBuffer> buffer = m_buffers[asset.id].lock()) {
            return std::make_unique<OpenAlPlayer>(std::move(buffer));
        }
        std::shared_ptr<const std::string> bytes = encodedBytes(asset);
        std::unique_ptr<Decoder> decoder = bytes ? Decoder::open(bytes) : nullptr;
        if (!decoder) {
            return nullptr;
        }
        if (decoder->seconds() > m_options.streamAboveSeconds) {
            return std::make_unique<StreamingPlayer>(m_device, std::move(decoder), m_options.streamBufferFrames);
        }
        std::shared_ptr<AlBuffer> buffer = decodeWhole(*decoder);
        if (!buffer) {
            return nullptr;
        }
        m_buffers[asset.id] = buffer;
        return std::make_unique<OpenAlPlayer>(std::move(buffer));
    }

private:
    /// The asset's encoded bytes, shared by the players that stream it.
    std::shared_ptr<const std::string> encodedBytes(const AssetData& asset) {
        if (auto bytes = m_encoded[asset.id].lock()) {
            return bytes;
        }
        std::shared_ptr<const std::string> bytes;
        try {
            bytes = std::make_shared<const std::string>(parseDataUrl(std::string_view(asset.src)).bytes);
        } catch (const std::exception&) {
            return nullptr;
        }
        m_encoded[asset.id] = bytes;
        return bytes;
    }

    std::shared_ptr<AlBuffer> decodeWhole(Decoder& decoder) {
        std::vector<short> samples;
        samples.reserve(static_cast<std::size_t>(decoder.frames() * decoder.channels()));
        std::vector<short> chunk;
        while (decoder.read(chunk, 65536) > 0) {
            samples.insert(samples.end(), chunk.begin(), chunk.end());
        }
        if (samples.empty()) {
            return nullptr;
        }
        auto buffer = std::make_shared<AlBuffer>();
        buffer->device = m_device;
        alGetError();
        alGenBuffers(1, &buffer->id);
        alBufferData(buffer->id, decoder.format(), samples.data(), static_cast<ALsizei>(samples.size() * sizeof(short)),
                     decoder.sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            return nullptr;
        }
        return buffer;
    }

    std::shared_ptr<AlDevice> m_device;
    AudioOutputOptions m_options;
    /// Decoded samples by asset id, while some player uses them.
    std::unordered_map<std::string, std::weak_ptr<AlBuffer>> m_buffers;
    /// Encoded bytes by asset id, while some streaming player uses them.
    std::unordered_map<std::string, std::weak_ptr<const std::string>> m_encoded;
};

} // namespace

std::shared_ptr<AudioOutput> openAudioOutput(AudioOutputOptions options) {
    auto device = std::make_shared<AlDevice>();
    device->device = alcOpenDevice(nullptr);
    if (device->device == nullptr) {
        return nullptr; // no sound card: the game plays silently
    }
    device->context = alcCreateContext(device->device, nullptr);
    if (device->context == nullptr || alcMakeContextCurrent(device->context) == ALC_FALSE) {
        return nullptr;
    }
    return std::make_shared<OpenAlOutput>(std::move(device), options);
}

} // namespace zantu::runtime
