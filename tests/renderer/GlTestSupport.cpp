/*
 * Keeps one lazily created offscreen context per GL dialect, gives each fixture its own device and
 * canvas, and turns drawing into images that tests can check. SetUp makes the desktop context
 * current before it creates the device; render then draws into a new target and reads it back. The
 * pixel checks and the golden comparison work on that Image in ordinary memory, without further GL
 * calls.
 */
#include "GlTestSupport.h"

#include "shared/utils/file.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace zantu::gfx::testing {

OffscreenContext& sharedContext(GlDialect dialect) {
    // Deliberately never destroyed: tearing the driver down during static destruction gains nothing.
    static OffscreenContext* desktop = nullptr;
    static OffscreenContext* es = nullptr;
    // A reference to the static pointer itself, so the context created below is still there on the
    // next call.
    OffscreenContext*& slot = dialect == GlDialect::Es30 ? es : desktop;
    if (slot == nullptr) {
        slot = OffscreenContext::create(dialect).release();
    }
    // Done on every call, not just after creation, because a test of the other dialect may have
    // switched contexts in between.
    slot->makeCurrent();
    return *slot;
}

void GlTest::SetUp() {
    sharedContext();
    device = GraphicsDevice::create();
    canvas = std::make_unique<Canvas>(*device);
}

void GlTest::TearDown() {
    // The canvas was built on a reference to the device, so it goes first.
    canvas.reset();
    device.reset();
}

// The size is in pixels while drawing uses units scaled by resolution: 40 × 40 at resolution 2
// shows 20 × 20 units.
Image GlTest::render(int width, int height, const std::function<void(Canvas&)>& draw, float resolution) {
    auto target = device->createRenderTarget(width, height);
    const FrameTarget frame = FrameTarget::of(*target, resolution);
    canvas->begin(frame, Color::transparent());
    draw(*canvas);
    canvas->end();
    return device->readPixels(frame);
}

std::shared_ptr<Texture> GlTest::makeTexture(int width, int height,
                                             const std::function<std::array<std::uint8_t, 4>(int, int)>& pixel,
                                             SamplerOptions sampling) {
    Image image = Image::filled(width, height, 0, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto value = pixel(x, y);
            std::copy(value.begin(), value.end(), image.pixel(x, y));
        }
    }
    return device->createTexture(image, sampling);
}

Rgba pixelAt(const Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult pixelNear(const Image& image, int x, int y, Rgba expected, int tolerance) {
    // Checked first because pixelAt reads the four bytes without a range check of its own.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is outside the picture";
    }
    const Rgba actual = pixelAt(image, x, y);
    for (int channel = 0; channel < 4; ++channel) {
        if (std::abs(actual[channel] - expected[channel]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                   << ", " << actual[3] << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                   << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

int coveredPixels(const Image& image, int threshold) {
    int count = 0;
    // Starts at the alpha byte of the first RGBA pixel and jumps from alpha to alpha. The
    // threshold itself does not count: with 0, an alpha of 1 is the lowest that does.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        count += image.pixels[i] > threshold ? 1 : 0;
    }
    return count;
}

::testing::AssertionResult matchesGolden(const std::string& name, const Image& image, int tolerance) {
    const std::filesystem::path golden = std::filesystem::path(ZANTU_RENDERER_GOLDEN_DIR) / (name + ".png");
    const std::vector<std::uint8_t> encoded = encodePng(image);
    const std::string bytes(encoded.begin(), encoded.end());
    const char* update = std::getenv("ZANTU_UPDATE_GOLDEN");
    // Unset, empty and "0" all mean compare; other values rewrite the golden picture and pass
    // without comparing.
    if (update != nullptr && *update != '\0' && std::string(update) != "0") {
        writeFileAtomically(golden, bytes);
        return ::testing::AssertionSuccess();
    }
    if (!std::filesystem::exists(golden)) {
        return ::testing::AssertionFailure()
               << "no golden picture " << golden.string() << "; run with ZANTU_UPDATE_GOLDEN=1 to create it";
    }
    const std::string expectedBytes = readFile(golden);
    const Image expected =
        decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(expectedBytes.data()), expectedBytes.size()));
    std::ostringstream problem;
    // Sizes must agree before the loop below, which uses one index for both pixel arrays.
    if (expected.width != image.width || expected.height != image.height) {
        problem << "size " << image.width << " × " << image.height << " differs from the golden " << expected.width
                << " × " << expected.height;
    } else {
        int mismatches = 0;
        int worst = 0;
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            int diff = 0;
            for (std::size_t c = 0; c < 4; ++c) {
                // A pixel is judged by its worst channel and counted once: channel differences of
                // 1, 5, 0 and 4 give 5, a mismatch at tolerance 3.
                diff = std::max(diff, std::abs(int(image.pixels[i + c]) - int(expected.pixels[i + c])));
            }
            worst = std::max(worst, diff);
            mismatches += diff > tolerance ? 1 : 0;
        }
        if (mismatches == 0) {
            return ::testing::AssertionSuccess();
        }
        problem << mismatches << " pixels differ by more than " << tolerance << " (worst " << worst << ")";
    }
    // A relative path, so the picture lands in the working directory of the run; the message gives
    // the absolute path.
    const std::string actualPath = name + ".actual.png";
    writeFileAtomically(actualPath, bytes);
    return ::testing::AssertionFailure() << name << ": " << problem.str() << "; the picture drawn is in "
                                         << std::filesystem::absolute(actualPath).string();
}

} // namespace zantu::gfx::testing
