/*
 * Decodes PNG, JPEG and WebP images from memory into RGBA pixels, or checks them and reports their
 * size. The leading bytes select the decoder, whatever the file was called. Both decoders read the
 * dimensions from the header, test them against the pixel limit, decode, and copy the pixels out
 * if wanted. Failures surface as `ImageDecodeError`, and the libraries' buffers are held by owning
 * pointers so that an exception cannot leak them.
 */
#include "engine/assets/imageDecoding.h"

#include <stb/stb_image.h>
#include <webp/decode.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace zantu {
namespace {

constexpr const char* kUnableToDecode = "Unable to decode image";

// Each library's buffer must go back to that library's own free function, hence two deleters.
struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
struct WebPFreeDeleter {
    void operator()(std::uint8_t* pixels) const { WebPFree(pixels); }
};

// Refuses pictures whose header promises more pixels than we are willing to allocate, before the decoder
// allocates anything.
void checkDimensions(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw ImageDecodeError(kUnableToDecode);
    }
    // Widened before multiplying: 65536 by 65536 is 4294967296, which does not fit a 32-bit int.
    if (static_cast<std::int64_t>(width) * height > kMaxImagePixels) {
        throw ImageDecodeError(std::string(kUnableToDecode) + ": " + imageTooLargeText(width, height));
    }
}

// Decodes PNG and JPEG through stb_image. With `keepPixels` false only the validity of the whole file is
// checked, at the file's own channel count (less memory than RGBA).
DecodedImage decodeWithStb(std::string_view bytes, bool keepPixels) {
    // stb_image takes the length as an int, so a larger size would be mangled by the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        throw ImageDecodeError(kUnableToDecode);
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        throw ImageDecodeError(kUnableToDecode);
    }
    checkDimensions(width, height);
    // The last argument asks for four channels, or with 0 for the file's own count. `channels`
    // receives the file's count either way, so the size below uses 4 and not that variable.
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(data, length, &width, &height, &channels, keepPixels ? 4 : 0));
    if (!pixels || width <= 0 || height <= 0) {
        throw ImageDecodeError(kUnableToDecode);
    }
    DecodedImage image;
    image.width = width;
    image.height = height;
    if (keepPixels) {
        // Four bytes per pixel: a 2 by 3 image takes 24. The copy lets the result outlive the
        // library's buffer, which is freed on return.
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        image.pixels.assign(pixels.get(), pixels.get() + count);
    }
    return image;
}

// Follows the same steps as `decodeWithStb`, but WebP takes a `size_t` length and needs no int
// check. It decodes to RGBA even when the pixels are then dropped.
DecodedImage decodeWithWebP(std::string_view bytes, bool keepPixels) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    int width = 0;
    int height = 0;
    if (!WebPGetInfo(data, bytes.size(), &width, &height)) {
        throw ImageDecodeError(kUnableToDecode);
    }
    checkDimensions(width, height);
    std::unique_ptr<std::uint8_t, WebPFreeDeleter> pixels(WebPDecodeRGBA(data, bytes.size(), &width, &height));
    if (!pixels || width <= 0 || height <= 0) {
        throw ImageDecodeError(kUnableToDecode);
    }
    DecodedImage image;
    image.width = width;
    image.height = height;
    if (keepPixels) {
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        image.pixels.assign(pixels.get(), pixels.get() + count);
    }
    return image;
}

DecodedImage decode(std::string_view bytes, bool keepPixels) {
    switch (detectImageFormat(bytes)) {
    case ImageFormat::Png:
    case ImageFormat::Jpeg:
        return decodeWithStb(bytes, keepPixels);
    case ImageFormat::WebP:
        return decodeWithWebP(bytes, keepPixels);
    case ImageFormat::Unknown:
        break;
    }
    throw ImageDecodeError(kUnableToDecode);
}

} // namespace

std::string imageTooLargeText(int width, int height) {
    return std::to_string(width) + " × " + std::to_string(height) + " pixels is more than the " +
           std::to_string(kMaxImageSide) + " × " + std::to_string(kMaxImageSide) + " limit";
}

ImageFormat detectImageFormat(std::string_view bytes) {
    constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
    constexpr std::string_view kJpeg("\xFF\xD8\xFF", 3);
    // `substr` shortens itself to the input, so a short or empty input simply fails to match.
    if (bytes.substr(0, kPng.size()) == kPng) {
        return ImageFormat::Png;
    }
    if (bytes.substr(0, kJpeg.size()) == kJpeg) {
        return ImageFormat::Jpeg;
    }
    // RIFF is a container that WAV files use too, so the tag at offset 8 decides; the four bytes
    // between hold a length. The size test must come first, because `substr` throws when its start
    // lies past the end.
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") {
        return ImageFormat::WebP;
    }
    return ImageFormat::Unknown;
}

DecodedImage decodeImage(std::string_view bytes) {
    return decode(bytes, true);
}

// Runs a full decode, so a file with a good header but pixel data the decoder rejects throws
// instead of giving a size.
ImageSize readImageSize(std::string_view bytes) {
    const DecodedImage image = decode(bytes, false);
    return {image.width, image.height};
}

} // namespace zantu
