/*
 * Checks the two sides of script properties: stored values being turned into what a script sees on
 * its instance, and the metadata that the property decorator leaves on the class. Both tests let a
 * script describe the result in log lines and compare those, since the values exist only inside
 * the JavaScript engine.
 */
#include "scriptFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantu::runtime::testing {
namespace {

using ::testing::ElementsAreArray;

TEST(ScriptProperties, StoredValuesArriveByKindAndWinOverFieldInitialisers) {
    struct Case {
        const char* name;
        const char* kind;
        Json stored;
        const char* arrives;
    };
    // The declared kind decides the conversion, not the look of the value: "other" becomes an
    // entity under the kind entity but stays a string under number. Ids that match nothing arrive
    // as null, and a value without a declared kind arrives as stored.
    const Case cases[] = {
        {"num", "number", 7, "number:7"},
        {"negative", "number", -2.5, "number:-2.5"},
        {"str", "string", "hi", "string:hi"},
        {"flag", "boolean", true, "boolean:true"},
        {"vec", "vector2", Json{{"x", 1}, {"y", 2}}, "{\"x\":1,\"y\":2}"},
        {"tint", "color", "#ff0000", "string:#ff0000"},
        {"choice", "enum", "b", "string:b"},
        {"target", "entity", "other", "entity:Other"},
        {"gone", "entity", "deleted_entity", "null"},
        {"notAnId", "number", "other", "string:other"},
        {"spawn", "prefab", "prefab_coin", "record:prefab_coin"},
        {"noPrefab", "prefab", "prefab_missing", "null"},
        {"tex", "texture", "asset_image", "record:asset_image"},
        {"snd", "audio", "asset_missing", "null"},
        {"any", "asset", "asset_image", "record:asset_image"},
        {"initialised", "number", 9, "number:9"},
        {"undeclared", "number", "free", "string:free"},
    };
    Json stored = Json::object();
    std::vector<std::pair<std::string, std::string>> kinds;
    std::string names;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        stored[c.name] = c.stored;
        // Leaves this one property out of the asset's metadata while its value is still stored, so
        // the kind given in its row is never used.
        if (std::string(c.name) != "undeclared") {
            kinds.emplace_back(c.name, c.kind);
        }
        names += std::string(names.empty() ? "" : ",") + "\"" + c.name + "\"";
        expected.push_back(std::string("info ") + c.name + "=" + c.arrives);
    }
    // The constructor sets initialised to 1 and the stored 9 must win, so stored values have to be
    // assigned after construction. In describe, null is tested first because typeof null is
    // "object". The names are spliced in as an array literal, which makes the log follow the order
    // of the table and not the key order of the stored JSON.
    const std::string probe = scriptModule(R"(
    constructor() { super(); this.initialised = 1; }
    start() {
        const describe = (v) => v === null ? "null"
            : v instanceof runtime_1.RuntimeEntity ? "entity:" + v.name
            : typeof v === "object" && v.id !== undefined ? "record:" + v.id
            : typeof v === "object" ? JSON.stringify(v) : typeof v + ":" + v;
        for (const name of [)" + names + R"(]) runtime_1.Debug.log(name + "=" + describe(this[name]));
    })");
    auto holder = makeEntity("holder", "Holder", {}, std::nullopt, {scriptOf("script_h", "asset_probe", true, stored)});
    auto other = makeEntity("other", "Other");
    ProjectData project =
        scriptProject({holder, other}, {scriptAsset("asset_probe", "scripts/Probe.ts", probe, kinds)});
    // Gives the asset and prefab rows something to find. The ids asset_missing and prefab_missing
    // are deliberately not added, so that their rows arrive as null.
    auto image = std::make_shared<AssetData>();
    image->id = "asset_image";
    image->name = "hero.png";
    image->type = "image";
    project.assets.push_back(image);
    auto prefab = std::make_shared<PrefabData>();
    prefab->id = "prefab_coin";
    prefab->name = "Coin";
    project.prefabs.push_back(prefab);

    ScriptGame game(project);
    game.start();
    EXPECT_THAT(game.scriptLines(), ElementsAreArray(expected));
}

// Covers both ways to write the decorator: called with options, and applied bare, where it
// receives the prototype and the key directly. The list is read from the class although the
// decorator is given the prototype. Speed is decorated twice, and its newer entry goes to the end,
// so name comes first.
TEST(ScriptProperties, PropertyDecoratorRecordsMetadataOnTheClass) {
    const std::string decorated = R"("use strict";
var __decorate = function (decorators, target, key, desc) {
    for (var i = decorators.length - 1; i >= 0; i--) decorators[i](target, key);
};
Object.defineProperty(exports, "__esModule", { value: true });
const runtime_1 = require("@engine/runtime");
class Decorated extends runtime_1.Script {
    start() {
        const list = Decorated[Symbol.for("zantu.script.properties")];
        runtime_1.Debug.log(JSON.stringify(list));
    }
}
__decorate([(0, runtime_1.property)({ min: 0, label: "Speed" })], Decorated.prototype, "speed", void 0);
__decorate([runtime_1.property], Decorated.prototype, "name", void 0);
__decorate([(0, runtime_1.property)({ type: "entity" })], Decorated.prototype, "speed", void 0);
exports.default = Decorated;)";
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_decorated")});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_decorated", "scripts/Decorated.ts", decorated)}));
    game.start();
    ASSERT_EQ(game.scriptLines().size(), 1u) << ::testing::PrintToString(game.lines);
    // Skips the five characters of "info " so that only the JSON remains.
    const Json list = Json::parse(game.scriptLines()[0].substr(5));
    ASSERT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(list[0]["name"], "name");
    EXPECT_EQ(list[0]["label"], "name");
    EXPECT_EQ(list[0]["type"], "string");
    EXPECT_EQ(list[1]["name"], "speed") << "a later entry of the same name replaces the earlier one";
    EXPECT_EQ(list[1]["type"], "entity");
    // JSON.stringify drops undefined members, so a missing default has to be recorded as null for
    // the key to appear here.
    EXPECT_TRUE(list[1]["defaultValue"].is_null());
}

} // namespace
} // namespace zantu::runtime::testing
