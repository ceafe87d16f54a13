/*
 * Checks the path from a raw file to a project asset: its name and MIME type pick a kind, bad
 * names, sizes and images are refused, and the bytes end up in a data URL together with a measured
 * size or decoded text. The tests build an AssetFile in memory or read one from the fixtures, pass
 * it to AssetLoader and compare either the resulting AssetData or the text of the
 * AssetImportError. The remaining tests call the kind, MIME type, UTF-8 and image helpers
 * directly. No state is shared between tests.
 */
#include "engine/assets/AssetLoader.h"
#include "engine/assets/assetKinds.h"
#include "engine/assets/imageDecoding.h"
#include "shared/utils/base64.h"

#include "assetTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace zantu {
namespace {

using assettest::fixtureBytes;
using assettest::fixtureFile;

// Turns the outcome of an import into a string, so that failures can be compared in a table. A
// file that imports gives "(imported)", which equals no expected message and so fails the
// comparison readably. Only AssetImportError is caught; an exception of another type leaves the
// helper and fails the test.
std::string importError(const AssetFile& file) {
    try {
        AssetLoader::readFile(file);
    } catch (const AssetImportError& error) {
        return error.what();
    }
    return "(imported)";
}

// Either source can decide alone: "level.JSON" has no MIME type, and "notes.txt" is JSON through
// its MIME type. A script extension wins over a misleading type, as "Menu.TSX" reported as
// video/mp2t shows. Only the last extension counts, so "script.ts.bak" has no kind.
TEST(AssetKinds, TheFileNameAndMimeTypeDecideTheKind) {
    struct Case {
        const char* name;
        const char* mimeType;
        std::optional<std::string_view> kind;
    };
    const Case cases[] = {
        {"hero.png", "image/png", AssetType::Image},
        {"photo.JPG", "image/jpeg", AssetType::Image},
        {"tiles.webp", "IMAGE/WEBP", AssetType::Image},
        {"level.JSON", "", AssetType::Json},
        {"data.json", "application/json", AssetType::Json},
        {"notes.txt", "application/json", AssetType::Json},
        {"player.ts", "", AssetType::Script},
        {"Menu.TSX", "video/mp2t", AssetType::Script},
        {"jump.mp3", "audio/mpeg", AssetType::Audio},
        {"hit.wav", "audio/wav", AssetType::Audio},
        {"theme.ogg", "audio/ogg", AssetType::Audio},
        {"ui.ttf", "font/ttf", AssetType::Font},
        {"ui.otf", "font/otf", AssetType::Font},
        {"ui.woff", "font/woff", AssetType::Font},
        {"ui.woff2", "font/woff2", AssetType::Font},
        {"theme.mp4", "audio/mp4", std::nullopt},
        {"anim.gif", "image/gif", std::nullopt},
        {"readme.txt", "text/plain", std::nullopt},
        {"archive", "", std::nullopt},
        {"script.ts.bak", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(assetTypeForFile(c.name, c.mimeType), c.kind) << c.name << " " << c.mimeType;
    }
}

// A type carrying parameters or a list, or lacking either side of the slash, becomes empty as a
// whole and is not trimmed down to its usable part. Surrounding spaces and upper case are merely
// normalised.
TEST(AssetKinds, ReportedMimeTypesAreReadAsBrowsersReadThem) {
    EXPECT_EQ(normalizedFileMimeType(" Image/PNG "), "image/png");
    EXPECT_EQ(normalizedFileMimeType("application/vnd.api+json"), "application/vnd.api+json");
    EXPECT_EQ(normalizedFileMimeType("image/png; charset=binary"), "");
    EXPECT_EQ(normalizedFileMimeType("text/plain,evil"), "");
    EXPECT_EQ(normalizedFileMimeType("png"), "");
    EXPECT_EQ(normalizedFileMimeType("/png"), "");
    EXPECT_EQ(mimeTypeForFileName("Hero.PNG"), "image/png");
    EXPECT_EQ(mimeTypeForFileName("ui.woff2"), "font/woff2");
    EXPECT_EQ(mimeTypeForFileName("player.ts"), "");
}

TEST(AssetLoader, ImagesCarryTheSizeReadFromTheirBytes) {
    struct Case {
        const char* file;
        const char* mimeType;
        int width;
        int height;
    };
    const Case cases[] = {
        {"islands.png", "image/png", 8, 6},
        {"sheet-100x64.png", "image/png", 100, 64},
        {"photo.jpg", "image/jpeg", 5, 4},
        {"sprite.webp", "image/webp", 3, 2},
    };
    for (const Case& c : cases) {
        const AssetFile file = fixtureFile(c.file, c.mimeType);
        const AssetData asset = AssetLoader::readFile(file);
        // The rest of the id is generated on import, so only its prefix can be compared.
        EXPECT_EQ(asset.id.rfind("asset_", 0), 0u);
        EXPECT_EQ(asset.name, c.file);
        EXPECT_EQ(asset.type, AssetType::Image);
        EXPECT_EQ(asset.mimeType, c.mimeType);
        EXPECT_EQ(asset.width, c.width) << c.file;
        EXPECT_EQ(asset.height, c.height) << c.file;
        // The size counts the bytes of the file, not the longer base64 text held in src.
        EXPECT_EQ(asset.size, static_cast<double>(file.bytes.size()));
        EXPECT_EQ(asset.src, makeDataUrl(c.mimeType, file.bytes));
        // ASSERT leaves the test here if the settings are absent, because the next line
        // dereferences the optional.
        ASSERT_TRUE(asset.spriteImport.has_value());
        EXPECT_EQ(asset.spriteImport->spriteMode, "single");
        EXPECT_FALSE(asset.sourceText.has_value());
    }
}

TEST(AssetLoader, TextFilesCarryTheirTextAndOtherFilesTheFallbackType) {
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows, and the "e" of "export" is one.
    const AssetData script = AssetLoader::readFile({"player.ts", "", "\xEF\xBB\xBF" "export default 1;\n"});
    EXPECT_EQ(script.type, AssetType::Script);
    EXPECT_EQ(script.mimeType, "application/octet-stream");
    EXPECT_EQ(script.sourceText, "export default 1;\n");
    EXPECT_EQ(script.src.str().rfind("data:application/octet-stream;base64,", 0), 0u);
    EXPECT_FALSE(script.spriteImport.has_value());

    // An empty text file has a sourceText that is present and empty. An absent optional would not
    // equal "", so this also tells the two states apart.
    const AssetData empty = AssetLoader::readFile({"level.json", "application/json", ""});
    EXPECT_EQ(empty.sourceText, "");
    EXPECT_EQ(empty.size, 0);
    EXPECT_EQ(empty.src, "data:application/json;base64,");
}

TEST(AssetLoader, EmptySoundsAndFontsImportAndTheirBatchWithThem) {
    // A sound or font that cannot be decoded is reported when it is played or drawn, not on import.
    const AssetFile files[] = {
        {"silence.wav", "audio/wav", ""},
        {"blank.ttf", "font/ttf", ""},
        {"level.json", "application/json", "{}"},
    };
    const std::vector<AssetData> assets = AssetLoader::importFiles(files);
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[0].type, AssetType::Audio);
    EXPECT_EQ(assets[0].src, "data:audio/wav;base64,");
    EXPECT_EQ(assets[0].size, 0);
    EXPECT_EQ(assets[1].type, AssetType::Font);
    EXPECT_EQ(assets[1].src, "data:font/ttf;base64,");
}

// EF BF BD is the replacement character U+FFFD in UTF-8. A cut-off but valid start of a sequence
// gives one replacement, while bytes that cannot begin or continue a sequence give one each: ED
// may not be followed by A0, so the encoded surrogate yields three.
TEST(AssetLoader, TextWithBrokenEncodingIsRepairedNotRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xC3", "\xEF\xBF\xBD"},                  // cut short at the end
        {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},      // one replacement for the valid prefix
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // an encoded surrogate
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // an overlong form
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "x", "\xEF\xBB\xBF" "x"}, // only the first byte order mark goes
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(decodeUtf8Text(bytes), text);
    }
}

