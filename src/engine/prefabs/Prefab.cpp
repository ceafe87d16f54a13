/*
 * Saves entity subtrees as prefabs, copies them back into scenes under new ids, and finds, adds or
 * deletes the prefabs of a project. Saving walks the `children` lists from the root and shares
 * each record it need not change. Instantiating works in passes: it indexes the stored entities
 * and gives each a new id, settles the root and the parent links, and only then writes the copies,
 * because a copy may refer to an entity later in the list. The project functions work on a copied
 * value, while one form of instantiation changes the scene it is given.
 */
#include "engine/prefabs/Prefab.h"

#include "engine/core/Scene.h"
#include "shared/types/components/transform.h"
#include "shared/utils/id.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zantu {

namespace {

std::string notFound(std::string_view id) {
    return "Entity " + std::string(id) + " was not found";
}

// Places an entity: its Transform's position becomes `position`; rotation and scale stay.
void moveTransform(EntityData& entity, Vector2 position) {
    // Only the first Transform is moved, and an entity without one is left alone. The component is
    // cloned and its pointer swapped rather than edited, since the record may be shared with other
    // owners.
    for (ComponentPtr& component : entity.components) {
        if (const auto* transform = componentAs<TransformComponent>(component.get())) {
            auto moved = std::static_pointer_cast<TransformComponent>(transform->clone());
            moved->position = position;
            component = std::move(moved);
            return;
        }
    }
}

} // namespace

PrefabPtr createPrefab(const SceneData& scene, std::string_view rootEntityId, std::optional<std::string> name) {
    const EntityData* root = scene.findEntity(rootEntityId);
    if (root == nullptr) {
        throw SceneError(notFound(rootEntityId));
    }
    // The subtree by following `children`, each entity once.
    std::unordered_set<std::size_t> members{*scene.indexOf(rootEntityId)};
    // Used as a stack; the order of visits does not matter because the indices are sorted
    // afterwards.
    std::vector<const EntityData*> pending{root};
    while (!pending.empty()) {
        const EntityData* entity = pending.back();
        pending.pop_back();
        for (const std::string& childId : entity->children) {
            const auto child = scene.indexOf(childId);
            if (!child) {
                throw SceneError(notFound(childId));
            }
            // `insert` reports whether the index is new, so a child listed twice or a cycle of
            // children is not followed again and the walk ends.
            if (members.insert(*child).second) {
                pending.push_back(scene.entities[*child].get());
            }
        }
    }

    auto prefab = std::make_shared<PrefabData>();
    prefab->schemaVersion = 1;
    prefab->id = createId("prefab");
    prefab->name = name && !name->empty() ? std::move(*name) : root->name;
    prefab->rootEntityId = root->id;
    // In the order of the scene's entities. Entity ids are kept, so references between the stored
    // entities still name each other.
    std::vector<std::size_t> order(members.begin(), members.end());
    // The set has no useful order; sorting the indices, say 7, 2, 5 into 2, 5, 7, restores the
    // order of the scene.
    std::sort(order.begin(), order.end());
    prefab->entities.reserve(order.size());
    for (std::size_t index : order) {
        const EntityPtr& entity = scene.entities[index];
        if (entity.get() == root) {
            // The root needs a record of its own because its parent link is cleared, and the
            // scene's record must keep that link.
            auto copy = std::make_shared<EntityData>(*entity);
            copy->parentId.reset();
            prefab->entities.push_back(std::move(copy));
        } else {
            // Shared with the scene rather than copied, which relies on the record not being
            // edited in place.
            prefab->entities.push_back(entity);
        }
    }
    return prefab;
}

