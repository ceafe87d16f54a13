#pragma once

#include "shared/types/components/component.h"
#include "shared/types/vector2.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zantu {

/// Four-neighbour autotile rules of a tilemap layer: one tile index for each neighbour mask 0..15
/// (north = 1, east = 2, south = 4, west = 8). How masks are evaluated belongs to the runtime.
struct TilemapAutotile : RecordBase {
    bool enabled = false;
    int baseTile = 0;
    /// Exactly 16 entries once completed; make rules with createAutotileRules.
    std::vector<int> ruleTiles;
};
ZANTU_DECLARE_RECORD(TilemapAutotile);

/// One layer of tiles; layers are drawn in list order, later ones over earlier ones.
struct TilemapLayer : RecordBase {
    std::string id;
    std::string name;
    /// Disabled layers are not drawn and never collide.
    bool enabled = true;
    /// The layer takes part in tilemap collision.
    bool collision = false;
    double opacity = 1;
    /// Overrides the tilemap's tileset for this layer; none uses the tilemap's.
    Nullable<std::string> tilesetAssetId;
    TilemapAutotile autotile;
    /// Columns x rows tile indices in row-major order (index = row x columns + column); -1 is an empty
    /// cell, 0 and above index the tileset.
    std::vector<int> tiles;
};
ZANTU_DECLARE_RECORD(TilemapLayer);

/// A grid of tiles in one or more layers; the map's top-left corner is the entity's origin.
struct TilemapComponent final : ComponentOf<TilemapComponent> {
    /// Draw order among world objects.
    double sortingLayer = 0;
    /// World size of one cell in pixels.
    Vector2 tileSize{32, 32};
    int columns = 20;
    int rows = 12;
    /// Default tileset image for all layers; none draws procedural tiles.
    Nullable<std::string> tilesetAssetId;
    /// Tile columns used to cut a tileset image that has no slicing of its own.
    int tilesetColumns = 8;
    /// The layer painting writes to.
    std::string activeLayerId;
    std::vector<TilemapLayer> layers;
};

ZANTU_DECLARE_COMPONENT(TilemapComponent);

/// The largest number of cells one layer may hold; map sizes are cut down to stay within it (64 MiB of
/// tile indices per layer), so a damaged or mistyped size cannot exhaust memory.
inline constexpr long long kMaxTilemapCells = 16LL * 1024 * 1024;

/// Makes a map size whole numbers (nearest integer) of at least 1 whose product stays within
/// kMaxTilemapCells (the row count gives way first). Non-finite values count as 1.
std::pair<int, int> normalizeTilemapSize(double columns, double rows);

/// Autotile rules: baseTile = max(0, floor(base)), ruleTiles = baseTile + 0 ... baseTile + 15.
TilemapAutotile createAutotileRules(double baseTile = 0, bool enabled = false);

/// A new layer with a fresh `tile_layer` id: enabled, no collision, opacity 1, no own tileset, default
/// autotile rules (disabled), every cell empty.
TilemapLayer createTilemapLayer(std::string name, int columns, int rows);

/// A default tilemap of the given size with one empty "Base" layer, which is the active layer.
std::shared_ptr<TilemapComponent> createTilemap(double columns = 20, double rows = 12, Vector2 tileSize = {32, 32});

} // namespace zantu
