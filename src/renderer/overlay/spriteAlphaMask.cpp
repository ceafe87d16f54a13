/*
 * Keeps the alpha bytes of an RGBA picture and answers from them whether a point falls on an
 * opaque pixel and which local box holds the opaque pixels. Building the mask also fixes its
 * bounds; the hit test reads the bytes, the box function only those bounds. Unusable sizes or too
 * few bytes give an empty mask of width 0, which both readers reject.
 */
#include "renderer/overlay/spriteAlphaMask.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace zantu::gfx {

SpriteAlphaMask createSpriteAlphaMask(std::span<const std::uint8_t> rgba, int width, int height,
                                      std::uint8_t threshold) {
    SpriteAlphaMask mask;
    if (width <= 0 || height <= 0)
        return mask;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (rgba.size() < count * 4)
        return mask;
    mask.width = width;
    mask.height = height;
    mask.alpha.resize(count);
    // Inverted start values: the first opaque pixel sets all four, and right stays -1 when there
    // is none.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t index = static_cast<std::size_t>(y) * width + x;
            const std::uint8_t a = rgba[index * 4 + 3];
            mask.alpha[index] = a;
            if (a > threshold) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // The + 1 makes the far edges exclusive: a single opaque pixel at (3, 2) gives {3, 2, 4, 3}.
    if (right >= 0)
        mask.opaqueBounds = AlphaBounds{left, top, right + 1, bottom + 1};
    return mask;
}

bool spriteAlphaHit(const SpriteAlphaMask& mask, double u, double v, bool flipX, bool flipY, std::uint8_t threshold) {
    if (mask.width <= 0 || mask.height <= 0 || mask.alpha.empty())
        return false;
    // Written as a negated range test so that NaN fails too.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1))
        return false;
    if (flipX)
        u = 1 - u;
    if (flipY)
        v = 1 - v;
    // The clamp is for u = 1: with width 4 it floors to 4 and becomes column 3.
    const int column = std::clamp(static_cast<int>(std::floor(u * mask.width)), 0, mask.width - 1);
    const int row = std::clamp(static_cast<int>(std::floor(v * mask.height)), 0, mask.height - 1);
    return mask.alpha[static_cast<std::size_t>(row) * mask.width + column] > threshold;
}

std::optional<LocalBounds> spriteAlphaLocalBounds(const SpriteAlphaMask& mask, Vector2 size, Vector2 anchor, bool flipX,
                                                  bool flipY) {
    if (!mask.opaqueBounds || mask.width <= 0 || mask.height <= 0 || size.x == 0 || size.y == 0)
        return std::nullopt;
    double l = static_cast<double>(mask.opaqueBounds->left) / mask.width;
    double r = static_cast<double>(mask.opaqueBounds->right) / mask.width;
    double t = static_cast<double>(mask.opaqueBounds->top) / mask.height;
    double b = static_cast<double>(mask.opaqueBounds->bottom) / mask.height;
    // Mirroring swaps the edges as well: 0.25 and 0.5 become 0.5 and 0.75, so l stays the smaller.
    if (flipX)
        std::tie(l, r) = std::pair{1 - r, 1 - l};
    if (flipY)
        std::tie(t, b) = std::pair{1 - b, 1 - t};
    return LocalBounds{size.x * (l - anchor.x), size.y * (t - anchor.y), size.x * (r - anchor.x),
                       size.y * (b - anchor.y)};
}

} // namespace zantu::gfx
