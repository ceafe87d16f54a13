// Pure maths of the renderer: transforms, colours, nine-slice pieces, shape tessellation, white space and
// picture codecs. Nothing here needs a GL context.

#include "renderer/draw/NineSlice.h"
#include "renderer/draw/ShapeGeometry.h"
#include "renderer/gfx/Color.h"
#include "renderer/gfx/Geometry.h"
#include "renderer/image/Image.h"
#include "renderer/scene/ZOrder.h"
#include "renderer/text/whiteSpace.h"

#include <gtest/gtest.h>

#include <array>
#include <stb_image_write.h>
#include <webp/encode.h>

#include <cmath>
#include <numbers>

namespace zantu::gfx {
namespace {

// Feeds small inputs to the renderer's pure functions and compares the results with values worked
// out by hand. Whole-number results are compared exactly, while those that pass through sines,
// cosines or area sums get a tolerance. Shape tests judge a mesh by its total triangle area, so
// they do not depend on how it was cut up. Codec tests encode a picture, decode it and compare the
// two, or hand in damaged bytes and check the exception.
constexpr float kEpsilon = 1e-4f;

// Compares each axis within kEpsilon, because the cosine of a float π/2 is not exactly 0.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, kEpsilon);
    EXPECT_NEAR(actual.y, expected.y, kEpsilon);
}

// Halves the cross product of two edges of each index triple. The absolute value makes winding
// irrelevant, but overlapping triangles are counted twice, so overlaps show up as extra area. An
// empty mesh gives 0.
float triangleArea(const Mesh2D& mesh) {
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vec2 a = mesh.positions[mesh.indices[i]];
        const Vec2 b = mesh.positions[mesh.indices[i + 1]];
        const Vec2 c = mesh.positions[mesh.indices[i + 2]];
        area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
    }
    return area;
}

TEST(Affine2D, RotationIsClockwiseOnScreen) {
    // y points down, so +90° turns the x axis onto the y axis.
    expectNear(Affine2D::rotation(std::numbers::pi_v<float> / 2).apply({1, 0}), {0, 1});
}

TEST(Affine2D, ComposesParentAfterChildAndInverts) {
    const Affine2D parent = Affine2D::fromPositionRotationScale({100, 50}, std::numbers::pi_v<float> / 2, {2, 2});
    const Affine2D child = Affine2D::translation(10, 0);
    const Affine2D world = parent * child;
    // The child moves the origin to (10, 0), then the parent scales it to (20, 0), turns it to (0,
    // 20) and moves it to (100, 70). The opposite order would give (110, 50).
    expectNear(world.apply({0, 0}), {100, 70});
    expectNear(world.inverted().apply(world.apply({3, -7})), {3, -7});
    // A zero scale has determinant 0 and no inverse; the identity is returned instead of a
    // division by zero.
    EXPECT_EQ(Affine2D::scaling(0, 1).inverted(), Affine2D::identity());
}

TEST(Color, ParsesHexForms) {
    struct Case {
        const char* text;
        std::optional<Color> expected;
    };
    // The short form doubles each digit, so #0F8 is 00, ff, 88, and eight digits carry alpha last
    // (0x80 is 128). Four digits are refused, not read as a short form with alpha.
    const Case cases[] = {
        {"#ff0000", Color::fromBytes(255, 0, 0)},
        {"#0F8", Color::fromBytes(0, 255, 136)},
        {"#11223380", Color::fromBytes(17, 34, 51, 128)},
        {"ff0000", std::nullopt},
        {"#ff00", std::nullopt},
        {"#gg0000", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseHexColor(c.text), c.expected) << c.text;
    }
}

TEST(NineSlice, CornersKeepTheirSizeAndEdgesStretch) {
    std::array<NineSlicePatch, 9> patches;
    ASSERT_EQ(computeNineSlice({30, 30}, {100, 60}, {10, 10, 10, 10}, patches), 9);
    // Patches run row by row: 0 is the top-left corner, 4 the centre and 8 the bottom-right
    // corner. The centre gets what the borders leave, 100 - 20 by 60 - 20, while its source stays
    // 10 × 10.
    EXPECT_EQ(patches[0].destination, (Rect{0, 0, 10, 10}));
    EXPECT_EQ(patches[0].source, (Rect{0, 0, 10, 10}));
    EXPECT_EQ(patches[4].destination, (Rect{10, 10, 80, 40}));
    EXPECT_EQ(patches[4].source, (Rect{10, 10, 10, 10}));
    EXPECT_EQ(patches[8].destination, (Rect{90, 50, 10, 10}));
    EXPECT_EQ(patches[8].source, (Rect{20, 20, 10, 10}));
}

