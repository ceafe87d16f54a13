#pragma once

#include "shared/types/components/component.h"
#include "shared/types/scene.h"

#include <vector>

namespace zantu {

// Component completion on load. Each stored component is completed as it is read (readComponent: the
// factory defaults for its stored arguments, overlaid with every stored field, fresh ids where a
// collider or script has none, older tilemap forms rebuilt). What is left depends on the entity's other
// components, and is done here: an entity whose Tilemap has a collision layer gains a default
// TilemapCollider2D when it has none.

/// Reads and completes an entity's stored component list (entries of unknown types are kept whole).
std::vector<ComponentPtr> completeComponents(const Json& storedComponents);

/// Completes an entity's components that were already read.
std::vector<ComponentPtr> completeEntityComponents(const std::vector<ComponentPtr>& components);

/// The entity with its components completed; the same pointer when nothing had to change.
EntityPtr completeEntityComponents(const EntityPtr& entity);

} // namespace zantu
