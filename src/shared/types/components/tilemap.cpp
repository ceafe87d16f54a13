/*
 * Describes tilemaps, their layers and their autotile rules to the component system, builds new
 * maps, and completes maps read from stored JSON. Completion runs after the fields have been read:
 * it repairs the layer list, adds a base layer where one is due, picks the active layer and fills
 * in the rule tiles. New maps and completed ones share the same size limits and layer factory, so
 * a generated layer starts with one cell for each grid position.
 */
#include "shared/types/components/tilemap.h"

#include "shared/types/components/component_io.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zantu {

ZANTU_DEFINE_RECORD(TilemapAutotile, "TilemapAutotile",
                    field("enabled", &TilemapAutotile::enabled),
                    field("baseTile", &TilemapAutotile::baseTile, {.label = "Base", .min = 0, .integer = true}),
                    field("ruleTiles", &TilemapAutotile::ruleTiles, {.min = 0, .integer = true}))

ZANTU_DEFINE_RECORD(TilemapLayer, "TilemapLayer",
                    field("id", &TilemapLayer::id),
                    field("name", &TilemapLayer::name),
                    field("enabled", &TilemapLayer::enabled),
                    field("collision", &TilemapLayer::collision),
                    field("opacity", &TilemapLayer::opacity, {.min = 0, .max = 1, .step = 0.1}),
                    field("tilesetAssetId", &TilemapLayer::tilesetAssetId, {.label = "Tileset"}),
                    field("autotile", &TilemapLayer::autotile),
                    field("tiles", &TilemapLayer::tiles))

namespace {

// A stored cell that is not a number counts as empty, so one damaged cell does not cost the layer.
std::vector<int> readTilesLeniently(const Json& list) {
    std::vector<int> tiles;
    tiles.reserve(list.size());
    for (const Json& cell : list) {
        const double value = cell.is_number() ? cell.get<double>() : -1.0;
        // NaN passes through std::clamp unchanged, and converting it to int is undefined, so
        // non-finite values are sorted out before the cast.
        if (!std::isfinite(value)) {
            tiles.push_back(-1);
        } else {
            const double whole = std::floor(value);
            // Clamping happens on the double because an out-of-range conversion to int is
            // undefined. A stored 3.7 becomes 3, -5 becomes -1, and 1e12 becomes the largest int.
            tiles.push_back(static_cast<int>(std::clamp(whole, -1.0, double(std::numeric_limits<int>::max()))));
        }
    }
    return tiles;
}

// Stored layers as read one by one: an entry that is not an object is skipped, and a layer whose stored
// cells the list codec refused (one damaged cell refuses them all) takes them leniently.
void repairLayers(const Json& list, std::vector<TilemapLayer>& layers) {
    if (!allObjects(list)) {
        layers = readEachObject<TilemapLayer>(list);
    }
    // The index counts objects only, matching a list that was re-read without its other entries.
    // For a stored list of object, 5, object, the third entry therefore pairs with layers[1].
    std::size_t index = 0;
    for (const Json& entry : list) {
        if (!entry.is_object() || index >= layers.size()) {
            continue;
        }
        TilemapLayer& layer = layers[index++];
        // A difference in length is the sign that the cells were not taken over; layers whose
        // count matches keep what was read.
        if (const Json* tiles = storedArray(entry, "tiles"); tiles != nullptr && layer.tiles.size() != tiles->size()) {
            layer.tiles = readTilesLeniently(*tiles);
        }
    }
}

// Completion of a stored tilemap: the layer list (or a "Base" layer made from the flat `tiles` array of
// older documents, or the default layer), the active layer, and 16 rule tiles on every layer.
void completeTilemap(const Json& stored, Component& record) {
    // The cast is unchecked and relies on this function being hooked up only through the tilemap's
    // own options.
    auto& tilemap = static_cast<TilemapComponent&>(record);
    const Json* storedLayers = storedArray(stored, "layers");
    if (storedLayers != nullptr) {
        repairLayers(*storedLayers, tilemap.layers);
    }
    if (tilemap.layers.empty()) {
        const Json* legacyTiles = storedArray(stored, "tiles");
        // A stored layer list that is empty, with no flat tiles beside it, stays empty; the
        // default layer is added only when no layer list was found.
        if (legacyTiles != nullptr || storedLayers == nullptr) {
            const auto [columns, rows] = normalizeTilemapSize(tilemap.columns, tilemap.rows);
            TilemapLayer base = createTilemapLayer("Base", columns, rows);
            if (legacyTiles != nullptr) {
                base.tiles = readTilesLeniently(*legacyTiles);
            }
            tilemap.layers.push_back(std::move(base));
        }
    }
    // The factory makes its one layer the active one; a stored map that names none gets its first layer.
    if (storedString(stored, "activeLayerId") == nullptr) {
        tilemap.activeLayerId = tilemap.layers.empty() ? std::string() : tilemap.layers.front().id;
    }
    for (TilemapLayer& layer : tilemap.layers) {
        TilemapAutotile& rules = layer.autotile;
        // A list of exactly 16 is kept as it is. Any other length is rebuilt in full, existing
        // entries included: base tile 8 gives 8 to 23.
        if (rules.ruleTiles.size() != 16) {
            rules.ruleTiles.resize(16);
            for (int mask = 0; mask < 16; ++mask) {
                rules.ruleTiles[static_cast<std::size_t>(mask)] = rules.baseTile + mask;
            }
        }
    }
}

} // namespace

