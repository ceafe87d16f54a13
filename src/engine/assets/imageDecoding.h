#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// Bytes that are not a picture this program can read. The message is user-facing.
class ImageDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The picture formats an `image` asset may hold, told apart by their leading bytes.
enum class ImageFormat { Unknown, Png, Jpeg, WebP };

/// A picture's natural size in pixels.
struct ImageSize {
    int width = 0;
    int height = 0;
};

/// A picture decoded to RGBA8 in straight alpha, rows from top to bottom, no row padding.
struct DecodedImage {
    int width = 0;
    int height = 0;
    /// width × height × 4 bytes.
    std::vector<std::uint8_t> pixels;
};

/// The longest side of the largest picture the program decodes.
inline constexpr int kMaxImageSide = 8192;

/// The most pixels a picture may have (8192 × 8192, 256 MB once decoded): the largest texture every graphics
/// device the renderer runs on accepts. A larger one is refused from its header, before anything is decoded: a
/// small compressed file can promise gigabytes of pixels.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{kMaxImageSide} * kMaxImageSide;

/// "{width} × {height} pixels is more than the 8192 × 8192 limit".
std::string imageTooLargeText(int width, int height);

/// The format of a picture judged by its signature bytes.
ImageFormat detectImageFormat(std::string_view bytes);

/// Decodes a whole PNG, JPEG or WebP picture into RGBA8. Throws ImageDecodeError ("Unable to decode image",
/// or a sentence about the size limit) when the bytes are not a complete picture of those formats.
DecodedImage decodeImage(std::string_view bytes);

/// The natural size of a PNG, JPEG or WebP picture. The whole picture is decoded, so that a truncated or
/// corrupt file is refused here rather than drawn as garbage later; throws as decodeImage does.
ImageSize readImageSize(std::string_view bytes);

} // namespace zantu
