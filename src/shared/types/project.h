#pragma once

#include "shared/types/animation.h"
#include "shared/types/assets.h"
#include "shared/types/input.h"
#include "shared/types/prefab.h"
#include "shared/types/record.h"
#include "shared/types/scene.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zantu {

/// The volumes of the mixer's buses (the master bus has no entry).
struct AudioBusVolumes : RecordBase {
    double music = 1;
    double sfx = 1;
    double ui = 1;
};
ZANTU_DECLARE_RECORD(AudioBusVolumes);

/// The author's default mixer volumes.
struct AudioMixerSettings : RecordBase {
    double masterVolume = 1;
    AudioBusVolumes busVolumes;
    std::optional<bool> muted;
};
ZANTU_DECLARE_RECORD(AudioMixerSettings);

/// Layer-pair collision rules: row layer to column layer to whether they collide.
using CollisionMatrix = std::map<std::string, std::map<std::string, bool, std::less<>>, std::less<>>;

/// Project-wide settings.
struct ProjectSettings : RecordBase {
    /// Logical game resolution when no primary camera gives one.
    double width = 1280;
    double height = 720;
    std::string backgroundColor = "#171c19";
    /// Editor grid and snapping step in pixels.
    double gridSize = 32;
    std::optional<std::vector<std::string>> layers;
    std::optional<CollisionMatrix> collisionMatrix;
    std::optional<AudioMixerSettings> audioMixer;
};
ZANTU_DECLARE_RECORD(ProjectSettings);

/// The whole project document. Its parts are immutable and shared: an edit replaces the path from the
/// changed record up to a new ProjectData, and everything else (other scenes, assets) is shared with the
/// previous value.
struct ProjectData : RecordBase {
    double schemaVersion = 1;
    std::string id;
    std::string name;
    std::string activeSceneId;
    ProjectSettings settings;
    InputConfiguration input;
    std::vector<ScenePtr> scenes;
    std::vector<AssetPtr> assets;
    std::optional<std::vector<AssetFolderPtr>> assetFolders;
    std::vector<AnimationClipPtr> animations;
    std::vector<AnimatorControllerPtr> animatorControllers;
    std::vector<PrefabPtr> prefabs;

    /// The scene with this id, or null.
    const SceneData* findScene(std::string_view sceneId) const;
    /// The active scene, else the first scene, else null.
    const SceneData* activeScene() const;
};
ZANTU_DECLARE_RECORD(ProjectData);

using ProjectPtr = std::shared_ptr<const ProjectData>;

/// Reads a project document from JSON as stored (no checks and no repairs).
ProjectPtr readProject(const Json& json);
/// Writes a project document as JSON.
Json writeProject(const ProjectData& project);

/// The default layer names, in order.
const std::vector<std::string>& defaultLayers();

/// Whether entities on layers a and b collide: the entry at row a, column b if set, else the entry at
/// row b, column a, else true.
bool layersCanCollide(const ProjectSettings& settings, std::string_view a, std::string_view b);

} // namespace zantu
