#pragma once

#include "shared/types/project.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zantu::runtime {

class SaveStore;

/// The save key under which the mixer keeps the player's own choices.
inline constexpr const char* kAudioMixerSaveKey = "zantu:audio-mixer";

/// The game's mixer (scripts' `Audio`): a master volume, the buses "music", "sfx" and "ui", and a mute
/// switch. Starts from the project's authored values, replaced field by field by the saved ones; every change
/// is saved whole and re-applied to the current scene's players through the refresh callback. Made once per
/// run and kept across scene switches.
class AudioMixer {
public:
    /// Reads the authored values and then the saved ones from `store` (which may be null).
    AudioMixer(const std::optional<AudioMixerSettings>& authored, SaveStore* store);

    /// Sets a bus's volume, clamped to 0-1 ("master" sets the master volume). Throws std::invalid_argument
    /// for another bus name.
    void setBusVolume(std::string_view bus, double value);
    /// A bus's volume ("master": the master volume). Throws std::invalid_argument for another bus name.
    double busVolume(std::string_view bus) const;
    void setMasterVolume(double value);
    double masterVolume() const { return m_master; }
    void setMuted(bool muted);
    bool muted() const { return m_muted; }
    /// The multiplier for a player on this bus: 0 when muted, else master × the bus's volume (1 for "master"
    /// and for a bus the mixer does not know).
    double resolve(std::string_view bus) const;
    /// Called after every change; the current scene's audio system connects its players here.
    void setRefreshCallback(std::function<void()> refresh) { m_refresh = std::move(refresh); }

private:
    double* busSlot(std::string_view bus);
    void changed();

    SaveStore* m_store = nullptr;
    double m_master = 1;
    double m_music = 1;
    double m_sfx = 1;
    double m_ui = 1;
    bool m_muted = false;
    std::function<void()> m_refresh;
};

} // namespace zantu::runtime
