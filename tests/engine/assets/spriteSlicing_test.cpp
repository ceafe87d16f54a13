/*
 * Checks the ways a picture is cut into frames: by a grid, by finding islands of opaque pixels,
 * and by choosing the tiles of a tilemap's tileset. A typical test builds settings or pixels,
 * calls one slicing function and flattens the result with rectsOf, so that a whole list is
 * compared at once and its order counts as much as its numbers. Pivots and borders are lost in
 * that step and are checked separately. The tileset tests start from a fresh image record and
 * change only the part that selects the branch under test.
 */
#include "engine/assets/AssetLoader.h"
#include "engine/assets/imageDecoding.h"
#include "engine/assets/spriteSlicing.h"

#include "assetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zantu {
namespace {

using assettest::fixtureBytes;
using assettest::fixtureFile;

using Rect = std::array<double, 4>;

// Plain arrays can be compared and printed by the test library without further operators. The
// comparison is exact, which suits the whole-number rectangles used here.
std::vector<Rect> rectsOf(const std::vector<SpriteFrameData>& frames) {
    std::vector<Rect> rects;
    for (const SpriteFrameData& frame : frames) {
        rects.push_back({frame.rect.x, frame.rect.y, frame.rect.width, frame.rect.height});
    }
    return rects;
}

std::vector<Rect> rectsOf(const std::vector<SpriteFrameRect>& frames) {
    std::vector<Rect> rects;
    for (const SpriteFrameRect& rect : frames) {
        rects.push_back({rect.x, rect.y, rect.width, rect.height});
    }
    return rects;
}

// The meaning of a and b depends on the mode: columns and rows for "cell-count", cell width and
// height for any other. The pair not set keeps the defaults of SpriteSliceSettings.
SpriteSliceSettings grid(std::string mode, double a, double b, Vector2 offset = {}, Vector2 padding = {}) {
    SpriteSliceSettings slice;
    slice.mode = std::move(mode);
    // The mode is read from slice because the parameter has already been moved from.
    if (slice.mode == "cell-count") {
        slice.columns = a;
        slice.rows = b;
    } else {
        slice.cellWidth = a;
        slice.cellHeight = b;
    }
    slice.offset = offset;
    slice.padding = padding;
    return slice;
}

TEST(SpriteSlicing, DefaultImportSettings) {
    const SpriteImportSettings settings = defaultSpriteImportSettings();
    EXPECT_EQ(settings.textureType, "sprite");
    EXPECT_EQ(settings.spriteMode, "single");
    EXPECT_EQ(settings.pixelsPerUnit, 100);
    EXPECT_EQ(settings.filterMode, "nearest");
    EXPECT_EQ(settings.wrapMode, "clamp");
    EXPECT_EQ(settings.slice.mode, "cell-size");
    EXPECT_EQ(settings.slice.cellWidth, 32);
    EXPECT_EQ(settings.slice.cellHeight, 32);
    EXPECT_EQ(settings.slice.columns, 1);
    EXPECT_EQ(settings.slice.rows, 1);
    EXPECT_EQ(settings.slice.offset, (Vector2{0, 0}));
    EXPECT_EQ(settings.slice.padding, (Vector2{0, 0}));
}

// In the offset case two columns share 100 - 10 - 2 = 88 pixels, so each is 44 wide and the second
// starts at 10 + 44 + 2 = 56. The single row gets the 64 - 4 = 60 pixels below the offset.
TEST(SpriteSlicing, GridsOverARealSheet) {
    const AssetData sheet = AssetLoader::readFile(fixtureFile("sheet-100x64.png", "image/png"));
    const double w = *sheet.width;
    const double h = *sheet.height;
    // The grids below are worked out by hand for this size, so a changed fixture stops the test
    // here instead of failing each list.
    ASSERT_EQ(w, 100);
    ASSERT_EQ(h, 64);
    // 32 × 32 cells: 3 × 2, the last 4 pixel columns unused.
    EXPECT_EQ(rectsOf(sliceSpriteSheet(w, h, grid("cell-size", 32, 32))),
              (std::vector<Rect>{{0, 0, 32, 32}, {32, 0, 32, 32}, {64, 0, 32, 32},
                                 {0, 32, 32, 32}, {32, 32, 32, 32}, {64, 32, 32, 32}}));
    // Padding 4: floor(104 / 36) = 2 columns and floor(68 / 36) = 1 row.
    EXPECT_EQ(rectsOf(sliceSpriteSheet(w, h, grid("cell-size", 32, 32, {}, {4, 4}))),
              (std::vector<Rect>{{0, 0, 32, 32}, {36, 0, 32, 32}}));
    // 3 × 2 cells: 33 × 32 at x 0, 33, 66.
    EXPECT_EQ(rectsOf(sliceSpriteSheet(w, h, grid("cell-count", 3, 2))),
              (std::vector<Rect>{{0, 0, 33, 32}, {33, 0, 33, 32}, {66, 0, 33, 32},
                                 {0, 32, 33, 32}, {33, 32, 33, 32}, {66, 32, 33, 32}}));
    // An offset narrows the grid; the cells that would stick out are skipped.
    EXPECT_EQ(rectsOf(sliceSpriteSheet(w, h, grid("cell-count", 2, 1, {10, 4}, {2, 0}))),
              (std::vector<Rect>{{10, 4, 44, 60}, {56, 4, 44, 60}}));
    // This grid has 2 × 2 cells. Grid frames get a centred pivot and no border, which the
    // rectangle lists above cannot show.
    for (const SpriteFrameData& frame : sliceSpriteSheet(w, h, grid("cell-size", 50, 32))) {
        EXPECT_EQ(frame.pivot, (Vector2{0.5, 0.5}));
        EXPECT_EQ(frame.border.left + frame.border.top + frame.border.right + frame.border.bottom, 0);
    }
}

TEST(SpriteSlicing, GridsThatCutNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first two rows have usable cell sizes, so the mode alone makes them empty. With 101
    // columns over 100 pixels, floor(100 / 101) leaves a width of 0. The last row would ask for
    // about 1e11 columns and must be refused before frames are made for it.
    const SpriteSliceSettings cases[] = {
        grid("automatic", 32, 32),
        grid("manual", 32, 32),
        grid("cell-size", 0, 32),
        grid("cell-size", -5, 32),
        grid("cell-size", nan, 32),
        grid("cell-size", 200, 32),   // larger than the image: no column fits
        grid("cell-count", 101, 1),   // cells narrower than one pixel
        grid("cell-size", 1e-9, 1e-9), // more cells than any sheet holds
    };
    for (const SpriteSliceSettings& slice : cases) {
        EXPECT_TRUE(sliceSpriteSheet(100, 64, slice).empty()) << slice.mode << " " << slice.cellWidth;
    }
    // Counts below 1 count as 1.
    EXPECT_EQ(sliceSpriteSheet(100, 64, grid("cell-count", 0, -3)).size(), 1u);
}

// A frame is the bounding box of one connected island, and boxes may overlap: {3, 1, 1, 1} lies
// inside {2, 1, 4, 3} yet stays a frame of its own. The pixels at (7, 2) and (0, 3) are neighbours
// in the buffer, at indexes 23 and 24, so a search that ignored the row ends would join them. The
// list is ordered by y, then by x.
TEST(SpriteSlicing, AutomaticSlicingFramesEachOpaqueIsland) {
    const DecodedImage image = decodeImage(fixtureBytes("islands.png"));
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 6);
    // See make_fixtures.py for the picture. Y starts right of X but reaches further left, so it sorts first;
    // D and E touch only across the row break; the pixel of alpha 15 is not opaque, the one of alpha 16 is.
    EXPECT_EQ(rectsOf(detectOpaqueSpriteRegions(image.pixels, image.width, image.height)),
              (std::vector<Rect>{{6, 0, 2, 1},
                                 {0, 1, 2, 2},
                                 {2, 1, 4, 3},
                                 {3, 1, 1, 1},
                                 {7, 2, 1, 1},
                                 {0, 3, 1, 1},
                                 {7, 5, 1, 1}}));
    // A pixel is opaque when its alpha is at least the threshold, so 17 drops the lone pixel of
    // alpha 16 and leaves 6 of the 7 islands.
    EXPECT_EQ(detectOpaqueSpriteRegions(image.pixels, image.width, image.height, 17).size(), 6u);
    EXPECT_EQ(detectOpaqueSpriteRegions(image.pixels, image.width, image.height, 0).size(), 1u)
        << "with threshold 0 every pixel is opaque";
}

