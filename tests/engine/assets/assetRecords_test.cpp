/*
 * Checks how asset records are read from stored JSON, written back and completed, and how font
 * assets get a family name and a label. The round-trip tests send JSON through parseJson, readJson
 * and toJson and expect the same content back. Completion is a separate step after reading:
 * normalizeAsset fills gaps and clamps values in a copy, and returns a record that is already
 * complete as it is.
 */
#include "engine/assets/assetNormalization.h"
#include "engine/assets/projectFonts.h"
#include "shared/types/assets.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

TEST(AssetRecords, AStoredAssetRoundTripsWithEveryKey) {
    // Extra keys sit at two levels, editorNote on the asset and future inside slice, and both have
    // to survive reading and writing.
    const Json stored = parseJson(R"({
      "id": "asset_1", "name": "hero.png", "type": "image", "mimeType": "image/png", "folderId": "folder_1",
      "sourcePath": "assets/asset_1-hero.png", "sourceModifiedAt": 1700000000123, "sourceChanged": false,
      "missing": false, "src": "data:image/png;base64,AAAA", "size": 3, "width": 64, "height": 32,
      "spriteImport": {"textureType": "sprite", "spriteMode": "multiple", "pixelsPerUnit": 16,
                       "filterMode": "linear", "wrapMode": "repeat",
                       "slice": {"mode": "cell-count", "cellWidth": 32, "cellHeight": 32, "columns": 4, "rows": 2,
                                 "offset": {"x": 1, "y": 2}, "padding": {"x": 0, "y": 0}, "future": [1]}},
      "editorNote": {"kept": true}
    })");
    AssetData asset;
    readJson(stored, asset);
    EXPECT_EQ(asset.folderId, std::optional<std::string>("folder_1"));
    EXPECT_EQ(asset.sourceModifiedAt, 1700000000123.0);
    EXPECT_EQ(asset.spriteImport->slice.columns, 4);
    EXPECT_EQ(toJson(asset), stored);
}

TEST(AssetRecords, VirtualAndScriptAssetsRoundTrip) {
    const Json frame = parseJson(R"({
      "id": "sprite_frame_1", "name": "walk_0", "type": "sprite-frame",
      "mimeType": "application/x-zantu-sprite-frame", "src": "", "size": 0, "width": 10, "height": 12,
      "spriteFrame": {"sourceAssetId": "asset_1", "rect": {"x": 1, "y": 2, "width": 10, "height": 12},
                      "pivot": {"x": 0.5, "y": 1}, "border": {"left": 1, "top": 0, "right": 1, "bottom": 0},
                      "rotated": true, "sourceSize": {"width": 16, "height": 16}, "trimOffset": {"x": 3, "y": 2}}
    })");
    // sourceText is empty, diagnostics is an empty array and one defaultValue is null. Dropping
    // them on writing would make a value that is present but empty look absent.
    const Json script = parseJson(R"({
      "id": "asset_s", "name": "player.ts", "type": "script", "mimeType": "application/octet-stream",
      "src": "data:application/octet-stream;base64,", "size": 0, "sourceText": "", "compiledSource": "x",
      "diagnostics": [], "sourceMap": {"version": 3, "mappings": "AAAA", "sources": ["player.ts"]},
      "scriptProperties": [{"name": "speed", "label": "Speed", "type": "number", "defaultValue": 4, "min": 0},
                           {"name": "mode", "label": "Mode", "type": "enum", "defaultValue": null,
                            "options": ["a", "b"]}]
    })");
    const Json material = parseJson(R"({
      "id": "physics_material_1", "name": "Ice.physics", "type": "physics-material",
      "mimeType": "application/x-zantu-physics-material", "src": "", "size": 0,
      "physicsMaterial": {"id": "physics_material_1", "name": "Ice", "friction": 0.05, "bounciness": 0,
                          "density": 1}
    })");
    for (const Json& stored : {frame, script, material}) {
        AssetData asset;
        readJson(stored, asset);
        EXPECT_EQ(toJson(asset), stored) << stored["id"];
    }
    AssetData scriptAsset;
    readJson(script, scriptAsset);
    ASSERT_TRUE(scriptAsset.scriptProperties.has_value());
    EXPECT_EQ(*(*scriptAsset.scriptProperties)[0].defaultValue, 4);
    EXPECT_EQ((**scriptAsset.sourceMap)["version"], 3);
}

TEST(AssetRecords, MissingFrameFieldsTakeTheirDefaults) {
    SpriteFrameData frame;
    // rect is given with x alone, so defaults must also apply inside a nested object that is only
    // partly filled.
    readJson(parseJson(R"({"sourceAssetId": "asset_1", "rect": {"x": 4}})"), frame);
    EXPECT_EQ(frame.rect.x, 4);
    EXPECT_EQ(frame.rect.width, 1);
    EXPECT_EQ(frame.pivot, (Vector2{0.5, 0.5}));
    // Optional parts stay unset instead of taking a default. sourceSize is therefore left out of
    // the output, while border is written with its zeros.
    EXPECT_FALSE(frame.rotated.has_value());
    const Json written = toJson(frame);
    EXPECT_FALSE(written.contains("sourceSize"));
    EXPECT_EQ(written["border"], (Json{{"left", 0}, {"top", 0}, {"right", 0}, {"bottom", 0}}));
}

