// Sprites, sampling, nine-slices, sub-textures, shapes and batching, checked pixel by pixel on the
// offscreen context.

#include "GlTestSupport.h"

#include <numbers>

namespace zantu::gfx {
namespace {

using testing::GlTest;
using testing::pixelNear;
using testing::Rgba;

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Sets only position, size and tint. The anchor keeps its default, which puts the sprite's
// top-left corner at (x, y), as the placement test below shows.
SpriteOptions at(float x, float y, Vec2 size, Color tint = Color::white()) {
    SpriteOptions options;
    options.transform = Affine2D::translation(x, y);
    options.size = size;
    options.tint = tint;
    return options;
}

class CanvasTest : public GlTest {
protected:
    /// A texture whose left half is red and right half blue.
    std::shared_ptr<Texture> redBlue(int width = 2, int height = 1, SamplerOptions sampling = {}) {
        return makeTexture(
            width, height,
            [width](int x, int) {
                // Integer division sets the border: width 4 makes columns 0 and 1 red, 2 and 3
                // blue. An odd width gives the extra column to blue.
                return x < width / 2 ? std::array<std::uint8_t, 4>{255, 0, 0, 255}
                                     : std::array<std::uint8_t, 4>{0, 0, 255, 255};
            },
            sampling);
    }
};

TEST_F(CanvasTest, ClearsAndReadsBackInBothRowOrders) {
    // The same framebuffer treated as a shown (bottom-up) target: read-back must still put the top row first.
    auto target = device->createRenderTarget(8, 8);
    // The same FrameTarget goes to begin and to readPixels, so drawing and read-back agree on the
    // row order.
    const FrameTarget shown{target->framebufferName(), 8, 8, true, 1.0f};
    canvas->begin(shown, Color::fromRgb(0x00ff00));
    // An empty region has no picture, so the sprite is a flat rectangle in its tint. It covers
    // rows 0 and 1, which leaves row 7 in the clear colour.
    canvas->drawSprite({}, at(0, 0, {8, 2}, Color::fromRgb(0xff0000)));
    canvas->end();
    const Image image = device->readPixels(shown);
    EXPECT_TRUE(pixelNear(image, 4, 0, kRed));
    EXPECT_TRUE(pixelNear(image, 4, 7, kGreen));

    // The same drawing through the ordinary texture target. render clears to transparent, so the
    // untouched row is empty here instead of green.
    const Image texture = render(8, 8, [](Canvas& c) { c.drawSprite({}, at(0, 0, {8, 2}, Color::fromRgb(0xff0000))); });
    EXPECT_TRUE(pixelNear(texture, 4, 0, kRed));
    EXPECT_TRUE(pixelNear(texture, 4, 7, kClear));
}

TEST_F(CanvasTest, PlacesSpritesByPositionAnchorRotationAndResolution) {
    const Image image = render(100, 100, [](Canvas& c) {
        c.drawSprite({}, at(10, 10, {10, 10}, Color::fromRgb(0xff0000)));
        SpriteOptions centred = at(50, 50, {20, 4}, Color::fromRgb(0x0000ff));
        centred.anchor = {0.5f, 0.5f};
        // Replaces the translation set by at(). With the anchor in the middle, the sprite turns
        // about its own centre, which stays at (50, 50).
        centred.transform = Affine2D::fromPositionRotationScale({50, 50}, std::numbers::pi_v<float> / 2, {1, 1});
        c.drawSprite({}, centred);
    });
    // Ten units from 10 cover pixels 10 to 19, so both end pixels are red and their outer
    // neighbours, 9 and 20, stay clear.
    EXPECT_TRUE(pixelNear(image, 10, 10, kRed));
    EXPECT_TRUE(pixelNear(image, 19, 19, kRed));
    EXPECT_TRUE(pixelNear(image, 9, 15, kClear));
    EXPECT_TRUE(pixelNear(image, 20, 15, kClear));
    // Turned a quarter: 4 wide and 20 tall around (50, 50).
    EXPECT_TRUE(pixelNear(image, 50, 58, kBlue));
    // The unturned 20 × 4 sprite would reach from x 40 to 60 and cover this pixel; after the turn
    // it spans only 48 to 52.
    EXPECT_TRUE(pixelNear(image, 58, 50, kClear));

    const Image doubled = render(
        40, 40,
        [](Canvas& c) {
            c.drawSprite({}, at(5, 5, {10, 10}, Color::fromRgb(0xff0000)));
        },
        2.0f);
    // Units 5 to 15 at resolution 2 become pixels 10 to 29, so position and size are both doubled.
    EXPECT_TRUE(pixelNear(doubled, 10, 10, kRed));
    EXPECT_TRUE(pixelNear(doubled, 29, 29, kRed));
    EXPECT_TRUE(pixelNear(doubled, 30, 30, kClear));
}

TEST_F(CanvasTest, BlendModes) {
    struct Case {
        const char* name;
        BlendMode mode;
        Color top;
        float alpha;
        Rgba expected;
    };
    // Each top colour is drawn over opaque red. Normal at half alpha gives 255 × 0.5, about 128,
    // in red and in blue. Additive leaves red at 255 and adds green times alpha: 255 × 0.5 gives
    // 128, and 128 × 2 passes 255 and is held there.
    const Case cases[] = {
        {"normal opaque", BlendMode::Normal, Color::fromRgb(0x0000ff), 1.0f, kBlue},
        {"normal half", BlendMode::Normal, Color::fromRgb(0x0000ff), 0.5f, {128, 0, 128, 255}},
        {"additive", BlendMode::Additive, Color::fromRgb(0x00ff00), 1.0f, {255, 255, 0, 255}},
        {"additive half", BlendMode::Additive, Color::fromRgb(0x00ff00), 0.5f, {255, 128, 0, 255}},
        // Lights may be brighter than 1: the added colour saturates instead of being cut at alpha 1.
        {"additive bright", BlendMode::Additive, Color::fromRgb(0x008000), 2.0f, {255, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        const Image image = render(4, 4, [&](Canvas& canvas) {
            canvas.drawSprite({}, at(0, 0, {4, 4}, Color::fromRgb(0xff0000)));
            SpriteOptions top = at(0, 0, {4, 4}, c.top);
            top.alpha = c.alpha;
            top.blend = c.mode;
            canvas.drawSprite({}, top);
        });
        // A tolerance of 3 instead of the default 2 leaves room for rounding in the blend.
        EXPECT_TRUE(pixelNear(image, 2, 2, c.expected, 3)) << c.name;
    }
}

TEST_F(CanvasTest, NearestAndLinearSampling) {
    auto texture = redBlue(2, 1, {FilterMode::Nearest, AddressMode::ClampToEdge});
    // Captures the texture pointer, so the same lambda shows each sampling mode set on the texture
    // later.
    const auto draw = [&](Canvas& c) { c.drawSprite(TextureRegion::whole(texture), at(0, 0, {16, 2})); };
    const Image nearest = render(16, 2, draw);
    // Two texels over 16 pixels give 8 pixels each, so with nearest sampling the colour changes
    // sharply between pixels 7 and 8.
    EXPECT_TRUE(pixelNear(nearest, 7, 0, kRed));
    EXPECT_TRUE(pixelNear(nearest, 8, 0, kBlue));

    texture->setSampling({FilterMode::Linear, AddressMode::ClampToEdge});
    const Image linear = render(16, 2, draw);
    // The centre of pixel 7 lies at 7.5 / 8 = 0.94 texels, between the texel centres 0.5 and 1.5.
    // That mixes about 56% red with 44% blue, or 143 and 112, so 60 is a loose lower bound that a
    // sharp edge would still fail.
    const Rgba middle = testing::pixelAt(linear, 7, 0);
    EXPECT_GT(middle[0], 60);
    EXPECT_GT(middle[2], 60);
    // Clamped: the outermost pixels do not wrap around to the other side.
    EXPECT_TRUE(pixelNear(linear, 0, 0, kRed));
    EXPECT_TRUE(pixelNear(linear, 15, 0, kBlue));

    texture->setSampling({FilterMode::Linear, AddressMode::Repeat});
    const Image wrapped = render(16, 2, draw);
    // Pixel 0 lies at 0.06 texels, left of the first texel centre. With Repeat its other neighbour
    // is the blue texel from the far side, which gives about 112 blue where clamping gave none.
    EXPECT_GT(testing::pixelAt(wrapped, 0, 0)[2], 60);
}

TEST_F(CanvasTest, TilingRepeatsWholeTexturesAndSubTextures) {
    auto texture = redBlue(2, 1, {FilterMode::Nearest, AddressMode::ClampToEdge});
    // Without options a tile has the texture's own size, so the 2-pixel picture repeats four times
    // across 8 pixels: even columns red, odd ones blue.
    const Image whole = render(8, 2, [&](Canvas& c) { c.drawTiling(TextureRegion::whole(texture), at(0, 0, {8, 2})); });
    for (int x = 0; x < 8; ++x) {
        EXPECT_TRUE(pixelNear(whole, x, 1, x % 2 == 0 ? kRed : kBlue)) << x;
    }

    // The left (red) half as a sub-texture repeats without showing its blue neighbour.
    auto wide = redBlue(4, 2, {FilterMode::Nearest, AddressMode::ClampToEdge});
    TextureRegion left = TextureRegion::whole(wide);
    // Repeat addressing works on a whole texture and would bring in the blue half, so the repeat
    // has to stay inside this frame.
    left.frame = {0, 0, 2, 2};
    TilingOptions tiling;
    // Scale 2 makes each tile 4 × 4 pixels. With the offset, and an area of 9 × 5 that is no
    // multiple of 4, tiles are cut at the borders, where a neighbouring texel would show first.
    tiling.tileScale = {2, 2};
    tiling.tileOffset = {1, 0};
    const Image sub = render(10, 6, [&](Canvas& c) { c.drawTiling(left, at(0, 0, {9, 5}), tiling); });
    EXPECT_TRUE(pixelNear(sub, 0, 0, kRed));
    EXPECT_TRUE(pixelNear(sub, 8, 4, kRed));
    EXPECT_TRUE(pixelNear(sub, 9, 4, kClear));
    // 9 × 5 = 45: the tiles leave no gap inside the area and nothing spills into the rest of the
    // 10 × 6 picture.
    EXPECT_EQ(testing::coveredPixels(sub), 45);
}

TEST_F(CanvasTest, NineSliceKeepsCornersAndStretchesTheRest) {
    // 3 × 3 picture: a different colour in each corner, the edges and the centre.
    const std::array<std::array<std::uint8_t, 4>, 9> colors = {{{255, 0, 0, 255},
                                                                {0, 255, 0, 255},
                                                                {0, 0, 255, 255},
                                                                {255, 255, 0, 255},
                                                                {255, 255, 255, 255},
                                                                {0, 255, 255, 255},
                                                                {255, 0, 255, 255},
                                                                {128, 128, 128, 255},
                                                                {0, 0, 0, 255}}};
    // The colours are listed row by row, so (x, y) is entry y * 3 + x: the top right corner is
    // entry 2, blue, and the bottom left is entry 6, magenta.
    auto texture = makeTexture(3, 3, [&](int x, int y) { return colors[static_cast<std::size_t>(y * 3 + x)]; },
                               {FilterMode::Nearest, AddressMode::ClampToEdge});
    const Image image = render(40, 30, [&](Canvas& c) {
        // Borders of one texel on each side leave a single middle texel, which has to stretch over
        // 38 × 28 pixels.
        c.drawNineSlice(TextureRegion::whole(texture), {1, 1, 1, 1}, at(0, 0, {40, 30}));
    });
    // Corners stay one pixel; edges stretch along their side; the centre fills the rest.
    EXPECT_TRUE(pixelNear(image, 0, 0, kRed));
    // The first pixel of the centre, with (38, 28) below as its last. Both would show a border
    // colour if a border grew by even one pixel.
    EXPECT_TRUE(pixelNear(image, 1, 1, {255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(image, 39, 0, kBlue));
    EXPECT_TRUE(pixelNear(image, 0, 29, {255, 0, 255, 255}));
    EXPECT_TRUE(pixelNear(image, 39, 29, {0, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(image, 20, 0, kGreen));
    EXPECT_TRUE(pixelNear(image, 0, 15, {255, 255, 0, 255}));
    EXPECT_TRUE(pixelNear(image, 39, 15, {0, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(image, 20, 15, {255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(image, 38, 28, {255, 255, 255, 255}));
}

TEST_F(CanvasTest, SubTexturesTrimAndRotation) {
    // Quadrants: red, green / blue, white.
    auto quads = makeTexture(4, 4,
                             [](int x, int y) -> std::array<std::uint8_t, 4> {
                                 if (y < 2) {
                                     return x < 2 ? std::array<std::uint8_t, 4>{255, 0, 0, 255}
                                                  : std::array<std::uint8_t, 4>{0, 255, 0, 255};
                                 }
                                 return x < 2 ? std::array<std::uint8_t, 4>{0, 0, 255, 255}
                                              : std::array<std::uint8_t, 4>{255, 255, 255, 255};
                             },
                             {FilterMode::Nearest, AddressMode::ClampToEdge});
    TextureRegion green = TextureRegion::whole(quads);
    // Selects the top right quadrant. The pixel checked is the last one of the enlarged sprite,
    // next to where the white quadrant begins in the texture.
    green.frame = {2, 0, 2, 2};
    EXPECT_TRUE(pixelNear(render(8, 8, [&](Canvas& c) { c.drawSprite(green, at(0, 0, {8, 8})); }), 7, 7, kGreen));

    // Trimmed: a 2 × 2 frame standing for a 4 × 4 sprite whose pixels sit in the lower-right quarter.
    TextureRegion trimmed = green;
    trimmed.originalSize = {4, 4};
    // The trim says where the frame sits in the original sprite. Drawn at 40 × 40, each of its 4
    // units takes 10 pixels, so the green part fills pixels 20 to 39 both ways and the other three
    // quarters stay empty.
    trimmed.trim = {2, 2, 2, 2};
    const Image trimmedImage = render(40, 40, [&](Canvas& c) { c.drawSprite(trimmed, at(0, 0, {40, 40})); });
    EXPECT_TRUE(pixelNear(trimmedImage, 10, 10, kClear));
    EXPECT_TRUE(pixelNear(trimmedImage, 30, 30, kGreen));

    // A 2 × 1 picture (red, blue) stored turned clockwise as a 1 × 2 column: red on top.
    auto column = makeTexture(
        1, 2,
        [](int, int y) {
            return y == 0 ? std::array<std::uint8_t, 4>{255, 0, 0, 255} : std::array<std::uint8_t, 4>{0, 0, 255, 255};
        },
        {FilterMode::Nearest, AddressMode::ClampToEdge});
    TextureRegion rotated = TextureRegion::whole(column);
    // The frame gives the upright size, 2 × 1, although the texture area it covers is 1 wide and 2
    // tall; size() reports the upright size too.
    rotated.frame = {0, 0, 2, 1};
    rotated.rotated = true;
    EXPECT_EQ(rotated.size(), (Vec2{2, 1}));
    const Image rotatedImage = render(20, 10, [&](Canvas& c) { c.drawSprite(rotated, at(0, 0, {20, 10})); });
    // Turned back upright, red takes the left 10 columns and blue the right 10. Without the turn
    // the colours would be split by row, and both checks, on row 5, would read the same colour.
    EXPECT_TRUE(pixelNear(rotatedImage, 2, 5, kRed));
    EXPECT_TRUE(pixelNear(rotatedImage, 17, 5, kBlue));
}

TEST_F(CanvasTest, FlipsMirrorAboutTheAnchor) {
    auto texture = redBlue(2, 1, {FilterMode::Nearest, AddressMode::ClampToEdge});
    const Image image = render(20, 20, [&](Canvas& c) {
        SpriteOptions options = at(10, 10, {20, 20});
        // Centred on (10, 10), the sprite fills the picture before and after the flip, so only the
        // colours change sides. Mirrored about its left edge, it would land outside the picture.
        options.anchor = {0.5f, 0.5f};
        options.flipX = true;
        c.drawSprite(TextureRegion::whole(texture), options);
    });
    EXPECT_TRUE(pixelNear(image, 2, 10, kBlue));
    EXPECT_TRUE(pixelNear(image, 17, 10, kRed));
}

TEST_F(CanvasTest, ShapesFillAndStroke) {
    const Image image = render(100, 100, [](Canvas& c) {
        ShapeStyle fill;
        fill.fill = Color::fromRgb(0xff0000);
        c.drawShape(Shape::circle({25, 25}, 20), fill, Affine2D::identity());
        ShapeStyle outline;
        outline.strokeWidth = 4;
        outline.stroke = Color::fromRgb(0x0000ff);
        c.drawShape(Shape::rectangle({60, 10, 30, 30}), outline, Affine2D::identity());
        // A copy of the first style with only the fill colour changed, so it has no stroke set
        // either.
        ShapeStyle both = fill;
        both.fill = Color::fromRgb(0x00ff00);
        c.drawShape(Shape::roundedRectangle({10, 60, 30, 30}, 10), both, Affine2D::identity());
        // An L: the notch at the top right stays empty.
        c.drawShape(Shape::polygon({{60, 60}, {60, 90}, {90, 90}, {90, 75}, {75, 75}, {75, 60}}), fill,
                    Affine2D::identity(), 0.5f);
    });
    EXPECT_TRUE(pixelNear(image, 25, 25, kRed));
    // The pixel centre (8.5, 8.5) is 16.5 away from (25, 25) on both axes, about 23.3 in all,
    // beyond the radius of 20.
    EXPECT_TRUE(pixelNear(image, 8, 8, kClear)); // inside the circle's box, outside the circle
    EXPECT_TRUE(pixelNear(image, 60, 25, kBlue));
    // The outline style sets no fill, so the middle of the rectangle stays empty.
    EXPECT_TRUE(pixelNear(image, 75, 25, kClear));
    EXPECT_TRUE(pixelNear(image, 25, 75, kGreen));
    // The corner arc has its centre at (20, 70) and radius 10; this pixel's centre is about 12
    // away from it.
    EXPECT_TRUE(pixelNear(image, 11, 61, kClear)); // cut off by the round corner
    // The alpha of 0.5 passed to drawShape shows in the alpha channel alone: the picture read back
    // keeps red at 255 and does not multiply it by alpha.
    EXPECT_TRUE(pixelNear(image, 65, 85, {255, 0, 0, 128}));
    EXPECT_TRUE(pixelNear(image, 85, 65, kClear));
}

TEST_F(CanvasTest, PolylinesAreOpenUnlessClosed) {
    const Image image = render(40, 40, [](Canvas& c) {
        ShapeStyle line;
        line.strokeWidth = 2;
        line.stroke = Color::fromRgb(0xffffff);
        line.fill = Color::fromRgb(0xff0000); // ignored: an open line has no inside
        c.drawShape(Shape::polyline({{5, 5}, {35, 5}, {35, 35}}), line, Affine2D::identity());
    });
    EXPECT_TRUE(pixelNear(image, 20, 5, {255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(image, 35, 20, {255, 255, 255, 255}));
    // This point lies on the diagonal from the last point (35, 35) back to the first (5, 5), so it
    // would be painted if the line were closed.
    EXPECT_TRUE(pixelNear(image, 20, 20, kClear));
    EXPECT_TRUE(pixelNear(image, 20, 34, kClear));
}

TEST_F(CanvasTest, BatchesRunsOfOneTextureIntoOneDrawCall) {
    // Two textures with equal pixels. They are still separate textures, so switching between them
    // has to break a run.
    auto a = redBlue();
    auto b = redBlue();
    const TextureRegion regionA = TextureRegion::whole(a);
    const TextureRegion regionB = TextureRegion::whole(b);
    auto target = device->createRenderTarget(64, 64);
    // The calls are read after end, once the frame is complete. The empty frame at the bottom
    // expects 0 after busy ones, so the count belongs to one frame and does not add up.
    const auto countCalls = [&](const std::function<void()>& draw) {
        canvas->begin(FrameTarget::of(*target));
        draw();
        canvas->end();
        return canvas->stats().drawCalls;
    };
    EXPECT_EQ(countCalls([&] {
                  for (int i = 0; i < 2000; ++i) {
                      // Lays the sprites out in rows of 60, one pixel apart; the last row is 33,
                      // so all of them lie inside the 64 × 64 target.
                      canvas->drawSprite(regionA, at(static_cast<float>(i % 60), static_cast<float>(i / 60), {2, 2}));
                  }
              }),
              1);
    // Flat shapes and untextured sprites share the white texture, so they batch together too.
    EXPECT_EQ(countCalls([&] {
                  ShapeStyle style;
                  style.fill = Color::white();
                  for (int i = 0; i < 100; ++i) {
                      canvas->drawShape(Shape::circle({10, 10}, 5), style, Affine2D::identity());
                      canvas->drawSprite({}, at(0, 0, {1, 1}));
                  }
              }),
              1);
    // Each change of texture, blend mode or sampling starts a new run.
    EXPECT_EQ(countCalls([&] {
                  for (int i = 0; i < 10; ++i) {
                      // Even turns draw b and odd ones a, so no two neighbours share a texture and
                      // 10 sprites need 10 calls. Sprites are not regrouped by texture, which
                      // would change what overlaps what.
                      canvas->drawSprite(i % 2 ? regionA : regionB, at(0, 0, {2, 2}));
                  }
              }),
              10);
    EXPECT_EQ(countCalls([&] {
                  SpriteOptions additive = at(0, 0, {2, 2});
                  additive.blend = BlendMode::Additive;
                  canvas->drawSprite(regionA, at(0, 0, {2, 2}));
                  // The first additive sprite ends the normal run although the texture is the
                  // same; the second joins it, which makes two runs.
                  canvas->drawSprite(regionA, additive);
                  canvas->drawSprite(regionA, additive);
              }),
              2);
    EXPECT_EQ(countCalls([] {}), 0);
}

TEST_F(CanvasTest, DrawingOutsideAFrameIsRefused) {
    // The fixture creates the canvas but does not call begin, so no frame is open here.
    EXPECT_THROW(canvas->drawSprite({}, at(0, 0, {1, 1})), std::logic_error);
    // Sizes are refused at both ends: a zero side here, and below a width one past the largest the
    // device reports.
    EXPECT_THROW(device->createTexture(0, 4), std::runtime_error);
    EXPECT_THROW(device->createTexture(device->maxTextureSize() + 1, 1), std::runtime_error);
}

TEST(CanvasEs, DrawsOnAnOpenGlEs3Context) {
    // A plain test and not a CanvasTest, because that fixture would set up its device on the
    // desktop context.
    testing::sharedContext(GlDialect::Es30);
    {
        // The inner block makes the target, canvas and device go away while the ES context they
        // belong to is still current.
        auto device = GraphicsDevice::create();
        EXPECT_EQ(device->dialect(), GlDialect::Es30);
        Canvas canvas(*device);
        auto target = device->createRenderTarget(4, 4);
        canvas.begin(FrameTarget::of(*target));
        ShapeStyle style;
        style.fill = Color::fromRgb(0x00ff00);
        canvas.drawShape(Shape::rectangle({0, 0, 2, 4}), style, Affine2D::identity());
        canvas.end();
        const Image image = device->readPixels(FrameTarget::of(*target));
        // The rectangle covers columns 0 and 1 of the 4 × 4 target, so the left corner is green
        // and the right one keeps the clear colour.
        EXPECT_TRUE(pixelNear(image, 0, 0, kGreen));
        EXPECT_TRUE(pixelNear(image, 3, 3, kClear));
    }
    // Puts the desktop context back as the current one, so code that runs later does not find the
    // ES context in its place.
    testing::sharedContext(GlDialect::Desktop33);
}

} // namespace
} // namespace zantu::gfx
