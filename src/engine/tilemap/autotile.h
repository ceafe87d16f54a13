#pragma once

#include "shared/types/components/tilemap.h"

#include <vector>

namespace zantu {

/// The four-neighbour mask of a cell: 1 north, 2 east, 4 south, 8 west, for each neighbour inside the map
/// that holds a tile (index 0 or more). Diagonal neighbours do not count.
int autotileMask(const std::vector<int>& tiles, int columns, int rows, int column, int row);

/// The tiles with every occupied cell re-chosen by its neighbour mask (the rules' tile for that mask, or the
/// base tile when the rules have no entry for it); empty cells stay -1. Masks are computed from the tiles
/// passed in, so the order of evaluation does not matter. Disabled rules give an unchanged copy.
std::vector<int> applyAutotile(const std::vector<int>& tiles, int columns, int rows, const TilemapAutotile& rules);

} // namespace zantu
