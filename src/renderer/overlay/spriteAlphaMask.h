#pragma once

#include "shared/types/vector2.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zantu::gfx {

/// The box of a mask's opaque pixels, in pixels; right and bottom are exclusive.
struct AlphaBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const AlphaBounds&, const AlphaBounds&) = default;
};

/// The alpha channel of a sprite's picture, kept for picking: a click on a transparent pixel passes
/// through to what lies behind.
struct SpriteAlphaMask {
    std::vector<std::uint8_t> alpha; ///< one byte per pixel, row by row
    int width = 0;
    int height = 0;
    /// Null when no pixel is opaque.
    std::optional<AlphaBounds> opaqueBounds;
};

/// A box in local units: left, top, right, bottom.
struct LocalBounds {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    friend bool operator==(const LocalBounds&, const LocalBounds&) = default;
};

/// Copies the alpha of RGBA pixels. The opaque bounds hold every pixel whose alpha exceeds the threshold.
SpriteAlphaMask createSpriteAlphaMask(std::span<const std::uint8_t> rgba, int width, int height,
                                      std::uint8_t threshold = 8);

/// Whether the pixel at (u, v) (fractions of the picture, 0..1) is opaque; a flipped sprite is hit-tested
/// against its mirrored picture. False outside 0..1.
bool spriteAlphaHit(const SpriteAlphaMask& mask, double u, double v, bool flipX, bool flipY,
                    std::uint8_t threshold = 8);

/// The opaque pixels' box in the sprite's local units (drawn `size`, pivot `anchor`), mirrored with the
/// flips: a selection box that hugs the visible pixels. None without opaque pixels or without a size.
std::optional<LocalBounds> spriteAlphaLocalBounds(const SpriteAlphaMask& mask, Vector2 size, Vector2 anchor, bool flipX,
                                                  bool flipY);

} // namespace zantu::gfx
