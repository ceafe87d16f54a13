/*
 * Completes component lists by adding the tilemap collider that depends on an entity's other
 * components. The Json form first reads each stored record, then takes the same path as a list
 * already read.
 */
#include "engine/components/completeComponents.h"

#include "engine/tilemap/automaticTilemapCollider.h"
#include "shared/utils/json.h"

namespace zantu {

std::vector<ComponentPtr> completeComponents(const Json& storedComponents) {
    std::vector<ComponentPtr> components;
    // Anything but an array counts as an empty list.
    if (storedComponents.is_array()) {
        components.reserve(storedComponents.size() + 1);
        for (const Json& stored : storedComponents) {
            components.push_back(readComponent(stored));
        }
    }
    return completeEntityComponents(components);
}

std::vector<ComponentPtr> completeEntityComponents(const std::vector<ComponentPtr>& components) {
    return withAutomaticTilemapCollider(components);
}

EntityPtr completeEntityComponents(const EntityPtr& entity) {
    if (!entity || !needsAutomaticTilemapCollider(entity->components)) {
        return entity;
    }
    // The change goes into a copy, so other holders of this entity keep seeing the old component
    // list.
    auto copy = std::make_shared<EntityData>(*entity);
    copy->components = withAutomaticTilemapCollider(copy->components);
    return copy;
}

} // namespace zantu
