// Completion of stored components: what a component read from a document looks like.

#include "shared/types/components/colliders.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/types/components/ui_button.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// Checks what reading does to stored JSON: text is parsed, readComponent turns it into a component
// with the gaps filled in, and the test looks at typed fields or at the record that writeComponent
// gives back. The helper below casts the component to the expected class and reports the JSON text
// when the cast yields null. It records that with EXPECT because googletest's ASSERT macros only
// work in functions returning void, so the null pointer still reaches the caller. The tests share
// no state and can run in any order.
template <class T>
std::shared_ptr<const T> read(const char* json) {
    const ComponentPtr component = readComponent(parseJson(json));
    auto typed = std::dynamic_pointer_cast<const T>(component);
    EXPECT_NE(typed, nullptr) << json;
    return typed;
}

TEST(ComponentCompletion, MissingFieldsTakeTheFactoryDefaultsAndStoredFieldsWin) {
    // The stored values differ from the defaults on purpose: enabled is true and assetId null in a
    // fresh sprite, so a reader that ignored the record would fail here. The fields checked after
    // assetId are absent and must come from the factory.
    const auto sprite = read<SpriteRendererComponent>(R"({"type":"SpriteRenderer","enabled":false,"assetId":"a1"})");
    EXPECT_FALSE(sprite->enabled);
    EXPECT_EQ(*sprite->assetId, "a1");
    EXPECT_EQ(sprite->size, (Vector2{96, 96}));
    EXPECT_EQ(sprite->tint, "#9fe870");
    EXPECT_EQ(sprite->anchor, (Vector2{0.5, 0.5}));
    EXPECT_EQ(sprite->sortingLayer, 0);

    // Keys this program does not name survive the round trip.
    const Json stored = parseJson(R"({"type":"SpriteRenderer","enabled":true,"assetId":null,"pluginGlow":{"a":1}})");
    EXPECT_EQ(writeComponent(*readComponent(stored))["pluginGlow"], stored["pluginGlow"]);
}

