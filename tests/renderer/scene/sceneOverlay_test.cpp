// The editor overlay drawn by the scene renderer in editor mode, and picking through real textures.
#include "SceneRendererFixture.h"

#include "renderer/gfx/Color.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/composite_shapes.h"
#include "shared/types/components/light.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"

#include <cmath>
#include <functional>

namespace zantu::gfx {
namespace {

using testing::imageAsset;
using testing::makePicture;
using testing::pixelNear;
using testing::Rgba;
using testing::SceneBuilder;

class SceneOverlayTest : public testing::SceneRendererTest {
protected:
    /// An editor-mode renderer whose camera puts world (0, 0) at the screen centre with zoom 1.
    SceneRenderer& makeEditor(int width, int height) {
        // The renderer is never switched to runtime, so it stays in editor mode. The size is kept
        // here because the base class records its own only when its own renderer maker runs, and
        // its snapshot would otherwise be one pixel large.
        SceneRendererOptions options;
        options.logicalSize = Vec2{static_cast<float>(width), static_cast<float>(height)};
        options.resolution = 1.0f;
        renderer = std::make_unique<SceneRenderer>(*device, options);
        renderer->setCamera({{0.0f, 0.0f}, 1.0f});
        m_size = {width, height};
        return *renderer;
    }

    Image editorSnapshot() {
        const auto target = device->createRenderTarget(m_size.first, m_size.second);
        renderer->draw(FrameTarget::of(*target), Color::fromRgb(0x101418));
        return device->readPixels(FrameTarget::of(*target));
    }

private:
    std::pair<int, int> m_size{1, 1};
};

/// A 4 × 4 white picture whose top-left quarter is transparent.
Image cornerCut() {
    return makePicture(4, 4, [](int x, int y) -> std::array<std::uint8_t, 4> {
        return x < 2 && y < 2 ? std::array<std::uint8_t, 4>{0, 0, 0, 0}
                              : std::array<std::uint8_t, 4>{255, 255, 255, 255};
    });
}

TEST_F(SceneOverlayTest, SelectionMoveGizmoAndTriggerOutline) {
    makeEditor(96, 96);
    SceneBuilder scene;
    // A sprite without an asset is drawn as a plain tinted block, so this test needs no texture.
    auto sprite = createSpriteRenderer(std::nullopt, {24, 24});
    sprite->tint = "#404a55";
    auto trigger = createBoxCollider2D({48, 40});
    trigger->isTrigger = true;
    scene.add("player", {-16, 16}, {sprite, trigger});
    renderer->render(scene.build(), assets, {"player"}, true, "move");
    const Image image = editorSnapshot();

    // The move gizmo's red x arrow runs right from the entity's centre (screen 32, 64).
    EXPECT_TRUE(pixelNear(image, 32 + 40, 64, {0xE4, 0x77, 0x6F, 255}, 40));
    // The green y arrow runs up from it.
    EXPECT_TRUE(pixelNear(image, 32, 64 - 40, {0x8E, 0xCB, 0x75, 255}, 40));
    EXPECT_TRUE(testing::matchesGolden("scene_editor_overlay", image));
    EXPECT_FALSE(renderer->editorOverlay().empty());

    // The move tool alone draws nothing; its arrows need a selected entity. The trigger outline
    // also goes once the player is no longer selected.
    renderer->render(scene.build(), assets, {}, true, "move");
    EXPECT_TRUE(renderer->editorOverlay().empty()) << "nothing selected, no camera or collider guides";
}

TEST_F(SceneOverlayTest, PickingPassesThroughTransparentPixelsOfTheTexture) {
    makeEditor(64, 64);
    assets = {imageAsset("img_cut", cornerCut())};
    SceneBuilder scene;
    scene.add("behind", {0, 0}, {createSpriteRenderer(std::nullopt, {40, 40})});
    // Both sprites cover pixels 12 to 52, with "front" added later and so on top. Its 4 by 4
    // picture is stretched tenfold, which puts the transparent quarter at pixels 12 to 32. The
    // pick at (22, 22) falls through it, while (42, 42) hits an opaque part.
    scene.add("front", {0, 0}, {createSpriteRenderer(std::string("img_cut"), {40, 40})});
    renderer->render(scene.build(), assets, {}, true, "select");

    EXPECT_EQ(renderer->pick({32 + 10, 32 + 10}), "front");
    EXPECT_EQ(renderer->pick({32 - 10, 32 - 10}), "behind");
    EXPECT_EQ(renderer->pick({2, 2}), std::nullopt);
    // The UI rectangle runs from 20 to 50 on both axes, so it contains (42, 42) and is preferred
    // to the sprite below.
    const std::vector<PickableUI> ui = {{"button", {20, 20, 30, 30}, 0}};
    EXPECT_EQ(renderer->pick({32 + 10, 32 + 10}, ui), "button");
}

TEST_F(SceneOverlayTest, PickingAScaledTilemapReachesItsStretchedCells) {
    makeEditor(128, 128);
    auto map = createTilemap(2, 1, {16, 16});
    map->layers = {createTilemapLayer("ground", 2, 1)};
    // Tile 0 is a painted tile, not an empty cell, so setting it makes the cell pickable.
    map->layers[0].tiles[1] = 0; // only the right-hand cell
    SceneBuilder scene;
    auto& entity = scene.add("map", {0, 0}, {map});
    testing::transformOf(entity).scale = {2, 1};
    renderer->render(scene.build(), assets, {}, true, "select");

    EXPECT_EQ(renderer->pick({64 + 40, 64 + 8}), "map") << "cell 1 stretched to x 32..64";
    EXPECT_EQ(renderer->pick({64 + 20, 64 + 8}), std::nullopt) << "cell 0 is empty";

    // Stretching it further through the patch path stretches its bounds too: cell 1 now spans x 8..56.
    SceneBuilder stretched;
    auto& again = stretched.add("map", {-40, 0}, {map});
    // The pick at 50 tells old bounds from new: at the earlier scale of 2 this map would end at x
    // = -40 + 64 = 24.
    testing::transformOf(again).scale = {3, 1};
    ASSERT_TRUE(renderer->updateEditorScene(stretched.build(), assets, {}, "select"));
    EXPECT_EQ(renderer->pick({64 + 50, 64 + 8}), "map");
}

TEST_F(SceneOverlayTest, GizmoPickFollowsTheToolOfTheLastRender) {
    makeEditor(128, 128);
    SceneBuilder scene;
    scene.add("e", {0, 0}, {createSpriteRenderer(std::nullopt, {20, 20})});
    renderer->render(scene.build(), assets, {"e"}, true, "move");
    EXPECT_EQ(renderer->pickGizmo({64 + 40, 64}), "move-x");
    // The scene and selection stay the same and only the tool changes, so this shows that an
    // update without a full render also replaces the handles that picking tests against.
    ASSERT_TRUE(renderer->updateEditorScene(scene.build(), assets, {"e"}, "rotate"));
    EXPECT_EQ(renderer->pickGizmo({64 + 34, 64}), "rotate"); // ring radius 10 + 24
    EXPECT_EQ(renderer->pickGizmo({64 + 45, 64}), std::nullopt);
}

// ---- Golden pictures of the overlay under each tool and guide ----

/// A pixel the overlay must (or must not) paint, so a golden cannot bless a shape in the wrong place.
struct OverlayProbe {
    int x;
    int y;
    Rgba expected;
    const char* what;
    // Flat colours use this default. Many outline probes allow 20 or 24, since a thin line may
    // share its pixel with the background, and probes for empty spots allow only 4.
    int tolerance = 12;
};

struct OverlayCase {
    const char* name;
    float zoom;
    // The scene is built when the test runs, not when the table is set up, so cases share no
    // entities.
    std::function<void(SceneBuilder&)> build;
    std::vector<std::string> selection;
    const char* tool;
    // Names a collider by its component id. If it is unset, the test leaves the renderer's active
    // collider alone.
    std::optional<std::string> activeCollider;
    std::vector<OverlayProbe> probes;
};

constexpr std::uint32_t kBackground = 0x101418;

/// An overlay colour drawn at `alpha` over the dark background.
Rgba over(const char* hex, double alpha = 1.0) {
    // The result is dereferenced unchecked, so the text must be a valid hex colour.
    const Color color = *parseHexColor(hex);
    const Color back = Color::fromRgb(kBackground);
    const auto mix = [alpha](float front, float behind) {
        // Channels run from 0 to 1 and are scaled to 0 to 255 at the end. White at alpha 0.2 over
        // the red channel 16 gives 51 + 12.8 = 63.8, so 64.
        return static_cast<int>(std::lround((front * alpha + behind * (1 - alpha)) * 255));
    };
    return {mix(color.r, back.r), mix(color.g, back.g), mix(color.b, back.b), 255};
}

// The text must name the same colour as kBackground, or probes for empty spots would fail.
// Constants like this one stay above the case table because they are initialised in order of
// definition, and the table copies their values.
const Rgba kNothing = over("#101418");

namespace colors = overlayColors;

/// A plain grey sprite of the given size.
ComponentPtr block(Vector2 size) {
    auto sprite = createSpriteRenderer(std::nullopt, size);
    sprite->tint = "#404a55";
    return sprite;
}

/// A 4 × 3 map whose top-left corner stands at (-31.5, -23.5): a disabled collision layer painted at cell
/// (0, 0), an invisible collision layer at (1, 1) and (2, 1), a second invisible collision layer at (3, 0),
/// and a visible ground layer at (0, 2) and (1, 2).
void addCollisionMap(SceneBuilder& s, Vector2 tileSize, Vector2 scale) {
    auto map = createTilemap(4, 3, tileSize);
    // This layer is the first with collision but is disabled, so the overlay has to pass over it
    // and outline the next one.
    auto off = createTilemapLayer("off", 4, 3);
    off.collision = true;
    off.enabled = false;
    off.tiles[0] = 0;
    auto solid = createTilemapLayer("solid", 4, 3);
    solid.collision = true;
    // Opacity 0 hides the tiles but not the collision guide, so the guide's colour can be probed
    // without a tile underneath.
    solid.opacity = 0;
    // Tiles are stored row by row, so the index is row * 4 + column: 5 is cell (1, 1) and 6 is
    // cell (2, 1).
    solid.tiles[5] = 0;
    solid.tiles[6] = 0;
    auto second = createTilemapLayer("second", 4, 3);
    second.collision = true;
    second.opacity = 0;
    second.tiles[3] = 0;
    auto ground = createTilemapLayer("ground", 4, 3);
    ground.tiles[8] = 1;
    ground.tiles[9] = 2;
    // The order matters: the guide uses the first enabled collision layer, so "solid" has to stand
    // before "second". The selection box takes in only the ground tiles in row 2, which puts its
    // top at pixel 40 + 2 * 16 = 72.
    map->layers = {off, solid, second, ground};
    auto& e = s.add("map", {-31.5, -23.5}, {map});
    testing::transformOf(e).scale = scale;
}

/// Where the collision map lands on screen: 16-pixel cells from pixel (32, 40).
const std::vector<OverlayProbe> kCollisionMapProbes = {
    {56, 64, over(overlayColors::kSolid, 0.2), "collision cell (1, 1)", 8},
    {72, 64, over(overlayColors::kSolid, 0.2), "collision cell (2, 1)", 8},
    {49, 64, kNothing, "cells are inset", 4},
    {88, 48, kNothing, "only the first collision layer", 4},
    {40, 48, kNothing, "a disabled collision layer shows no cells", 4},
    {32, 72, over(overlayColors::kSelection), "the selection hugs the visible painted cells", 6},
    {34, 42, kNothing, "no selection corner on the whole map", 4},
};

// Every case draws on a 128 × 128 screen with world (0, 0) at the centre. Entities stand at (0.5, 0.5) so
// lines of whole-unit offsets run through pixel centres: at zoom 1 world x lands in pixel column 64 + x.
const OverlayCase kOverlayCases[] = {
    {"rotate_gizmo",
     1,
     [](SceneBuilder& s) {
         // The ring starts from the larger half size, 24 / 2 = 12 and not 16 / 2 = 8, and adds 24
         // pixels, which puts the knob at 64 + 36 = 100.
         s.add("e", {0.5, 0.5}, {block({24, 16})});
     },
     {"e"},
     "rotate",
     std::nullopt,
     {{100, 64, over(colors::kSolid), "knob on the ring's right-hand point (radius 12 + 24)"},
      {64, 28, over(colors::kSolid, 0.95), "ring top", 24},
      {28, 64, over(colors::kSolid, 0.95), "ring left", 24},
      {64, 45, kNothing, "no move arrow inside the ring", 4}}},
    {"rotate_gizmo_zoomed",
     2,
     [](SceneBuilder& s) {
         // Only the entity's part of the radius grows with zoom: 12 * 2 + 24 = 48 pixels, so the
         // knob is at 112. With its radius of 5 it ends at 117; a knob that grew with zoom would
         // reach 122 and cover the probe at 119. The position 0.25 becomes half a pixel at zoom 2.
         s.add("e", {0.25, 0.25}, {block({24, 16})});
     },
     {"e"},
     "rotate",
     std::nullopt,
     {{112, 64, over(colors::kSolid), "knob: ring radius 24 world + 24 screen pixels"},
      {64, 16, over(colors::kSolid, 0.95), "ring top", 24},
      {119, 64, kNothing, "the knob keeps its 5-pixel radius at zoom 2", 4},
      {64, 30, kNothing, "nothing between the selection box and the ring", 4}}},
    {"scale_gizmo",
     1,
     [](SceneBuilder& s) {
         // The half sizes 20 and 12 put the handles at x = 84 and y = 76. A handle 9 pixels wide
         // reaches 4 pixels each way from its middle, so (88, 60) is its outermost corner.
         s.add("e", {0.5, 0.5}, {block({40, 24})});
     },
     {"e"},
     "scale",
     std::nullopt,
     {{84, 64, over(colors::kAxisX), "scale-x at (right, y)"},
      {64, 76, over(colors::kAxisY), "scale-y at (x, bottom)"},
      {84, 76, over(colors::kSelection), "scale-xy at (right, bottom)"},
      {88, 60, over(colors::kAxisX), "scale-x is 9 pixels wide"},
      {104, 64, kNothing, "no move arrow", 4},
      {64, 20, kNothing, "no rotate ring", 4}}},
    {"ui_element_selected",
     1,
     [](SceneBuilder& s) {
         s.add("canvas", {}, {createUICanvas()});
         auto anchor = createAnchor("top-left", {40, 24});
         // UI is measured from the screen's corner, not from world (0, 0) in the middle. The
         // rectangle covers pixels 20 to 59 by 20 to 43, and the arrows start from its centre at
         // (40, 32).
         anchor->offset = {20, 20};
         s.add("button", {}, {anchor, createUIButton()}, "canvas");
     },
     {"button"},
     "move",
     std::nullopt,
     {{20, 20, over(colors::kSelection), "corner square on the rect's top left"},
      {59, 43, over(colors::kSelection), "corner square on the rect's bottom right"},
      {80, 32, over(colors::kAxisX), "move x arrow from the rect's centre"},
      {40, 10, over(colors::kAxisY), "move y arrow from the rect's centre"}}},
    {"collider_box_active",
     1,
     [](SceneBuilder& s) {
         auto edited = createBoxCollider2D({48, 32});
         edited->id = "box_a";
         // The centre moves to x = 64 - 20 = 44, so the 48 by 32 box has its sides at 20 and 68
         // and its top and bottom at 48 and 80.
         edited->offset = {-20, 0};
         auto trigger = createBoxCollider2D({24, 24});
         trigger->id = "box_b";
         // This box spans 82 to 106 by 52 to 76. The probes at (82, 64) and (106, 64) are where
         // its side handles would be if it were the active collider.
         trigger->offset = {30, 0};
         trigger->isTrigger = true;
         s.add("e", {0.5, 0.5}, {edited, trigger});
     },
     {"e"},
     "collider",
     std::string("box_a"),
     {{20, 64, over(colors::kSolid), "collider-left of the active box"},
      {68, 64, over(colors::kSolid), "collider-right of the active box"},
      {44, 48, over(colors::kSolid), "collider-top of the active box"},
      {44, 80, over(colors::kSolid), "collider-bottom of the active box"},
      {20, 74, over(colors::kSolid, 0.95), "solid outline, left side", 20},
      {94, 52, over(colors::kTrigger, 0.95), "trigger dash: top side (corners 0-1)", 20},
      {94, 76, over(colors::kTrigger, 0.95), "trigger dash: bottom side (corners 2-3)", 20},
      {106, 70, kNothing, "trigger gap: right side (corners 1-2)", 4},
      {106, 64, kNothing, "no handles on the collider that is not active", 4},
      {82, 64, kNothing, "no handles on the collider that is not active", 4}}},
    {"collider_circle_rotated",
     1,
     [](SceneBuilder& s) {
         auto& e = s.add("e", {0.5, 0.5}, {createCircleCollider2D(24)});
         // With y pointing down, a turn of 90 degrees takes (24, 0) to (0, 24), so the handle
         // moves from the right to the bottom, at y = 64 + 24 = 88.
         testing::transformOf(e).rotation = 90;
     },
     {"e"},
     "collider",
     std::nullopt,
     {{64, 88, over(colors::kSolid), "collider-radius at (radius, 0) turned 90 degrees"},
      {90, 64, kNothing, "no handle at the unturned point", 4},
      {64, 40, over(colors::kSolid, 0.95), "outline top", 20}}},
    {"collider_polygon",
     1,
     [](SceneBuilder& s) {
         // Negative y is up, so the last point is the tip: (0, -24) lands on pixel (64, 40).
         s.add("e", {0.5, 0.5}, {createPolygonCollider2D({{-24, 16}, {24, 16}, {0, -24}})});
     },
     {"e"},
     "collider",
     std::nullopt,
     {{40, 80, over(colors::kSolid), "collider-point-0"},
      {88, 80, over(colors::kSolid), "collider-point-1"},
      {64, 40, over(colors::kSolid), "collider-point-2"},
      {64, 80, over(colors::kSolid, 0.95), "closed outline, bottom side", 20}}},
    {"collider_edge_one_way",
     1,
     [](SceneBuilder& s) {
         // The line between the last two points passes x = 84 at y = 76. A closing side from the
         // last point to the first would run along y = 72, which is why (84, 72) must stay empty.
         auto edge = createEdgeCollider2D({{-40, 8}, {0, 16}, {40, 8}});
         edge->oneWay = true;
         // The length of 5 must not matter. Normalised, the arrow is 24 units long and ends at y =
         // 40; used as it is, it would run far past the probe at y = 30.
         edge->oneWayDirection = {0, -5};
         s.add("e", {0.5, 0.5}, {edge});
     },
     {"e"},
     "collider",
     std::nullopt,
     {{24, 72, over(colors::kSolid), "collider-point-0"},
      {64, 80, over(colors::kSolid), "collider-point-1"},
      {104, 72, over(colors::kSolid), "collider-point-2"},
      {84, 72, kNothing, "an edge is not closed", 4},
      {64, 52, over(colors::kSelection), "one-way arrow up from the origin"},
      {64, 40, over(colors::kSelection), "dot at the arrow's tip, 24 units along"},
      {64, 30, kNothing, "the direction is normalised", 4}}},
    {"collider_capsule_and_flat_box",
     1,
     [](SceneBuilder& s) {
         auto capsule = createCapsuleCollider2D({24, 48});
         // The capsule is centred on x = 34 and its round ends have radius 12, so its sides are
         // straight from y = 52 to 76. The probe at y = 70 is on that part and clear of the handle
         // at 64.
         capsule->offset = {-30, 0};
         // With no width, the left and right handles would both sit on the middle at x = 94, so
         // they are left out. The probe at 97 is beside the outline but within the reach such a
         // handle would have.
         auto flat = createBoxCollider2D({0, 32});
         flat->offset = {30, 0};
         s.add("e", {0.5, 0.5}, {capsule, flat});
     },
     {"e"},
     "collider",
     std::nullopt,
     {{22, 64, over(colors::kSolid), "capsule collider-left"},
      {46, 64, over(colors::kSolid), "capsule collider-right"},
      {34, 40, over(colors::kSolid), "capsule collider-top"},
      {34, 88, over(colors::kSolid), "capsule collider-bottom"},
      {22, 70, over(colors::kSolid, 0.95), "capsule's straight left side", 20},
      {94, 48, over(colors::kSolid), "flat box collider-top"},
      {94, 80, over(colors::kSolid), "flat box collider-bottom"},
      {97, 64, kNothing, "a box of width 0 has no left or right handle", 4}}},
    {"collider_composite",
     1,
     [](SceneBuilder& s) {
         auto box = createCompositeBoxShape({24, 24});
         box.offset = {-24, 0};
         auto circle = createCompositeCircleShape(12);
         circle.offset = {24, 0};
         auto hidden = createCompositeBoxShape({16, 16});
         hidden.offset = {0, -30};
         // A disabled shape loses its outline but keeps its centre handle, and it still counts in
         // the handle numbering. Its top side would have run along y = 34 - 8 = 26.
         hidden.enabled = false;
         s.add("e", {0.5, 0.5}, {createCompositeCollider2D(std::vector{box, circle, hidden})});
     },
     {"e"},
     "collider",
     std::nullopt,
     {{40, 64, over(colors::kSolid), "collider-shape-0-center"},
      {88, 64, over(colors::kSolid), "collider-shape-1-center"},
      {64, 34, over(colors::kSolid), "collider-shape-2-center of a disabled shape"},
      {28, 70, over(colors::kSolid, 0.95), "box shape outline", 20},
      {60, 26, kNothing, "no outline for the disabled shape", 4}}},
    {"camera_frame",
     1,
     [](SceneBuilder& s) {
         auto camera = createCamera2D({160, 96});
         // The frame shows what the camera sees, 160 / 2 by 96 / 2 = 80 by 48 units, so its sides
         // are at 24 and 104 and its top and bottom at 40 and 88. It is drawn although nothing is
         // selected.
         camera->zoom = 2;
         s.add("camera", {0.5, 0.5}, {camera});
         auto off = createCamera2D({64, 32});
         off->enabled = false;
         s.add("off", {0.5, 0.5}, {off});
     },
     {},
     "select",
     std::nullopt,
     {{24, 64, over(colors::kTrigger, 0.65), "left side of viewport / zoom"},
      {104, 64, over(colors::kTrigger, 0.65), "right side"},
      {64, 40, over(colors::kTrigger, 0.65), "top side"},
      {64, 88, over(colors::kTrigger, 0.65), "bottom side"},
      {32, 64, kNothing, "a disabled camera shows no frame", 4}}},
    {"light_circle",
     1,
     [](SceneBuilder& s) {
         auto light = createLight2D();
         light->intensity = 0; // the guide alone, without the light's glow
         light->radius = 40;
         light->falloff = 0.25;
         light->source = {0.5, 0};
         auto& e = s.add("e", {0.5, 0.5}, {light});
         // The scale must not affect the guide: the radius stays 40, so the top is at 64 - 40 =
         // 24, and the source at 0.5 is 20 pixels to the right, at 84.
         testing::transformOf(e).scale = {2, 2};
     },
     {"e"},
     "select",
     std::nullopt,
     {{64, 24, over(colors::kLight, 0.75), "boundary at the radius, not scaled", 20},
      {104, 64, over(colors::kLight, 0.75), "boundary right", 20},
      {84, 64, over(colors::kLight, 0.95), "source dot at half the radius"}}},
    {"light_box_rotated",
     1,
     [](SceneBuilder& s) {
         auto light = createLight2D();
         light->shape = "box";
         light->intensity = 0;
         light->size = {80, 40};
         light->falloff = 0;
         light->source = {1, 0};
         auto& e = s.add("e", {0.5, 0.5}, {light});
         // The turn makes the 80 by 40 box 40 wide and 80 high, so its left side is at 44 and not
         // at 24. The source on the right side ends up at the bottom.
         testing::transformOf(e).rotation = 90;
     },
     {"e"},
     "select",
     std::nullopt,
     {{44, 64, over(colors::kLight, 0.75), "turned box: left side", 20},
      {64, 24, over(colors::kLight, 0.75), "turned box: top side", 20},
      {24, 64, kNothing, "the box is turned with the entity", 4},
      {64, 104, over(colors::kLight, 0.95), "source dot on the turned right side"}}},
    {"particle_box",
     1,
     [](SceneBuilder& s) {
         auto emitter = createParticleEmitter();
         // With emission off no particles are spawned, so none can cover the guide or change the
         // golden picture.
         emitter->emitting = false;
         emitter->shape = "box";
         emitter->shapeSize = {48, 24};
         // Directions are in degrees with y down, so -90 points up. The line ends at y = 64 - 40 =
         // 24, between the probes at 34 and 20. Neither the turn of 45 nor the scale of 2 set
         // below changes it.
         emitter->direction = -90;
         auto& e = s.add("e", {0.5, 0.5}, {emitter});
         testing::transformOf(e).rotation = 45;
         testing::transformOf(e).scale = {2, 2};
     },
     {"e"},
     "select",
     std::nullopt,
     {{40, 70, over(colors::kParticle, 0.7), "box left side, not turned or scaled", 20},
      {74, 52, over(colors::kParticle, 0.7), "box top side", 20},
      {64, 34, over(colors::kParticle, 0.9), "emission line upwards", 20},
      {64, 20, kNothing, "the emission line is 40 pixels long", 4}}},
    {"particle_circle",
     1,
     [](SceneBuilder& s) {
         auto emitter = createParticleEmitter();
         emitter->emitting = false;
         emitter->shape = "circle";
         // The circle ends at x = 92, so the probe at 94 can only meet the emission line, which
         // runs on to 104.
         emitter->shapeRadius = 28;
         emitter->direction = 0;
         s.add("e", {0.5, 0.5}, {emitter});
     },
     {"e"},
     "select",
     std::nullopt,
     {{64, 36, over(colors::kParticle, 0.7), "circle top", 20},
      {94, 64, over(colors::kParticle, 0.9), "emission line to the right", 20},
      {110, 64, kNothing, "the emission line is 40 pixels long", 4}}},
    {"particle_point",
     1,
     [](SceneBuilder& s) {
         auto emitter = createParticleEmitter();
         emitter->emitting = false;
         emitter->shape = "point";
         // 90 points down, the opposite of the -90 in the box case.
         emitter->direction = 90;
         s.add("e", {0.5, 0.5}, {emitter});
     },
     {"e"},
     "select",
     std::nullopt,
     {{61, 64, over(colors::kParticle, 0.9), "dot at the position"},
      {64, 94, over(colors::kParticle, 0.9), "emission line downwards", 20}}},
    {"tilemap_collision",
     1,
     [](SceneBuilder& s) {
         addCollisionMap(s, {16, 16}, {1, 1});
     },
     {"map"},
     "select",
     std::nullopt,
     kCollisionMapProbes},
    // Half-width tiles stretched twice as wide land on the same pixels; the insets are scaled with them.
    {"tilemap_collision_scaled",
     1,
     [](SceneBuilder& s) {
         addCollisionMap(s, {8, 16}, {2, 1});
     },
     {"map"},
     "select",
     std::nullopt,
     kCollisionMapProbes},
};

// GoogleTest finds this function by argument type and uses it to print the case name in messages;
// without it, the parameter would be shown as raw bytes.
void PrintTo(const OverlayCase& c, std::ostream* out) {
    *out << c.name;
}

class OverlayGoldenTest : public testing::SceneRendererTest, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(OverlayGoldenTest, DrawsWhereTheRulesSay) {
    const OverlayCase& c = GetParam();
    // This class does not derive from the overlay fixture, so it sets up its own editor-mode
    // renderer, here with the zoom of the case.
    SceneRendererOptions options;
    options.logicalSize = Vec2{128, 128};
    options.resolution = 1.0f;
    renderer = std::make_unique<SceneRenderer>(*device, options);
    renderer->setCamera({{0.0f, 0.0f}, c.zoom});
    SceneBuilder scene;
    c.build(scene);
    renderer->render(scene.build(), assets, c.selection, true, c.tool);
    // Chosen after the render and before the draw, so the picture also shows that the overlay
    // follows a change of active collider without another render.
    if (c.activeCollider)
        renderer->setActiveCollider(c.activeCollider);

    const auto target = device->createRenderTarget(128, 128);
    renderer->draw(FrameTarget::of(*target), Color::fromRgb(kBackground));
    const Image image = device->readPixels(FrameTarget::of(*target));
    for (const OverlayProbe& probe : c.probes) {
        // A failed probe does not stop the test, so one run reports the other misplaced shapes and
        // still compares the golden picture.
        EXPECT_TRUE(pixelNear(image, probe.x, probe.y, probe.expected, probe.tolerance)) << probe.what;
    }
    EXPECT_TRUE(testing::matchesGolden(std::string("overlay_") + c.name, image));
}

INSTANTIATE_TEST_SUITE_P(ToolsAndGuides, OverlayGoldenTest, ::testing::ValuesIn(kOverlayCases),
                         [](const ::testing::TestParamInfo<OverlayCase>& info) {
                             // The case name becomes part of the test name, so it must be unique
                             // and use only letters, digits and underscores. It also names the
                             // golden picture, so renaming a case means renaming its picture.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zantu::gfx
