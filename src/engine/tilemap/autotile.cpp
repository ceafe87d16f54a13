/*
 * Picks tile indices from a cell's surroundings. Each occupied cell gets a mask built from its
 * four neighbours, and that mask indexes the rule table. Both steps read the input grid, while the
 * choices go into a separate result.
 */
#include "engine/tilemap/autotile.h"

#include <cstddef>

namespace zantu {

namespace {

// Cells beyond the edge count as empty, so border tiles get the masks of an exposed side. The
// range check also keeps negative values out of the unsigned index below.
bool occupied(const std::vector<int>& tiles, int columns, int rows, int column, int row) {
    if (column < 0 || row < 0 || column >= columns || row >= rows) {
        return false;
    }
    const auto index =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    // A missing entry of a short list is an empty cell.
    return index < tiles.size() && tiles[index] >= 0;
}

} // namespace

int autotileMask(const std::vector<int>& tiles, int columns, int rows, int column, int row) {
    return (occupied(tiles, columns, rows, column, row - 1) ? 1 : 0) +
           (occupied(tiles, columns, rows, column + 1, row) ? 2 : 0) +
           (occupied(tiles, columns, rows, column, row + 1) ? 4 : 0) +
           (occupied(tiles, columns, rows, column - 1, row) ? 8 : 0);
}

std::vector<int> applyAutotile(const std::vector<int>& tiles, int columns, int rows, const TilemapAutotile& rules) {
    if (!rules.enabled) {
        return tiles;
    }
    std::vector<int> result(tiles.size(), -1);
    for (std::size_t index = 0; index < tiles.size(); ++index) {
        // Testing the column count here also prevents a division by zero below; without columns
        // the whole result stays -1.
        if (tiles[index] < 0 || columns <= 0) {
            continue;
        }
        const int column = static_cast<int>(index % static_cast<std::size_t>(columns));
        const int row = static_cast<int>(index / static_cast<std::size_t>(columns));
        const auto mask = static_cast<std::size_t>(autotileMask(tiles, columns, rows, column, row));
        // With tiles only to the north and east the mask is 1 + 2 = 3, so entry 3 is used; a table
        // of three entries or fewer falls back to the base tile.
        result[index] = mask < rules.ruleTiles.size() ? rules.ruleTiles[mask] : rules.baseTile;
    }
    return result;
}

} // namespace zantu
