// The default record of every component type, as the factories make it and as the registry creates it.

#include "shared/types/components/animator.h"
#include "shared/types/components/audio.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/components/light.h"
#include "shared/types/components/parallax.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/script.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace zantu {
namespace {

// Whether text ends in an underscore and a lower-case UUID, as createId makes them.
bool endsInFreshId(const std::string& text) {
    // Length of a UUID as text: 32 hexadecimal digits and 4 dashes.
    constexpr std::size_t kUuid = 36;
    // The shortest match is one prefix character, the underscore and the UUID, 38 characters in
    // all. The length test has to come first, because with a shorter text the unsigned subtraction
    // after it would wrap around.
    if (text.size() < kUuid + 2 || text[text.size() - kUuid - 1] != '_') {
        return false;
    }
    for (std::size_t i = 0; i < kUuid; ++i) {
        const char c = text[text.size() - kUuid + i];
        // The dashes split the UUID into groups of 8, 4, 4, 4 and 12 characters.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // A dash position accepts nothing but a dash, and the other positions accept digits and
        // the letters a to f. Upper-case digits are refused.
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// Replaces every generated id (prefix, underscore, UUID) by "<prefix>_*" so that defaults compare exactly.
Json withoutFreshIds(Json value) {
    // Cutting the last 36 characters leaves the underscore in place, so "collider_" followed by a
    // UUID becomes "collider_*". Other strings come back unchanged.
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        return endsInFreshId(text) ? text.substr(0, text.size() - 36) + "*" : text;
    }
    if (value.is_array() || value.is_object()) {
        // Iterating a JSON object yields its values, so keys are left alone. Each item is replaced
        // by its cleaned copy, which carries the change down to nested ids such as those of layers
        // and dialogue lines.
        for (Json& item : value) {
            item = withoutFreshIds(item);
        }
    }
    return value;
}

// One row of the table that the default tests walk: the factory, the registry and the reader must
// each produce the same expected record for the type.
struct DefaultCase {
    // Serves both as the key for the registry lookup and as the type name the component must
    // report.
    const char* type;
    std::function<ComponentPtr()> factory;
    // JSON text with generated ids already written as "prefix_*". Null means the text is too long
    // to spell out and expectedDefault builds the record instead.
    const char* expected;
};

// Builds the JSON text of the default layer's tiles: 240 cells of -1, for the 20 columns and 12
// rows of a default tilemap.
std::string emptyLayer() {
    return std::string("[") + [] {
        std::string cells;
        for (int i = 0; i < 240; ++i) {
            // The comma goes before each cell but the first, because JSON allows no trailing
            // comma.
            cells += i == 0 ? "-1" : ",-1";
        }
        return cells;
    }() + "]";
}

// The default of each component, written out by hand so that a changed default shows up as a
// failing test. A change to a factory's defaults needs the matching change here.
const std::vector<DefaultCase>& defaultCases() {
    // Built on the first call and then shared by reference. The lambdas fix each factory to its
    // form without arguments and let the differing pointer types convert to ComponentPtr.
    static const std::vector<DefaultCase> cases = {
        {"Transform", [] { return createTransform(); },
         R"({"type":"Transform","enabled":true,"position":{"x":0,"y":0},"rotation":0,"scale":{"x":1,"y":1}})"},
        {"SpriteRenderer", [] { return createSpriteRenderer(); },
         R"({"type":"SpriteRenderer","enabled":true,"assetId":null,"tint":"#9fe870","alpha":1,"hitFlash":0,
             "size":{"x":96,"y":96},"anchor":{"x":0.5,"y":0.5},"sortingLayer":0,"flipX":false,"flipY":false,
             "nineSlice":false,"nineSliceBorder":{"left":8,"top":8,"right":8,"bottom":8},"cornerRadius":0})"},
        {"TextRenderer", [] { return createTextRenderer(); },
         R"({"type":"TextRenderer","enabled":true,"text":"Text","fontFamily":"Arial, sans-serif","fontAssetId":null,
             "fontSize":32,"fontWeight":"normal","fill":"#ffffff","align":"left","wordWrap":false,
             "wordWrapWidth":420,"lineHeight":0,"letterSpacing":0,"stroke":"#000000","strokeWidth":0,"alpha":1,
             "anchor":{"x":0.5,"y":0.5},"sortingLayer":100})"},
        {"Camera2D", [] { return createCamera2D(); },
         R"({"type":"Camera2D","enabled":true,"zoom":1,"viewport":{"x":1280,"y":720},"primary":true,
             "followTargetId":null,"followSmoothing":8,
             "bounds":{"enabled":false,"min":{"x":-1000,"y":-600},"max":{"x":1000,"y":600}}})"},
        {"Rigidbody2D", [] { return createRigidbody2D(); },
         R"({"type":"Rigidbody2D","enabled":true,"bodyType":"dynamic","gravityScale":1,"mass":1,"friction":0.1,
             "restitution":0,"fixedRotation":true})"},
        {"BoxCollider2D", [] { return createBoxCollider2D(); },
         R"({"type":"BoxCollider2D","enabled":true,"id":"collider_*","name":"Box Collider","offset":{"x":0,"y":0},
             "isTrigger":false,"materialId":null,"oneWay":false,"oneWayDirection":{"x":0,"y":-1},
             "oneWayTolerance":4,"size":{"x":64,"y":64}})"},
        {"CircleCollider2D", [] { return createCircleCollider2D(); },
         R"({"type":"CircleCollider2D","enabled":true,"id":"collider_*","name":"Circle Collider",
             "offset":{"x":0,"y":0},"isTrigger":false,"materialId":null,"oneWay":false,
             "oneWayDirection":{"x":0,"y":-1},"oneWayTolerance":4,"radius":32})"},
        {"CapsuleCollider2D", [] { return createCapsuleCollider2D(); },
         R"({"type":"CapsuleCollider2D","enabled":true,"id":"collider_*","name":"Capsule Collider",
             "offset":{"x":0,"y":0},"isTrigger":false,"materialId":null,"oneWay":false,
             "oneWayDirection":{"x":0,"y":-1},"oneWayTolerance":4,"size":{"x":48,"y":96},"direction":"vertical"})"},
        {"PolygonCollider2D", [] { return createPolygonCollider2D(); },
         R"({"type":"PolygonCollider2D","enabled":true,"id":"collider_*","name":"Polygon Collider",
             "offset":{"x":0,"y":0},"isTrigger":false,"materialId":null,"oneWay":false,
             "oneWayDirection":{"x":0,"y":-1},"oneWayTolerance":4,
             "points":[{"x":-32,"y":-32},{"x":32,"y":-32},{"x":32,"y":32},{"x":-32,"y":32}]})"},
        {"EdgeCollider2D", [] { return createEdgeCollider2D(); },
         R"({"type":"EdgeCollider2D","enabled":true,"id":"collider_*","name":"Edge Collider",
             "offset":{"x":0,"y":0},"isTrigger":false,"materialId":null,"oneWay":false,
             "oneWayDirection":{"x":0,"y":-1},"oneWayTolerance":4,"points":[{"x":-48,"y":0},{"x":48,"y":0}],
             "edgeRadius":1})"},
        {"CompositeCollider2D", [] { return createCompositeCollider2D(); },
         R"({"type":"CompositeCollider2D","enabled":true,"id":"collider_*","name":"Composite Collider",
             "offset":{"x":0,"y":0},"isTrigger":false,"materialId":null,"oneWay":false,
             "oneWayDirection":{"x":0,"y":-1},"oneWayTolerance":4,
             "shapes":[{"type":"box","id":"shape_*","name":"Box","enabled":true,"offset":{"x":0,"y":0},
                        "rotation":0,"size":{"x":64,"y":64}}]})"},
        {"TilemapCollider2D", [] { return createTilemapCollider2D(); },
         R"({"type":"TilemapCollider2D","enabled":true,"id":"collider_*","name":"Tilemap Collider",
             "offset":{"x":0,"y":0},"isTrigger":false,"materialId":null,"oneWay":false,
             "oneWayDirection":{"x":0,"y":-1},"oneWayTolerance":4,"collisionLayerIds":[],"mergeAdjacent":true})"},
        {"Animator", [] { return createAnimator(); },
         R"({"type":"Animator","enabled":true,"controllerId":null,"clipIds":[],"defaultClipId":null,
             "autoplay":true,"speed":1})"},
        {"AudioSource", [] { return createAudioSource(); },
         R"({"type":"AudioSource","enabled":true,"assetId":null,"volume":1,"loop":false,"playOnStart":true,
             "playbackRate":1,"bus":"master"})"},
        {"Script", [] { return createScript(); },
         R"({"type":"Script","enabled":true,"id":"script_*","scriptAssetId":null,"properties":{}})"},
        {"Tilemap", [] { return createTilemap(); }, nullptr},
        {"ParticleEmitter", [] { return createParticleEmitter(); },
         R"({"type":"ParticleEmitter","enabled":true,"assetId":null,"emitting":true,"rate":20,"burstCount":0,
             "maxParticles":200,"shape":"point","shapeRadius":16,"shapeSize":{"x":32,"y":32},
             "lifetime":{"min":0.6,"max":1.2},"speed":{"min":40,"max":90},"direction":-90,"spread":30,
             "gravity":{"x":0,"y":120},"startScale":1,"endScale":0.2,"startAlpha":1,"endAlpha":0,
             "startColor":"#ffffff","endColor":"#ffffff","rotationSpeed":{"min":-30,"max":30},"sortingLayer":50})"},
        {"ParallaxLayer", [] { return createParallaxLayer(); },
         R"({"type":"ParallaxLayer","enabled":true,"scrollFactor":{"x":0.5,"y":0.5}})"},
        {"Light2D", [] { return createLight2D(); },
         R"({"type":"Light2D","enabled":true,"shape":"circle","source":{"x":0,"y":0},"color":"#ffcf8a",
             "intensity":1,"radius":300,"size":{"x":600,"y":600},"falloff":0.6,"sortingLayer":0})"},
        {"UICanvas", [] { return createUICanvas(); }, R"({"type":"UICanvas","enabled":true,"sortingLayer":0})"},
        {"Anchor", [] { return createAnchor(); },
         R"({"type":"Anchor","enabled":true,"point":"center","offset":{"x":0,"y":0},"size":{"x":200,"y":64}})"},
        {"UIButton", [] { return createUIButton(); },
         R"({"type":"UIButton","enabled":true,"assetId":null,"nineSlice":false,
             "nineSliceBorder":{"left":8,"top":8,"right":8,"bottom":8},"cornerRadius":0,"normalColor":"#3a4a3f",
             "hoverColor":"#4d6153","focusedColor":"#668b58","pressedColor":"#2c3831","disabledColor":"#23291f",
             "interactable":true,"focusable":true,"navigation":{"up":null,"right":null,"down":null,"left":null},
             "animation":{"enabled":true,"transitionDuration":0.12,"pressDuration":0.07,"easing":"ease-out",
                          "hoverScale":1.03,"focusedScale":1.02,"pressedScale":0.96,"releaseBounce":0.025,
                          "focusPulse":true,"focusPulseAmount":0.008,"focusPulseSpeed":1.6},
             "sortingLayer":100})"},
        {"UIHoverAnimation", [] { return createUIHoverAnimation(); },
         R"({"type":"UIHoverAnimation","enabled":true,"transitionDuration":0.16,"easing":"ease-out",
             "hoverScale":1.025,"hoverOffset":{"x":0,"y":-3},"hoverRotation":0,"hoverAlpha":1,
             "pointerCursor":false})"},
        {"UIPanel", [] { return createUIPanel(); },
         R"({"type":"UIPanel","enabled":true,"layout":"none","spacing":8,
             "padding":{"left":8,"top":8,"right":8,"bottom":8}})"},
        {"DialogueBox", [] { return createDialogueBox(); },
         R"({"type":"DialogueBox","enabled":true,
             "lines":[{"id":"dialogue_line_*","speaker":"","text":"Hello!","choices":[],"nextLineId":null}],
             "startLineId":"dialogue_line_*","typewriterSpeed":40,"autoAdvance":false,"autoAdvanceDelay":1.5,
             "textEntityId":null,"speakerEntityId":null,"choicesContainerId":null,"choiceButtonPrefabId":null})"},
    };
    return cases;
}

