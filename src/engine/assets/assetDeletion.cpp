/*
 * Deletes assets and clears what refers to them. collectDeleted first widens the requested ids
 * into sets of doomed assets, clips and controllers; deleteAssetsWithReferences then carries those
 * sets through the asset list, scenes, prefabs, controllers and clips of a project copy. The clear
 * functions that edit JSON report whether they changed it, and a record without such a reference
 * keeps its shared pointer, so the input project is never altered. deleteAsset and deleteAssets
 * add the history key and console line.
 */
#include "engine/assets/assetCommands.h"
#include "engine/assets/assetCommands_private.h"
#include "shared/types/components/component.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace zantu {

using namespace detail;

namespace {

// References are cleared on the JSON form of the records they live in, so that this works the same for
// every component, clip and controller type, whether or not this program declares all of its fields.

using IdSet = std::unordered_set<std::string>;

// The ids are kept in three sets because each reference field is tested against its own kind only:
// materialId against assets, clipId against clips, controllerId against controllers.
// collectDeleted fills them; everything after that only reads them.
struct DeletedIds {
    IdSet assets;
    IdSet clips;
    IdSet controllers;
};

constexpr std::array<std::string_view, 7> kColliderTypes = {
    "BoxCollider2D",  "CircleCollider2D",    "CapsuleCollider2D", "PolygonCollider2D",
    "EdgeCollider2D", "CompositeCollider2D", "TilemapCollider2D",
};

bool isColliderType(std::string_view type) {
    return std::find(kColliderTypes.begin(), kColliderTypes.end(), type) != kColliderTypes.end();
}

// Filters by type name before clearEntity pays for a JSON conversion. Each type that
// clearComponent handles must also be listed here, otherwise its references in scene entities
// would be left in place.
bool mayReferToAssets(std::string_view type) {
    return isColliderType(type) || type == "SpriteRenderer" || type == "AudioSource" || type == "Tilemap" ||
           type == "Script" || type == "Animator";
}

// The string test comes first because get_ref needs a value of that type. Null and numeric values
// therefore never match, and a reference that is already null does not count as a change.
bool holdsId(const Json& value, const IdSet& ids) {
    return value.is_string() && ids.count(value.get_ref<const std::string&>()) > 0;
}

// Sets object[key] to null when it holds one of the ids; returns whether it did.
bool clearKey(Json& object, std::string_view key, const IdSet& ids) {
    if (!object.is_object()) {
        return false;
    }
    const auto it = object.find(key);
    if (it == object.end() || !holdsId(*it, ids)) {
        return false;
    }
    *it = nullptr;
    return true;
}

// When the script asset itself is deleted, its property values go with it and become an empty
// object. Otherwise the script stays, and each direct property value that equals a deleted asset
// id becomes null.
bool clearScript(Json& script, const IdSet& assets) {
    if (clearKey(script, "scriptAssetId", assets)) {
        script["properties"] = Json::object();
        return true;
    }
    bool changed = false;
    if (const auto properties = script.find("properties"); properties != script.end() && properties->is_object()) {
        for (auto& value : *properties) {
            if (holdsId(value, assets)) {
                value = nullptr;
                changed = true;
            }
        }
    }
    return changed;
}

bool clearTilemap(Json& tilemap, const IdSet& assets) {
    bool changed = clearKey(tilemap, "tilesetAssetId", assets);
    if (const auto layers = tilemap.find("layers"); layers != tilemap.end() && layers->is_array()) {
        for (Json& layer : *layers) {
            // clearKey stands to the left of || so that it runs for each layer; with the operands
            // swapped, the first change would short-circuit the rest.
            changed = clearKey(layer, "tilesetAssetId", assets) || changed;
        }
    }
    return changed;
}

// The clip list is filtered before the default clip is looked at, because the new default is taken
// from what remains. With clipIds [a, b, c], default a and a deleted, the list becomes [b, c] and
// the default b; if no clip remains, the default becomes null.
bool clearAnimator(Json& animator, const DeletedIds& deleted) {
    bool changed = clearKey(animator, "controllerId", deleted.controllers);
    const auto clipIds = animator.find("clipIds");
    if (clipIds != animator.end() && clipIds->is_array()) {
        const std::size_t before = clipIds->size();
        Json kept = Json::array();
        for (const Json& id : *clipIds) {
            if (!holdsId(id, deleted.clips)) {
                kept.push_back(id);
            }
        }
        // Entries are only dropped, never altered, so comparing sizes is enough to detect a
        // change.
        if (kept.size() != before) {
            *clipIds = std::move(kept);
            changed = true;
        }
    }
    const auto defaultClip = animator.find("defaultClipId");
    if (defaultClip != animator.end() && holdsId(*defaultClip, deleted.clips)) {
        const auto remaining = animator.find("clipIds");
        *defaultClip = remaining != animator.end() && remaining->is_array() && !remaining->empty() ? remaining->front()
                                                                                                   : Json(nullptr);
        changed = true;
    }
    return changed;
}

// Clears the references a component holds to deleted records; animators only when asked (prefab entities
// keep theirs).
bool clearComponent(Json& component, const DeletedIds& deleted, bool includeAnimators) {
    const auto typeIt = component.find("type");
    if (typeIt == component.end() || !typeIt->is_string()) {
        return false;
    }
    const std::string& type = typeIt->get_ref<const std::string&>();
    if (isColliderType(type)) {
        return clearKey(component, "materialId", deleted.assets);
    }
    if (type == "SpriteRenderer" || type == "AudioSource") {
        return clearKey(component, "assetId", deleted.assets);
    }
    if (type == "Tilemap") {
        return clearTilemap(component, deleted.assets);
    }
    if (type == "Script") {
        return clearScript(component, deleted.assets);
    }
    if (type == "Animator" && includeAnimators) {
        return clearAnimator(component, deleted);
    }
    // Prefab components arrive here without the mayReferToAssets filter, so unrelated types, and
    // animators in prefabs, end at this line unchanged.
    return false;
}

// A scene entity with its references cleared, or null when it holds none.
EntityPtr clearEntity(const EntityData& entity, const DeletedIds& deleted) {
    // Stays null until the first component changes. A null result tells clearScene to keep the
    // shared entity, and an entity with several affected components is still copied only once.
    std::shared_ptr<EntityData> copy;
    for (std::size_t i = 0; i < entity.components.size(); ++i) {
        const ComponentPtr& component = entity.components[i];
        if (!component || !mayReferToAssets(component->type())) {
            continue;
        }
        Json json = writeComponent(*component);
        if (!clearComponent(json, deleted, true)) {
            continue;
        }
        if (!copy) {
            copy = std::make_shared<EntityData>(entity);
        }
        // The copy holds the same component list, so index i names the same component in both; the
        // others remain shared.
        copy->components[i] = readComponent(json);
    }
    return copy;
}

// Returns the scene pointer it was given when no entity changed, and otherwise a copy in which
// only the affected entities are replaced. The scene must not be null; the caller checks that.
ScenePtr clearScene(const ScenePtr& scene, const DeletedIds& deleted) {
    std::shared_ptr<SceneData> copy;
    for (std::size_t i = 0; i < scene->entities.size(); ++i) {
        const EntityPtr& entity = scene->entities[i];
        if (!entity) {
            continue;
        }
        EntityPtr cleared = clearEntity(*entity, deleted);
        if (!cleared) {
            continue;
        }
        if (!copy) {
            copy = std::make_shared<SceneData>(*scene);
            // Entity order and ids stay as they were, so the id index still holds.
            copy->cache.setIndex(scene->cache.index());
        }
        copy->entities.set(i, std::move(cleared));
    }
    return copy ? ScenePtr(copy) : scene;
}

// Fills a default-constructed record from the edited JSON and hands it out as const, the form in
// which the project lists share records.
template <class Record> std::shared_ptr<const Record> recordFromJson(const Json& json) {
    auto record = std::make_shared<Record>();
    readJson(json, *record);
    return record;
}

// Unlike a scene, a prefab is converted to JSON as a whole and edited there. The typed record is
// rebuilt only after a change; otherwise the original pointer goes back and the JSON is thrown
// away.
PrefabPtr clearPrefab(const PrefabPtr& prefab, const DeletedIds& deleted) {
    Json json = toJson(*prefab);
    bool changed = false;
    if (const auto entities = json.find("entities"); entities != json.end() && entities->is_array()) {
        for (Json& entity : *entities) {
            // For an entity that is not an object, end() is a mere placeholder: the next condition
            // tests is_object first and skips the entry before the iterator is used.
            const auto components = entity.is_object() ? entity.find("components") : entity.end();
            if (!entity.is_object() || components == entity.end() || !components->is_array()) {
                continue;
            }
            for (Json& component : *components) {
                changed = (component.is_object() && clearComponent(component, deleted, false)) || changed;
            }
        }
    }
    return changed ? recordFromJson<PrefabData>(json) : prefab;
}

// A state whose clip is deleted stays in the controller with a null clipId; the number and order
// of states do not change.
AnimatorControllerPtr clearController(const AnimatorControllerPtr& controller, const DeletedIds& deleted) {
    Json json = toJson(*controller);
    bool changed = false;
    if (const auto states = json.find("states"); states != json.end() && states->is_array()) {
        for (Json& state : *states) {
            changed = clearKey(state, "clipId", deleted.clips) || changed;
        }
    }
    return changed ? recordFromJson<AnimatorController>(json) : controller;
}

// The two kinds of reference are treated differently: a frame that shows a deleted asset is
// removed from the clip, whereas a keyframe keeps its place and only its value becomes null.
AnimationClipPtr clearClip(const AnimationClipPtr& clip, const DeletedIds& deleted) {
    Json json = toJson(*clip);
    bool changed = false;
    if (const auto frames = json.find("frames"); frames != json.end() && frames->is_array()) {
        Json kept = Json::array();
        for (const Json& frame : *frames) {
            const bool drop =
                frame.is_object() && frame.contains("spriteAssetId") && holdsId(frame["spriteAssetId"], deleted.assets);
            if (!drop) {
                kept.push_back(frame);
            }
        }
        if (kept.size() != frames->size()) {
            *frames = std::move(kept);
            changed = true;
        }
    }
    if (const auto tracks = json.find("tracks"); tracks != json.end() && tracks->is_array()) {
        for (Json& track : *tracks) {
            const auto keys = track.is_object() ? track.find("keyframes") : track.end();
            if (!track.is_object() || keys == track.end() || !keys->is_array()) {
                continue;
            }
            for (Json& key : *keys) {
                // Only a string equal to a deleted asset id matches, so keyframes with numeric
                // values are left alone.
                changed = clearKey(key, "value", deleted.assets) || changed;
            }
        }
    }
    return changed ? recordFromJson<AnimationClip>(json) : clip;
}

// Works in three passes whose order matters. The first keeps the requested ids that exist and
// notes the images among them, the second adds the sprite frames cut from those images, and the
// third collects the clips and controllers of all doomed assets. Deleting image i with frames f1
// and f2 gives the asset set {i, f1, f2}.
DeletedIds collectDeleted(const ProjectData& project, std::span<const std::string> ids) {
    DeletedIds deleted;
    const IdSet wanted(ids.begin(), ids.end());
    IdSet images;
    for (const AssetPtr& asset : project.assets) {
        if (asset && wanted.count(asset->id) > 0) {
            deleted.assets.insert(asset->id);
            if (asset->type == AssetType::Image) {
                images.insert(asset->id);
            }
        }
    }
    // Needs the complete image set, since a frame may stand before its source image in the list.
    for (const AssetPtr& asset : project.assets) {
        if (asset && asset->type == AssetType::SpriteFrame && asset->spriteFrame &&
            images.count(asset->spriteFrame->sourceAssetId) > 0) {
            deleted.assets.insert(asset->id);
        }
    }
    for (const AssetPtr& asset : project.assets) {
        if (!asset || deleted.assets.count(asset->id) == 0) {
            continue;
        }
        if (asset->animationClipId) {
            deleted.clips.insert(*asset->animationClipId);
        }
        if (asset->animatorControllerId) {
            deleted.controllers.insert(*asset->animatorControllerId);
        }
    }
    return deleted;
}

} // namespace

