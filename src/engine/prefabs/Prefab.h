#pragma once

#include "engine/components/remapEntityReferences.h"
#include "engine/core/Scene.h"
#include "shared/types/prefab.h"
#include "shared/types/project.h"
#include "shared/types/scene.h"
#include "shared/types/vector2.h"

#include <optional>
#include <string>
#include <string_view>

namespace zantu {

/// Saves an entity and its descendants as a new prefab: a fresh `prefab` id, the given name (the root's
/// name when none or an empty one is given), and copies of the entities in the order of the scene's `entities`, keeping their ids,
/// components and children lists; the root's copy gets `parentId` null. The scene is not changed and the
/// root is not linked to the prefab. Throws SceneError "Entity {id} was not found" when the root or a
/// listed child is missing.
PrefabPtr createPrefab(const SceneData& scene, std::string_view rootEntityId,
                       std::optional<std::string> name = std::nullopt);

/// Adds a copy of a prefab's tree to a scene value and returns the new root's id. Every copy gets a fresh
/// `entity` id, parent and children pointing at the copies (children that are not in the prefab are
/// dropped) and a `prefab` link to the prefab and the entity it copies. Entity references inside the
/// components (camera follow targets, dialogue entities, button navigation, entity script properties)
/// that name entities of the prefab point at their copies. With a position, the new root's Transform
/// position becomes it (descendants keep their local positions). The copies are appended to `entities`
/// in prefab order and the root to `rootEntityIds`.
///
/// A damaged prefab still gives a scene that keeps the hierarchy rules: an entity's `parentId` decides
/// where it belongs (a child listed by an entity that is not its parent is dropped from that list, one its
/// parent does not list is appended to it), a repeated id is copied once, and a copy left without a
/// parent is listed as a root.
std::string instantiatePrefab(SceneData& scene, const PrefabData& prefab,
                              std::optional<Vector2> position = std::nullopt,
                              const ScriptPropertyKinds& scriptKinds = {});

/// A scene value with an instance added, and the instance's root id.
struct PrefabInstance {
    ScenePtr scene;
    std::string rootId;
};
/// instantiatePrefab on a new scene value; the given scene is left as it was.
PrefabInstance instantiatePrefab(const ScenePtr& scene, const PrefabData& prefab,
                                 std::optional<Vector2> position = std::nullopt,
                                 const ScriptPropertyKinds& scriptKinds = {});

/// The project's prefab with this id, or null.
const PrefabData* findPrefab(const ProjectData& project, std::string_view prefabId);

/// The project with a prefab appended to `prefabs`.
ProjectPtr withPrefabAdded(const ProjectData& project, PrefabPtr prefab);

/// The project without the prefab of this id. Instances keep their `prefab` links, and other references
/// to the id (a dialogue's choice button prefab, script properties) stay as they are.
ProjectPtr withPrefabDeleted(const ProjectData& project, std::string_view prefabId);

} // namespace zantu
