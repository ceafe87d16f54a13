/*
 * Looks up layers and cells of a tilemap and produces edited copies of it. Cells are stored row by
 * row, so the column count is needed to find one. Adding a layer or resizing works on a clone and
 * leaves the tilemap passed in untouched.
 */
#include "engine/tilemap/tilemapLayers.h"

#include <algorithm>
#include <string>

namespace zantu {

const TilemapLayer* findTilemapLayer(const TilemapComponent& tilemap, std::string_view layerId) {
    const auto found = std::find_if(tilemap.layers.begin(), tilemap.layers.end(),
                                    [&](const TilemapLayer& layer) { return layer.id == layerId; });
    // The pointer refers into the tilemap's own layer list, so it must not be used after that list
    // changes or is destroyed. When ids repeat, the first match is returned.
    return found == tilemap.layers.end() ? nullptr : &*found;
}

const TilemapLayer* activeTilemapLayer(const TilemapComponent& tilemap) {
    return findTilemapLayer(tilemap, tilemap.activeLayerId);
}

int tileAt(const TilemapComponent& tilemap, const TilemapLayer& layer, int column, int row) {
    if (column < 0 || row < 0 || column >= tilemap.columns || row >= tilemap.rows) {
        return -1;
    }
    const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(tilemap.columns) +
                              static_cast<std::size_t>(column);
    return index < layer.tiles.size() ? layer.tiles[index] : -1;
}

std::shared_ptr<TilemapComponent> addTilemapLayer(const TilemapComponent& tilemap) {
    auto copy = std::static_pointer_cast<TilemapComponent>(tilemap.clone());
    // The number comes from the layer count alone: two layers give "Layer 3", even if a layer
    // already has that name.
    const std::string name = "Layer " + std::to_string(copy->layers.size() + 1);
    copy->layers.push_back(createTilemapLayer(name, copy->columns, copy->rows));
    copy->activeLayerId = copy->layers.back().id;
    return copy;
}

std::shared_ptr<TilemapComponent> resizeTilemap(const TilemapComponent& tilemap, double columns, double rows) {
    const auto [newColumns, newRows] = normalizeTilemapSize(columns, rows);
    auto copy = std::static_pointer_cast<TilemapComponent>(tilemap.clone());
    // A negative stored size counts as zero, so nothing is copied from it.
    const int keptColumns = std::min(newColumns, std::max(tilemap.columns, 0));
    const int keptRows = std::min(newRows, std::max(tilemap.rows, 0));
    for (TilemapLayer& layer : copy->layers) {
        std::vector<int> tiles(static_cast<std::size_t>(newColumns) * static_cast<std::size_t>(newRows), -1);
        for (int row = 0; row < keptRows; ++row) {
            for (int column = 0; column < keptColumns; ++column) {
                // The old and new indices differ because the row width changes: going from 3 to 2
                // columns, column 1 of row 1 moves from index 4 to index 3. The read uses the
                // original tilemap's width, and the layer's old list must stay in place until the
                // loops end.
                tiles[static_cast<std::size_t>(row) * static_cast<std::size_t>(newColumns) +
                      static_cast<std::size_t>(column)] = tileAt(tilemap, layer, column, row);
            }
        }
        layer.tiles = std::move(tiles);
    }
    copy->columns = newColumns;
    copy->rows = newRows;
    return copy;
}

} // namespace zantu
