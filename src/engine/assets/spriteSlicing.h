#pragma once

#include "shared/types/assets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace zantu {

/// The most cells one grid may cut. A grid is sized from numbers stored in documents; a larger one would
/// only exhaust memory (a 1024 × 1024 grid of cells is far beyond any real sprite sheet).
inline constexpr std::size_t kMaxSliceCells = std::size_t{1} << 20;

/// The import settings of a newly imported image: a single sprite, 100 pixels per unit, nearest filtering,
/// clamped addressing, and 32 × 32 cell-size slicing from (0, 0) without padding.
SpriteImportSettings defaultSpriteImportSettings();

/// The settings with every number brought into its range: pixels per unit, cell size, columns and rows at
/// least 1 (whole cells and counts), offset and padding at least 0; a number that is not finite takes its
/// default.
SpriteImportSettings clampSpriteImportSettings(SpriteImportSettings settings);

/// The frames of a grid over an image of `width` × `height` pixels, in row-major order, each with pivot
/// (0.5, 0.5), a zero border and an empty source id. `cell-size` cuts cells of the given size, fitting as
/// many as the image holds; `cell-count` divides the image into columns × rows cells. Cells that do not fit
/// inside the image are skipped. `automatic` and `manual` give no frames, and neither does a grid of more
/// than kMaxSliceCells cells.
std::vector<SpriteFrameData> sliceSpriteSheet(double width, double height, const SpriteSliceSettings& slice);

/// One frame per connected island of opaque pixels (alpha at least `alphaThreshold`, four-neighbour
/// connectivity that never wraps across rows), framed by its bounding box, sorted by top edge and then by
/// left edge. `rgba` holds width × height × 4 bytes, rows top to bottom; throws std::invalid_argument when it
/// is shorter.
std::vector<SpriteFrameData> detectOpaqueSpriteRegions(std::span<const std::uint8_t> rgba, int width, int height,
                                                       std::uint8_t alphaThreshold = 16);

/// Bounds of a region detection over a picture of unknown content: a noisy 8192 × 8192 sheet holds millions of
/// one-pixel islands, which would freeze any editor that listed them.
struct OpaqueRegionLimits {
    /// Detection stops once this many regions were found (0: no cap).
    std::size_t maxRegions = 0;
    /// Told the fraction of rows scanned (0..1) now and then; answering false stops the detection.
    std::function<bool(double)> progress = {};
};

/// What a bounded detection found.
struct OpaqueRegionResult {
    /// Sorted as detectOpaqueSpriteRegions sorts them.
    std::vector<SpriteFrameData> frames;
    /// The cap was reached: the picture holds more regions than `frames`.
    bool capped = false;
    /// The progress callback asked to stop.
    bool cancelled = false;
};

/// detectOpaqueSpriteRegions within limits: the scan stops at the region cap or when `progress` says so, and
/// the regions found until then are returned, sorted.
OpaqueRegionResult detectOpaqueSpriteRegions(std::span<const std::uint8_t> rgba, int width, int height,
                                             std::uint8_t alphaThreshold, const OpaqueRegionLimits& limits);

/// The pivot of a named preset: `center`, `top`, `bottom`, `left`, `right`, `top-left`, `top-right`,
/// `bottom-left`, `bottom-right`; any other name gives the centre.
Vector2 pivotPreset(std::string_view name);

/// The tile rectangles of a tileset image, in the order a tile index picks from: nothing without an image
/// of positive size; one tile covering an image not in `multiple` sprite mode; the grid of its `cell-size`
/// or `cell-count` slicing; otherwise the rectangles of its sprite-frame assets in asset order, or, when it
/// has none, a grid of `fallbackTileSize` (each side at least 1) with at most `fallbackColumns` columns.
std::vector<SpriteFrameRect> tilemapTilesetFrames(const AssetData* image, std::span<const AssetPtr> assets,
                                                  Vector2 fallbackTileSize, double fallbackColumns);

} // namespace zantu
