// Text: font registration and fallback, shaping into the glyph atlas, measurement, alignment, wrapping,
// white space, spacing and outlines.

#include "GlTestSupport.h"

#include "renderer/text/TextEngine.h"
#include "shared/utils/file.h"

#include <cstdlib>
#include <filesystem>

namespace zantu::gfx {
namespace {

using testing::GlTest;

/// A font file of the system's DejaVu package, or an empty path.
std::filesystem::path systemFont(const std::string& fileName) {
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        std::error_code error;
        // With an error code, a root that does not exist sets the error instead of throwing. The
        // loop below is then skipped and the next root is tried.
        std::filesystem::recursive_directory_iterator it(root, error);
        // The increment reports through the error code too, so a failure half way ends the search
        // of this root rather than the whole test.
        for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().filename() == fileName) {
                return it->path();
            }
        }
    }
    return {};
}

// An empty result means the font is not installed, which lets a test skip itself instead of
// failing on that machine.
std::vector<std::uint8_t> fontBytes(const std::string& fileName) {
    const auto path = systemFont(fileName);
    if (path.empty()) {
        return {};
    }
    const std::string bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

/// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; a string literal
    // does.
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied before the variable is changed, because setenv may invalidate the pointer
            // that getenv returned.
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that was not set before is removed again. Restoring it as an empty string
        // would not be the same to code that asks whether it exists.
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Gives each test its own engine on the GL device. Where the default font is missing the tests are
// skipped, since nothing could be laid out, and the skip message carries the library's own
// explanation.
class TextTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        text = std::make_unique<TextEngine>(*device);
        if (!text->fonts().hasFamily(FontLibrary::kDefaultFamily)) {
            GTEST_SKIP() << text->fonts().defaultFontError();
        }
    }
    void TearDown() override {
        // The engine was built on the device, so it goes before the base class tears the device
        // down, the reverse of the order in SetUp.
        text.reset();
        GlTest::TearDown();
    }

    static TextStyle styleOf(float size) {
        TextStyle style;
        style.fontSize = size;
        return style;
    }

    /// The leftmost covered column in a band of rows, or -1.
    static int leftmostInk(const Image& image, int top, int bottom) {
        // Columns are the outer loop, so the first hit is the leftmost one whatever its row. The
        // bottom row is exclusive, and an alpha of 64 or less is taken for a soft edge, not ink.
        for (int x = 0; x < image.width; ++x) {
            for (int y = top; y < bottom; ++y) {
                if (testing::pixelAt(image, x, y)[3] > 64) {
                    return x;
                }
            }
        }
        return -1;
    }

    std::unique_ptr<TextEngine> text;
};

TEST_F(TextTest, DrawsGlyphsInTheFillColour) {
    TextStyle style = styleOf(32);
    style.fill = Color::fromRgb(0xff8000);
    const TextLayout layout = text->layout("Hello", style);
    EXPECT_FALSE(layout.quads.empty());
    const Image image = render(200, 60, [&](Canvas& c) { c.drawText(layout, Affine2D::translation(10, 10)); });
    EXPECT_GT(testing::coveredPixels(image, 128), 150);
    // Every well-covered pixel has the fill colour.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Only fully opaque pixels are compared, because glyph edges are blended. The
            // assertion stops at the first wrong pixel instead of reporting hundreds.
            if (testing::pixelAt(image, x, y)[3] == 255) {
                ASSERT_TRUE(testing::pixelNear(image, x, y, {255, 128, 0, 255}, 2));
            }
        }
    }
    // Nothing is drawn above or left of the text box.
    EXPECT_EQ(leftmostInk(image, 0, 10), -1);
    // The text box starts at x 10, so no ink may appear in columns 0 to 9. The result −1 for no
    // ink at all would fail here as well.
    EXPECT_GE(leftmostInk(image, 0, 60), 10);
}

TEST_F(TextTest, MeasuresLikeItLaysOut) {
    const TextStyle style = styleOf(20);
    const Vec2 short_ = text->measure("ab", style);
    const Vec2 long_ = text->measure("abababab", style);
    EXPECT_GT(short_.x, 0.0f);
    EXPECT_NEAR(long_.x, short_.x * 4, 2.0f);
    EXPECT_EQ(short_.y, long_.y);
    EXPECT_EQ(text->layout("abababab", style).size(), long_);
    EXPECT_NEAR(text->measure("ab\nab", style).y, 2 * short_.y, 0.01f);

    const Vec2 empty = text->measure("", style);
    EXPECT_EQ(empty.x, 0.0f);
    EXPECT_EQ(empty.y, short_.y);
    // Rasterising at twice the resolution keeps the size in drawing units.
    EXPECT_NEAR(text->layout("abababab", style, 2.0f).width, long_.x, 1.0f);
}

