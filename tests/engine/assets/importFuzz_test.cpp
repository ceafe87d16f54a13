// Feeds random and damaged input to the importers. The only promise checked is the one users rely on:
// no crash, and either a result or a clear error.

#include "engine/assets/AssetLoader.h"
#include "engine/assets/textureAtlas.h"

#include "assetTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace zantu {
namespace {

using assettest::fixtureBytes;

constexpr int kRounds = 400;

// The length runs from 0 to maxLength inclusive, so empty input turns up too.
std::string randomBytes(std::mt19937& random, std::size_t maxLength) {
    std::string bytes(random() % (maxLength + 1), '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// A copy of real bytes with a few bytes changed and perhaps cut short: damage that gets past signature checks.
std::string damaged(std::mt19937& random, std::string bytes) {
    // One to eight writes are made. Two may hit the same place or write the value already there,
    // so a copy can come out unchanged.
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes && !bytes.empty(); ++i) {
        bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
    }
    // About one copy in three is cut, to between 0 and size - 1 bytes. The test for empty must
    // come before the modulo, which would otherwise divide by zero.
    if (random() % 3 == 0 && !bytes.empty()) {
        bytes.resize(random() % bytes.size());
    }
    return bytes;
}

// AssetImportError is the only exception accepted here. One of another type escapes and fails the
// calling test, as does an error without text.
void expectImportOrClearError(const AssetFile& file) {
    try {
        const AssetData asset = AssetLoader::readFile(file);
        if (asset.type == AssetType::Image) {
            // An absent size counts as 0, so an image imported without its dimensions fails as
            // well.
            EXPECT_GT(asset.width.value_or(0), 0);
            EXPECT_GT(asset.height.value_or(0), 0);
        }
    } catch (const AssetImportError& error) {
        EXPECT_STRNE(error.what(), "");
    }
}

TEST(ImportFuzz, ImageImportsNeverCrash) {
    // One generator feeds all rounds, so adding, removing or reordering a draw changes each input
    // after it. A failure can be repeated only while the sequence of calls stays the same.
    std::mt19937 random(20240611);
    const std::pair<std::string, std::string> pictures[] = {
        {"image/png", fixtureBytes("islands.png")},
        {"image/jpeg", fixtureBytes("photo.jpg")},
        {"image/webp", fixtureBytes("sprite.webp")},
    };
    for (int round = 0; round < kRounds; ++round) {
        const auto& [mimeType, bytes] = pictures[round % 3];
        expectImportOrClearError({"fuzz.bin", mimeType, damaged(random, bytes)});
        expectImportOrClearError({"fuzz.bin", mimeType, randomBytes(random, 256)});
        // Random bytes behind a real signature reach the decoders' deeper paths.
        expectImportOrClearError({"fuzz.bin", mimeType, bytes.substr(0, 16) + randomBytes(random, 256)});
    }
}

TEST(ImportFuzz, AtlasParsingNeverCrashes) {
    std::mt19937 random(7);
    const std::string atlases[] = {fixtureBytes("texturepacker-hash.json"), fixtureBytes("texturepacker-array.json"),
                                   fixtureBytes("aseprite-hash.json"), fixtureBytes("bad-atlas.json")};
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& text : {damaged(random, atlases[round % 4]), randomBytes(random, 256)}) {
            // No exception is caught around this call: unreadable text has to come back as an
            // empty optional. A filled one must hold at least one frame, with positive sides.
            const auto atlas = parseTextureAtlas(text, "asset_image");
            if (atlas) {
                EXPECT_FALSE(atlas->frames.empty());
                for (const TextureAtlasFrame& frame : atlas->frames) {
                    EXPECT_GT(frame.frame.rect.width, 0);
                    EXPECT_GT(frame.frame.rect.height, 0);
                }
            }
            // The same text also goes through the general importer, which may refuse it with an
            // error.
            expectImportOrClearError({"atlas.json", "application/json", text});
        }
    }
}

TEST(ImportFuzz, RandomNamesAndTypesNeverCrash) {
    std::mt19937 random(99);
    const std::string png = fixtureBytes("islands.png");
    for (int round = 0; round < kRounds; ++round) {
        // The picture itself is undamaged, so what varies is the handling of the name and the
        // type. Both may be empty, hold zero bytes or be invalid UTF-8.
        expectImportOrClearError({randomBytes(random, 24), randomBytes(random, 16), png});
    }
}

} // namespace
} // namespace zantu
