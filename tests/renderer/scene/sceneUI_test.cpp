// The UI layer: anchored buttons, images and labels in screen pixels above the world, their states under the
// pointer, and golden pictures of a small HUD.

#include "SceneRendererFixture.h"

#include "shared/types/components/camera.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"

namespace zantu::gfx {
namespace {

using testing::imageAsset;
using testing::makePicture;
using testing::pixelNear;
using testing::SceneBuilder;
using testing::SceneRendererTest;

// The offset counts from the parent's top-left corner in screen pixels, y downwards. The HUD's
// button at (40, 40) in a panel at (10, 10) thus covers x 50 to 130 and y 50 to 80, which the
// pixel and pointer checks below use.
std::shared_ptr<AnchorComponent> placeAt(double x, double y, double width, double height) {
    auto anchor = createAnchor("top-left", {width, height});
    anchor->offset = {x, y};
    return anchor;
}

/// A 12 × 12 frame picture: a 3-pixel white border around a grey middle.
Image framePicture() {
    return makePicture(12, 12, [](int x, int y) -> std::array<std::uint8_t, 4> {
        // Pixels 0 to 2 and 9 to 11 are border on both axes, which leaves a 6 × 6 middle. The
        // HUD's slice borders of 3 must match this.
        const bool border = x < 3 || y < 3 || x >= 9 || y >= 9;
        return border ? std::array<std::uint8_t, 4>{255, 255, 255, 255} : std::array<std::uint8_t, 4>{96, 96, 96, 255};
    });
}

/// A HUD on a 160 × 90 screen: a rounded panel, a nine-slice button with a label, and a score label; a world
/// sprite behind it all.
class HudTest : public SceneRendererTest {
protected:
    // Also sets the fixture's assets, so call it before drawing; otherwise the button has no
    // picture to slice.
    SceneData hud() {
        assets = {imageAsset("img_frame", framePicture())};
        SceneBuilder scene;
        auto world = createSpriteRenderer(std::nullopt, {400, 400});
        world->tint = "#203040";
        scene.add("world", {}, {world});
        scene.add("canvas", {}, {createUICanvas()});
        // The sprite's own 1 × 1 size does not matter here: the anchor's rectangle decides how
        // large a UI image is drawn.
        auto panel = createSpriteRenderer(std::nullopt, {1, 1});
        panel->tint = "#2060a0";
        panel->cornerRadius = 10;
        panel->sortingLayer = 0;
        scene.add("panel", {}, {placeAt(10, 10, 140, 70), panel}, "canvas");
        auto button = createUIButton();
        button->assetId = std::string("img_frame");
        button->nineSlice = true;
        button->nineSliceBorder.left = button->nineSliceBorder.top = 3;
        button->nineSliceBorder.right = button->nineSliceBorder.bottom = 3;
        button->normalColor = "#ffffff";
        // Hover looks the same as normal, so any change of colour in the pressed picture comes
        // from the press and not from the pointer being over the button.
        button->hoverColor = "#ffffff";
        button->pressedColor = "#ff8040";
        scene.add("button", {}, {placeAt(40, 40, 80, 30), button}, "panel");
        auto label = createTextRenderer("GO");
        label->fontSize = 14;
        label->align = "center";
        label->fill = "#000000";
        scene.add("label", {}, {createAnchor("stretch"), label}, "button");
        auto score = createTextRenderer("99");
        score->fontSize = 12;
        score->align = "left";
        score->fill = "#ffff00";
        auto corner = createAnchor("top-left", {60, 16});
        corner->offset = {16, 14};
        scene.add("score", {}, {corner, score}, "panel");
        return scene.build();
    }
};

TEST_F(HudTest, NormalAndPressed) {
    makeRenderer(160, 90);
    const SceneData scene = hud();
    std::vector<std::string> events;
    renderer->onUIEvent = [&](const std::string& id, const std::string& type) { events.push_back(id + ":" + type); };
    show(scene);
    const Image normal = snapshot();
    EXPECT_TRUE(pixelNear(normal, 2, 2, {0x20, 0x30, 0x40, 255})) << "the world shows outside the panel";
    // Pixel (11, 11) is inside the panel's rectangle, which starts at (10, 10), but about 12
    // pixels from the corner arc's centre at (20, 20), beyond the radius of 10.
    EXPECT_TRUE(pixelNear(normal, 11, 11, {0x20, 0x30, 0x40, 255})) << "the panel's corner is rounded";
    EXPECT_TRUE(pixelNear(normal, 20, 70, {0x20, 0x60, 0xa0, 255}));
    EXPECT_TRUE(pixelNear(normal, 50, 75, {255, 255, 255, 255})) << "the slice border keeps its width";
    // Only 10 pixels into the button and already grey. A plain stretch of the 12-pixel picture to
    // 80 would make the border 3 × 80 ÷ 12 = 20 pixels wide and this pixel white.
    EXPECT_TRUE(pixelNear(normal, 60, 75, {96, 96, 96, 255}));
    EXPECT_TRUE(testing::matchesGolden("scene_ui_hud", normal));

    // The centre of the button. No move comes first, so the press itself has to report that the
    // pointer entered.
    renderer->uiPointer(runtime::UIPointerPhase::Down, {90, 65});
    // The pointer call only changes the button's state; this update brings it to the screen,
    // without a full render.
    ASSERT_TRUE(renderer->updateRuntimeScene(scene, 0.1));
    const Image pressed = snapshot();
    // The grey middle times the pressed colour: 96 × 255 ÷ 255 = 96, 96 × 128 ÷ 255 ≈ 48 and 96 ×
    // 64 ÷ 255 ≈ 24.
    EXPECT_TRUE(pixelNear(pressed, 60, 75, {96, 48, 24, 255})) << "tinted by the pressed colour";
    // 80 × 0.96 = 76.8, so the left edge moves in by 1.6 to x 51.6 and column 50 shows the panel
    // again.
    EXPECT_TRUE(pixelNear(pressed, 50, 65, {0x20, 0x60, 0xa0, 255})) << "shrunk to 0.96 about its centre";
    EXPECT_TRUE(testing::matchesGolden("scene_ui_hud_pressed", pressed));

    renderer->uiPointer(runtime::UIPointerPhase::Up, {150, 85});
    EXPECT_EQ(events, (std::vector<std::string>{"button:pointerenter", "button:pointerexit"}))
        << "released outside: no click";
    renderer->uiPointer(runtime::UIPointerPhase::Down, {90, 65});
    // Released one pixel away from the press but still on the button, which counts as a click:
    // both ends must be on the button, not at the same point.
    renderer->uiPointer(runtime::UIPointerPhase::Up, {91, 66});
    EXPECT_EQ(events.back(), "button:click");
}

TEST_F(HudTest, TheEditorDrawsTheUIButNeverReportsPointerEvents) {
    makeRenderer(160, 90);
    const SceneData scene = hud();
    bool heard = false;
    renderer->onUIEvent = [&](const std::string&, const std::string&) { heard = true; };
    // The last argument selects editor drawing. The same press and release at the button's centre
    // would give a click in a running scene.
    renderer->render(scene, assets, {}, true);
    renderer->uiPointer(runtime::UIPointerPhase::Down, {90, 65});
    renderer->uiPointer(runtime::UIPointerPhase::Up, {90, 65});
    EXPECT_FALSE(heard);
    // The panel, the button, its label and the score; neither the canvas nor the world sprite
    // counts as an element.
    EXPECT_EQ(renderer->uiLayer().elements().size(), 4u);
    for (const RenderObject& object : renderer->renderObjects()) {
        EXPECT_EQ(object.entityId, "world") << "UI entities get no world sprite or text";
    }
}

TEST_F(SceneRendererTest, UIPatchAsksForARebuildWhenElementsComeOrGo) {
    makeRenderer(64, 32);
    SceneBuilder scene;
    scene.add("canvas", {}, {createUICanvas()});
    auto image = createSpriteRenderer(std::nullopt, {1, 1});
    image->tint = "#ff0000";
    // The reference is used again after another entity is added and the scene is built, so the
    // builder has to keep its entities in place.
    EntityData& red = scene.add("red", {}, {placeAt(0, 0, 32, 32), image}, "canvas");
    // A camera far away does not move the UI.
    auto camera = createCamera2D();
    camera->primary = true;
    scene.add("camera", {5000, 5000}, {camera});
    show(scene.build());
    EXPECT_TRUE(pixelNear(snapshot(), 16, 16, {255, 0, 0, 255}));
    EXPECT_TRUE(renderer->updateRuntimeScene(scene.build(), 1 / 60.0));
    // Disabling the entity takes an element away, which a patch cannot express. The false result
    // tells the caller to render the whole scene again, as opposed to the true just above for an
    // unchanged scene.
    red.enabled = false;
    EXPECT_FALSE(renderer->updateRuntimeScene(scene.build(), 1 / 60.0));
}

TEST_F(SceneRendererTest, AssigningATextureToAFlatButtonRebuildsItsDisplayOnceLoaded) {
    makeRenderer(64, 32);
    assets = {imageAsset("img_frame", framePicture())};
    SceneBuilder scene;
    scene.add("canvas", {}, {createUICanvas()});
    auto button = createUIButton();
    button->normalColor = "#ff0000";
    scene.add("button", {}, {placeAt(0, 0, 64, 32), button}, "canvas");
    const std::unordered_set<std::string> nothing;
    renderer->render(scene.build(), assets, {}, false, "move", &nothing);
    EXPECT_TRUE(pixelNear(snapshot(), 32, 16, {255, 0, 0, 255})) << "flat";

    // The component is shared with the scene, so the change reaches the next build. White as the
    // normal colour leaves the picture untinted, and the grey 96 of its middle shows up at the
    // button's centre.
    button->assetId = std::string("img_frame");
    button->normalColor = "#ffffff";
    EXPECT_FALSE(renderer->updateRuntimeScene(scene.build(), 0.0)) << "the texture is not loaded yet";
    show(scene.build());
    EXPECT_TRUE(pixelNear(snapshot(), 32, 16, {96, 96, 96, 255})) << "textured after the rebuild";
    // Once rebuilt, the button and its display agree again, so updates go back to patching in
    // place instead of asking for a rebuild each frame.
    EXPECT_TRUE(renderer->updateRuntimeScene(scene.build(), 0.0));
}

} // namespace
} // namespace zantu::gfx
