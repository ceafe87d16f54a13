/*
 * Checks the small JSON preview that is built from a project document: its shapes, colours, images
 * and view box. The helpers assemble minimal documents from the inside out, components into
 * entities and entities into a one-scene project, and each test changes just the fields it is
 * about. The expected numbers are worked out by hand from those inputs. The tests share no state,
 * as each builds its own document.
 */
#include "editor/launcher/projectPreview.h"

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

// One scale value serves both axes.
Json transform(double x, double y, double scale = 1, double rotation = 0) {
    return {{"type", "Transform"},
            {"position", {{"x", x}, {"y", y}}},
            {"scale", {{"x", scale}, {"y", scale}}},
            {"rotation", rotation}};
}

// `extra` is merged last, so a key in it replaces the default: a tint of "bad" takes the place of
// "#ff0000".
Json sprite(double width, double height, Json extra = Json::object()) {
    Json component = {{"type", "SpriteRenderer"}, {"size", {{"x", width}, {"y", height}}}, {"tint", "#ff0000"}};
    component.update(extra);
    return component;
}

// The id doubles as the name. `extra` adds links such as parentId, or switches the entity off.
Json entity(const std::string& id, Json components, Json extra = Json::object()) {
    Json record = {{"id", id}, {"name", id}, {"components", std::move(components)}};
    record.update(extra);
    return record;
}

// The merge is shallow: a "settings" object in `extra` would replace the whole default one, size
// and colour included.
Json project(Json entities, Json extra = Json::object()) {
    Json document = {{"activeSceneId", "s"},
                     {"settings", {{"width", 1280}, {"height", 720}, {"backgroundColor", "#223344"}}},
                     {"scenes", {{{"id", "s"}, {"name", "Level"}, {"entities", std::move(entities)}}}},
                     {"assets", Json::array()}};
    document.update(extra);
    return document;
}

TEST(ProjectPreview, KeepsTheFirst24SpritesAndFitsABoxAroundThem) {
    Json entities = Json::array();
    for (int i = 0; i < 30; ++i) {
        // The sprites sit 10 apart and are 10 wide, so they touch: the first covers -5 to 5, the
        // 24th, at x 230, covers 225 to 235.
        entities.push_back(entity("e" + std::to_string(i), {transform(i * 10.0, 0), sprite(10, 10)}));
    }
    const Json preview = buildProjectPreview(project(entities));
    EXPECT_EQ(preview["shapes"].size(), 24u);
    EXPECT_EQ(preview["entityCount"], 30);
    EXPECT_EQ(preview["sceneName"], "Level");
    EXPECT_EQ(preview["backgroundColor"], "#223344");
    // Shapes span x -5..235 (24 shapes); the box adds 64 and is widened to 16:9 about their centre.
    const Json& box = preview["viewBox"];
    // The width is 235 + 5 + 64 = 304. The height would be 10 + 64 = 74, too flat for 16:9, so it
    // grows to 304 * 9 / 16 = 171. The centre stays at (-5 + 235) / 2 = 115.
    EXPECT_DOUBLE_EQ(box["width"].get<double>(), 304);
    EXPECT_DOUBLE_EQ(box["height"].get<double>(), 171);
    EXPECT_DOUBLE_EQ(box["x"].get<double>() + box["width"].get<double>() / 2, 115);
    EXPECT_DOUBLE_EQ(box["y"].get<double>() + box["height"].get<double>() / 2, 0);
}

TEST(ProjectPreview, EmptySceneAndNoSceneFallBackToCentredBoxes) {
    Json document = project(Json::array({entity("a", {transform(0, 0)})}));
    // With a width of 200 the expected box is 320 by 180, so the height of 720 is not used either.
    // At 1280 by 720 the box takes the size from the settings. Both are centred on the origin,
    // which puts the corner at minus half of each side.
    document["settings"]["width"] = 200;
    document["settings"]["backgroundColor"] = "not a colour";
    const Json preview = buildProjectPreview(document);
    EXPECT_EQ(preview["backgroundColor"], "#111613");
    // The entity has a transform but no sprite, so it adds no shape.
    EXPECT_EQ(preview["shapes"], Json::array());
    EXPECT_EQ(preview["viewBox"], Json({{"x", -160}, {"y", -90}, {"width", 320}, {"height", 180}}));

    document["settings"]["width"] = 1280;
    EXPECT_EQ(buildProjectPreview(document)["viewBox"],
              Json({{"x", -640}, {"y", -360}, {"width", 1280}, {"height", 720}}));

    // With neither settings nor scenes, the name, the count and the box all come from defaults.
    const Json none = buildProjectPreview(Json::object({{"scenes", Json::array()}}));
    EXPECT_EQ(none["sceneName"], "Empty scene");
    EXPECT_EQ(none["entityCount"], 0);
    EXPECT_EQ(none["viewBox"], Json({{"x", -160}, {"y", -90}, {"width", 320}, {"height", 180}}));
}

