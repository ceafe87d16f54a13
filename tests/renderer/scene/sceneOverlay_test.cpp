// The editor overlay drawn by the scene renderer in editor mode, and picking through real textures.
#include "SceneRendererFixture.h"

#include "shared/types/components/colliders.h"
#include "shared/types/components/sprite.h"

namespace zantu::gfx {
namespace {

using testing::imageAsset;
using testing::makePicture;
using testing::pixelNear;
using testing::SceneBuilder;

class SceneOverlayTest : public testing::SceneRendererTest {
protected:
    /// An editor-mode renderer whose camera puts world (0, 0) at the screen centre with zoom 1.
    SceneRenderer& makeEditor(int width, int height) {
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

    renderer->render(scene.build(), assets, {}, true, "move");
    EXPECT_TRUE(renderer->editorOverlay().empty()) << "nothing selected, no camera or collider guides";
}

TEST_F(SceneOverlayTest, PickingPassesThroughTransparentPixelsOfTheTexture) {
    makeEditor(64, 64);
    assets = {imageAsset("img_cut", cornerCut())};
    SceneBuilder scene;
    scene.add("behind", {0, 0}, {createSpriteRenderer(std::nullopt, {40, 40})});
    scene.add("front", {0, 0}, {createSpriteRenderer(std::string("img_cut"), {40, 40})});
    renderer->render(scene.build(), assets, {}, true, "select");

    EXPECT_EQ(renderer->pick({32 + 10, 32 + 10}), "front");
    EXPECT_EQ(renderer->pick({32 - 10, 32 - 10}), "behind");
    EXPECT_EQ(renderer->pick({2, 2}), std::nullopt);
    const std::vector<PickableUI> ui = {{"button", {20, 20, 30, 30}, 0}};
    EXPECT_EQ(renderer->pick({32 + 10, 32 + 10}, ui), "button");
}

TEST_F(SceneOverlayTest, GizmoPickFollowsTheToolOfTheLastRender) {
    makeEditor(128, 128);
    SceneBuilder scene;
    scene.add("e", {0, 0}, {createSpriteRenderer(std::nullopt, {20, 20})});
    renderer->render(scene.build(), assets, {"e"}, true, "move");
    EXPECT_EQ(renderer->pickGizmo({64 + 40, 64}), "move-x");
    ASSERT_TRUE(renderer->updateEditorScene(scene.build(), assets, {"e"}, "rotate"));
    EXPECT_EQ(renderer->pickGizmo({64 + 34, 64}), "rotate"); // ring radius 10 + 24
    EXPECT_EQ(renderer->pickGizmo({64 + 45, 64}), std::nullopt);
}

} // namespace
} // namespace zantu::gfx
