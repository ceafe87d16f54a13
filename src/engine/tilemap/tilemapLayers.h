#pragma once

#include "shared/types/components/tilemap.h"

#include <memory>
#include <string_view>

namespace zantu {

/// The layer with this id, or null.
const TilemapLayer* findTilemapLayer(const TilemapComponent& tilemap, std::string_view layerId);

/// The layer painting writes to (named by `activeLayerId`), or null when it names none.
const TilemapLayer* activeTilemapLayer(const TilemapComponent& tilemap);

/// The tile index at a cell: -1 for an empty cell, a cell outside the map, or a cell the layer's list
/// does not reach (a stored list may be shorter than the map).
int tileAt(const TilemapComponent& tilemap, const TilemapLayer& layer, int column, int row);

/// A copy of the tilemap with a new empty layer appended and made active: named "Layer {n}" where n is
/// the new layer count, enabled, no collision, opacity 1, no own tileset, default (disabled) autotile
/// rules, every cell empty.
std::shared_ptr<TilemapComponent> addTilemapLayer(const TilemapComponent& tilemap);

/// A copy of the tilemap resized to new column and row counts (whole numbers of at least 1, see
/// normalizeTilemapSize). Every layer gets a new grid of empty cells into which the old cells are copied
/// at the same column and row wherever both grids have that cell: the top-left corner stays fixed and
/// cells outside the new grid are dropped. Nothing else changes.
std::shared_ptr<TilemapComponent> resizeTilemap(const TilemapComponent& tilemap, double columns, double rows);

} // namespace zantu
