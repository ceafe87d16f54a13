/*
 * Turns the tiles of a tilemap into cell rectangles for collision. The layers are chosen first,
 * their tiles are then joined into one row-major grid of solid flags, and a greedy scan covers
 * that grid with rectangles. Nothing is kept between calls, so the result follows from the tilemap
 * and collider passed in.
 */
#include "physics/tilemapCollider.h"

#include <algorithm>
#include <cstddef>

namespace zantu {

// The pointers refer to elements of tilemap.layers, so they hold only while that vector is neither
// destroyed nor resized. Map order is kept, and an id listed twice still adds its layer once.
std::vector<const TilemapLayer*> tilemapCollisionLayers(const TilemapComponent& tilemap,
                                                        const TilemapCollider2DComponent& collider) {
    std::vector<const TilemapLayer*> layers;
    const auto& listed = collider.collisionLayerIds;
    for (const TilemapLayer& layer : tilemap.layers) {
        if (!layer.enabled) {
            continue;
        }
        const bool chosen =
            listed.empty() ? layer.collision : std::find(listed.begin(), listed.end(), layer.id) != listed.end();
        if (chosen) {
            layers.push_back(&layer);
        }
    }
    return layers;
}

std::vector<bool> tilemapSolidCells(const TilemapComponent& tilemap, const TilemapCollider2DComponent& collider) {
    // Negative sizes become 0 before the cast to size_t, which would turn -1 into a huge number.
    const int columns = std::max(tilemap.columns, 0);
    const int rows = std::max(tilemap.rows, 0);
    std::vector<bool> solid(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), false);
    for (const TilemapLayer* layer : tilemapCollisionLayers(tilemap, collider)) {
        // Only the cells the stored list reaches can hold a tile (a list may be shorter than the map).
        const std::size_t reach = std::min(solid.size(), layer->tiles.size());
        for (std::size_t i = 0; i < reach; ++i) {
            // Tile value 0 counts as a tile; only negative values leave the cell empty.
            if (layer->tiles[i] >= 0) {
                solid[i] = true;
            }
        }
    }
    return solid;
}

std::vector<TileCollisionRectangle> mergeTilemapCollisionRectangles(const TilemapComponent& tilemap,
                                                                    const TilemapCollider2DComponent& collider) {
    const int columns = std::max(tilemap.columns, 0);
    const int rows = std::max(tilemap.rows, 0);
    const std::vector<bool> solid = tilemapSolidCells(tilemap, collider);
    std::vector<bool> used(solid.size(), false);
    const auto at = [columns](int column, int row) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    };
    const auto free = [&](int column, int row) { return solid[at(column, row)] && !used[at(column, row)]; };

    std::vector<TileCollisionRectangle> rectangles;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!free(column, row)) {
                continue;
            }
            int width = 1;
            int height = 1;
            if (collider.mergeAdjacent) {
                // With rows 110 and 111 the scan at (0, 0) grows to width 2, then height 2. Cell
                // (2, 1) is left and becomes its own 1 x 1 rectangle.
                while (column + width < columns && free(column + width, row)) {
                    ++width;
                }
                const auto rowBelowFree = [&](int below) {
                    for (int c = column; c < column + width; ++c) {
                        if (!free(c, below)) {
                            return false;
                        }
                    }
                    return true;
                };
                while (row + height < rows && rowBelowFree(row + height)) {
                    ++height;
                }
            }
            // Marking the block as used makes the scan skip its cells later, so no two rectangles
            // overlap.
            for (int r = row; r < row + height; ++r) {
                for (int c = column; c < column + width; ++c) {
                    used[at(c, r)] = true;
                }
            }
            rectangles.push_back({column, row, width, height});
        }
    }
    return rectangles;
}

} // namespace zantu