TEST(NineSlice, SmallBoxesShrinkTheBordersInProportion) {
    std::array<NineSlicePatch, 9> patches;
    // 10 px wide cannot hold two 10 px borders: both shrink by half, in both axes, and the centre vanishes.
    const int count = computeNineSlice({30, 30}, {10, 40}, {10, 10, 10, 10}, patches);
    // Two columns times three rows. The height of 40 had room for full borders, but they shrink to
    // 5 as well, which leaves a middle row 30 high.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(patches[0].destination, (Rect{0, 0, 5, 5}));
    // Empty patches leave no hole in the array: with the middle column gone, index 1 is the
    // top-right corner.
    EXPECT_EQ(patches[1].destination, (Rect{5, 0, 5, 5}));
}

TEST(NineSlice, BordersWiderThanTheSourceAreLimited) {
    std::array<NineSlicePatch, 9> patches;
    // The borders add up to 40 in a source of 20, so they are scaled by 20 / 40.
    const int count = computeNineSlice({20, 20}, {100, 100}, {30, 30, 10, 10}, patches);
    ASSERT_EQ(count, 4); // left 15 + right 5, top 15 + bottom 5: no middle row or column in the source
    EXPECT_EQ(patches[0].source, (Rect{0, 0, 15, 15}));
    // The limited border is used in the destination too: the corner is 5 wide and starts at 100 -
    // 5.
    EXPECT_EQ(patches[3].destination, (Rect{95, 95, 5, 5}));
}

TEST(ShapeGeometry, FillsAConcavePolygonWithItsExactArea) {
    // An L shape, given counter-clockwise on screen; area 3 squares of 10.
    const std::vector<Vec2> shape = {{0, 0}, {0, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 0}};
    Mesh2D mesh;
    ASSERT_TRUE(fillPolygon(shape, mesh));
    // A simple polygon with n corners splits into n - 2 triangles: 6 corners, 4 triangles, 12
    // indices.
    EXPECT_EQ(mesh.indices.size(), 12u);
    EXPECT_NEAR(triangleArea(mesh), 300.0f, 1e-3f);
}

TEST(ShapeGeometry, RejectsPolygonsWithoutArea) {
    Mesh2D mesh;
    // Three points on one line enclose nothing, and in the next case a repeated point leaves only
    // two distinct corners.
    EXPECT_FALSE(fillPolygon(std::vector<Vec2>{{0, 0}, {5, 5}, {10, 10}}, mesh));
    EXPECT_FALSE(fillPolygon(std::vector<Vec2>{{0, 0}, {0, 0}, {1, 0}}, mesh));
    // A refused polygon must leave no vertices behind in the mesh.
    EXPECT_TRUE(mesh.positions.empty());
}

TEST(ShapeGeometry, StrokeCoversWidthTimesLength) {
    Mesh2D mesh;
    ASSERT_TRUE(strokePolyline(std::vector<Vec2>{{0, 0}, {100, 0}}, false, 4, mesh));
    // Exactly 100 × 4, so the open ends add no caps beyond the end points.
    EXPECT_NEAR(triangleArea(mesh), 400.0f, 1e-3f);

    // The area is summed over the whole mesh, so the first stroke must be gone before the outline
    // is measured.
    mesh.clear();
    // A closed square outline of side 10 and width 2: outer 12² minus inner 8².
    ASSERT_TRUE(strokePolyline(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 2, mesh));
    // The total of 80 needs outer corners that run out to a square point; cutting each one off
    // diagonally would lose 0.5 per corner.
    EXPECT_NEAR(triangleArea(mesh), 144.0f - 64.0f, 1e-3f);
    // Two equal points have no direction to stroke along, and a width of 0 covers nothing; both
    // are refused.
    EXPECT_FALSE(strokePolyline(std::vector<Vec2>{{1, 1}, {1, 1}}, false, 2, mesh));
    EXPECT_FALSE(strokePolyline(std::vector<Vec2>{{0, 0}, {1, 1}}, false, 0, mesh));
}