TEST_F(TextTest, AlignsLinesWithinTheWidestLine) {
    const char* sample = "A much wider line\nab";
    const auto layoutWith = [&](TextAlign align) {
        TextStyle style = styleOf(24);
        style.align = align;
        return text->layout(sample, style);
    };
    const TextLayout left = layoutWith(TextAlign::Left);
    const TextLayout center = layoutWith(TextAlign::Center);
    const TextLayout right = layoutWith(TextAlign::Right);
    ASSERT_EQ(left.lines.size(), 2u);
    // The room left over beside the shorter line. If the lines were 200 and 30 wide, it would be
    // 170 and the second line would start at 0, 85 or 170. The minimum of 50 keeps the three cases
    // clearly apart.
    const float gap = left.lines[0].width - left.lines[1].width;
    EXPECT_GT(gap, 50.0f);
    EXPECT_NEAR(left.lines[1].x, 0.0f, 0.01f);
    EXPECT_NEAR(center.lines[1].x, gap / 2, 0.01f);
    EXPECT_NEAR(right.lines[1].x, gap, 0.01f);
    EXPECT_NEAR(right.lines[1].x + right.lines[1].width, right.width, 0.01f);

    // The drawn second line moves right accordingly.
    const auto secondLineInk = [&](const TextLayout& layout) {
        const Image image = render(400, 80, [&](Canvas& c) { c.drawText(layout, Affine2D::identity()); });
        // The scan begins 8 rows below the first baseline so that it finds the second line only.
        // Ink of the first line, which starts at the left edge in all three layouts, would hide
        // the shift.
        return leftmostInk(image, static_cast<int>(layout.lines[0].baseline) + 8, 80);
    };
    const int leftInk = secondLineInk(left);
    const int rightInk = secondLineInk(right);
    EXPECT_NEAR(rightInk - leftInk, gap, 3.0f);
}

TEST_F(TextTest, WrapsAtSpacesWithinTheWrapWidth) {
    TextStyle style = styleOf(20);
    style.wordWrap = true;
    // In the same units as the font size and the measured widths, so the line widths below can be
    // compared with it directly.
    style.wordWrapWidth = 120;
    const TextLayout wrapped = text->layout("the quick brown fox jumps over the lazy dog", style);
    EXPECT_GT(wrapped.lines.size(), 2u);
    for (const TextLine& line : wrapped.lines) {
        EXPECT_LE(line.width, 120.0f) << line.text;
        EXPECT_FALSE(line.text.empty());
        EXPECT_NE(line.text.back(), ' ') << "trailing spaces are not part of a line";
    }
    // rfind with position 0 looks only at the start of the string, so a result of 0 means that the
    // line begins with these words.
    EXPECT_EQ(wrapped.lines.front().text.rfind("the quick", 0), 0u);

    // A word wider than the wrap width keeps its own line rather than being cut.
    const TextLayout longWord = text->layout("a Supercalifragilistic b", style);
    // The long word breaks away from both neighbours: "a" ends its line before it and "b" starts a
    // new one after it.
    ASSERT_EQ(longWord.lines.size(), 3u);
    EXPECT_EQ(longWord.lines[1].text, "Supercalifragilistic");
    EXPECT_GT(longWord.lines[1].width, 120.0f);

    // The wrap width is still 120 here; with wrapping switched off it must have no effect.
    style.wordWrap = false;
    EXPECT_EQ(text->layout("the quick brown fox jumps over the lazy dog", style).lines.size(), 1u);
}

TEST_F(TextTest, PreLineCollapsesSpacesButKeepsBreaks) {
    const TextStyle style = styleOf(20);
    // Spaces at either end of a line are dropped and runs inside it shrink to one, giving "a b"
    // and "c". The two breaks in a row leave an empty line between them, which still counts.
    const TextLayout layout = text->layout("  a    b  \n\n c ", style);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0].text, "a b");
    EXPECT_EQ(layout.lines[1].text, "");
    EXPECT_EQ(layout.lines[2].text, "c");
    EXPECT_EQ(text->measure("a    b", style).x, text->measure("a b", style).x);
}

TEST_F(TextTest, SpacingLineHeightWeightAndOutline) {
    const TextStyle plain = styleOf(20);
    const Vec2 base = text->measure("abcd", plain);

    TextStyle spaced = plain;
    spaced.letterSpacing = 5;
    // Four letters have three gaps, 3 × 5 = 15. Spacing added after the last letter as well would
    // give 20.
    EXPECT_NEAR(text->measure("abcd", spaced).x, base.x + 15, 0.5f);

    TextStyle tall = plain;
    tall.lineHeight = 50;
    // A line height set in the style replaces the font's own, so two lines are exactly 2 × 50 high
    // whatever the font size.
    EXPECT_NEAR(text->measure("a\nb", tall).y, 100, 0.01f);

    TextStyle bold = plain;
    bold.fontWeight = FontWeight::Bold;
    EXPECT_GT(text->measure("abcd", bold).x, base.x);

    TextStyle outlined = plain;
    outlined.strokeWidth = 4;
    outlined.stroke = Color::fromRgb(0x0000ff);
    outlined.fill = Color::fromRgb(0xffffff);
    const TextLayout outline = text->layout("O", outlined);
    const TextLayout fillOnly = text->layout("O", plain);
    // The box grows by the stroke width once, not once per side.
    EXPECT_NEAR(outline.width, fillOnly.width + 4, 0.01f);
    // One glyph gives two quads, one for the outline and one for the fill. With the order reversed
    // the stroke would cover part of the letter.
    EXPECT_EQ(outline.quads.size(), 2u);
    EXPECT_TRUE(outline.quads.front().outline) << "outlines are drawn under the fill";
    const Image withOutline = render(60, 60, [&](Canvas& c) { c.drawText(outline, Affine2D::translation(5, 5)); });
    const Image without = render(60, 60, [&](Canvas& c) { c.drawText(fillOnly, Affine2D::translation(5, 5)); });
    EXPECT_GT(testing::coveredPixels(withOutline, 128), testing::coveredPixels(without, 128) + 40);
    bool blue = false;
    // Both loops stop as soon as one blue pixel is found. The tolerance of 8 admits a pixel
    // slightly blended at the edge of the stroke.
    for (int y = 0; y < 60 && !blue; ++y) {
        for (int x = 0; x < 60 && !blue; ++x) {
            blue = testing::pixelNear(withOutline, x, y, {0, 0, 255, 255}, 8);
        }
    }
    EXPECT_TRUE(blue);
}