// The layer id and activeLayerId both read "tile_layer_*" once cleaned, so this comparison cannot
// tell whether they are the same id. EveryCallMakesFreshIdsAndSharesNothing checks that on the
// real ids.
Json expectedTilemap() {
    return parseJson(R"({"type":"Tilemap","enabled":true,"sortingLayer":0,"tileSize":{"x":32,"y":32},"columns":20,
        "rows":12,"tilesetAssetId":null,"tilesetColumns":8,"activeLayerId":"tile_layer_*",
        "layers":[{"id":"tile_layer_*","name":"Base","enabled":true,"collision":false,"opacity":1,
                   "tilesetAssetId":null,
                   "autotile":{"enabled":false,"baseTile":0,"ruleTiles":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]},
                   "tiles":)" + emptyLayer() + "}]}");
}

Json expectedDefault(const DefaultCase& c) {
    // Only the Tilemap row has no text of its own. Numbers are compared by value, so a 1 in the
    // expected text equals a 1.0 held by the component.
    return c.expected != nullptr ? parseJson(c.expected) : expectedTilemap();
}

TEST(ComponentDefaults, EveryTypeIsRegisteredOnceInTheDocumentsOrder) {
    std::vector<std::string> names;
    for (const ComponentType* type : componentTypes()) {
        names.push_back(type->name);
    }
    // Comparing ordered lists catches a missing type, a type registered twice and a changed order
    // alike. A new type needs its name here and also a row in defaultCases, since the tests below
    // walk that table and not the registry.
    const std::vector<std::string> expected = {
        "Transform", "SpriteRenderer", "TextRenderer", "Camera2D", "Rigidbody2D", "BoxCollider2D",
        "CircleCollider2D", "CapsuleCollider2D", "PolygonCollider2D", "EdgeCollider2D", "CompositeCollider2D",
        "TilemapCollider2D", "Animator", "AudioSource", "Script", "Tilemap", "ParticleEmitter", "ParallaxLayer",
        "Light2D", "UICanvas", "Anchor", "UIButton", "UIHoverAnimation", "UIPanel", "DialogueBox"};
    EXPECT_EQ(names, expected);
}

