// Colour-matrix groups and render targets.

#include "GlTestSupport.h"

namespace zantu::gfx {
namespace {

using testing::GlTest;
using testing::pixelNear;
using testing::Rgba;

// Draws small pictures through the canvas and checks single pixels, to pin down how colour-matrix
// groups change, blend, nest and clip their content, and how render targets and textures read
// back. Sprites drawn with an empty texture region show just their tint and alpha, so each
// expected colour can be worked out by hand. A group is opened by a push, filled by draws and
// closed by a pop inside the render callback; the checks run on the image render returns. Expected
// colours are straight, not premultiplied.
constexpr Rgba kClear{0, 0, 0, 0};

// The rectangle's corner goes into the transform and its size into the options. The anchor keeps
// its default, so x and y mark the top-left corner: {0, 0, 4, 8} fills columns 0 to 3.
SpriteOptions box(Rect rect, Color tint, float alpha = 1.0f) {
    SpriteOptions options;
    options.transform = Affine2D::translation(rect.x, rect.y);
    options.size = Vec2{rect.width, rect.height};
    options.tint = tint;
    options.alpha = alpha;
    return options;
}

// The matrix is four rows of five: red takes blue, green stays, blue takes red, alpha stays.
// Applying it twice gives the input back, which the nested case relies on.
ColorMatrixFilter swapRedAndBlue() {
    ColorMatrixFilter filter;
    filter.matrix = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    return filter;
}

using FilterTest = GlTest;

TEST_F(FilterTest, ColorMatrixCases) {
    ColorMatrixFilter halfSwap = swapRedAndBlue();
    // Halfway between red (255, 0, 0) and its swapped form (0, 0, 255) is 127.5 in both channels,
    // hence the 128s expected below.
    halfSwap.mix = 0.5f;
    ColorMatrixFilter flashWhite; // the hit flash: every colour channel forced to 1, alpha kept
    // The fifth entry of a row is a constant added to the weighted sum, so zeros followed by 1
    // give full brightness for any input colour.
    flashWhite.matrix = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    ColorMatrixFilter ambient; // the ambient light: a plain multiply per channel
    // On white this gives 127.5, 63.75 and 255, rounded to 128, 64 and 255 in the table.
    ambient.matrix = {0.5f, 0, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    struct Case {
        const char* name;
        ColorMatrixFilter filter;
        Color color;
        float alpha;
        Rgba expected;
    };
    const Case cases[] = {
        {"identity", ColorMatrixFilter{}, Color::fromRgb(0x336699), 1.0f, {0x33, 0x66, 0x99, 255}},
        {"swap", swapRedAndBlue(), Color::fromRgb(0xff0000), 1.0f, {0, 0, 255, 255}},
        {"half mix", halfSwap, Color::fromRgb(0xff0000), 1.0f, {128, 0, 128, 255}},
        {"flash on translucent", flashWhite, Color::fromRgb(0xff0000), 0.5f, {255, 255, 255, 128}},
        {"ambient", ambient, Color::white(), 1.0f, {128, 64, 255, 255}},
    };
    for (const Case& c : cases) {
        const Image image = render(8, 8, [&](Canvas& canvas) {
            canvas.pushColorMatrix(c.filter);
            canvas.drawSprite({}, box({0, 0, 4, 8}, c.color, c.alpha));
            canvas.popColorMatrix();
        });
        // The tolerance of 3 absorbs the rounding of values such as 127.5 on their way through the
        // group.
        EXPECT_TRUE(pixelNear(image, 1, 4, c.expected, 3)) << c.name;
        EXPECT_TRUE(pixelNear(image, 6, 4, kClear)) << c.name << ": empty parts of the group stay empty";
    }
}

TEST_F(FilterTest, GroupsCompositeOverWhatIsAlreadyDrawn) {
    const Image image = render(8, 8, [](Canvas& canvas) {
        canvas.drawSprite({}, box({0, 0, 8, 8}, Color::fromRgb(0x00ff00)));
        canvas.pushColorMatrix(swapRedAndBlue());
        // Half of blue plus half of the green behind it gives (0, 128, 128), and alpha 0.5 over an
        // opaque pixel stays 1.
        canvas.drawSprite({}, box({0, 0, 4, 8}, Color::fromRgb(0xff0000), 0.5f));
        canvas.popColorMatrix();
    });
    // Half-transparent blue (after the swap) over green, not over the group's cleared background.
    EXPECT_TRUE(pixelNear(image, 1, 1, {0, 128, 128, 255}, 3));
    // This pixel is inside the group but outside its sprite, so the green must come through
    // unchanged.
    EXPECT_TRUE(pixelNear(image, 6, 1, {0, 255, 0, 255}));
}

TEST_F(FilterTest, NestedGroupsAndBounds) {
    const Image nested = render(8, 8, [](Canvas& canvas) {
        canvas.pushColorMatrix(swapRedAndBlue());
        canvas.pushColorMatrix(swapRedAndBlue());
        canvas.drawSprite({}, box({0, 0, 8, 8}, Color::fromRgb(0xff0000)));
        canvas.popColorMatrix();
        canvas.popColorMatrix();
    });
    EXPECT_TRUE(pixelNear(nested, 4, 4, {255, 0, 0, 255}));
    // Red also comes out if neither filter runs, so the pass count is what proves that both did.
    EXPECT_EQ(canvas->stats().filterPasses, 2);

    // The group covers only its bounds: drawing outside them is not shown.
    const Image bounded = render(8, 8, [](Canvas& canvas) {
        canvas.pushColorMatrix(swapRedAndBlue(), Rect{0, 0, 4, 8});
        canvas.drawSprite({}, box({0, 0, 8, 8}, Color::fromRgb(0xff0000)));
        canvas.popColorMatrix();
    });
    // Columns 3 and 4 are the last inside the bounds and the first outside, although the sprite
    // covers all eight.
    EXPECT_TRUE(pixelNear(bounded, 3, 4, {0, 0, 255, 255}));
    EXPECT_TRUE(pixelNear(bounded, 4, 4, kClear));

    // An unclosed group is closed by end().
    const Image unclosed = render(4, 4, [](Canvas& canvas) {
        canvas.pushColorMatrix(swapRedAndBlue());
        canvas.drawSprite({}, box({0, 0, 4, 4}, Color::fromRgb(0xff0000)));
    });
    // Blue, not red or empty, shows that the filter was still applied when the group was closed.
    EXPECT_TRUE(pixelNear(unclosed, 2, 2, {0, 0, 255, 255}));
}

TEST_F(FilterTest, RenderTargetsCanBeDrawnAsTextures) {
    auto offscreen = device->createRenderTarget(16, 16, {FilterMode::Nearest, AddressMode::ClampToEdge});
    // This frame must be ended before render draws with the target's texture.
    canvas->begin(FrameTarget::of(*offscreen), Color::fromRgb(0x0000ff));
    canvas->drawSprite({}, box({0, 0, 8, 8}, Color::fromRgb(0xff0000)));
    canvas->end();

    const Image image = render(32, 32, [&](Canvas& c) {
        SpriteOptions options;
        // Each of the 16 texels becomes 2 pixels wide, so the red edge moves from 8 to 16. Nearest
        // filtering keeps it sharp enough to test pixels 15 and 16.
        options.size = Vec2{32, 32};
        c.drawSprite(TextureRegion::whole(offscreen->texture()), options);
    });
    // Drawn twice as big, with the red quarter still in the top-left.
    EXPECT_TRUE(pixelNear(image, 2, 2, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(image, 15, 15, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(image, 16, 16, {0, 0, 255, 255}));
    // Together with the first check this fixes the orientation: a vertical flip would put the red
    // at the bottom-left, a mirrored one here.
    EXPECT_TRUE(pixelNear(image, 30, 2, {0, 0, 255, 255}));

    const Image readBack = device->readTexture(*offscreen->texture());
    EXPECT_TRUE(pixelNear(readBack, 0, 0, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(readBack, 12, 12, {0, 0, 255, 255}));
}

TEST_F(FilterTest, TexturesReadBackAsUploaded) {
    Image picture = Image::filled(3, 2, 10, 200, 30, 255);
    // Alpha 0 wipes out the colour in premultiplied storage, so only the alpha of this pixel is
    // compared at the end.
    picture.pixel(2, 1)[3] = 0;
    // Stored premultiplied, 200 becomes 200 × 128 / 255 ≈ 100 and comes back as about 199.
    picture.pixel(0, 1)[3] = 128;
    const Image readBack = device->readTexture(*device->createTexture(picture));
    EXPECT_TRUE(pixelNear(readBack, 0, 0, {10, 200, 30, 255}, 0));
    EXPECT_TRUE(pixelNear(readBack, 0, 1, {10, 200, 30, 128}, 2)); // premultiplied storage rounds a little
    EXPECT_EQ(testing::pixelAt(readBack, 2, 1)[3], 0);
}

} // namespace
} // namespace zantu::gfx
