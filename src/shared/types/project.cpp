/*
 * Lists the fields of the project document and its settings, converts the document to and from
 * JSON, and answers questions about scenes and layer collisions. Reading fills a mutable project
 * and then hands it out as shared and constant. The scene lookups return pointers that the project
 * still owns, so they must not outlive it.
 */
#include "shared/types/project.h"

#include "shared/types/record_io.h"

namespace zantu {

// The three buses share the range 0 to 1 with the master volume below.
ZANTU_DEFINE_RECORD(AudioBusVolumes, "AudioBusVolumes",
                    field("music", &AudioBusVolumes::music, {.min = 0, .max = 1, .step = 0.01}),
                    field("sfx", &AudioBusVolumes::sfx, {.min = 0, .max = 1, .step = 0.01}),
                    field("ui", &AudioBusVolumes::ui, {.min = 0, .max = 1, .step = 0.01}))

ZANTU_DEFINE_RECORD(AudioMixerSettings, "AudioMixerSettings",
                    field("masterVolume", &AudioMixerSettings::masterVolume, {.min = 0, .max = 1, .step = 0.01}),
                    field("busVolumes", &AudioMixerSettings::busVolumes),
                    field("muted", &AudioMixerSettings::muted))

ZANTU_DEFINE_RECORD(ProjectSettings, "ProjectSettings",
                    field("width", &ProjectSettings::width, {.min = 320, .step = 1}),
                    field("height", &ProjectSettings::height, {.min = 180, .step = 1}),
                    field("backgroundColor", &ProjectSettings::backgroundColor, {.color = true}),
                    field("gridSize", &ProjectSettings::gridSize, {.step = 1}),
                    field("layers", &ProjectSettings::layers),
                    field("collisionMatrix", &ProjectSettings::collisionMatrix),
                    field("audioMixer", &ProjectSettings::audioMixer))

ZANTU_DEFINE_RECORD(ProjectData, "ProjectData",
                    field("schemaVersion", &ProjectData::schemaVersion),
                    field("id", &ProjectData::id),
                    field("name", &ProjectData::name),
                    field("activeSceneId", &ProjectData::activeSceneId),
                    field("settings", &ProjectData::settings),
                    field("input", &ProjectData::input),
                    field("scenes", &ProjectData::scenes),
                    field("assets", &ProjectData::assets),
                    field("assetFolders", &ProjectData::assetFolders),
                    field("animations", &ProjectData::animations),
                    field("animatorControllers", &ProjectData::animatorControllers),
                    field("prefabs", &ProjectData::prefabs))

const SceneData* ProjectData::findScene(std::string_view sceneId) const {
    // Null entries are skipped, and if an id occurs twice the first scene wins.
    for (const auto& scene : scenes) {
        if (scene && scene->id == sceneId) {
            return scene.get();
        }
    }
    return nullptr;
}

const SceneData* ProjectData::activeScene() const {
    if (const SceneData* active = findScene(activeSceneId)) {
        return active;
    }
    // An active id that matches no scene falls back to the first entry, so a stale id still gives
    // a scene when the list starts with one.
    return scenes.empty() ? nullptr : scenes.front().get();
}

ProjectPtr readProject(const Json& json) {
    auto project = std::make_shared<ProjectData>();
    readJson(json, *project);
    return project;
}

Json writeProject(const ProjectData& project) {
    return toJson(project);
}

const std::vector<std::string>& defaultLayers() {
    // The list is built on the first call and shared by later ones, so the returned reference
    // stays valid after the call.
    static const std::vector<std::string> layers = {"Default", "Player", "Enemy", "Ground",
                                                    "Projectile", "Trigger", "UI"};
    return layers;
}

bool layersCanCollide(const ProjectSettings& settings, std::string_view a, std::string_view b) {
    if (!settings.collisionMatrix) {
        return true;
    }
    const auto& matrix = *settings.collisionMatrix;
    // The optional result separates a stored false from a missing entry, which a plain bool could
    // not do. The maps compare with std::less<>, so string views are looked up without building
    // strings.
    const auto lookup = [&](std::string_view row, std::string_view column) -> std::optional<bool> {
        const auto r = matrix.find(row);
        if (r == matrix.end()) {
            return std::nullopt;
        }
        const auto c = r->second.find(column);
        if (c == r->second.end()) {
            return std::nullopt;
        }
        return c->second;
    };
    // The condition tests whether an entry exists, not its value. If only row "Player", column
    // "Enemy" is stored as false, asking for Enemy and Player misses here, finds it in the swapped
    // lookup and returns false. Argument order matters only when both entries exist and differ.
    if (const auto entry = lookup(a, b)) {
        return *entry;
    }
    if (const auto entry = lookup(b, a)) {
        return *entry;
    }
    return true;
}

} // namespace zantu
