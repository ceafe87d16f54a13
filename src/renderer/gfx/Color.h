#pragma once

#include <optional>
#include <string_view>

namespace zantu::gfx {

/// A straight (not premultiplied) colour with channels in 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color transparent() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    /// A colour from 0-255 channels.
    static constexpr Color fromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    /// A colour from 0xRRGGBB.
    static constexpr Color fromRgb(unsigned rgb, float alpha = 1.0f) {
        return {((rgb >> 16) & 0xffu) / 255.0f, ((rgb >> 8) & 0xffu) / 255.0f, (rgb & 0xffu) / 255.0f, alpha};
    }

    friend constexpr bool operator==(const Color& l, const Color& r) = default;
};

/// Reads "#rgb", "#rrggbb" or "#rrggbbaa" (hex digits in either case). Anything else gives no value, so the
/// caller decides what an unreadable colour means (the scene renderer uses white).
std::optional<Color> parseHexColor(std::string_view text);

} // namespace zantu::gfx