TEST(SpriteSlicing, AutomaticSlicingChecksItsBuffer) {
    const std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
    // A side of 0 gives an empty list, not an exception.
    EXPECT_TRUE(detectOpaqueSpriteRegions(pixels, 0, 4).empty());
    // A 5 × 4 picture needs 5 * 4 * 4 = 80 bytes, and the buffer has 64.
    EXPECT_THROW(detectOpaqueSpriteRegions(pixels, 5, 4), std::invalid_argument);
    const auto whole = detectOpaqueSpriteRegions(pixels, 4, 4);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].pivot, (Vector2{0.5, 0.5}));
}

TEST(SpriteSlicing, BoundedDetectionStopsAtItsCapOrWhenAsked) {
    // A noisy picture: every other pixel of every other row is an island of its own (64 × 64 of them).
    constexpr int side = 256;
    std::vector<std::uint8_t> pixels(side * side * 4, 0);
    for (int y = 0; y < side; y += 2) {
        for (int x = 0; x < side; x += 2) {
            // The index is widened before it is multiplied, and + 3 picks the alpha byte of the
            // four. Pixel (2, 0) sets byte 11. Colour stays 0, since only alpha decides what is
            // opaque.
            pixels[(static_cast<std::size_t>(y) * side + x) * 4 + 3] = 255;
        }
    }
    // Steps of 2 over 256 pixels give 128 islands per row and 128 such rows. Empty options set no
    // cap and no progress callback.
    const OpaqueRegionResult unbounded = detectOpaqueSpriteRegions(pixels, side, side, 16, {});
    EXPECT_EQ(unbounded.frames.size(), 128u * 128u);
    EXPECT_FALSE(unbounded.capped);

    // Reaching the cap is not an error: the first 100 regions are returned and the flag tells the
    // caller that the list is incomplete.
    const OpaqueRegionResult capped = detectOpaqueSpriteRegions(pixels, side, side, 16, {.maxRegions = 100});
    EXPECT_TRUE(capped.capped);
    ASSERT_EQ(capped.frames.size(), 100u);
    EXPECT_EQ(rectsOf({capped.frames.front()}), (std::vector<Rect>{{0, 0, 1, 1}}));

    std::vector<double> told;
    const OpaqueRegionResult stopped = detectOpaqueSpriteRegions(
        pixels, side, side, 16, {.progress = [&told](double done) {
            told.push_back(done);
            // Returning false asks for a stop. The reports 0 and 0.25 let the scan go on, and 0.5
            // is not below 0.5, so it ends there.
            return done < 0.5;
        }});
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.capped);
    // Stopped at the first report past half way: the rows above it were all scanned.
    EXPECT_EQ(told, (std::vector<double>{0, 0.25, 0.5}));
    // Half of the 256 rows were scanned, and every second one of those 128 holds 128 islands.
    // Regions found before the stop are kept.
    EXPECT_EQ(stopped.frames.size(), 128u * 64u);
}