TEST(ComponentDefaults, FactoriesMakeTheDocumentedDefaults) {
    for (const DefaultCase& c : defaultCases()) {
        SCOPED_TRACE(c.type);
        const ComponentPtr made = c.factory();
        // Stops the test before the pointer is dereferenced below.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->type(), c.type);
        // The whole record is compared, so an extra or missing key fails just as a wrong value
        // does.
        EXPECT_EQ(withoutFreshIds(writeComponent(*made)), expectedDefault(c));
    }
}

TEST(ComponentDefaults, RegisteredDefaultsEqualTheFactories) {
    for (const DefaultCase& c : defaultCases()) {
        SCOPED_TRACE(c.type);
        const ComponentType* type = findComponentType(c.type);
        ASSERT_NE(type, nullptr);
        // Goes through the creation function held by the registry, which must not drift from the
        // factory that code calls directly.
        EXPECT_EQ(withoutFreshIds(writeComponent(*type->create())), expectedDefault(c));
    }
}

TEST(ComponentDefaults, ReadingAnEmptyRecordGivesTheDefaults) {
    for (const DefaultCase& c : defaultCases()) {
        SCOPED_TRACE(c.type);
        // Only the type is given, so the rest of the record is the work of completion. This ties
        // the reader to the same defaults as the factory and the registry.
        const ComponentPtr read = readComponent(Json{{"type", c.type}});
        EXPECT_EQ(withoutFreshIds(writeComponent(*read)), expectedDefault(c));
    }
}