ProjectPtr deleteAssetsWithReferences(const ProjectPtr& project, std::span<const std::string> ids) {
    const DeletedIds deleted = collectDeleted(*project, ids);
    // No requested id exists, so the same project pointer is returned and callers can see that
    // nothing changed.
    if (deleted.assets.empty()) {
        return project;
    }
    auto next = copyProject(*project);
    std::erase_if(next->assets, [&](const AssetPtr& asset) { return asset && deleted.assets.count(asset->id) > 0; });
    // The loop variable is a reference into the copy's list, so the assignment swaps the pointer
    // there and leaves the input project's list as it was.
    for (ScenePtr& scene : next->scenes) {
        if (scene) {
            scene = clearScene(scene, deleted);
        }
    }
    for (PrefabPtr& prefab : next->prefabs) {
        if (prefab) {
            prefab = clearPrefab(prefab, deleted);
        }
    }
    // Doomed clips and controllers are erased before the two loops below, which then convert only
    // surviving records to JSON.
    std::erase_if(next->animations,
                  [&](const AnimationClipPtr& clip) { return clip && deleted.clips.count(clip->id) > 0; });
    std::erase_if(next->animatorControllers, [&](const AnimatorControllerPtr& controller) {
        return controller && deleted.controllers.count(controller->id) > 0;
    });
    for (AnimatorControllerPtr& controller : next->animatorControllers) {
        if (controller) {
            controller = clearController(controller, deleted);
        }
    }
    for (AnimationClipPtr& clip : next->animations) {
        if (clip) {
            clip = clearClip(clip, deleted);
        }
    }
    return next;
}