TEST(SpriteSlicing, PivotPresets) {
    // Pivots are fractions of the frame with y growing downwards, so "top" is y 0. Names are
    // case-sensitive: "Top" and the empty name fall back to the centre.
    const std::pair<const char*, Vector2> cases[] = {
        {"center", {0.5, 0.5}}, {"top", {0.5, 0}},        {"bottom", {0.5, 1}},     {"left", {0, 0.5}},
        {"right", {1, 0.5}},    {"top-left", {0, 0}},     {"top-right", {1, 0}},    {"bottom-left", {0, 1}},
        {"bottom-right", {1, 1}}, {"Top", {0.5, 0.5}},    {"", {0.5, 0.5}},
    };
    for (const auto& [name, pivot] : cases) {
        EXPECT_EQ(pivotPreset(name), pivot) << name;
    }
}

TEST(SpriteSlicing, ImportSettingsAreBroughtIntoRange) {
    // Finite values below the minimum rise to it, and a fractional count loses its fraction, so
    // 2.7 columns become 2. Values that are not finite get a default: the infinite cell height
    // becomes 32 and the NaN padding 0.
    SpriteImportSettings settings;
    settings.pixelsPerUnit = 0;
    settings.slice.cellWidth = 0.5;
    settings.slice.cellHeight = std::numeric_limits<double>::infinity();
    settings.slice.columns = 2.7;
    settings.slice.rows = -1;
    settings.slice.offset = {-3, 4};
    settings.slice.padding = {2, std::numeric_limits<double>::quiet_NaN()};
    const SpriteImportSettings clamped = clampSpriteImportSettings(settings);
    EXPECT_EQ(clamped.pixelsPerUnit, 1);
    EXPECT_EQ(clamped.slice.cellWidth, 1);
    EXPECT_EQ(clamped.slice.cellHeight, 32);
    EXPECT_EQ(clamped.slice.columns, 2);
    EXPECT_EQ(clamped.slice.rows, 1);
    EXPECT_EQ(clamped.slice.offset, (Vector2{0, 4}));
    EXPECT_EQ(clamped.slice.padding, (Vector2{2, 0}));
}

// The test library builds a new object of this class for each test, so changes a test makes to
// image do not reach the next one.
class TilesetFrames : public ::testing::Test {
protected:
    TilesetFrames() {
        image.id = "asset_tiles";
        image.type = "image";
        image.width = 64;
        image.height = 48;
        // The settings must be assigned first, because the next line writes into the optional they
        // fill. They bring a "cell-size" slice of 32 × 32, which a test replaces when it needs
        // another.
        image.spriteImport = defaultSpriteImportSettings();
        image.spriteImport->spriteMode = "multiple";
    }