TEST_F(TextTest, AnchorPlacesTheBox) {
    const TextLayout layout = text->layout("Hi", styleOf(30));
    // The last argument of drawText is the anchor as a fraction of the box: (1, 1) puts the
    // bottom-right corner at the translated point, where the earlier tests left it out and drew
    // from the top-left.
    const Image image = render(200, 100, [&](Canvas& c) {
        c.drawText(layout, Affine2D::translation(100, 50), {1.0f, 1.0f});
    });
    // Anchored at its bottom-right corner: all ink is left of and above (100, 50).
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Any alpha above 0 counts here, so even the faintest edge pixel beyond the anchor
            // point fails the test.
            if (testing::pixelAt(image, x, y)[3] > 0) {
                ASSERT_LT(x, 100);
                ASSERT_LT(y, 50);
            }
        }
    }
    EXPECT_GT(testing::coveredPixels(image), 50);
}

TEST_F(TextTest, RegisteredFontsAreChosenByFamilyList) {
    auto mono = fontBytes("DejaVuSansMono.ttf");
    if (mono.empty()) {
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    }
    text->fonts().registerFont("ZantuFont_mono", std::move(mono));
    TextStyle style = styleOf(20);
    // Measured with the default family before the style changes, as the reference for both
    // comparisons below. The letter i is narrow in a proportional font but takes a full cell in a
    // monospaced one, which makes the difference large.
    const float proportional = text->measure("iiii", style).x;
    // The first name is not registered and is passed over, the second matches once its quotes are
    // removed, and the generic name at the end is not reached.
    style.fontFamily = "Missing, 'ZantuFont_mono', sans-serif";
    EXPECT_EQ(text->fonts().resolveFamily(style.fontFamily), "ZantuFont_mono");
    const float monospaced = text->measure("iiii", style).x;
    EXPECT_GT(monospaced, proportional * 1.5f);

    EXPECT_TRUE(text->fonts().unregisterFont("ZantuFont_mono"));
    EXPECT_FALSE(text->fonts().unregisterFont("ZantuFont_mono"));
    // Exact equality, since the default font must give the very width measured at the start. A
    // width remembered from while the mono font was registered would fail here.
    EXPECT_EQ(text->measure("iiii", style).x, proportional) << "an unknown family falls back to the default";
}

TEST_F(TextTest, BadFontBytesAreRefusedByName) {
    try {
        text->fonts().registerFont("Broken", {1, 2, 3, 4});
        // Reached only if nothing was thrown. FAIL records the failure and returns from the test,
        // so the handler below does not see it.
        FAIL() << "junk accepted as a font";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Broken"), std::string::npos);
    }
    // A refused font must leave no entry behind, or a later lookup would choose a family that
    // cannot be drawn.
    EXPECT_FALSE(text->fonts().hasFamily("Broken"));
}

TEST_F(TextTest, MissingDefaultFontGivesAClearError) {
    const auto empty = std::filesystem::temp_directory_path() / "zantu-renderer-no-fonts";
    std::filesystem::create_directories(empty);
    // Has to come before the engine, which looks for its default font while it is constructed. The
    // old value returns on every way out of the test, including the early return of FAIL.
    ScopedEnv env("XDG_DATA_DIRS", empty.string());
    // A second engine is needed because the fixture's one already has its default font loaded.
    TextEngine bare(*device);
    EXPECT_FALSE(bare.fonts().hasFamily(FontLibrary::kDefaultFamily));
    EXPECT_NE(bare.fonts().defaultFontError().find("fonts-dejavu-core"), std::string::npos);
    try {
        // Building an engine without a font is allowed and only records the error; asking it for a
        // layout is what throws.
        bare.layout("text", styleOf(12));
        FAIL() << "laid out text with no font";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("DejaVu Sans"), std::string::npos);
    }
}

} // namespace
} // namespace zantu::gfx
