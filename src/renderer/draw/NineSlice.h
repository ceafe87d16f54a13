#pragma once

#include "renderer/gfx/Geometry.h"

#include <array>

namespace zantu::gfx {

/// Border widths of a nine-slice picture, in source pixels.
struct NineSliceBorders {
    float left = 8.0f;
    float top = 8.0f;
    float right = 8.0f;
    float bottom = 8.0f;
};

/// One of the nine pieces: where it is drawn (relative to the top-left of the drawn box) and which part of
/// the source it shows (relative to the top-left of the source picture).
struct NineSlicePatch {
    Rect destination;
    Rect source;
};

/// The pieces of a nine-slice picture of `sourceSize` stretched to `size`: corners keep their size, edges
/// stretch along one axis, the centre along both. Borders are first limited to the source, and when the drawn
/// box is smaller than the opposite borders together, both borders shrink in proportion. Pieces of zero
/// area are left out; the result is how many of `patches` were filled.
int computeNineSlice(Vec2 sourceSize, Vec2 size, NineSliceBorders borders, std::array<NineSlicePatch, 9>& patches);

} // namespace zantu::gfx
