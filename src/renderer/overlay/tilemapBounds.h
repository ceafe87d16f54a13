#pragma once

#include "renderer/overlay/spriteAlphaMask.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/vector2.h"

namespace zantu::gfx {

/// The box of a tilemap's painted cells (enabled layers with opacity above 0) in local units, each corner
/// multiplied by `scale` and re-ordered so left <= right and top <= bottom; the whole map when nothing is
/// painted. A map whose selection box hugs its painted area.
LocalBounds tilemapSelectionBounds(const TilemapComponent& tilemap, Vector2 scale);

/// Whether a visible tile lies at a local point (before scale): gaps between painted tiles do not count, so
/// a click there selects what is behind the map.
bool tilemapHasVisibleTileAt(const TilemapComponent& tilemap, Vector2 scale, Vector2 localPoint);

} // namespace zantu::gfx