TEST(ShapeGeometry, RoundedRectangleRadiusIsLimitedToHalfTheShortSide) {
    std::vector<Vec2> outline;
    appendRoundedRectangleOutline({0, 0, 40, 10}, 50, 4, outline);
    // The requested radius of 50 has to come down to 5, half the height. Arcs of the full radius
    // would not fit the rectangle, so each point is checked against its edges.
    for (const Vec2& p : outline) {
        EXPECT_GE(p.x, -kEpsilon);
        EXPECT_LE(p.x, 40 + kEpsilon);
        EXPECT_GE(p.y, -kEpsilon);
        EXPECT_LE(p.y, 10 + kEpsilon);
    }
    Mesh2D mesh;
    ASSERT_TRUE(fillPolygon(outline, mesh));
    // A stadium of radius 5: 30 × 10 plus a circle of radius 5, a little less for the straight pieces.
    EXPECT_NEAR(triangleArea(mesh), 300.0f + std::numbers::pi_v<float> * 25.0f, 3.0f);
}

TEST(ShapeGeometry, CircleSegmentsGrowWithRadius) {
    // The count is held between 12 and 256: a zero radius still gives a usable polygon, and a huge
    // one cannot ask for an unbounded number of vertices.
    EXPECT_EQ(circleSegmentCount(0.0f), 12);
    EXPECT_LT(circleSegmentCount(10.0f), circleSegmentCount(200.0f));
    EXPECT_EQ(circleSegmentCount(1e9f), 256);
}

TEST(ZOrder, SortsByZIndexKeepingInsertionOrderForTies) {
    ZOrder order;
    order.resize(4);
    order.setZIndex(0, 5);
    order.setZIndex(2, -1);
    // Child 2 has -1, children 1 and 3 still have the initial 0, and child 0 has 5.
    EXPECT_EQ(order.order(), (std::vector<std::uint32_t>{2, 1, 3, 0}));
    order.setZIndex(3, 5);
    // Child 3 now ties with child 0 and goes after it, since equal values keep child order.
    EXPECT_EQ(order.order(), (std::vector<std::uint32_t>{2, 1, 0, 3}));
    order.resize(5);
    order.setZIndex(9, 1); // unknown child: ignored
    // Growing keeps the values already set. The new child 4 starts at 0, so it lands after child 1
    // and before the two at 5.
    EXPECT_EQ(order.order(), (std::vector<std::uint32_t>{2, 1, 4, 0, 3}));
}