TEST(ComponentDefaults, EveryCallMakesFreshIdsAndSharesNothing) {
    const auto a = createCompositeCollider2D();
    const auto b = createCompositeCollider2D();
    // The ids are compared raw here, because withoutFreshIds would make them equal.
    EXPECT_NE(a->id, b->id);
    // Nested records need fresh ids as well, or two new colliders would hold shapes with the same
    // id.
    EXPECT_NE(a->shapes[0].id, b->shapes[0].id);
    EXPECT_NE(createScript()->id, createScript()->id);
    EXPECT_NE(createTilemap()->layers[0].id, createTilemap()->layers[0].id);
    EXPECT_NE(createDialogueBox()->lines[0].id, createDialogueBox()->lines[0].id);
    const auto tilemap = createTilemap();
    // The active layer must carry the very id generated for the layer, not a second fresh one.
    EXPECT_EQ(tilemap->activeLayerId, tilemap->layers[0].id);

    std::vector<Vector2> points{{0, 0}, {10, 0}, {0, 10}};
    const auto polygon = createPolygonCollider2D(points);
    // Changing the caller's list after the call shows that the polygon holds its own copy of the
    // points.
    points[0] = {99, 99};
    EXPECT_EQ(polygon->points[0], (Vector2{0, 0}));
}

