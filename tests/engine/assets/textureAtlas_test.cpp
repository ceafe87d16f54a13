/*
 * Checks how the JSON of a sprite atlas becomes a list of named frames and an image name. Fixture
 * files cover the accepted layouts, while short inline texts isolate one rule each, such as number
 * conversion or the fallback for the image name. Text without a usable frame must give an empty
 * optional, so a test asserts that there is a value before it looks inside. Names, rectangles and
 * their order go through expectFrames, and frameNamed picks out single frames for their pivot,
 * rotation and trimming.
 */
#include "engine/assets/textureAtlas.h"

#include "assetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zantu {
namespace {

using assettest::fixtureBytes;

struct ExpectedFrame {
    std::string name;
    double x, y, width, height;
};

// The order must match too. A wrong count returns from this helper before the loop can index past
// the end, but the calling test carries on.
void expectFrames(const TextureAtlas& atlas, const std::vector<ExpectedFrame>& expected) {
    ASSERT_EQ(atlas.frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TextureAtlasFrame& frame = atlas.frames[i];
        EXPECT_EQ(frame.name, expected[i].name);
        EXPECT_EQ(frame.frame.rect.x, expected[i].x) << frame.name;
        EXPECT_EQ(frame.frame.rect.y, expected[i].y) << frame.name;
        EXPECT_EQ(frame.frame.rect.width, expected[i].width) << frame.name;
        EXPECT_EQ(frame.frame.rect.height, expected[i].height) << frame.name;
        // Frames must carry the id that was passed to parseTextureAtlas, so callers have to parse
        // with "asset_image".
        EXPECT_EQ(frame.frame.sourceAssetId, "asset_image");
        EXPECT_EQ(frame.frame.border.left + frame.frame.border.top + frame.frame.border.right +
                      frame.frame.border.bottom,
                  0);
    }
}

// The reference points into atlas and is valid only as long as that lives. A missing name throws,
// which ends the calling test as a failure; with duplicate names the first one is returned.
const TextureAtlasFrame& frameNamed(const TextureAtlas& atlas, const std::string& name) {
    for (const TextureAtlasFrame& frame : atlas.frames) {
        if (frame.name == name) {
            return frame;
        }
    }
    throw std::runtime_error("no frame " + name);
}

TEST(TextureAtlas, ReadsTheTexturePackerHashFormInKeyOrder) {
    const auto atlas = parseTextureAtlas(fixtureBytes("texturepacker-hash.json"), "asset_image");
    ASSERT_TRUE(atlas.has_value());
    // Index-like keys come first, as JavaScript lists them; the rest keep the file's order; w 0 is skipped.
    expectFrames(*atlas, {{"7", 0, 0, 16, 16},
                          {"hero_walk_10.png", 32, 0, 16, 16},
                          {"hero_walk_2.png", 16, 0, 16, 16},
                          {"hero_trimmed.png", 48, 0, 10, 12}});
    EXPECT_EQ(atlas->imageName, "art/hero.png");

    const auto& seven = frameNamed(*atlas, "7");
    EXPECT_EQ(seven.frame.pivot, (Vector2{0.5, 0.5}));
    EXPECT_EQ(seven.frame.rotated, false) << "only the value true rotates";
    EXPECT_FALSE(seven.frame.sourceSize.has_value());

    const auto& walk10 = frameNamed(*atlas, "hero_walk_10.png");
    EXPECT_EQ(walk10.frame.pivot, (Vector2{0.5, 1}));
    ASSERT_TRUE(walk10.frame.sourceSize.has_value());
    // An untrimmed frame that states its source size has an offset of zero.
    EXPECT_EQ(walk10.frame.trimOffset, (Vector2{0, 0}));
    EXPECT_EQ(frameNamed(*atlas, "hero_walk_2.png").frame.rotated, true);

    // The centre of the 20 × 16 untrimmed sprite, seen from the 10 × 12 rectangle trimmed at (4, 2).
    const auto& trimmed = frameNamed(*atlas, "hero_trimmed.png");
    // The pivot is given for the untrimmed sprite but stored relative to the trimmed rectangle.
    // For x that is (10 - 4) / 10 = 0.6, and for y (8 - 2) / 12 = 0.5.
    EXPECT_DOUBLE_EQ(trimmed.frame.pivot.x, (0.5 * 20 - 4) / 10);
    EXPECT_DOUBLE_EQ(trimmed.frame.pivot.y, (0.5 * 16 - 2) / 12.0);
    ASSERT_TRUE(trimmed.frame.sourceSize.has_value());
    EXPECT_EQ(trimmed.frame.sourceSize->width, 20);
    EXPECT_EQ(trimmed.frame.sourceSize->height, 16);
    EXPECT_EQ(trimmed.frame.trimOffset, (Vector2{4, 2}));
}

TEST(TextureAtlas, ReadsTheTexturePackerArrayForm) {
    const auto atlas = parseTextureAtlas(fixtureBytes("texturepacker-array.json"), "asset_image");
    ASSERT_TRUE(atlas.has_value());
    // Unnamed entries are named by their index; numbers given as text convert; "width" stands for "w".
    expectFrames(*atlas, {{"coin_0.png", 0, 0, 8, 8}, {"frame_1", 8, 0, 8, 8}, {"coin_2.png", 16, 0, 8, 8}});
    EXPECT_EQ(frameNamed(*atlas, "coin_2.png").frame.pivot, (Vector2{0.5, 0.25}));
    EXPECT_EQ(atlas->imageName, "hero.png") << "taken from textureFileName";
}

TEST(TextureAtlas, ReadsBothAsepriteForms) {
    // Both layouts hold the same two frames, so one expectation serves for the two files.
    for (const char* file : {"aseprite-hash.json", "aseprite-array.json"}) {
        const auto atlas = parseTextureAtlas(fixtureBytes(file), "asset_image");
        ASSERT_TRUE(atlas.has_value()) << file;
        expectFrames(*atlas, {{"hero 0.aseprite", 0, 0, 16, 16}, {"hero 1.aseprite", 16, 0, 16, 16}});
        EXPECT_EQ(atlas->imageName, "hero.png");
        EXPECT_EQ(atlas->frames[0].frame.pivot, (Vector2{0.5, 0.5}));
    }
}

TEST(TextureAtlas, TextThatDescribesNoUsableFrameIsNoAtlas) {
    EXPECT_FALSE(parseTextureAtlas(fixtureBytes("bad-atlas.json"), "asset_image").has_value());
    // The rows go from text that is not JSON, through a root or "frames" of the wrong kind, to
    // frames without a usable rectangle. The bare array is refused although its entry would be
    // valid inside "frames". The number 1e999 is too large for a double.
    const char* texts[] = {
        "",
        "not json",
        "{\"frames\": {",
        "[{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}}]",
        "42",
        "{}",
        "{\"frames\": 5}",
        "{\"frames\": []}",
        "{\"frames\": {}}",
        "{\"frames\": {\"a\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 0, \"h\": 8}}}}",
        "{\"frames\": [{\"frame\": {\"x\": 1e999, \"y\": 0, \"w\": 1, \"h\": 1}}]}",
    };
    for (const char* text : texts) {
        EXPECT_FALSE(parseTextureAtlas(text, "asset_image").has_value()) << text;
    }
}

TEST(TextureAtlas, FrameNumbersConvertAsJavaScriptConvertsThem) {
    // The left side is pasted into the JSON as it stands, so inner quotes make it text. Blank
    // text, null and an empty array count as 0, and an array of one element converts through the
    // text of that element.
    const std::pair<const char*, double> accepted[] = {
        {"16", 16},     {"\" 12 \"", 12}, {"\"0x10\"", 16}, {"\"0b11\"", 3}, {"\"1e1\"", 10}, {"\".5\"", 0.5},
        {"\"\"", 0},    {"null", 0},      {"true", 1},      {"[3]", 3},      {"[\"4\"]", 4},  {"[]", 0},
        {"\"-2\"", -2}, {"\"+2\"", 2},
    };
    for (const auto& [value, expected] : accepted) {
        // The other three numbers are valid, so x alone decides whether the only frame, and with
        // it the atlas, survives.
        const std::string text =
            std::string("{\"frames\": [{\"frame\": {\"x\": ") + value + ", \"y\": 0, \"w\": 1, \"h\": 1}}]}";
        const auto atlas = parseTextureAtlas(text, "asset_image");
        ASSERT_TRUE(atlas.has_value()) << value;
        EXPECT_EQ(atlas->frames[0].frame.rect.x, expected) << value;
    }
    // [true] is refused although true counts as 1, because the array becomes the text "true"
    // first. A sign is not allowed before a hex prefix, and "Infinity" is refused because a
    // rectangle needs finite numbers.
    const char* refused[] = {"\"12px\"",   "\"Infinity\"", "\"0x\"", "\"-0x10\"", "{}", "[1, 2]",
                             "[true]",     "\"1e\"",       "\"inf\"", "\"nan\"",  "\"1_0\"", "\"..5\""};
    for (const char* value : refused) {
        const std::string text =
            std::string("{\"frames\": [{\"frame\": {\"x\": ") + value + ", \"y\": 0, \"w\": 1, \"h\": 1}}]}";
        EXPECT_FALSE(parseTextureAtlas(text, "asset_image").has_value()) << value;
    }
    // An absent key is not 0: it is no number at all.
    EXPECT_FALSE(parseTextureAtlas("{\"frames\": [{\"frame\": {\"y\": 0, \"w\": 1, \"h\": 1}}]}", "a").has_value());
}

// A missing image name does not spoil an atlas: when "meta" is a plain string, the frames are
// still read and only imageName stays empty.
TEST(TextureAtlas, TheImageNameFallsBackWhenMetaImageIsNotText) {
    const auto atlas = parseTextureAtlas(R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 1, "h": 1}}],
                                             "meta": {"image": 42, "textureFileName": "sheet.png"}})",
                                         "asset_image");
    ASSERT_TRUE(atlas.has_value());
    EXPECT_EQ(atlas->imageName, "sheet.png");
    const auto unnamed = parseTextureAtlas(R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 1, "h": 1}}],
                                              "meta": "hero.png"})",
                                           "asset_image");
    ASSERT_TRUE(unnamed.has_value());
    EXPECT_FALSE(unnamed->imageName.has_value());
}

TEST(TextureAtlas, LastPathSegmentSplitsOnBothSeparators) {
    EXPECT_EQ(lastPathSegment("art/hero.png"), "hero.png");
    EXPECT_EQ(lastPathSegment("C:\\art\\sub/hero.png"), "hero.png");
    EXPECT_EQ(lastPathSegment("hero.png"), "hero.png");
    // Nothing follows the last separator, so the result is empty and does not fall back to "art".
    EXPECT_EQ(lastPathSegment("art/"), "");
}

} // namespace
} // namespace zantu
