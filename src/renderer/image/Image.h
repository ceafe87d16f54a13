#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zantu::gfx {

/// An RGBA8 picture in straight (not premultiplied) alpha, rows from top to bottom, no row padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; ///< width × height × 4 bytes

    /// A picture of the given size filled with one colour (bytes r, g, b, a).
    static Image filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

    bool empty() const { return width <= 0 || height <= 0; }

    /// The four bytes of pixel (x, y); the caller keeps x and y inside the picture.
    const std::uint8_t* pixel(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    std::uint8_t* pixel(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

/// Decodes a PNG, JPEG, GIF, BMP or WebP file held in memory into RGBA8. Throws std::runtime_error with a
/// sentence naming the decoder's reason when the bytes are not a readable picture.
Image decodeImage(std::span<const std::uint8_t> bytes);

/// Encodes a picture as PNG bytes. Throws std::runtime_error when the picture is empty or malformed.
std::vector<std::uint8_t> encodePng(const Image& image);

} // namespace zantu::gfx