// This hook is what connects completeTilemap to loading; without it, stored maps would skip the
// repairs above.
constexpr ComponentOptions kTilemapOptions{
    .title = "Tilemap",
    .category = "Gameplay & World",
    .keywords = "gameplay world tilemap tiles grid map navigation autotile",
    .complete = &completeTilemap,
};

ZANTU_DEFINE_COMPONENT(TilemapComponent, "Tilemap", kTilemapOptions,
                       field("tilesetAssetId", &TilemapComponent::tilesetAssetId, {.label = "Tileset"}),
                       field("columns", &TilemapComponent::columns, {.min = 1, .integer = true}),
                       field("rows", &TilemapComponent::rows, {.min = 1, .integer = true}),
                       field("tileSize", &TilemapComponent::tileSize, {.offeredMin = 1}),
                       field("tilesetColumns", &TilemapComponent::tilesetColumns,
                             {.label = "Tileset cols", .min = 1, .integer = true}),
                       field("sortingLayer", &TilemapComponent::sortingLayer, {.label = "Sort layer"}),
                       field("activeLayerId", &TilemapComponent::activeLayerId),
                       field("layers", &TilemapComponent::layers))

std::pair<int, int> normalizeTilemapSize(double columns, double rows) {
    const auto whole = [](double value, long long limit) {
        if (!std::isfinite(value)) {
            return 1LL;
        }
        // The inner clamp keeps the value within what llround can return, and the outer one lifts
        // results below 1. So 2.5 becomes 3, and both 0.2 and -7 become 1.
        return std::clamp(static_cast<long long>(std::llround(std::clamp(value, -1.0, double(limit)))), 1LL, limit);
    };
    const long long wholeColumns = whole(columns, kMaxTilemapCells);
    // Columns must be settled first, since the row limit is what remains of the cell budget; being
    // at least 1, they cannot cause a division by zero. A request for 10000 x 5000 gives 16777216
    // / 10000 = 1677 rows.
    const long long wholeRows = whole(rows, kMaxTilemapCells / wholeColumns);
    return {static_cast<int>(wholeColumns), static_cast<int>(wholeRows)};
}

TilemapAutotile createAutotileRules(double baseTile, bool enabled) {
    TilemapAutotile rules;
    rules.enabled = enabled;
    const double base = std::isfinite(baseTile) ? std::floor(baseTile) : 0.0;
    // The upper bound leaves room for the largest mask, so baseTile + 15 still fits an int. A base
    // of 4.9 gives tiles 4 to 19, and -3 gives 0 to 15.
    rules.baseTile = static_cast<int>(std::clamp(base, 0.0, double(std::numeric_limits<int>::max() - 15)));
    rules.ruleTiles.resize(16);
    for (int mask = 0; mask < 16; ++mask) {
        rules.ruleTiles[static_cast<std::size_t>(mask)] = rules.baseTile + mask;
    }
    return rules;
}

TilemapLayer createTilemapLayer(std::string name, int columns, int rows) {
    const auto [safeColumns, safeRows] = normalizeTilemapSize(columns, rows);
    TilemapLayer layer;
    layer.id = createId("tile_layer");
    layer.name = std::move(name);
    layer.autotile = createAutotileRules();
    // Both factors are widened before multiplying. Sizes that createTilemap has already normalised
    // pass through the second normalisation unchanged.
    layer.tiles.assign(static_cast<std::size_t>(safeColumns) * static_cast<std::size_t>(safeRows), -1);
    return layer;
}

std::shared_ptr<TilemapComponent> createTilemap(double columns, double rows, Vector2 tileSize) {
    const auto [safeColumns, safeRows] = normalizeTilemapSize(columns, rows);
    auto tilemap = std::make_shared<TilemapComponent>();
    tilemap->columns = safeColumns;
    tilemap->rows = safeRows;
    tilemap->tileSize = tileSize;
    tilemap->layers.push_back(createTilemapLayer("Base", safeColumns, safeRows));
    // The layer must be in the list before this line, as front() on an empty vector is undefined.
    // The id is generated inside createTilemapLayer, so it is read back from there.
    tilemap->activeLayerId = tilemap->layers.front().id;
    return tilemap;
}

} // namespace zantu
