// Whole pictures compared with the committed PNGs in golden/. To accept a deliberate change of output, run
//   ZANTU_UPDATE_GOLDEN=1 <build>/tests/renderer_gl_tests --gtest_filter='Golden*'
// and review the rewritten PNGs before committing them.

#include "GlTestSupport.h"

#include "renderer/text/TextEngine.h"

#include <numbers>

namespace zantu::gfx {
namespace {

using testing::GlTest;

// Draws whole scenes and compares each one with a stored picture, which catches changes in
// blending, filtering, layout or draw order that single-pixel checks would miss. Calls inside a
// scene blend over what came before, and option objects are reused from call to call, so moving a
// line can change the picture. The checker texture makes flips, smoothing and stretching visible.
// The text scene is skipped when the default font family is unavailable.
class GoldenTest : public GlTest {
protected:
    /// An 8 × 8 checker of two colours, 2 × 2 texels per square.
    std::shared_ptr<Texture> checker(FilterMode filter) {
        return makeTexture(8, 8,
                           [](int x, int y) -> std::array<std::uint8_t, 4> {
                               // Integer division groups texels in pairs: (1, 1) gives 0 + 0, even
                               // and yellow, while (2, 0) gives 1 + 0, odd and blue.
                               return ((x / 2 + y / 2) % 2 == 0) ? std::array<std::uint8_t, 4>{240, 200, 40, 255}
                                                                 : std::array<std::uint8_t, 4>{40, 90, 200, 255};
                           },
                           {filter, AddressMode::ClampToEdge});
    }
};

TEST_F(GoldenTest, SpritesShapesAndFilters) {
    auto pixels = checker(FilterMode::Nearest);
    // The same picture with smoothing, so that both ways of sampling appear in one scene.
    auto smooth = checker(FilterMode::Linear);
    const Image image = render(160, 120, [&](Canvas& c) {
        // An opaque backdrop over the whole frame gives the translucent and additive draws below a
        // known colour to blend with.
        c.drawShape(Shape::rectangle({0, 0, 160, 120}), {Color::fromRgb(0x202830)}, Affine2D::identity());

        SpriteOptions sprite;
        sprite.size = Vec2{32, 32};
        // A centred anchor puts the transform's position in the middle of the sprite: 32 wide at
        // 24 covers 8 to 40. The rotation below therefore turns it about its own centre.
        sprite.anchor = {0.5f, 0.5f};
        sprite.transform = Affine2D::translation(24, 24);
        c.drawSprite(TextureRegion::whole(pixels), sprite);
        sprite.transform = Affine2D::fromPositionRotationScale({68, 24}, std::numbers::pi_v<float> / 6, {1, 1});
        sprite.tint = Color::fromRgb(0xff8080);
        c.drawSprite(TextureRegion::whole(smooth), sprite);
        sprite.transform = Affine2D::translation(112, 24);
        // The options are shared, so the tint of the previous sprite has to be undone here.
        sprite.tint = Color::white();
        sprite.alpha = 0.5f;
        // With four squares per side, a vertical flip exchanges the two colours, so a lost flip
        // would show.
        sprite.flipY = true;
        c.drawSprite(TextureRegion::whole(pixels), sprite);

        SpriteOptions panel;
        panel.size = Vec2{60, 30};
        panel.transform = Affine2D::translation(8, 50);
        // Each border is one checker square wide. The corners stay 2 × 2 and the middle 4 × 4
        // texels stretch to 56 × 26.
        c.drawNineSlice(TextureRegion::whole(pixels), {2, 2, 2, 2}, panel);

        ShapeStyle outlined;
        outlined.fill = Color::fromRgb(0x30c060);
        outlined.strokeWidth = 3;
        outlined.stroke = Color::fromRgb(0xffffff);
        c.drawShape(Shape::circle({100, 70}, 16), outlined, Affine2D::identity());
        c.drawShape(Shape::roundedRectangle({124, 54, 28, 32}, 8), outlined, Affine2D::identity(), 0.7f);
        ShapeStyle line;
        line.strokeWidth = 2;
        line.stroke = Color::fromRgb(0xff4040);
        c.drawShape(Shape::polyline({{8, 110}, {40, 90}, {72, 110}, {104, 90}}), line, Affine2D::identity());

        SpriteOptions glow;
        glow.size = Vec2{40, 40};
        glow.anchor = {0.5f, 0.5f};
        glow.transform = Affine2D::translation(140, 100);
        glow.tint = Color::fromRgb(0x4060ff);
        glow.blend = BlendMode::Additive;
        // Drawn before the glow so that the additive sprite has a bright area to add to as well as
        // the dark backdrop around it.
        c.drawShape(Shape::circle({140, 100}, 14), {Color::fromRgb(0x804020)}, Affine2D::identity());
        c.drawSprite(TextureRegion::whole(smooth), glow);

        ColorMatrixFilter gray;
        // The three colour rows are equal, so red, green and blue come out the same. The weights
        // add up to 1, so white stays white; alpha passes through.
        gray.matrix = {0.3f, 0.59f, 0.11f, 0, 0, 0.3f, 0.59f, 0.11f, 0, 0, 0.3f, 0.59f, 0.11f, 0, 0, 0, 0, 0, 1, 0};
        c.pushColorMatrix(gray, Rect{110, 84, 20, 30});
        // Centred at (120, 100) and 20 wide, the sprite covers 110 to 130 by 90 to 110, which lies
        // wholly inside the group's bounds.
        sprite.transform = Affine2D::translation(120, 100);
        // Undoes the half opacity, and the next line the flip, left over from the third checker
        // sprite.
        sprite.alpha = 1.0f;
        sprite.flipY = false;
        sprite.size = Vec2{20, 20};
        c.drawSprite(TextureRegion::whole(pixels), sprite);
        c.popColorMatrix();
    });
    EXPECT_TRUE(testing::matchesGolden("sprites_shapes_filters", image));
}

TEST_F(GoldenTest, Text) {
    TextEngine text(*device);
    // Glyph shapes come from the font, so without this family the picture could not match; the
    // engine's error becomes the skip message.
    if (!text.fonts().hasFamily(FontLibrary::kDefaultFamily)) {
        GTEST_SKIP() << text.fonts().defaultFontError();
    }
    TextStyle title;
    title.fontSize = 28;
    title.fontWeight = FontWeight::Bold;
    title.fill = Color::fromRgb(0xffe060);
    title.strokeWidth = 3;
    title.stroke = Color::fromRgb(0x402000);
    TextStyle body;
    body.fontSize = 14;
    body.align = TextAlign::Center;
    body.wordWrap = true;
    body.wordWrapWidth = 150;
    body.letterSpacing = 0.5f;
    const TextLayout heading = text.layout("Zantu!", title);
    // The run of spaces and the line break put white-space handling into the picture along with
    // wrapping.
    const TextLayout paragraph = text.layout("Sprites, shapes and   text\nwrapped to fit a narrow box.", body);
    const Image image = render(180, 120, [&](Canvas& c) {
        c.drawShape(Shape::rectangle({0, 0, 180, 120}), {Color::fromRgb(0x203040)}, Affine2D::identity());
        // The anchor makes (90, 8) the middle of the heading's top edge, while the paragraph is
        // placed by its centre and turned about it by 0.05 radians, nearly 3°.
        c.drawText(heading, Affine2D::translation(90, 8), {0.5f, 0.0f});
        c.drawText(paragraph, Affine2D::fromPositionRotationScale({90, 80}, 0.05f, {1, 1}), {0.5f, 0.5f});
    });
    EXPECT_TRUE(testing::matchesGolden("text", image));
}

} // namespace
} // namespace zantu::gfx