TEST(AssetRecords, AFolderWithoutParentIsWrittenWithNull) {
    AssetFolder folder;
    readJson(parseJson(R"({"id": "asset_folder_1", "name": "Art"})"), folder);
    EXPECT_EQ(toJson(folder), parseJson(R"({"id": "asset_folder_1", "name": "Art", "parentId": null})"));
}

// Reads without normalizing, so the tests start from the record as stored, with its gaps.
AssetPtr assetFrom(const char* json) {
    auto asset = std::make_shared<AssetData>();
    readJson(parseJson(json), *asset);
    return asset;
}

TEST(AssetNormalization, StoredAssetsAreCompletedAsLoadingCompletesThem) {
    const AssetPtr image = assetFrom(R"({"id": "a", "name": "a.png", "type": "image"})");
    EXPECT_EQ(normalizeAsset(image)->spriteImport->spriteMode, "single");
    // The image passed in still lacks spriteImport, which shows that the completion went into a
    // copy.
    EXPECT_FALSE(image->spriteImport.has_value());

    const AssetPtr frame = assetFrom(R"({"id": "f", "type": "sprite-frame", "spriteFrame":
        {"rect": {"x": 1, "y": 1, "width": 0, "height": 4}, "pivot": {"x": -1, "y": 2}}})");
    const AssetPtr clamped = normalizeAsset(frame);
    // A width of 0 is raised to 1, while the height of 4 is valid and stays. The pivot is clamped
    // to 0..1 on each axis, so -1 becomes 0 and 2 becomes 1.
    EXPECT_EQ(clamped->spriteFrame->rect.width, 1);
    EXPECT_EQ(clamped->spriteFrame->rect.height, 4);
    EXPECT_EQ(clamped->spriteFrame->pivot, (Vector2{0, 1}));

    const AssetPtr material = assetFrom(R"({"id": "m", "name": "Mud.Physics", "type": "physics-material"})");
    const AssetPtr completed = normalizeAsset(material);
    ASSERT_TRUE(completed->physicsMaterial.has_value());
    // With no material stored, one is made from the asset: its id, and its name without the
    // ending, whose case is ignored, so Mud.Physics gives Mud.
    EXPECT_EQ(completed->physicsMaterial->id, "m");
    EXPECT_EQ(completed->physicsMaterial->name, "Mud");
    const AssetPtr heavy = assetFrom(R"({"id": "m", "type": "physics-material", "physicsMaterial":
        {"id": "m", "name": "X", "friction": 2, "bounciness": -1, "density": 0}})");
    EXPECT_EQ(normalizeAsset(heavy)->physicsMaterial->friction, 1);
    EXPECT_EQ(normalizeAsset(heavy)->physicsMaterial->bounciness, 0);
    EXPECT_EQ(normalizeAsset(heavy)->physicsMaterial->density, kMinPhysicsMaterialDensity);

    // A second pass must find nothing to do. The pointers are compared, so even an equal copy
    // would fail.
    for (const AssetPtr& complete : {normalizeAsset(image), clamped, completed, normalizeAsset(heavy)}) {
        EXPECT_EQ(normalizeAsset(complete), complete) << "a complete record is returned as it is";
    }
}

TEST(ProjectFonts, FamilyAndLabel) {
    // A character other than an ASCII letter, digit, hyphen or underscore is replaced, with one
    // underscore for each UTF-16 unit, not each byte. The two-byte é gives one. The emoji gives
    // two, which with the prefix's own and one for the exclamation mark makes four.
    const std::pair<std::string, std::string> families[] = {
        {"asset_1f0c-9a", "ZantuFont_asset_1f0c-9a"},
        {"asset.with spaces/and:colons", "ZantuFont_asset_with_spaces_and_colons"},
        {"caf\xC3\xA9", "ZantuFont_caf_"},
        {"\xF0\x9F\x98\x80!", "ZantuFont____"},
    };
    for (const auto& [id, family] : families) {
        AssetData font;
        font.id = id;
        EXPECT_EQ(projectFontFamily(font), family) << id;
    }
    // One known font ending is removed, whatever its case, and only at the very end: Pixel.ttf.zip
    // ends in .zip and stays whole.
    const std::pair<std::string, std::string> labels[] = {
        {"Pixel.ttf", "Pixel"}, {"Pixel.OTF", "Pixel"}, {"Pixel.woff2", "Pixel"}, {"Pixel.Woff", "Pixel"},
        {"Pixel.ttf.zip", "Pixel.ttf.zip"}, {"Pixel", "Pixel"},
    };
    for (const auto& [name, label] : labels) {
        AssetData font;
        font.name = name;
        EXPECT_EQ(projectFontLabel(font), label) << name;
    }
}

} // namespace
} // namespace zantu
