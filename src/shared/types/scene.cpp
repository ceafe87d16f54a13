/*
 * Ties the scene types to their JSON keys and finds entities by id. Each field list becomes one
 * static definition shared by reading, writing and reflection. Id lookups go through a map built
 * on first use and held in the scene's cache, which a copied scene starts without.
 */
#include "shared/types/scene.h"

#include "shared/types/components/component_io.h"
#include "shared/types/components/transform.h"

namespace zantu {

// The strings are the stored keys: if one is renamed, values under the old key go to the unknown
// keys and the member keeps its default.
ZANTU_DEFINE_RECORD(PrefabLink, "PrefabLink",
                    field("prefabId", &PrefabLink::prefabId),
                    field("sourceEntityId", &PrefabLink::sourceEntityId))

ZANTU_DEFINE_RECORD(EntityData, "EntityData",
                    field("id", &EntityData::id),
                    field("name", &EntityData::name),
                    field("enabled", &EntityData::enabled),
                    field("parentId", &EntityData::parentId),
                    field("children", &EntityData::children),
                    field("tags", &EntityData::tags),
                    field("layer", &EntityData::layer),
                    field("components", &EntityData::components),
                    field("prefab", &EntityData::prefab))

ZANTU_DEFINE_RECORD(SceneSettings, "SceneSettings",
                    field("ambientColor", &SceneSettings::ambientColor, {.color = true}),
                    field("ambientIntensity", &SceneSettings::ambientIntensity, {.min = 0, .max = 1, .step = 0.05}))

ZANTU_DEFINE_RECORD(SceneData, "SceneData",
                    field("schemaVersion", &SceneData::schemaVersion),
                    field("id", &SceneData::id),
                    field("name", &SceneData::name),
                    field("entities", &SceneData::entities),
                    field("rootEntityIds", &SceneData::rootEntityIds),
                    field("settings", &SceneData::settings))

const TransformComponent* EntityData::transform() const {
    return component<TransformComponent>();
}

bool EntityData::hasComponent(std::string_view type) const {
    for (const auto& c : components) {
        if (c && c->type() == type) {
            return true;
        }
    }
    return false;
}

std::optional<std::size_t> SceneData::indexOf(std::string_view entityId) const {
    // Holding a shared pointer keeps this map alive even if the cache is reset meanwhile.
    auto index = cache.index();
    if (!index) {
        auto built = std::make_shared<SceneCache::Index>();
        built->reserve(entities.size());
        // Ids a, b, a give a=0, b=1. Changing ids or order in place later requires a cache reset.
        for (std::size_t i = 0; i < entities.size(); ++i) {
            // The first of duplicate ids wins, as a front-to-back search would find it.
            built->emplace(entities[i]->id, i);
        }
        index = built;
        // Stored only once filled, so another thread never sees a partial map; two threads may
        // each build an equal one.
        cache.setIndex(index);
    }
    const auto found = index->find(std::string(entityId));
    if (found == index->end()) {
        return std::nullopt;
    }
    return found->second;
}

const EntityData* SceneData::findEntity(std::string_view entityId) const {
    const auto index = indexOf(entityId);
    // Tests presence, so position 0 counts as found. The scene's entity list keeps ownership of
    // the result.
    return index ? entities[*index].get() : nullptr;
}

} // namespace zantu