TEST(ComponentDefaults, FactoryArguments) {
    EXPECT_EQ(createCapsuleCollider2D({100, 40})->direction, "horizontal");
    // A square is the tie: horizontal needs a width greater than the height, so 40 by 40 stays
    // vertical.
    EXPECT_EQ(createCapsuleCollider2D({40, 40})->direction, "vertical");
    // The capsule shape inside a composite collider follows the same rule as the standalone
    // capsule.
    EXPECT_EQ(createCompositeCapsuleShape({100, 40}).direction, "horizontal");
    EXPECT_EQ(createCamera2D({640, 360})->viewport, (Vector2{640, 360}));
    EXPECT_EQ(*createSpriteRenderer("asset_1", {10, 20})->assetId, "asset_1");
    EXPECT_EQ(createRigidbody2D("static")->bodyType, "static");
    EXPECT_EQ(*createScript("builtin:platformer-controller")->scriptAssetId, "builtin:platformer-controller");
    const auto anchor = createAnchor("stretch", {1, 2});
    EXPECT_EQ(anchor->point, "stretch");
    EXPECT_EQ(anchor->size, (Vector2{1, 2}));

    const auto tilemap = createTilemap(3, 2, {16, 8});
    EXPECT_EQ(tilemap->columns, 3);
    EXPECT_EQ(tilemap->rows, 2);
    EXPECT_EQ(tilemap->tileSize, (Vector2{16, 8}));
    // The layer is sized from the arguments, 3 times 2 cells, and not from the default 20 by 12.
    EXPECT_EQ(tilemap->layers[0].tiles, std::vector<int>(6, -1));
}

TEST(ComponentDefaults, AutotileRules) {
    struct Case {
        // A double, so that fractional input can be tried, while the resulting base tile is a
        // whole number.
        double base;
        int expectedBase;
    };
    // 4.7 loses its fraction and becomes 4, and -3 is raised to 0. The 16 shows that the base may
    // lie beyond the 16 rules and is not cut to their range.
    for (const Case c : {Case{0, 0}, Case{4.7, 4}, Case{-3, 0}, Case{16, 16}}) {
        SCOPED_TRACE(c.base);
        const TilemapAutotile rules = createAutotileRules(c.base, true);
        EXPECT_TRUE(rules.enabled);
        EXPECT_EQ(rules.baseTile, c.expectedBase);
        // Has to hold before the loop, which indexes 16 entries.
        ASSERT_EQ(rules.ruleTiles.size(), 16u);
        for (int mask = 0; mask < 16; ++mask) {
            // The rule for a mask is the base plus the mask: with base 4.7, mask 5 gives tile 9,
            // and the last mask, 15, gives 19.
            EXPECT_EQ(rules.ruleTiles[static_cast<std::size_t>(mask)], c.expectedBase + mask);
        }
    }
    // Without arguments the rules are made but switched off.
    EXPECT_FALSE(createAutotileRules().enabled);
}

TEST(ComponentDefaults, CollidersAreToldApart) {
    std::set<std::string> colliders;
    for (const ComponentType* type : componentTypes()) {
        // The new component is a temporary that lives until the condition has been evaluated,
        // which is long enough for the check.
        if (isCollider2DComponent(type->create().get())) {
            colliders.insert(type->name);
            // An entity may carry several colliders, so each collider type must allow more than
            // one and have the prefix its generated ids start with.
            EXPECT_TRUE(type->multiple);
            EXPECT_EQ(type->idPrefix, "collider");
        }
    }
    const std::set<std::string> expected = {"BoxCollider2D",     "CircleCollider2D",    "CapsuleCollider2D",
                                            "PolygonCollider2D", "EdgeCollider2D",      "CompositeCollider2D",
                                            "TilemapCollider2D"};
    // Equality works in both directions: a collider that is not recognised fails, and so does
    // another component taken for one.
    EXPECT_EQ(colliders, expected);
    // Script also allows several instances yet is missing from the set above, so that flag alone
    // does not mark a collider.
    EXPECT_TRUE(findComponentType("Script")->multiple);
    const auto box = createBoxCollider2D();
    // The name is reached through the common collider view, without naming the box class.
    EXPECT_EQ(asCollider2D(box.get())->name, "Box Collider");
}

} // namespace
} // namespace zantu