    // The source id decides whose frame this is: only one equal to image.id belongs to the tileset
    // under test.
    AssetPtr frameAsset(std::string sourceId, SpriteFrameRect rect) {
        auto asset = std::make_shared<AssetData>();
        asset->type = "sprite-frame";
        asset->spriteFrame.emplace();
        asset->spriteFrame->sourceAssetId = std::move(sourceId);
        asset->spriteFrame->rect = rect;
        return asset;
    }

    static SpriteFrameRect rect(double x, double y, double width, double height) {
        SpriteFrameRect r;
        r.x = x;
        r.y = y;
        r.width = width;
        r.height = height;
        return r;
    }

    AssetData image;
};

TEST_F(TilesetFrames, NothingWithoutAnImageOfPositiveSize) {
    EXPECT_TRUE(tilemapTilesetFrames(nullptr, {}, {32, 32}, 8).empty());
    // A missing width and a width of 0 are separate cases. With its original width this image
    // would yield tiles from the default 32 × 32 grid.
    image.width.reset();
    EXPECT_TRUE(tilemapTilesetFrames(&image, {}, {32, 32}, 8).empty());
    image.width = 0;
    EXPECT_TRUE(tilemapTilesetFrames(&image, {}, {32, 32}, 8).empty());
}

TEST_F(TilesetFrames, ASingleSpriteIsOneTile) {
    // In single mode the whole picture is the tile, so the 16 × 16 tile size and the 8 columns
    // have no effect. An image without import settings is treated the same way.
    image.spriteImport->spriteMode = "single";
    EXPECT_EQ(rectsOf(tilemapTilesetFrames(&image, {}, {16, 16}, 8)), (std::vector<Rect>{{0, 0, 64, 48}}));
    image.spriteImport.reset();
    EXPECT_EQ(rectsOf(tilemapTilesetFrames(&image, {}, {16, 16}, 8)), (std::vector<Rect>{{0, 0, 64, 48}}));
}

TEST_F(TilesetFrames, GridSlicingGivesTheGrid) {
    // The slice settings win over the tilemap's values: 64 / 32 = 2 columns and 48 / 24 = 2 rows,
    // although 16 × 16 tiles and 8 columns are passed.
    image.spriteImport->slice = grid("cell-size", 32, 24);
    EXPECT_EQ(rectsOf(tilemapTilesetFrames(&image, {}, {16, 16}, 8)),
              (std::vector<Rect>{{0, 0, 32, 24}, {32, 0, 32, 24}, {0, 24, 32, 24}, {32, 24, 32, 24}}));
}

TEST_F(TilesetFrames, OtherSlicingUsesTheImagesFramesInAssetOrder) {
    image.spriteImport->slice.mode = "manual";
    // The frame of the other image is left out. The rest keep their order in this array, so x 16
    // comes before x 0, because a tile's place in the list follows the assets and not the picture.
    const AssetPtr assets[] = {frameAsset("asset_tiles", rect(16, 0, 16, 16)),
                               frameAsset("asset_other", rect(0, 0, 1, 1)),
                               frameAsset("asset_tiles", rect(0, 0, 16, 16))};
    EXPECT_EQ(rectsOf(tilemapTilesetFrames(&image, assets, {8, 8}, 8)),
              (std::vector<Rect>{{16, 0, 16, 16}, {0, 0, 16, 16}}));
}

TEST_F(TilesetFrames, WithoutFramesTheTilemapsTileSizeCutsAGrid) {
    image.spriteImport->slice.mode = "automatic";
    // min(3 columns, floor(64 / 20) = 3) by floor(48 / 20) = 2 rows.
    EXPECT_EQ(rectsOf(tilemapTilesetFrames(&image, {}, {20, 20}, 5)),
              (std::vector<Rect>{{0, 0, 20, 20}, {20, 0, 20, 20}, {40, 0, 20, 20},
                                 {0, 20, 20, 20}, {20, 20, 20, 20}, {40, 20, 20, 20}}));
    // Here min(2, 3) = 2 columns by 2 rows make 4 tiles. The call above passes 5 columns, more
    // than the 3 that fit, so there the picture sets the limit.
    EXPECT_EQ(tilemapTilesetFrames(&image, {}, {20, 20}, 2).size(), 4u) << "the tileset columns limit the grid";
    // Neither side fits and 0 columns are asked for, so both counts rise to 1. The tile keeps its
    // full 100 × 100 size and is not clipped to the picture.
    EXPECT_EQ(rectsOf(tilemapTilesetFrames(&image, {}, {100, 100}, 0)), (std::vector<Rect>{{0, 0, 100, 100}}))
        << "at least one column and one row";
    // Sides 0 and -4 both become 1, which gives min(100, 64) = 64 columns by 48 rows.
    EXPECT_EQ(tilemapTilesetFrames(&image, {}, {0, -4}, 100).size(), 64u * 48u) << "tile sides of at least 1";
}

} // namespace
} // namespace zantu