// The limit is inclusive: exactly kMaxAssetBytes passes and one more byte fails. The content is
// just repeated letters, which works because sounds are not decoded on import.
TEST(AssetLoader, A64MegabyteFileImportsAndOneByteMoreDoesNot) {
    AssetFile file{"music.mp3", "audio/mpeg", std::string(kMaxAssetBytes, 'a')};
    EXPECT_EQ(AssetLoader::readFile(file).size, static_cast<double>(kMaxAssetBytes));
    file.bytes.push_back('a');
    EXPECT_EQ(importError(file), "music.mp3 exceeds the 64 MB asset limit");
}

TEST(AssetLoader, BadFilesFailWithAClearMessage) {
    const std::string png = fixtureBytes("islands.png");
    // The image rows have acceptable names and broken bytes, and the name rows have usable
    // content, so each row has one reason to fail. In the messages a control character is shown as
    // "?" and an invalid UTF-8 byte as U+FFFD. The fake WebP passes its length of 23 because it
    // contains zero bytes, at the first of which a plain C string would end.
    const struct Case {
        AssetFile file;
        std::string message;
    } cases[] = {
        {{"theme.mp4", "audio/mp4", "x"}, "theme.mp4 is not a supported asset type"},
        {{"broken.png", "image/png", fixtureBytes("truncated.png")}, "Unable to decode image"},
        {{"empty.png", "image/png", ""}, "Unable to decode image"},
        {{"fake.webp", "image/webp", std::string("RIFF\x10\0\0\0WEBPVP8 garbage", 23)}, "Unable to decode image"},
        {{"text.png", "image/png", "just text"}, "Unable to decode image"},
        {{"", "image/png", png}, "An imported file has no name"},
        {{"   ", "image/png", png}, "An imported file has no name"},
        {{"art/hero.png", "image/png", png}, "art/hero.png is not a valid file name"},
        {{"..\\hero.png", "image/png", png}, "..\\hero.png is not a valid file name"},
        {{"..", "application/json", "{}"}, ".. is not a valid file name"},
        {{"bad\nname.json", "application/json", "{}"}, "bad?name.json is not a valid file name"},
        {{"bell\x07.json", "application/json", "{}"}, "bell?.json is not a valid file name"},
        {{"caf\xE9.json", "application/json", "{}"}, "caf\xEF\xBF\xBD.json is not a valid file name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(importError(c.file), c.message);
    }
}

TEST(AssetLoader, ImagesLargerThanTheLimitAreRefusedBeforeDecoding) {
    // A PNG header promising 17000 × 17000 RGB pixels (few enough for the decoder's own limit), with
    // nothing behind it.
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // The IHDR fields: width and height are big-endian, 0x4268 = 17000 each, followed by bit depth
    // 8, colour type 2 (RGB) and three zero method bytes. The lengths are given explicitly because
    // the literals contain zero bytes.
    header += std::string("\0\0\x42\x68\0\0\x42\x68\x08\x02\0\0\0", 13);
    header += std::string("\0\0\0\0", 4);
    EXPECT_EQ(importError({"huge.png", "image/png", header}),
              "Unable to decode image: 17000 × 17000 pixels is more than the 8192 × 8192 limit");
}

TEST(AssetLoader, AnImportFailsWholeOnTheFirstBadFile) {
    // The bad files fail for different reasons, so the message shows which one stopped the import:
    // it must be the second file, not the third.
    const AssetFile files[] = {
        fixtureFile("islands.png", "image/png"),
        {"theme.mp4", "audio/mp4", "x"},
        {"broken.png", "image/png", fixtureBytes("truncated.png")},
    };
    try {
        AssetLoader::importFiles(files);
        FAIL() << "the import succeeded";
    } catch (const AssetImportError& error) {
        EXPECT_STREQ(error.what(), "theme.mp4 is not a supported asset type");
    }
}

TEST(ImageDecoding, DecodesPixelsInRowOrderWithStraightAlpha) {
    const DecodedImage image = decodeImage(fixtureBytes("sprite.webp"));
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    ASSERT_EQ(image.pixels.size(), 3u * 2u * 4u);
    // The diagonal is opaque red, everything else transparent.
    EXPECT_EQ(image.pixels[0], 255);
    EXPECT_EQ(image.pixels[3], 255);
    // The index is 4 * (row * width + column) + channel, with alpha as channel 3. Pixel 1 is row
    // 0, column 1, off the diagonal; pixel 4 is 1 * 3 + 1, so row 1, column 1, on it.
    EXPECT_EQ(image.pixels[4 * 1 + 3], 0);
    EXPECT_EQ(image.pixels[4 * 4 + 0], 255);
    EXPECT_EQ(image.pixels[4 * 4 + 3], 255);
    EXPECT_EQ(detectImageFormat(fixtureBytes("photo.jpg")), ImageFormat::Jpeg);
    EXPECT_EQ(detectImageFormat("GIF89a"), ImageFormat::Unknown);
}

} // namespace
} // namespace zantu