TEST(ComponentCompletion, CapsuleDirectionFollowsTheStoredSize) {
    struct Case {
        const char* json;
        const char* direction;
    };
    // With no usable direction the size decides: 100 by 40 is wider than tall, so horizontal, and
    // 40 by 100 is vertical. The third case has no size either and falls back to the default 48 by
    // 96, hence vertical. A stored direction wins even against a wide size, while the number 7 is
    // not text and counts as missing.
    const Case cases[] = {
        {R"({"type":"CapsuleCollider2D","size":{"x":100,"y":40}})", "horizontal"},
        {R"({"type":"CapsuleCollider2D","size":{"x":40,"y":100}})", "vertical"},
        {R"({"type":"CapsuleCollider2D"})", "vertical"},
        {R"({"type":"CapsuleCollider2D","size":{"x":100,"y":40},"direction":"vertical"})", "vertical"},
        {R"({"type":"CapsuleCollider2D","size":{"x":100,"y":40},"direction":7})", "horizontal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(read<CapsuleCollider2DComponent>(c.json)->direction, c.direction);
    }
}

TEST(ComponentCompletion, CollidersAndScriptsWithoutIdGetAFreshOneEachLoad) {
    for (const char* type : {"BoxCollider2D", "CapsuleCollider2D", "TilemapCollider2D", "Script"}) {
        SCOPED_TRACE(type);
        const Json stored = {{"type", type}};
        const ComponentPtr first = readComponent(stored);
        const ComponentPtr second = readComponent(stored);
        // The three colliders share one prefix, so the type cannot be told from the id alone.
        const std::string prefix = std::string(type) == "Script" ? "script_" : "collider_";
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means the id begins with the prefix.
        EXPECT_EQ(first->id.rfind(prefix, 0), 0u) << first->id;
        // Both reads use the same record, so different ids show that the id is made while reading
        // and not derived from the content.
        EXPECT_NE(first->id, second->id);
        EXPECT_EQ(readComponent(Json{{"type", type}, {"id", "kept"}})->id, "kept");
    }
    // Single-instance types have no id.
    EXPECT_FALSE(writeComponent(*readComponent(Json{{"type", "Transform"}})).contains("id"));
}

TEST(ComponentCompletion, NestedRecordsAreCompletedFieldByField) {
    const auto button = read<UIButtonComponent>(
        R"({"type":"UIButton","animation":{"hoverScale":1.2},"navigation":{"up":"entity_up"}})");
    // Only hoverScale is stored. The other animation values must come from the default animation
    // record, not from zeroed fields.
    EXPECT_EQ(button->animation.hoverScale, 1.2);
    EXPECT_EQ(button->animation.pressedScale, 0.96);
    EXPECT_EQ(button->animation.easing, "ease-out");
    EXPECT_TRUE(button->animation.focusPulse);
    EXPECT_EQ(*button->navigation.up, "entity_up");
    EXPECT_FALSE(button->navigation.down.has_value());

    const auto partial = read<UIHoverAnimationComponent>(R"({"type":"UIHoverAnimation","hoverOffset":{"x":5}})");
    // Completion reaches into vectors too: x is the stored 5 and y is the -3 of the default offset
    // (0, -3).
    EXPECT_EQ(partial->hoverOffset, (Vector2{5, -3}));
    const auto full = read<UIHoverAnimationComponent>(R"({"type":"UIHoverAnimation","hoverOffset":{"x":5,"y":0}})");
    // A stored 0 is a value, not a gap, so it must not be replaced by -3.
    EXPECT_EQ(full->hoverOffset, (Vector2{5, 0}));
}

TEST(ComponentCompletion, TilemapFromTheOlderFlatTilesForm) {
    // 20 columns by 12 rows make 240 cells, which is the number of tiles the loop adds.
    Json stored = {{"type", "Tilemap"}, {"columns", 20}, {"rows", 12}, {"tiles", Json::array()}};
    for (int i = 0; i < 240; ++i) {
        // The values run from -1 to 5 and repeat, so a shifted or reordered copy would not compare
        // equal.
        stored["tiles"].push_back(i % 7 - 1);
    }
    const ComponentPtr component = readComponent(stored);
    const auto* tilemap = componentAs<TilemapComponent>(component.get());
    ASSERT_NE(tilemap, nullptr);
    ASSERT_EQ(tilemap->layers.size(), 1u);
    EXPECT_EQ(tilemap->layers[0].name, "Base");
    EXPECT_EQ(tilemap->layers[0].tiles, stored["tiles"].get<std::vector<int>>());
    // The older form has no layer ids, so the active layer has to point at the id generated for
    // the new layer.
    EXPECT_EQ(tilemap->activeLayerId, tilemap->layers[0].id);

    // An empty layer list also takes the older tiles; an empty list without them stays empty.
    stored["layers"] = Json::array();
    // The temporary component lives until the end of the full expression, so the raw pointer taken
    // from it is valid only within this statement.
    EXPECT_EQ(componentAs<TilemapComponent>(readComponent(stored).get())->layers.size(), 1u);
    const auto empty = read<TilemapComponent>(R"({"type":"Tilemap","layers":[]})");
    EXPECT_TRUE(empty->layers.empty());
    // With no layer to choose, the active id is the empty string.
    EXPECT_EQ(empty->activeLayerId, "");
}

TEST(ComponentCompletion, TilemapWithoutLayersGetsTheDefaultLayerOfItsSize) {
    const auto tilemap = read<TilemapComponent>(R"({"type":"Tilemap","columns":3,"rows":2})");
    ASSERT_EQ(tilemap->layers.size(), 1u);
    // 3 columns by 2 rows give 6 cells, each holding -1.
    EXPECT_EQ(tilemap->layers[0].tiles, std::vector<int>(6, -1));
    EXPECT_EQ(tilemap->activeLayerId, tilemap->layers[0].id);
}

TEST(ComponentCompletion, TilemapLayerRuleTiles) {
    struct Case {
        const char* autotile;
        std::vector<int> expected;
    };
    const std::vector<int> sixteenFrom4 = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    const std::vector<int> custom = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1};
    // A rule list is taken only when it has 16 entries. The first case has 15, so it is dropped
    // and rebuilt from baseTile 4 as 4 to 19, exactly as if it were absent. The third has 16 and
    // is kept. Without a baseTile, or with a null autotile, the rules start at 0.
    const Case cases[] = {
        {R"({"baseTile":4,"ruleTiles":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]})", sixteenFrom4},
        {R"({"baseTile":4})", sixteenFrom4},
        {R"({"ruleTiles":[9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,1]})", custom},
        {R"({"enabled":true})", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"null", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autotile);
        // The case text is spliced in without quotes, so "null" becomes a JSON null and not a
        // string.
        const std::string json = std::string(R"({"type":"Tilemap","columns":1,"rows":1,"activeLayerId":"l1",)") +
                                 R"("layers":[{"id":"l1","tiles":[3],"autotile":)" + c.autotile + "}]}";
        const auto tilemap = read<TilemapComponent>(json.c_str());
        ASSERT_EQ(tilemap->layers.size(), 1u);
        EXPECT_EQ(tilemap->layers[0].autotile.ruleTiles, c.expected);
        EXPECT_EQ(tilemap->layers[0].tiles, std::vector<int>{3});
        EXPECT_EQ(tilemap->activeLayerId, "l1");
    }
}

