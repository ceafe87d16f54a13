#pragma once

#include "shared/types/components/component.h"

#include <vector>

namespace zantu {

/// Whether an entity's components need the automatic tilemap collider: a Tilemap with at least one layer
/// whose `collision` flag is set, and no TilemapCollider2D yet.
bool needsAutomaticTilemapCollider(const std::vector<ComponentPtr>& components);

/// The components with a default TilemapCollider2D appended when they need one (see above); otherwise the
/// same list.
std::vector<ComponentPtr> withAutomaticTilemapCollider(const std::vector<ComponentPtr>& components);

} // namespace zantu
