#pragma once

#include "shared/types/components/colliders.h"
#include "shared/types/components/tilemap.h"

#include <vector>

namespace zantu {

/// A block of solid tilemap cells: its top-left cell and its size in cells.
struct TileCollisionRectangle {
    int column = 0;
    int row = 0;
    int columns = 1;
    int rows = 1;
    friend bool operator==(const TileCollisionRectangle&, const TileCollisionRectangle&) = default;
};

/// The layers that collide for a collider: the enabled layers listed in its `collisionLayerIds`, or, when
/// that list is empty, the enabled layers whose `collision` flag is set.
std::vector<const TilemapLayer*> tilemapCollisionLayers(const TilemapComponent& tilemap,
                                                        const TilemapCollider2DComponent& collider);

/// One flag per cell (row-major): whether any of the collision layers has a tile there.
std::vector<bool> tilemapSolidCells(const TilemapComponent& tilemap, const TilemapCollider2DComponent& collider);

/// Rectangles covering every solid cell exactly once, scanning rows top to bottom and columns left to right.
/// With `mergeAdjacent` each rectangle grows right as far as the row allows, then down while every cell
/// below it is solid and still free; without it every solid cell is its own 1 x 1 rectangle.
std::vector<TileCollisionRectangle> mergeTilemapCollisionRectangles(const TilemapComponent& tilemap,
                                                                    const TilemapCollider2DComponent& collider);

} // namespace zantu
