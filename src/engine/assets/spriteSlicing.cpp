/*
 * Works out where the sprites of an image lie, without touching any project. Rectangles come from
 * one of two sources: arithmetic over the image's size (sliceSpriteSheet and the fallback grid of
 * tilemapTilesetFrames) or a flood fill over its pixels (detectOpaqueSpriteRegions). Sizes and
 * settings may come from stored documents, so NaN, infinity and huge grids are dealt with before a
 * number is turned into a count or memory is reserved. Coordinates are in pixels from the top left
 * corner, with y growing downwards.
 */
#include "engine/assets/spriteSlicing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace zantu {
namespace {

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// Sets the rectangle only; the source id stays empty for the caller to fill in, as
// sliceSpriteAsset does.
SpriteFrameData gridFrame(double x, double y, double width, double height) {
    SpriteFrameData frame;
    frame.rect.x = x;
    frame.rect.y = y;
    frame.rect.width = width;
    frame.rect.height = height;
    return frame;
}

} // namespace

SpriteImportSettings defaultSpriteImportSettings() {
    return SpriteImportSettings{};
}

SpriteImportSettings clampSpriteImportSettings(SpriteImportSettings settings) {
    const SpriteImportSettings defaults;
    const SpriteSliceSettings& d = defaults.slice;
    SpriteSliceSettings& s = settings.slice;
    // finiteOr must come first: std::max alone would let infinity through and would turn NaN into
    // 1 instead of the default. The cell sizes and counts below are floored before the lower bound
    // applies, so 0.5 becomes 0 and then 1.
    settings.pixelsPerUnit = std::max(1.0, finiteOr(settings.pixelsPerUnit, defaults.pixelsPerUnit));
    s.cellWidth = std::max(1.0, std::floor(finiteOr(s.cellWidth, d.cellWidth)));
    s.cellHeight = std::max(1.0, std::floor(finiteOr(s.cellHeight, d.cellHeight)));
    s.columns = std::max(1.0, std::floor(finiteOr(s.columns, d.columns)));
    s.rows = std::max(1.0, std::floor(finiteOr(s.rows, d.rows)));
    s.offset = {std::max(0.0, finiteOr(s.offset.x, 0)), std::max(0.0, finiteOr(s.offset.y, 0))};
    s.padding = {std::max(0.0, finiteOr(s.padding.x, 0)), std::max(0.0, finiteOr(s.padding.y, 0))};
    return settings;
}

std::vector<SpriteFrameData> sliceSpriteSheet(double width, double height, const SpriteSliceSettings& slice) {
    const bool byCount = slice.mode == "cell-count";
    if (!byCount && slice.mode != "cell-size") {
        return {};
    }
    // Offsets and padding below 0 are out of range; taking them as 0 keeps every cell inside the image.
    const double offsetX = std::max(0.0, slice.offset.x);
    const double offsetY = std::max(0.0, slice.offset.y);
    const double paddingX = std::max(0.0, slice.padding.x);
    const double paddingY = std::max(0.0, slice.padding.y);
    double cellWidth = slice.cellWidth;
    double cellHeight = slice.cellHeight;
    double columns = 0;
    double rows = 0;
    if (byCount) {
        columns = std::max(1.0, std::floor(slice.columns));
        rows = std::max(1.0, std::floor(slice.rows));
        // Between n columns lie n - 1 gaps. An image 100 wide with 3 columns and a padding of 2
        // gives (100 - 4) / 3 = 32. Rounding down leaves spare pixels at the right and bottom
        // edges.
        cellWidth = std::floor((width - offsetX - (columns - 1) * paddingX) / columns);
        cellHeight = std::floor((height - offsetY - (rows - 1) * paddingY) / rows);
    }
    // Written so that NaN fails too.
    if (!(cellWidth > 0) || !(cellHeight > 0)) {
        return {};
    }
    if (!byCount) {
        // The last cell needs no padding after it, so one padding is added to the width before
        // dividing. With a width of 100, cells of 32 and a padding of 2, (100 + 2) / 34 = 3
        // columns, which fill 3 × 32 + 2 × 2 = 100 exactly.
        columns = std::max(0.0, std::floor((width - offsetX + paddingX) / (cellWidth + paddingX)));
        rows = std::max(0.0, std::floor((height - offsetY + paddingY) / (cellHeight + paddingY)));
    }
    // This must stay ahead of the reserve below: converting a number that is not finite or too
    // large to std::size_t is undefined, and a huge grid would exhaust memory.
    if (!std::isfinite(columns) || !std::isfinite(rows) || columns * rows > static_cast<double>(kMaxSliceCells)) {
        return {};
    }
    std::vector<SpriteFrameData> frames;
    frames.reserve(static_cast<std::size_t>(columns * rows));
    for (double r = 0; r < rows; ++r) {
        for (double c = 0; c < columns; ++c) {
            const double x = offsetX + c * (cellWidth + paddingX);
            const double y = offsetY + r * (cellHeight + paddingY);
            if (x + cellWidth <= width && y + cellHeight <= height) {
                frames.push_back(gridFrame(x, y, cellWidth, cellHeight));
            }
        }
    }
    return frames;
}

