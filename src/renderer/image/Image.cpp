/*
 * Turns compressed picture bytes into tightly packed RGBA8 and writes such pictures back as PNG.
 * Decoding picks a library by signature: WebP data goes to libwebp, everything else to stb_image.
 * Both routes test the header's size against the pixel budget, decode, then copy the result into
 * the picture's own vector so the library's buffer can be freed.
 */
#include "renderer/image/Image.h"

#include "engine/assets/imageDecoding.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <webp/decode.h>

#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace zantu::gfx {

namespace {

// Bytes 4 to 7 hold the RIFF size and are skipped. Both tags are needed because other RIFF files,
// such as WAV, share the first; the length test keeps both comparisons inside the data.
bool looksLikeWebp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

/// Refuses a picture whose header promises more pixels than the budget, before the decoder allocates them.
void checkPixelBudget(int width, int height) {
    // Widening before the multiplication matters: 50000 × 50000 is 2.5 billion, which would
    // overflow an int. A picture exactly at the limit passes.
    if (static_cast<std::int64_t>(width) * height > kMaxImagePixels) {
        throw std::runtime_error("Unable to decode the image: " + imageTooLargeText(width, height) + ".");
    }
}

Image decodeWebp(std::span<const std::uint8_t> bytes) {
    int width = 0;
    int height = 0;
    // An unreadable header is not reported here; the decode below fails on it and throws.
    if (WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) {
        checkPixelBudget(width, height);
    }
    std::uint8_t* data = WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height);
    if (data == nullptr) {
        throw std::runtime_error("Unable to decode the image: the WebP data is damaged or uses an unsupported form.");
    }
    std::unique_ptr<std::uint8_t, void (*)(void*)> owner(data, WebPFree);
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    return image;
}

} // namespace

Image Image::filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = b;
        image.pixels[i + 3] = a;
    }
    return image;
}

Image decodeImage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        throw std::runtime_error("Unable to decode the image: the data is empty.");
    }
    if (looksLikeWebp(bytes)) {
        return decodeWebp(bytes);
    }
    // stb_image takes its length as an int, so the casts below need this bound. WebP data has
    // already branched off, as libwebp takes a size_t.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::runtime_error("Unable to decode the image: the data is too large.");
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels)) {
        checkPixelBudget(width, height);
    }
    // The last argument forces four channels, so an RGB file gains alpha 255 and the copy below
    // can count on 4 bytes per pixel.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (data == nullptr) {
        const char* reason = stbi_failure_reason();
        throw std::runtime_error(std::string("Unable to decode the image: ") + (reason ? reason : "unknown format") +
                                 ".");
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> owner(data, stbi_image_free);
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    return image;
}

std::vector<std::uint8_t> encodePng(const Image& image) {
    if (image.empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        throw std::runtime_error("Unable to encode the image as PNG: the picture is empty or its size is wrong.");
    }
    std::vector<std::uint8_t> out;
    // Captures nothing, so it converts to the plain function pointer stb expects; the output
    // vector travels through context, and the encoded data may arrive in several pieces.
    const auto append = [](void* context, void* data, int size) {
        auto* target = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        target->insert(target->end(), begin, begin + size);
    };
    if (stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.pixels.data(), image.width * 4) == 0) {
        throw std::runtime_error("Unable to encode the image as PNG.");
    }
    return out;
}

} // namespace zantu::gfx