TEST(ProjectPreview, PlacesChildrenThroughTheirParentsAndFollowsThePrimaryCamera) {
    // The zoom divides the viewport: 640 / 2 = 320 and 360 / 2 = 180 units are visible.
    const Json camera = {{"type", "Camera2D"}, {"primary", true}, {"zoom", 2}, {"viewport", {{"x", 640}, {"y", 360}}}};
    const Json entities = Json::array({
        entity("parent", {transform(100, 50, 2, 30)}, {{"children", {"child"}}}),
        entity("child", {transform(10, 5, 1, 15), sprite(8, 4, {{"anchor", {{"x", 0}, {"y", 0}}}})},
               {{"parentId", "parent"}}),
        entity("hidden", {transform(0, 0), sprite(8, 8)}, {{"enabled", false}}),
        entity("off", {transform(0, 0), sprite(8, 8, {{"enabled", false}})}),
        entity("cam", {transform(-20, 10), camera}),
        // A parent cycle ends at the entity already visited instead of looping.
        entity("loopA", {transform(1, 1), sprite(2, 2)}, {{"parentId", "loopB"}}),
        entity("loopB", {transform(1, 1)}, {{"parentId", "loopA"}}),
    });
    const Json preview = buildProjectPreview(project(entities));
    // Only "child" and "loopA" remain. "hidden" is disabled as an entity, "off" has a disabled
    // sprite, and the others carry no sprite at all.
    ASSERT_EQ(preview["shapes"].size(), 2u);
    // The position is 100 + 10 * 2 = 120 and 50 + 5 * 2 = 60, the size 8 * 2 = 16 by 4 * 2 = 8,
    // and the rotation 30 + 15 = 45. The anchor of 0, 0 does not shift the position.
    const Json& child = preview["shapes"][0];
    // Offset scaled by the parent but not turned by its rotation; sizes scaled; rotations added.
    EXPECT_EQ(child["x"], 120);
    EXPECT_EQ(child["y"], 60);
    EXPECT_EQ(child["width"], 16);
    EXPECT_EQ(child["height"], 8);
    EXPECT_EQ(child["rotation"], 45);
    EXPECT_EQ(child["color"], "#ff0000");
    // The box is centred on the camera at (-20, 10): -20 - 320 / 2 = -180 and 10 - 180 / 2 = -80.
    // The shapes have no say in it here.
    EXPECT_EQ(preview["viewBox"], Json({{"x", -180}, {"y", -80}, {"width", 320}, {"height", 180}}));
}

TEST(ProjectPreview, ColoursAndImagesOfSprites) {
    const std::string png = "data:image/png;base64,AAAA";
    Json document = project(Json::array({
        entity("plain", {transform(0, 0), sprite(10, 10, {{"tint", "bad"}})}),
        entity("image", {transform(0, 0), sprite(10, 10, {{"assetId", "img"}, {"tint", "bad"}, {"alpha", 0.01}})}),
        entity("white", {transform(0, 0), sprite(10, 10, {{"assetId", "remote"}, {"tint", "#FFFFFF"}})}),
        entity("frame", {transform(0, 0), sprite(10, 10, {{"assetId", "frame"}})}),
        entity("animated", {transform(0, 0),
                            sprite(10, 10, {{"assetId", nullptr}}),
                            {{"type", "Animator"}, {"controllerId", "ctl"}, {"clipIds", {"other"}}}}),
    }));
    document["assets"] = Json::array({
        {{"id", "img"}, {"type", "image"}, {"src", png}, {"width", 64}, {"height", 32}},
        {{"id", "remote"}, {"type", "image"}, {"src", "assets/hero.png"}},
        {{"id", "frame"},
         {"type", "sprite-frame"},
         {"spriteFrame", {{"sourceAssetId", "img"}, {"rect", {{"x", 16}, {"y", 0}, {"width", 16}, {"height", 16}}}}}},
    });
    // The animator also lists a clip named "other", which no animation defines. The sprite must
    // come from the default state instead.
    document["animatorControllers"] =
        Json::array({{{"id", "ctl"}, {"defaultStateId", "idle"}, {"states", {{{"id", "idle"}, {"clipId", "clip"}}}}}});
    document["animations"] = Json::array({{{"id", "clip"}, {"frames", {{{"spriteAssetId", "frame"}}}}}});
    const Json shapes = buildProjectPreview(document)["shapes"];
    ASSERT_EQ(shapes.size(), 5u);
    // An unusable tint falls back to one colour without an image and to another with one, as the
    // next shape shows.
    EXPECT_EQ(shapes[0]["color"], "#9fe870");
    EXPECT_FALSE(shapes[0].contains("image"));
    EXPECT_EQ(shapes[1]["color"], "#dbe6dc");
    // The alpha of 0.01 is raised to 0.16, so a nearly transparent sprite still shows.
    EXPECT_EQ(shapes[1]["alpha"], 0.16);
    // An image asset without a rectangle is used whole, so the source size equals the image size.
    EXPECT_EQ(shapes[1]["image"], Json({{"src", png},
                                        {"sourceX", 0},
                                        {"sourceY", 0},
                                        {"sourceWidth", 64},
                                        {"sourceHeight", 32},
                                        {"imageWidth", 64},
                                        {"imageHeight", 32}}));
    // White is a valid tint, yet this sprite ends up with the same colour as the one whose tint is
    // unusable.
    EXPECT_EQ(shapes[2]["color"], "#9fe870");
    // The frame's own rectangle picks the part of the source image, starting at 16 and 16 wide.
    EXPECT_EQ(shapes[3]["image"]["sourceX"], 16);
    EXPECT_EQ(shapes[3]["image"]["sourceWidth"], 16);
    // The animator's controller's default state's clip gives the sprite.
    EXPECT_EQ(shapes[4]["image"]["sourceX"], 16);
}

} // namespace
} // namespace zantu::editor
