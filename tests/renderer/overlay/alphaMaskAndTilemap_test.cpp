// Sprite alpha masks and tilemap hit areas: what lets a click pass through transparent pixels and gaps.
#include "renderer/overlay/spriteAlphaMask.h"
#include "renderer/overlay/tilemapBounds.h"

#include <gtest/gtest.h>

namespace zantu::gfx {
namespace {

/// A 4 × 4 picture whose only opaque pixels are the 2 × 2 block at columns 2..3, rows 0..1.
std::vector<std::uint8_t> topRightBlock() {
    std::vector<std::uint8_t> rgba(4 * 4 * 4, 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 2; x < 4; ++x)
            rgba[(y * 4 + x) * 4 + 3] = 255;
    }
    return rgba;
}

TEST(SpriteAlphaMask, OpaqueBoundsUseTheThreshold) {
    std::vector<std::uint8_t> rgba = topRightBlock();
    rgba[(3 * 4 + 0) * 4 + 3] = 8; // at the threshold: not opaque
    const SpriteAlphaMask mask = createSpriteAlphaMask(rgba, 4, 4);
    ASSERT_TRUE(mask.opaqueBounds);
    EXPECT_EQ(*mask.opaqueBounds, (AlphaBounds{2, 0, 4, 2}));
    EXPECT_FALSE(createSpriteAlphaMask(std::vector<std::uint8_t>(16 * 4, 0), 4, 4).opaqueBounds);
}

TEST(SpriteAlphaMask, HitsFollowFlipsAndStayInsideThePicture) {
    const SpriteAlphaMask mask = createSpriteAlphaMask(topRightBlock(), 4, 4);
    struct Case {
        double u, v;
        bool flipX, flipY, hit;
    };
    const Case cases[] = {
        {0.9, 0.1, false, false, true},  // the opaque corner
        {0.1, 0.1, false, false, false}, // the transparent corner
        {0.1, 0.1, true, false, true},   // mirrored: the opaque block is now on the left
        {0.9, 0.9, false, true, true},   // flipped vertically: the block is at the bottom
        {1.0, 0.0, false, false, true},  // the far edge clamps to the last column
        {1.01, 0.1, false, false, false}, {-0.01, 0.1, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spriteAlphaHit(mask, c.u, c.v, c.flipX, c.flipY), c.hit) << c.u << "," << c.v;
    }
}

TEST(SpriteAlphaMask, LocalBoundsHugTheVisiblePixels) {
    const SpriteAlphaMask mask = createSpriteAlphaMask(topRightBlock(), 4, 4);
    EXPECT_EQ(spriteAlphaLocalBounds(mask, {40, 40}, {0.5, 0.5}, false, false), (LocalBounds{0, -20, 20, 0}));
    EXPECT_EQ(spriteAlphaLocalBounds(mask, {40, 40}, {0.5, 0.5}, true, false), (LocalBounds{-20, -20, 0, 0}));
    EXPECT_FALSE(spriteAlphaLocalBounds(mask, {0, 40}, {0.5, 0.5}, false, false));
}

TilemapComponent middleMap() {
    TilemapComponent map;
    map.columns = 4;
    map.rows = 3;
    map.tileSize = {10, 10};
    TilemapLayer layer;
    layer.tiles.assign(12, -1);
    layer.tiles[1 * 4 + 1] = 0; // column 1, row 1
    layer.tiles[1 * 4 + 2] = 3; // column 2, row 1
    map.layers.push_back(layer);
    return map;
}

TEST(TilemapBounds, SelectionCoversOnlyThePaintedArea) {
    TilemapComponent map = middleMap();
    EXPECT_EQ(tilemapSelectionBounds(map, {1, 1}), (LocalBounds{10, 10, 30, 20}));
    EXPECT_EQ(tilemapSelectionBounds(map, {-2, 1}), (LocalBounds{-60, 10, -20, 20}));
    map.layers[0].opacity = 0; // an invisible layer paints nothing: the whole map
    EXPECT_EQ(tilemapSelectionBounds(map, {1, 1}), (LocalBounds{0, 0, 40, 30}));
}

TEST(TilemapBounds, OnlyPaintedCellsOfVisibleLayersAreHit) {
    TilemapComponent map = middleMap();
    struct Case {
        Vector2 scale;
        Vector2 point;
        bool hit;
    };
    const Case cases[] = {
        {{1, 1}, {15, 15}, true},  // a painted cell
        {{1, 1}, {5, 5}, false},   // a gap
        {{1, 1}, {45, 15}, false}, // outside the map
        {{2, 2}, {30, 30}, true},  // scaled: cell (1, 1)
        {{0, 1}, {15, 15}, false}, // a flat map hits nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tilemapHasVisibleTileAt(map, c.scale, c.point), c.hit) << c.point.x << "," << c.point.y;
    }
    map.layers[0].enabled = false;
    EXPECT_FALSE(tilemapHasVisibleTileAt(map, {1, 1}, {15, 15}));
}

} // namespace
} // namespace zantu::gfx