std::vector<SpriteFrameData> detectOpaqueSpriteRegions(std::span<const std::uint8_t> rgba, int width, int height,
                                                       std::uint8_t alphaThreshold) {
    // Default limits have neither a cap nor a callback, so the scan runs to its end and dropping
    // the two flags loses nothing.
    return detectOpaqueSpriteRegions(rgba, width, height, alphaThreshold, OpaqueRegionLimits{}).frames;
}

OpaqueRegionResult detectOpaqueSpriteRegions(std::span<const std::uint8_t> rgba, int width, int height,
                                             std::uint8_t alphaThreshold, const OpaqueRegionLimits& limits) {
    OpaqueRegionResult result;
    if (width <= 0 || height <= 0) {
        return result;
    }
    const std::size_t w = static_cast<std::size_t>(width);
    // Multiplied as std::size_t, because the product of two large int sides could overflow an int.
    const std::size_t count = w * static_cast<std::size_t>(height);
    if (rgba.size() < count * 4) {
        throw std::invalid_argument("detectOpaqueSpriteRegions: the pixel buffer is smaller than width × height × 4");
    }
    std::vector<bool> visited(count, false);
    std::vector<std::size_t> stack;
    std::vector<SpriteFrameData>& frames = result.frames;
    // The fourth byte of a pixel is its alpha. A threshold of 0 makes every pixel opaque, so the
    // whole picture is one region.
    const auto opaque = [&](std::size_t index) { return rgba[index * 4 + 3] >= alphaThreshold; };
    // Progress is told every 64 rows: often enough for a progress bar, rare enough to cost nothing.
    const std::size_t reportEvery = w * 64;
    for (std::size_t start = 0; start < count; ++start) {
        // The first call comes at pixel 0 with the fraction 0. A picture of 256 rows reports 0,
        // 0.25, 0.5 and 0.75; 1 is never reported.
        if (limits.progress && start % reportEvery == 0 &&
            !limits.progress(static_cast<double>(start) / static_cast<double>(count))) {
            result.cancelled = true;
            break;
        }
        if (visited[start] || !opaque(start)) {
            continue;
        }
        // The cap is tested only once another unvisited opaque pixel turns up. A picture with
        // exactly `maxRegions` regions therefore ends without `capped`.
        if (limits.maxRegions != 0 && frames.size() >= limits.maxRegions) {
            result.capped = true;
            break;
        }
        std::size_t left = start % w;
        std::size_t right = left;
        std::size_t top = start / w;
        std::size_t bottom = top;
        visited[start] = true;
        // The fill keeps its own stack instead of recursing, since an island may cover millions of
        // pixels and would exhaust the call stack.
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t index = stack.back();
            stack.pop_back();
            const std::size_t x = index % w;
            const std::size_t y = index / w;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            const auto visit = [&](std::size_t neighbour) {
                if (!visited[neighbour] && opaque(neighbour)) {
                    // Marked when pushed, not when popped, so that a pixel enters the stack only
                    // once and the stack never outgrows the picture.
                    visited[neighbour] = true;
                    stack.push_back(neighbour);
                }
            };
            // The index is one running number over all rows, so without the two checks on x the
            // fill would step from the edge of one row into the next.
            if (x > 0) {
                visit(index - 1);
            }
            if (x + 1 < w) {
                visit(index + 1);
            }
            if (y > 0) {
                visit(index - w);
            }
            if (index + w < count) {
                visit(index + w);
            }
        }
        // Both edges belong to the island, hence the + 1: from column 3 to column 5 is a width of
        // 3.
        frames.push_back(gridFrame(static_cast<double>(left), static_cast<double>(top),
                                   static_cast<double>(right - left + 1), static_cast<double>(bottom - top + 1)));
    }
    // Islands are found in scan order of their first pixel, which is already by top edge; an island that starts
    // further right may still reach further left, so order ties by left edge.
    std::stable_sort(frames.begin(), frames.end(), [](const SpriteFrameData& a, const SpriteFrameData& b) {
        if (a.rect.y != b.rect.y) {
            return a.rect.y < b.rect.y;
        }
        return a.rect.x < b.rect.x;
    });
    return result;
}

