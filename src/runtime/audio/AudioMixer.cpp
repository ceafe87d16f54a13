/*
 * Holds a master volume, three bus volumes and a mute flag, and combines them into the gain for a
 * bus. Values start at the defaults, are replaced by the authored settings and then by whatever
 * valid values the save store holds. Each setter ends in `changed()`, which saves the whole state
 * and then runs the refresh callback.
 */
#include "runtime/audio/AudioMixer.h"

#include "runtime/save/SaveStore.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zantu::runtime {

namespace {

/// A volume within 0-1; a value that is not a number keeps `current`.
double clampVolume(double value, double current) {
    // NaN is tested first because `std::clamp` would hand it straight back. Infinities clamp to 0
    // or 1.
    return std::isnan(value) ? current : std::clamp(value, 0.0, 1.0);
}

/// A saved volume when it is a number, else the authored one.
double savedVolume(const Json& saved, const char* key, double authored) {
    const auto found = saved.find(key);
    return found != saved.end() && found->is_number() ? clampVolume(found->get<double>(), authored) : authored;
}

std::invalid_argument unknownBus(std::string_view bus) {
    return std::invalid_argument("Unknown audio bus \"" + std::string(bus) + "\": use \"music\", \"sfx\" or \"ui\"");
}

} // namespace

AudioMixer::AudioMixer(const std::optional<AudioMixerSettings>& authored, SaveStore* store) : m_store(store) {
    if (authored) {
        m_master = clampVolume(authored->masterVolume, 1);
        m_music = clampVolume(authored->busVolumes.music, 1);
        m_sfx = clampVolume(authored->busVolumes.sfx, 1);
        m_ui = clampVolume(authored->busVolumes.ui, 1);
        m_muted = authored->muted.value_or(false);
    }
    // Saved values replace authored ones field by field, so a missing or mistyped entry keeps the
    // authored value. Members are set directly rather than through the setters, so loading neither
    // writes to the store nor triggers a refresh.
    const Json* saved = store != nullptr ? store->find(kAudioMixerSaveKey) : nullptr;
    if (saved == nullptr || !saved->is_object()) {
        return;
    }
    m_master = savedVolume(*saved, "masterVolume", m_master);
    if (const auto buses = saved->find("busVolumes"); buses != saved->end() && buses->is_object()) {
        m_music = savedVolume(*buses, "music", m_music);
        m_sfx = savedVolume(*buses, "sfx", m_sfx);
        m_ui = savedVolume(*buses, "ui", m_ui);
    }
    if (const auto muted = saved->find("muted"); muted != saved->end() && muted->is_boolean()) {
        m_muted = muted->get<bool>();
    }
}

// Null for an unknown name; the volume getter and setter turn that into an exception.
double* AudioMixer::busSlot(std::string_view bus) {
    if (bus == "master") {
        return &m_master;
    }
    if (bus == "music") {
        return &m_music;
    }
    if (bus == "sfx") {
        return &m_sfx;
    }
    if (bus == "ui") {
        return &m_ui;
    }
    return nullptr;
}

void AudioMixer::setBusVolume(std::string_view bus, double value) {
    double* slot = busSlot(bus);
    if (slot == nullptr) {
        throw unknownBus(bus);
    }
    *slot = clampVolume(value, *slot);
    changed();
}

double AudioMixer::busVolume(std::string_view bus) const {
    // The cast only lets the const getter share the lookup; the slot is read, never written.
    const double* slot = const_cast<AudioMixer*>(this)->busSlot(bus);
    if (slot == nullptr) {
        throw unknownBus(bus);
    }
    return *slot;
}

void AudioMixer::setMasterVolume(double value) {
    m_master = clampVolume(value, m_master);
    changed();
}

void AudioMixer::setMuted(bool muted) {
    m_muted = muted;
    changed();
}

double AudioMixer::resolve(std::string_view bus) const {
    if (m_muted) {
        return 0;
    }
    if (bus == "music") {
        return m_master * m_music;
    }
    if (bus == "sfx") {
        return m_master * m_sfx;
    }
    if (bus == "ui") {
        return m_master * m_ui;
    }
    return m_master;
}

// Runs on every setter call, even when the value stayed the same. Saving comes first, so the store
// is already up to date when the refresh callback runs. Both the store and the callback are
// optional.
void AudioMixer::changed() {
    if (m_store != nullptr) {
        m_store->set(kAudioMixerSaveKey, Json{{"masterVolume", m_master},
                                              {"busVolumes", {{"music", m_music}, {"sfx", m_sfx}, {"ui", m_ui}}},
                                              {"muted", m_muted}});
    }
    if (m_refresh) {
        m_refresh();
    }
}

} // namespace zantu::runtime