AssetEdit deleteAsset(const ProjectPtr& project, std::string_view id) {
    std::string key = "asset:delete:" + std::string(id);
    const AssetData* asset = findAsset(*project, id);
    if (asset == nullptr) {
        return unchanged(project, std::move(key));
    }
    const std::string name = asset->name;
    const std::string ids[] = {std::string(id)};
    return {deleteAssetsWithReferences(project, ids), std::move(key), consoleInfo(name + " removed"), std::nullopt};
}

AssetEdit deleteAssets(const ProjectPtr& project, std::span<const std::string> ids) {
    std::string key = "asset:delete-many:" + joinIds(ids);
    IdSet present;
    for (const AssetPtr& asset : project->assets) {
        if (asset) {
            present.insert(asset->id);
        }
    }
    // Keeps the caller's order, with unknown ids and repeats left out: [a, a, x] with x unknown
    // gives [a]. Its size is the number in the console line, so sprite frames that go along with a
    // deleted image are not counted unless they were listed too.
    std::vector<std::string> existing;
    IdSet listed;
    for (const std::string& id : ids) {
        if (present.count(id) > 0 && listed.insert(id).second) {
            existing.push_back(id);
        }
    }
    if (existing.empty()) {
        return unchanged(project, std::move(key));
    }
    // Deleting all at once ends where deleting each in turn would: every step only removes records and clears
    // references to removed ones, and an id already removed with an earlier one (a frame of a deleted image)
    // would have been skipped.
    return {deleteAssetsWithReferences(project, existing), std::move(key),
            consoleInfo(std::to_string(existing.size()) + " assets removed"), std::nullopt};
}

} // namespace zantu