TEST(ComponentCompletion, DamagedTilemapEntriesCostOnlyThemselves) {
    const auto tilemap = read<TilemapComponent>(
        R"({"type":"Tilemap","columns":3,"rows":1,
            "layers":[7, {"id":"a","tiles":[0, null, "x", 2.9, -5]}, {"id":"b"}]})");
    // The 7 is not a record and is left out, while the layers on either side of it survive in
    // order.
    ASSERT_EQ(tilemap->layers.size(), 2u);
    // Null and "x" become -1, 2.9 loses its fraction and becomes 2, and -5 is raised to -1. Bad
    // cells keep their place, so later tiles do not shift. The five entries also stay, although a
    // 3 by 1 map has only three cells.
    EXPECT_EQ(tilemap->layers[0].tiles, (std::vector<int>{0, -1, -1, 2, -1}));
    EXPECT_EQ(tilemap->layers[1].id, "b");
    // No active layer is stored, so the first layer that could be read is chosen.
    EXPECT_EQ(tilemap->activeLayerId, "a");
}

TEST(ComponentCompletion, AbsurdTilemapSizesDoNotExhaustMemory) {
    // The product is 4e18 cells, far beyond 32 bits, so the cell count has to be limited before
    // the tiles are allocated.
    const auto tilemap = read<TilemapComponent>(R"({"type":"Tilemap","columns":2000000000,"rows":2000000000})");
    ASSERT_EQ(tilemap->layers.size(), 1u);
    EXPECT_LE(static_cast<long long>(tilemap->layers[0].tiles.size()), kMaxTilemapCells);
}

TEST(ComponentCompletion, DialogueBoxLinesAndStartLine) {
    const auto defaults = read<DialogueBoxComponent>(R"({"type":"DialogueBox"})");
    ASSERT_EQ(defaults->lines.size(), 1u);
    EXPECT_EQ(defaults->lines[0].text, "Hello!");
    // The default line gets a generated id, and the start line must refer to that same id.
    EXPECT_EQ(*defaults->startLineId, defaults->lines[0].id);

    const auto withLines =
        read<DialogueBoxComponent>(R"({"type":"DialogueBox","lines":[{"id":"l1","text":"Hi"},{"id":"l2"}]})");
    ASSERT_EQ(withLines->lines.size(), 2u);
    // A missing startLineId falls back to the first stored line.
    EXPECT_EQ(*withLines->startLineId, "l1");

    const auto noStart = read<DialogueBoxComponent>(R"({"type":"DialogueBox","lines":[{"id":"l1"}],"startLineId":null})");
    // An explicit null is different from a missing key: it means no start line and is kept.
    EXPECT_FALSE(noStart->startLineId.has_value());
}

