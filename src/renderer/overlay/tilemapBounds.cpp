/*
 * Works out which cells of a tilemap are painted, once as a box around them all and once for a
 * single point. Both walks treat a layer's tiles as one row-by-row list with negative values for
 * empty cells, and both skip the same hidden layers, so the box and the hit test agree on what is
 * visible.
 */
#include "renderer/overlay/tilemapBounds.h"

#include <algorithm>
#include <cmath>

namespace zantu::gfx {
namespace {

bool visibleLayer(const TilemapLayer& layer) {
    return layer.enabled && layer.opacity > 0;
}

// A negative scale swaps the corners, hence the re-ordering: 2 to 5 at scale -1 becomes -5 to -2.
LocalBounds scaledBox(double left, double top, double right, double bottom, Vector2 scale) {
    const double x1 = left * scale.x, x2 = right * scale.x;
    const double y1 = top * scale.y, y2 = bottom * scale.y;
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

} // namespace

LocalBounds tilemapSelectionBounds(const TilemapComponent& tilemap, Vector2 scale) {
    // Negative counts become 0 before the cast to an unsigned size. With no columns there are no
    // cells, so the division by columns below is not reached.
    const int columns = std::max(0, tilemap.columns);
    const int rows = std::max(0, tilemap.rows);
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    int left = columns, top = rows, right = -1, bottom = -1;
    for (const TilemapLayer& layer : tilemap.layers) {
        if (!visibleLayer(layer))
            continue;
        // A layer with fewer tiles than cells counts as empty past its end; surplus tiles are
        // ignored.
        const std::size_t count = std::min(cells, layer.tiles.size());
        for (std::size_t index = 0; index < count; ++index) {
            if (layer.tiles[index] < 0)
                continue;
            // In a map of 5 columns, index 7 is column 2 of row 1.
            const int column = static_cast<int>(index % columns);
            const int row = static_cast<int>(index / columns);
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    const double tileWidth = tilemap.tileSize.x;
    const double tileHeight = tilemap.tileSize.y;
    if (right < 0)
        return scaledBox(0, 0, columns * tileWidth, rows * tileHeight, scale);
    // The + 1 reaches the far edge of the last cell: columns 1 to 3 at tile width 16 span 16 to
    // 64.
    return scaledBox(left * tileWidth, top * tileHeight, (right + 1) * tileWidth, (bottom + 1) * tileHeight, scale);
}

bool tilemapHasVisibleTileAt(const TilemapComponent& tilemap, Vector2 scale, Vector2 localPoint) {
    constexpr double kTiny = 0.000001;
    if (std::abs(scale.x) <= kTiny || std::abs(scale.y) <= kTiny)
        return false;
    if (tilemap.tileSize.x <= 0 || tilemap.tileSize.y <= 0)
        return false;
    // Floor, not truncation, keeps -0.5 out of cell 0. For example x = 40 at scale 2 and tile
    // width 16 gives 1.25, so column 1.
    const double column = std::floor(localPoint.x / scale.x / tilemap.tileSize.x);
    const double row = std::floor(localPoint.y / scale.y / tilemap.tileSize.y);
    // Checked while still floating point, so NaN and huge values are refused before the casts to
    // an index.
    if (!(column >= 0 && row >= 0 && column < tilemap.columns && row < tilemap.rows))
        return false;
    const std::size_t index =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(tilemap.columns) + static_cast<std::size_t>(column);
    for (const TilemapLayer& layer : tilemap.layers) {
        if (visibleLayer(layer) && index < layer.tiles.size() && layer.tiles[index] >= 0)
            return true;
    }
    return false;
}

} // namespace zantu::gfx