TEST(WhiteSpace, ModesTable) {
    struct Case {
        const char* text;
        WhiteSpace mode;
        std::vector<std::string> expected;
    };
    // PreLine collapses runs of blanks and trims each line but keeps breaks, with \r\n counted as
    // one. Normal turns breaks into spaces as well. Pre keeps blanks and turns a tab into a single
    // space, so two spaces and a tab become three spaces. Empty text still gives one empty
    // paragraph.
    const Case cases[] = {
        {"  Hello    world  \n  next\tline ", WhiteSpace::PreLine, {"Hello world", "next line"}},
        {"a\r\nb\rc", WhiteSpace::PreLine, {"a", "b", "c"}},
        {"a\n\nb", WhiteSpace::PreLine, {"a", "", "b"}},
        {" a \n b ", WhiteSpace::Normal, {"a b"}},
        {" a  \tb\nc", WhiteSpace::Pre, {" a   b", "c"}},
        {"", WhiteSpace::PreLine, {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitParagraphs(c.text, c.mode), c.expected) << c.text;
    }
}

TEST(Image, PngRoundTripKeepsEveryPixel) {
    Image image = Image::filled(3, 2, 10, 20, 30, 255);
    // The colour under this alpha of 0 is compared too, so the codec has to keep it.
    image.pixel(2, 1)[3] = 0;
    image.pixel(1, 0)[0] = 200;
    const auto png = encodePng(image);
    const Image decoded = decodeImage(png);
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    EXPECT_EQ(decoded.pixels, image.pixels);
}

TEST(Image, DecodesLosslessWebp) {
    Image image = Image::filled(4, 4, 0, 128, 255, 255);
    // Translucent, not fully transparent: libwebp's simple lossless encoder may change the colour
    // under alpha 0, and the whole buffer is compared below.
    image.pixel(0, 0)[3] = 64;
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(image.pixels.data(), 4, 4, 16, &encoded);
    ASSERT_GT(size, 0u);
    // Copied so that libwebp's own buffer can be released with WebPFree before a later check can
    // leave the test.
    const std::vector<std::uint8_t> bytes(encoded, encoded + size);
    WebPFree(encoded);
    const Image decoded = decodeImage(bytes);
    EXPECT_EQ(decoded.width, 4);
    EXPECT_EQ(decoded.pixels, image.pixels);
}

TEST(Image, DecodesJpeg) {
    const Image image = Image::filled(16, 16, 200, 40, 40, 255);
    std::vector<std::uint8_t> jpeg;
    // The writer may deliver the file in several chunks, so each call appends. The lambda captures
    // nothing because it has to convert to a C function pointer; the vector arrives through
    // context.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    ASSERT_NE(stbi_write_jpg_to_func(append, &jpeg, 16, 16, 4, image.pixels.data(), 95), 0);
    const Image decoded = decodeImage(jpeg);
    ASSERT_EQ(decoded.width, 16);
    // JPEG is lossy, so colours get a tolerance. It stores no alpha, so the decoder has to supply
    // 255.
    EXPECT_NEAR(decoded.pixel(8, 8)[0], 200, 4);
    EXPECT_NEAR(decoded.pixel(8, 8)[1], 40, 4);
    EXPECT_EQ(decoded.pixel(8, 8)[3], 255);
}

TEST(Image, PicturesOverThePixelBudgetAreRefusedFromTheirHeader) {
    // A PNG header promising 9000 × 9000 RGB pixels, with nothing behind it.
    std::string pngText("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width and height are big-endian, 0x2328 being 9000. The explicit lengths matter, because a
    // plain C string would end at the first zero byte.
    pngText += std::string("\0\0\x23\x28\0\0\x23\x28\x08\x02\0\0\0", 13);
    pngText += std::string("\0\0\0\0", 4);
    const std::vector<std::uint8_t> png(pngText.begin(), pngText.end());

    // A lossless WebP whose header is made to promise 9000 × 9000 pixels (14 bits each, less one).
    const Image small = Image::filled(4, 4, 0, 0, 0, 255);
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(small.pixels.data(), 4, 4, 16, &encoded);
    // Bytes 20 to 24 are read and patched below.
    ASSERT_GT(size, 25u);
    std::vector<std::uint8_t> webp(encoded, encoded + size);
    WebPFree(encoded);
    // Confirms that the lossless bitstream starts here, so that the next four bytes really hold
    // the dimensions.
    ASSERT_EQ(webp[20], 0x2f);
    // The last byte is widened first, since shifting a value of 128 or more by 24 would overflow
    // int.
    std::uint32_t bits = webp[21] | webp[22] << 8 | webp[23] << 16 | static_cast<std::uint32_t>(webp[24]) << 24;
    // Keeps the top four bits and replaces both 14-bit fields with 9000 - 1.
    bits = (bits & 0xF0000000u) | (8999u << 14) | 8999u;
    for (int i = 0; i < 4; ++i) {
        webp[21 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }

    for (const std::vector<std::uint8_t>* bytes : std::array<const std::vector<std::uint8_t>*, 2>{&png, &webp}) {
        try {
            decodeImage(*bytes);
            FAIL() << "decoded";
        } catch (const std::runtime_error& error) {
            // 81,000,000 pixels exceed the 67,108,864 of the limit. This exact text shows that the
            // size was refused first; trying to decode either body would have failed with another
            // reason.
            EXPECT_STREQ(error.what(),
                         "Unable to decode the image: 9000 × 9000 pixels is more than the 8192 × 8192 limit.");
        }
    }
}

TEST(Image, RejectsDamagedDataWithAReason) {
    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    try {
        decodeImage(junk);
        FAIL() << "junk decoded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Unable to decode the image"), std::string::npos);
    }
    // The signature is that of a WebP file but the content is cut short, so this fails later than
    // the junk above.
    const std::vector<std::uint8_t> brokenWebp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 1, 2};
    EXPECT_THROW(decodeImage(brokenWebp), std::runtime_error);
    EXPECT_THROW(decodeImage({}), std::runtime_error);
    EXPECT_THROW(encodePng(Image{}), std::runtime_error);
}

} // namespace
} // namespace zantu::gfx
