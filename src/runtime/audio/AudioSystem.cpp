/*
 * Keeps one sound player for each entity of a scene that needs one and holds its volume in step
 * with the mixer. Both start and entitiesCreated go through makePlayer, which loads the asset,
 * sets the player up and records it in m_players and m_order. These two must hold the same ids,
 * since pausing, resuming and destroying look up the ids of m_order with at(), which throws on a
 * missing one.
 */
#include "runtime/audio/AudioSystem.h"

#include "runtime/audio/AudioMixer.h"

#include "engine/live/LiveScene.h"
#include "shared/types/components/audio.h"

#include <algorithm>
#include <cmath>

namespace zantu::runtime {

namespace {

constexpr double kMinRate = 0.25;
constexpr double kMaxRate = 4;

const AudioSourceComponent* firstAudioSource(const EntityData& entity) {
    return entity.component<AudioSourceComponent>();
}

} // namespace

AudioSystem::AudioSystem(const SceneSystemSetup& setup, std::shared_ptr<AudioOutput> output)
    : m_setup(setup), m_output(std::move(output)) {}

AudioSystem::~AudioSystem() {
    destroy();
}

void AudioSystem::warn(const std::string& message) const {
    if (m_setup.log) {
        m_setup.log(RuntimeLogLevel::Warning, message, std::nullopt);
    }
}

void AudioSystem::start() {
    if (!m_output) {
        return;
    }
    const LiveScene& scene = *m_setup.scene;
    for (std::size_t i = 0; i < scene.size(); ++i) {
        makePlayer(scene.at(i));
    }
}

void AudioSystem::makePlayer(const EntityData& entity) {
    const AudioSourceComponent* source = firstAudioSource(entity);
    // The contains test keeps the first player when an entity is reported twice; without it the id
    // would enter m_order a second time.
    if (source == nullptr || !source->enabled || !source->assetId || source->assetId->empty() ||
        m_players.contains(entity.id)) {
        return;
    }
    const AssetData* asset = nullptr;
    for (const AssetPtr& candidate : m_setup.project.assets) {
        // An id that belongs to an asset of another type counts as missing.
        if (candidate && candidate->id == *source->assetId && candidate->type == "audio") {
            asset = candidate.get();
            break;
        }
    }
    if (asset == nullptr) {
        warn(entity.name + ": audio asset is missing");
        return;
    }
    std::unique_ptr<AudioPlayer> player = m_output->load(*asset);
    if (!player) {
        warn(entity.name + ": audio asset " + asset->name + " could not be decoded");
        return;
    }
    // Matched by address, so the entry holds the component itself and volumeOf reads its current
    // volume and bus.
    ComponentPtr record;
    for (const ComponentPtr& component : entity.components) {
        if (component.get() == source) {
            record = component;
        }
    }
    Entry entry{std::move(player), std::move(record), entity.name};
    entry.player->setVolume(volumeOf(entry));
    entry.player->setLooping(source->loop);
    // NaN is replaced first because std::clamp would pass it through; a rate of 10 becomes 4 and 0
    // becomes 0.25.
    const double rate = std::isnan(source->playbackRate) ? 1.0 : source->playbackRate;
    entry.player->setRate(std::clamp(rate, kMinRate, kMaxRate));
    const bool playOnStart = source->playOnStart;
    const auto placed = m_players.emplace(entity.id, std::move(entry)).first;
    m_order.push_back(entity.id);
    if (playOnStart) {
        startPlayer(placed->second);
    }
}

// Clamps after multiplying, so a source volume of 3 under a multiplier of 0.25 gives 0.75, not
// 0.25. NaN becomes silence.
double AudioSystem::volumeOf(const Entry& entry) const {
    const auto* source = static_cast<const AudioSourceComponent*>(entry.source.get());
    if (source == nullptr) {
        return 0;
    }
    const double multiplier = m_setup.mixer != nullptr ? m_setup.mixer->resolve(source->bus) : 1.0;
    const double volume = source->volume * multiplier;
    return std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

void AudioSystem::startPlayer(Entry& entry) {
    if (entry.player->ended()) {
        entry.player->rewind(); // a finished sound plays again from the beginning
    }
    if (const auto refused = entry.player->play()) {
        warn(entry.entityName + ": audio playback requires user interaction (" +
             (refused->empty() ? std::string("blocked") : *refused) + ")");
    }
}

void AudioSystem::play(const std::string& entityId) {
    const auto found = m_players.find(entityId);
    if (found != m_players.end()) {
        startPlayer(found->second);
    }
}

void AudioSystem::pauseAll() {
    for (const std::string& id : m_order) {
        m_players.at(id).player->pause();
    }
}

void AudioSystem::resumeAll() {
    for (const std::string& id : m_order) {
        Entry& entry = m_players.at(id);
        // A position above 0 tells a paused sound from one never started, which must stay silent.
        // Finished sounds are left out because startPlayer would rewind and replay them.
        if (!entry.player->playing() && entry.player->position() > 0 && !entry.player->ended()) {
            startPlayer(entry);
        }
    }
}

// Re-applies volume alone; looping and rate keep what makePlayer set.
void AudioSystem::refreshVolumes() {
    for (auto& [id, entry] : m_players) {
        entry.player->setVolume(volumeOf(entry));
    }
}

// A second call finds both containers empty and does nothing, so the destructor can follow an
// explicit call.
void AudioSystem::destroy() {
    for (const std::string& id : m_order) {
        AudioPlayer& player = *m_players.at(id).player;
        player.pause();
        player.rewind();
    }
    m_players.clear();
    m_order.clear();
}

void AudioSystem::entitiesCreated(const std::vector<std::string>& entityIds) {
    if (!m_output) {
        return;
    }
    for (const std::string& id : entityIds) {
        if (const EntityData* entity = m_setup.scene->find(id)) {
            makePlayer(*entity);
        }
    }
}

void AudioSystem::entitiesDestroyed(const std::unordered_set<std::string>& entityIds) {
    if (m_players.empty()) {
        return;
    }
    bool dropped = false;
    for (const std::string& id : entityIds) {
        // The erase stands left of || so that it still runs once dropped is true; swapped, only
        // the first player found would go.
        dropped = m_players.erase(id) > 0 || dropped;
    }
    if (dropped) {
        // Prunes once after all erasures, keeping the remaining ids in order.
        std::erase_if(m_order, [this](const std::string& id) { return !m_players.contains(id); });
    }
}

std::optional<AudioPlayerState> AudioSystem::playerState(const std::string& entityId) const {
    const auto found = m_players.find(entityId);
    if (found == m_players.end()) {
        return std::nullopt;
    }
    const AudioPlayer& player = *found->second.player;
    return AudioPlayerState{player.volume(),  player.rate(),  player.looping(),
                            player.playing(), player.ended(), player.position()};
}

std::function<std::unique_ptr<RuntimeAudio>(const SceneSystemSetup&)>
makeAudioSystemFactory(std::shared_ptr<AudioOutput> output) {
    // The lambda's copy of the pointer keeps the output alive between scenes.
    return [output](const SceneSystemSetup& setup) { return std::make_unique<AudioSystem>(setup, output); };
}

} // namespace zantu::runtime
