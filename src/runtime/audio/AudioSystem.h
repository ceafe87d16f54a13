#pragma once

#include "runtime/audio/AudioOutput.h"
#include "runtime/core/RuntimeSystems.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zantu::runtime {

/// What a player is doing, for hosts and tests.
struct AudioPlayerState {
    double volume = 0;
    double rate = 1;
    bool looping = false;
    bool playing = false;
    bool ended = false;
    double position = 0;
};

/// The audio players of one scene: one per entity whose first AudioSource is enabled and names an audio
/// asset, made at scene start and when an entity joins the scene during play. Volumes follow the AudioSource
/// record and the run's mixer. Without an output nothing is made and nothing is said.
class AudioSystem final : public RuntimeAudio {
public:
    AudioSystem(const SceneSystemSetup& setup, std::shared_ptr<AudioOutput> output);
    ~AudioSystem() override;

    void start() override;
    void play(const std::string& entityId) override;
    void pauseAll() override;
    void resumeAll() override;
    void destroy() override;
    void refreshVolumes() override;
    void entitiesCreated(const std::vector<std::string>& entityIds) override;
    void entitiesDestroyed(const std::unordered_set<std::string>& entityIds) override;

    /// The player of an entity, or none.
    std::optional<AudioPlayerState> playerState(const std::string& entityId) const;

private:
    struct Entry {
        std::unique_ptr<AudioPlayer> player;
        /// The AudioSource the player was made for: the live record, read again on every volume refresh.
        ComponentPtr source;
        std::string entityName;
    };

    void makePlayer(const EntityData& entity);
    void startPlayer(Entry& entry);
    double volumeOf(const Entry& entry) const;
    void warn(const std::string& message) const;

    SceneSystemSetup m_setup;
    std::shared_ptr<AudioOutput> m_output;
    std::unordered_map<std::string, Entry> m_players;
    /// Entity ids in the order their players were made, so pause and resume go in scene order.
    std::vector<std::string> m_order;
};

/// The maker a host plugs into `RuntimeSystemFactories::audio`: every scene plays through `output` (made
/// once per run; null for silent play).
std::function<std::unique_ptr<RuntimeAudio>(const SceneSystemSetup&)>
makeAudioSystemFactory(std::shared_ptr<AudioOutput> output);

} // namespace zantu::runtime