TEST(ComponentCompletion, CompositeShapesAreKeptAsStored) {
    const auto composite = read<CompositeCollider2DComponent>(
        R"({"type":"CompositeCollider2D","shapes":[
              {"type":"circle","id":"s1","radius":10},
              "damaged",
              {"type":"triangle","id":"s2","corners":3}]})");
    ASSERT_EQ(composite->shapes.size(), 2u);
    EXPECT_EQ(composite->shapes[0].type, "circle");
    // The stored circle has no name, so the name is filled in for its shape type.
    EXPECT_EQ(composite->shapes[0].name, "Circle");
    EXPECT_EQ(composite->shapes[0].radius, 10);
    const Json written = writeComponent(*composite);
    EXPECT_EQ(written["shapes"][1], "damaged") << "the stored list is written back as it was";
    EXPECT_EQ(written["shapes"][2], parseJson(R"({"type":"triangle","id":"s2","corners":3})"));
    // Completed values such as the name live in the component only. The untouched list is written
    // from what was stored, without added keys.
    EXPECT_FALSE(written["shapes"][0].contains("size"));

    const auto empty = read<CompositeCollider2DComponent>(R"({"type":"CompositeCollider2D","shapes":[]})");
    // An empty list is a stored value, so the default box shape is not added.
    EXPECT_TRUE(empty->shapes.empty());
}

TEST(ComponentCompletion, TransformIsReadAsStored) {
    const Json stored = parseJson(
        R"({"type":"Transform","enabled":true,"position":{"x":3,"y":4},"rotation":45,"scale":{"x":2,"y":2}})");
    // The record is already complete, so nothing may be added, dropped or changed on the way
    // through.
    EXPECT_EQ(writeComponent(*readComponent(stored)), stored);
}

// Every type read from every kind of damaged value: never a crash, a complete record, and reading what
// was written gives the same record again.
TEST(ComponentCompletion, DamagedStoredValuesNeverBreakReading) {
    // The values cover each JSON kind, a number far outside the integer range, and containers
    // whose contents have the wrong type.
    const std::vector<Json> damaged = {nullptr, 7, -1e308, "text", true, Json::array(), Json::object(),
                                       Json::array({nullptr, "x", 3}), Json{{"x", "y"}}};
    for (const ComponentType* type : componentTypes()) {
        const Json defaults = writeComponent(*type->create());
        for (const auto& [key, value] : defaults.items()) {
            // The type selects which reader is used, so damaging it would test something else. The
            // next test covers that.
            if (key == "type") {
                continue;
            }
            for (const Json& bad : damaged) {
                SCOPED_TRACE(type->name + "." + key + " = " + bad.dump());
                // Starting again from the defaults keeps the damage to one field at a time.
                Json stored = defaults;
                stored[key] = bad;
                const ComponentPtr component = readComponent(stored);
                ASSERT_NE(component, nullptr);
                EXPECT_EQ(component->type(), type->name);
                const Json written = writeComponent(*component);
                // The damaged input may differ from the first output because it was repaired. The
                // second output may not, so completion has to settle after one pass, generated ids
                // included.
                EXPECT_EQ(writeComponent(*readComponent(written)), written);
            }
        }
    }
}

TEST(ComponentCompletion, StoredValuesThatAreNotRecords) {
    for (const Json& stored : {Json(nullptr), Json(5), Json("Transform"), Json::array(), Json::object(),
                               Json{{"type", 5}}, Json{{"type", "NoSuchType"}, {"x", 1}}}) {
        SCOPED_TRACE(stored.dump());
        const ComponentPtr component = readComponent(stored);
        ASSERT_NE(component, nullptr);
        // The component still reports some type name, but one the registry does not know.
        EXPECT_EQ(findComponentType(component->type()), nullptr);
    }
    const Json future = parseJson(R"({"type":"FutureThing","enabled":false,"id":"f1","payload":{"a":1}})");
    EXPECT_EQ(writeComponent(*readComponent(future)), future);
    const Json bare = parseJson(R"({"type":"FutureThing","payload":[1]})");
    // This record has no enabled key, and writing must not add one.
    EXPECT_EQ(writeComponent(*readComponent(bare)), bare);
    auto switchedOff = readComponent(bare)->clone();
    switchedOff->enabled = false;
    // Once enabled is changed it has to be written, even though the stored record had no such key.
    EXPECT_EQ(writeComponent(*switchedOff)["enabled"], false);
}

} // namespace
} // namespace zantu