std::string instantiatePrefab(SceneData& scene, const PrefabData& prefab, std::optional<Vector2> position,
                              const ScriptPropertyKinds& scriptKinds) {
    // Each stored entity once (a damaged prefab may repeat an id), with the id of its copy.
    std::vector<const EntityData*> sources;
    // The keys are views of the ids stored in the prefab, so the prefab must stay unchanged until
    // the call ends.
    std::unordered_map<std::string_view, const EntityData*> sourceById;
    EntityIdMap newIds;
    sources.reserve(prefab.entities.size());
    for (const EntityPtr& entity : prefab.entities) {
        // Null entries are skipped, and of several entities with the same id the first wins.
        if (entity && sourceById.emplace(entity->id, entity.get()).second) {
            sources.push_back(entity.get());
            newIds.emplace(entity->id, createId("entity"));
        }
    }
    // The stored root; a prefab whose root id names no entity uses its first entity without a stored parent.
    const EntityData* root = nullptr;
    if (const auto named = sourceById.find(prefab.rootEntityId); named != sourceById.end()) {
        root = named->second;
    } else {
        // An entity qualifies when its parent is unset or outside the prefab. If the prefab is
        // empty, or every entity names a parent inside it, there is no root and the returned id is
        // empty.
        const auto parentless = std::find_if(sources.begin(), sources.end(), [&](const EntityData* entity) {
            return !entity->parentId || !sourceById.contains(*entity->parentId);
        });
        root = parentless == sources.end() ? nullptr : *parentless;
    }
    // The stored parent of an entity inside the prefab, or null (always null for the root).
    const auto storedParent = [&](const EntityData& entity) -> const EntityData* {
        if (&entity == root || !entity.parentId) {
            return nullptr;
        }
        const auto parent = sourceById.find(*entity.parentId);
        return parent == sourceById.end() ? nullptr : parent->second;
    };

    // Entities that name a parent whose stored children list leaves them out, in prefab order.
    std::unordered_set<std::string_view> listedChildren;
    // Collects the children that their own parent does list, so the next loop can tell which ones
    // are left out.
    for (const EntityData* source : sources) {
        for (const std::string& childId : source->children) {
            const auto child = sourceById.find(childId);
            if (child != sourceById.end() && storedParent(*child->second) == source) {
                listedChildren.insert(childId);
            }
        }
    }
    std::unordered_map<const EntityData*, std::vector<const EntityData*>> unlisted;
    for (const EntityData* source : sources) {
        const EntityData* parent = storedParent(*source);
        if (parent != nullptr && !listedChildren.contains(source->id)) {
            unlisted[parent].push_back(source);
        }
    }

    std::string rootId;
    // Held back until the loop is over so that the root comes before them in `rootEntityIds`.
    std::vector<std::string> orphans;
    for (const EntityData* source : sources) {
        // A shallow copy: the id, links and component list taken from the source are replaced
        // below.
        auto copy = std::make_shared<EntityData>(*source);
        copy->id = newIds.at(source->id);
        copy->parentId.reset();
        if (const EntityData* parent = storedParent(*source)) {
            copy->parentId = newIds.at(parent->id);
        }
        copy->children.clear();
        // Guards against repeats within one list: "b", "b" gives a single child.
        std::unordered_set<const EntityData*> listed;
        for (const std::string& childId : source->children) {
            const auto child = sourceById.find(childId);
            // A child counts once, and only when it names this entity as its parent back.
            if (child != sourceById.end() && storedParent(*child->second) == source &&
                listed.insert(child->second).second) {
                copy->children.push_back(newIds.at(childId));
            }
        }
        // Appended after the listed children, so the stored sibling order is kept and the
        // additions follow in prefab order.
        if (const auto extra = unlisted.find(source); extra != unlisted.end()) {
            for (const EntityData* child : extra->second) {
                copy->children.push_back(newIds.at(child->id));
            }
        }
        copy->prefab.emplace();
        copy->prefab->prefabId = prefab.id;
        copy->prefab->sourceEntityId = source->id;
        // Needs the complete id map, since a component may name an entity that is copied later in
        // this loop.
        copy->components = remapEntityReferences(copy->components, newIds, scriptKinds);
        if (source == root) {
            rootId = copy->id;
            if (position) {
                moveTransform(*copy, *position);
            }
        } else if (!copy->parentId) {
            // Reached by an entity other than the root whose parent is unset or not in the prefab;
            // without an entry among the roots it would hang nowhere in the hierarchy.
            orphans.push_back(copy->id);
        }
        scene.entities.push_back(std::move(copy));
    }
    // An id index cached before the loop would not know the appended entities.
    scene.cache.reset();
    if (!rootId.empty()) {
        scene.rootEntityIds.push_back(rootId);
    }
    for (std::string& orphan : orphans) {
        scene.rootEntityIds.push_back(std::move(orphan));
    }
    return rootId;
}

PrefabInstance instantiatePrefab(const ScenePtr& scene, const PrefabData& prefab, std::optional<Vector2> position,
                                 const ScriptPropertyKinds& scriptKinds) {
    // `scene` must not be null. The copy takes all the changes, and the entities already present
    // stay shared through their pointers.
    auto copy = std::make_shared<SceneData>(*scene);
    std::string rootId = instantiatePrefab(*copy, prefab, position, scriptKinds);
    return {std::move(copy), std::move(rootId)};
}

const PrefabData* findPrefab(const ProjectData& project, std::string_view prefabId) {
    // Null entries are passed over. The result points at a record the project holds, so it must
    // not be used after that record is released.
    const auto found = std::find_if(project.prefabs.begin(), project.prefabs.end(),
                                    [&](const PrefabPtr& prefab) { return prefab && prefab->id == prefabId; });
    return found == project.prefabs.end() ? nullptr : found->get();
}

ProjectPtr withPrefabAdded(const ProjectData& project, PrefabPtr prefab) {
    // Copies the list of pointers, not the prefabs, so both projects share the existing records.
    auto copy = std::make_shared<ProjectData>(project);
    copy->prefabs.push_back(std::move(prefab));
    return copy;
}

ProjectPtr withPrefabDeleted(const ProjectData& project, std::string_view prefabId) {
    auto copy = std::make_shared<ProjectData>(project);
    // Removes every prefab with this id and keeps null entries; an unknown id gives an unchanged
    // copy.
    std::erase_if(copy->prefabs, [&](const PrefabPtr& prefab) { return prefab && prefab->id == prefabId; });
    return copy;
}

} // namespace zantu
