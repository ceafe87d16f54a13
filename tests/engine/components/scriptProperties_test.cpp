/*
 * Checks what happens to a script component's properties when another script asset is chosen.
 * withScriptAsset returns a new component whose properties are rebuilt from the defaults declared
 * by the chosen asset, leaving the given component unchanged. Nothing carries over from the
 * previous script.
 */
#include "engine/components/scriptProperties.h"

#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

AssetPtr scriptAsset(const char* json) {
    auto asset = std::make_shared<AssetData>();
    readJson(parseJson(json), *asset);
    return asset;
}

TEST(ScriptProperties, ChoosingAnotherScriptResetsThePropertiesToItsDefaults) {
    // The first asset covers a number, an object and a null default; the second declares no
    // properties at all.
    const std::vector<AssetPtr> assets = {
        scriptAsset(R"({"id":"asset_a","name":"scripts/A.ts","type":"script","scriptProperties":[
            {"name":"speed","label":"Speed","type":"number","defaultValue":4},
            {"name":"offset","label":"Offset","type":"vector2","defaultValue":{"x":1,"y":2}},
            {"name":"target","label":"Target","type":"entity","defaultValue":null}]})"),
        scriptAsset(R"({"id":"asset_b","name":"scripts/B.ts","type":"script"})"),
    };
    auto script = createScript("asset_b");
    // This value belongs to the old script and must be gone after the switch.
    script->properties = {{"stale", true}};

    const auto chosen = withScriptAsset(*script, "asset_a", assets);
    EXPECT_EQ(*chosen->scriptAssetId, "asset_a");
    // The component keeps its id, so it still counts as the same component on the entity.
    EXPECT_EQ(chosen->id, script->id);
    EXPECT_EQ(chosen->properties.size(), 3u);
    EXPECT_EQ(chosen->properties.at("speed"), 4);
    EXPECT_EQ(chosen->properties.at("offset"), parseJson(R"({"x":1,"y":2})"));
    // A null default still creates the property, which is why the size above is 3 and not 2.
    EXPECT_TRUE(chosen->properties.at("target").is_null());
    EXPECT_EQ(script->properties.size(), 1u) << "the original is not changed";

    EXPECT_TRUE(withScriptAsset(*chosen, "asset_b", assets)->properties.empty());
    // This id is not in the asset list, so there are no defaults to apply; the script is still
    // accepted and its properties start empty.
    EXPECT_TRUE(withScriptAsset(*chosen, "builtin:platformer-controller", assets)->properties.empty());
    const auto none = withScriptAsset(*chosen, std::nullopt, assets);
    EXPECT_FALSE(none->scriptAssetId.has_value());
    EXPECT_TRUE(none->properties.empty());
}

} // namespace
} // namespace zantu