// Top is y = 0 and bottom is y = 1. Names are compared exactly, including case.
Vector2 pivotPreset(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Vector2>, 9> kPresets = {{
        {"center", {0.5, 0.5}},
        {"top", {0.5, 0}},
        {"bottom", {0.5, 1}},
        {"left", {0, 0.5}},
        {"right", {1, 0.5}},
        {"top-left", {0, 0}},
        {"top-right", {1, 0}},
        {"bottom-left", {0, 1}},
        {"bottom-right", {1, 1}},
    }};
    for (const auto& [preset, pivot] : kPresets) {
        if (preset == name) {
            return pivot;
        }
    }
    return {0.5, 0.5};
}

std::vector<SpriteFrameRect> tilemapTilesetFrames(const AssetData* image, std::span<const AssetPtr> assets,
                                                  Vector2 fallbackTileSize, double fallbackColumns) {
    if (image == nullptr) {
        return {};
    }
    const double width = image->width.value_or(0);
    const double height = image->height.value_or(0);
    // A missing size was read as 0 and is refused here; the negated comparisons refuse NaN as
    // well.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
        return {};
    }
    const SpriteImportSettings* settings = image->spriteImport ? &*image->spriteImport : nullptr;
    if (settings == nullptr || settings->spriteMode != "multiple") {
        SpriteFrameRect whole;
        whole.width = width;
        whole.height = height;
        return {whole};
    }
    std::vector<SpriteFrameRect> rects;
    const std::string& mode = settings->slice.mode;
    // A grid mode answers by itself: even when its grid is empty, the sprite frames and the
    // fallback grid below are not tried.
    if (mode == "cell-size" || mode == "cell-count") {
        for (const SpriteFrameData& frame : sliceSpriteSheet(width, height, settings->slice)) {
            rects.push_back(frame.rect);
        }
        return rects;
    }
    for (const AssetPtr& asset : assets) {
        if (asset && asset->type == AssetType::SpriteFrame && asset->spriteFrame &&
            asset->spriteFrame->sourceAssetId == image->id) {
            rects.push_back(asset->spriteFrame->rect);
        }
    }
    if (!rects.empty()) {
        return rects;
    }
    // finiteOr keeps NaN and infinity out of the divisions below, and the lower bound of 1 rules
    // out a division by zero.
    const double tileWidth = std::max(1.0, finiteOr(fallbackTileSize.x, 1));
    const double tileHeight = std::max(1.0, finiteOr(fallbackTileSize.y, 1));
    const double columns =
        std::max(1.0, std::min(finiteOr(std::floor(fallbackColumns), 1), std::floor(width / tileWidth)));
    // At least one row and one column remain even when a tile is larger than the image. An image
    // of 128 × 64 with tiles of 32 and a fallback of 10 columns gets 4 columns and 2 rows.
    const double rows = std::max(1.0, std::floor(height / tileHeight));
    if (columns * rows > static_cast<double>(kMaxSliceCells)) {
        return {};
    }
    rects.reserve(static_cast<std::size_t>(columns * rows));
    // Row by row, so that tile index i lies in column i % columns and row i / columns.
    for (double r = 0; r < rows; ++r) {
        for (double c = 0; c < columns; ++c) {
            SpriteFrameRect rect;
            rect.x = c * tileWidth;
            rect.y = r * tileHeight;
            rect.width = tileWidth;
            rect.height = tileHeight;
            rects.push_back(rect);
        }
    }
    return rects;
}

} // namespace zantu
