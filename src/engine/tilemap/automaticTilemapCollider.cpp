/*
 * Decides from an entity's component list whether its colliding tile layers still lack a collider,
 * and returns a copy of the list with a default one added when they do.
 */
#include "engine/tilemap/automaticTilemapCollider.h"

#include "shared/types/components/colliders.h"
#include "shared/types/components/tilemap.h"

#include <algorithm>

namespace zantu {

bool needsAutomaticTilemapCollider(const std::vector<ComponentPtr>& components) {
    const TilemapComponent* tilemap = nullptr;
    for (const ComponentPtr& component : components) {
        // An existing collider wins wherever it stands in the list, so the loop keeps going after
        // a tilemap is found.
        if (componentAs<TilemapCollider2DComponent>(component.get()) != nullptr) {
            return false;
        }
        // Only the first tilemap in the list is kept; the layers of a later one are not examined.
        if (tilemap == nullptr) {
            tilemap = componentAs<TilemapComponent>(component.get());
        }
    }
    return tilemap != nullptr && std::any_of(tilemap->layers.begin(), tilemap->layers.end(),
                                             [](const TilemapLayer& layer) { return layer.collision; });
}

std::vector<ComponentPtr> withAutomaticTilemapCollider(const std::vector<ComponentPtr>& components) {
    std::vector<ComponentPtr> result = components;
    if (needsAutomaticTilemapCollider(components)) {
        result.push_back(createTilemapCollider2D());
    }
    return result;
}

} // namespace zantu
