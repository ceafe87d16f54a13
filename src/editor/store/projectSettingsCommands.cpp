// Project-wide settings: layers, the collision matrix and the audio mixer.

#include "editor/store/storeInternals.h"
#include "shared/utils/text.h"

#include <algorithm>
#include <cmath>

namespace zantu::editor {

namespace {

// Infinity and NaN yield the fallback, since std::clamp would pass NaN through; finite values are
// held to 0..1, so 1.4 becomes 1.
double unitClamp(double value, double fallback) {
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : fallback;
}

ProjectPtr withSettings(const ProjectData& project, ProjectSettings settings) {
    auto next = std::make_shared<ProjectData>(project);
    next->settings = std::move(settings);
    return next;
}

} // namespace

void EditorStore::updateProjectLayers(const std::vector<std::string>& layerNames) {
    // "Default" is seeded first, so the list is never empty, and a "Default" among the given names
    // is dropped as a duplicate.
    std::vector<std::string> layers{"Default"};
    for (const std::string& name : layerNames) {
        std::string trimmed = trimText(name);
        if (!trimmed.empty() && std::find(layers.begin(), layers.end(), trimmed) == layers.end()) {
            layers.push_back(std::move(trimmed));
        }
    }
    ProjectSettings settings = m_state->project->settings;
    settings.layers = std::move(layers);
    EditorState next = draft();
    next.project = withSettings(*m_state->project, std::move(settings));
    // The fixed key lets layer edits that follow each other within the coalescing window share one
    // undo step.
    commitEdit(std::move(next), "project:layers");
}

void EditorStore::updateCollisionPair(const std::string& layerA, const std::string& layerB, bool collide) {
    ProjectSettings settings = m_state->project->settings;
    CollisionMatrix matrix = settings.collisionMatrix.value_or(CollisionMatrix{});
    // Both orders are written so the matrix stays symmetric and a lookup may name the layers
    // either way round. For a layer paired with itself, both lines set the same cell.
    matrix[layerA][layerB] = collide;
    matrix[layerB][layerA] = collide;
    settings.collisionMatrix = std::move(matrix);
    EditorState next = draft();
    next.project = withSettings(*m_state->project, std::move(settings));
    // The key holds the pair, so toggling one pair twice in quick succession merges, while
    // toggling another pair starts its own undo step.
    commitEdit(std::move(next), "project:collision:" + layerA + ":" + layerB);
}

void EditorStore::updateAudioMixerSettings(const AudioMixerUpdate& update) {
    ProjectSettings settings = m_state->project->settings;
    AudioMixerSettings mixer = settings.audioMixer.value_or(AudioMixerSettings{});
    // A volume missing from the update keeps its stored value, which passes through the clamp as
    // well.
    mixer.masterVolume = unitClamp(update.masterVolume.value_or(mixer.masterVolume), 1);
    mixer.busVolumes.music = unitClamp(update.music.value_or(mixer.busVolumes.music), 1);
    mixer.busVolumes.sfx = unitClamp(update.sfx.value_or(mixer.busVolumes.sfx), 1);
    mixer.busVolumes.ui = unitClamp(update.ui.value_or(mixer.busVolumes.ui), 1);
    if (update.muted) {
        mixer.muted = update.muted;
    }
    settings.audioMixer = std::move(mixer);
    EditorState next = draft();
    next.project = withSettings(*m_state->project, std::move(settings));
    commitEdit(std::move(next), "project:audioMixer");
}

} // namespace zantu::editor
