#pragma once

#include "renderer/draw/Canvas.h"
#include "renderer/gl/GraphicsDevice.h"
#include "renderer/image/Image.h"
#include "renderer/offscreen/OffscreenContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zantu::gfx::testing {

/// The offscreen GL context shared by every test of the program. The first context takes most of a second
/// to start, so it is made once and kept to the end of the process.
OffscreenContext& sharedContext(GlDialect dialect = GlDialect::Desktop33);

/// A test with a current context, a device and a canvas.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Draws into a fresh transparent target of the given size and reads it back.
    Image render(int width, int height, const std::function<void(Canvas&)>& draw, float resolution = 1.0f);

    /// A texture from a picture made pixel by pixel.
    std::shared_ptr<Texture> makeTexture(int width, int height,
                                         const std::function<std::array<std::uint8_t, 4>(int x, int y)>& pixel,
                                         SamplerOptions sampling = {});

    std::unique_ptr<GraphicsDevice> device;
    std::unique_ptr<Canvas> canvas;
};

using Rgba = std::array<int, 4>;

/// The pixel at (x, y) as four 0-255 channels.
Rgba pixelAt(const Image& image, int x, int y);

/// Checks a pixel against an expected colour, each channel within `tolerance`.
::testing::AssertionResult pixelNear(const Image& image, int x, int y, Rgba expected, int tolerance = 2);

/// The number of pixels whose alpha is above `threshold`.
int coveredPixels(const Image& image, int threshold = 0);

/// Compares a rendered picture with tests/renderer/golden/<name>.png, each channel within `tolerance`.
/// Run the tests with ZANTU_UPDATE_GOLDEN=1 in the environment to (re)write the golden pictures from the
/// current output instead; review the new PNGs before committing them. On a mismatch the actual picture is
/// written beside the test program as <name>.actual.png.
::testing::AssertionResult matchesGolden(const std::string& name, const Image& image, int tolerance = 3);

} // namespace zantu::gfx::testing
