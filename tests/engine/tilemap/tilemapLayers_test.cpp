/*
 * Checks resizing a tile map, adding layers and looking up cells, on maps small enough to work out
 * by hand. Resizing and adding hand back a new map, so the tests also look at the map they passed
 * in and expect it unchanged. Tiles sit in one flat row-major list per layer, where -1 is an empty
 * cell and also the answer for a cell outside the grid or past the end of a short list.
 */
#include "engine/tilemap/tilemapLayers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zantu {
namespace {

// A map whose cell (c, r) holds 10 * r + c.
std::shared_ptr<TilemapComponent> numberedMap(int columns, int rows) {
    auto tilemap = createTilemap(columns, rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // In a 3-column map, cell (2, 1) lands at index 1 * 3 + 2 = 5 and holds 12. Values
            // stay distinct for up to 10 columns.
            tilemap->layers[0].tiles[static_cast<std::size_t>(row * columns + column)] = 10 * row + column;
        }
    }
    return tilemap;
}

TEST(TilemapResize, KeepsTheTopLeftCornerAndFillsNewCellsWithEmpty) {
    struct Case {
        double columns;
        double rows;
        int expectedColumns;
        int expectedRows;
        std::vector<int> tiles;
    };
    // Going from 3 x 2 to 2 x 3 shifts cells in the flat list: 10 moves from index 3 to index 2.
    // Fractions go to the nearest whole number, and sizes below 1 become 1.
    const Case cases[] = {
        {2, 3, 2, 3, {0, 1, 10, 11, -1, -1}},
        {4, 2, 4, 2, {0, 1, 2, -1, 10, 11, 12, -1}},
        {1, 1, 1, 1, {0}},
        {2.4, 1.6, 2, 2, {0, 1, 10, 11}},
        {0, -5, 1, 1, {0}},
        {3, 2, 3, 2, {0, 1, 2, 10, 11, 12}},
    };
    const auto original = numberedMap(3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        const auto resized = resizeTilemap(*original, c.columns, c.rows);
        EXPECT_EQ(resized->columns, c.expectedColumns);
        EXPECT_EQ(resized->rows, c.expectedRows);
        EXPECT_EQ(resized->layers[0].tiles, c.tiles);
        EXPECT_EQ(resized->activeLayerId, original->activeLayerId);
    }
    EXPECT_EQ(original->columns, 3);
    EXPECT_EQ(original->layers[0].tiles.size(), 6u);
}

TEST(TilemapResize, ResizesEveryLayerAndToleratesShortStoredLists) {
    auto tilemap = std::static_pointer_cast<TilemapComponent>(numberedMap(3, 2)->clone());
    tilemap->layers.push_back(createTilemapLayer("Short", 1, 1));
    // One stored tile for a six-cell map: the absent cells must read as empty, not past the end of
    // the list.
    tilemap->layers[1].tiles = {7};
    const auto resized = resizeTilemap(*tilemap, 2, 2);
    EXPECT_EQ(resized->layers[0].tiles, (std::vector<int>{0, 1, 10, 11}));
    EXPECT_EQ(resized->layers[1].tiles, (std::vector<int>{7, -1, -1, -1}));
}

TEST(TilemapResize, SizesAreBoundedSoThatNoGridExhaustsMemory) {
    const auto tilemap = createTilemap(1, 1);
    const auto huge = resizeTilemap(*tilemap, 1e12, 1e12);
    EXPECT_LE(static_cast<long long>(huge->columns) * huge->rows, kMaxTilemapCells);
    EXPECT_EQ(static_cast<long long>(huge->layers[0].tiles.size()),
              static_cast<long long>(huge->columns) * huge->rows);
    // NaN compares false with both bounds, so an ordinary clamp would let it through; it must end
    // as 1.
    EXPECT_EQ(normalizeTilemapSize(std::nan(""), 3), (std::pair<int, int>{1, 3}));
}

TEST(TilemapLayers, AddedLayersAreNumberedEmptyAndActive) {
    const auto tilemap = createTilemap(3, 2);
    const auto two = addTilemapLayer(*tilemap);
    const auto three = addTilemapLayer(*two);
    ASSERT_EQ(three->layers.size(), 3u);
    EXPECT_EQ(three->layers[0].name, "Base");
    EXPECT_EQ(three->layers[1].name, "Layer 2");
    EXPECT_EQ(three->layers[2].name, "Layer 3");
    const TilemapLayer& added = three->layers[2];
    EXPECT_EQ(three->activeLayerId, added.id);
    // A search that starts at position 0 can match only there, so 0 means the id begins with the
    // prefix.
    EXPECT_EQ(added.id.rfind("tile_layer_", 0), 0u);
    EXPECT_NE(added.id, three->layers[1].id);
    EXPECT_TRUE(added.enabled);
    EXPECT_FALSE(added.collision);
    EXPECT_EQ(added.opacity, 1);
    EXPECT_FALSE(added.tilesetAssetId.has_value());
    EXPECT_FALSE(added.autotile.enabled);
    EXPECT_EQ(added.autotile.ruleTiles.size(), 16u);
    EXPECT_EQ(added.tiles, std::vector<int>(6, -1));
    EXPECT_EQ(activeTilemapLayer(*three), &three->layers[2]);
    EXPECT_EQ(tilemap->layers.size(), 1u);
}

TEST(TilemapLayers, CellsOutsideTheMapOrTheStoredListAreEmpty) {
    const auto tilemap = numberedMap(3, 2);
    const TilemapLayer& layer = tilemap->layers[0];
    EXPECT_EQ(tileAt(*tilemap, layer, 2, 1), 12);
    EXPECT_EQ(tileAt(*tilemap, layer, 3, 0), -1);
    EXPECT_EQ(tileAt(*tilemap, layer, 0, 2), -1);
    EXPECT_EQ(tileAt(*tilemap, layer, -1, 0), -1);
    TilemapLayer shortLayer = layer;
    shortLayer.tiles.resize(2);
    // Index 2 is inside the grid but past a list of two.
    EXPECT_EQ(tileAt(*tilemap, shortLayer, 2, 0), -1);
    EXPECT_EQ(findTilemapLayer(*tilemap, "nope"), nullptr);
}

} // namespace
} // namespace zantu
