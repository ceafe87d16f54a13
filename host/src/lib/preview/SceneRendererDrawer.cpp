/*
 * Puts a gfx::SceneRenderer behind the GameSceneDrawer interface and keeps it in runtime mode for
 * play. A scene goes in whole through fullRender, later changes go through patch, and draw puts
 * the picture on the frame target. UI focus and pointer input pass to the same renderer, which
 * reports UI events back through the callback given in the setup.
 */
#include "lib/preview/GameSceneDrawer.h"

#include "renderer/scene/SceneRenderer.h"
#include "renderer/scene/renderObjects.h"

namespace zantu::host {
namespace {

/// The scene renderer in game mode. Its own background is transparent: the game view paints the project's
/// background colour under the picture.
class SceneRendererDrawer final : public GameSceneDrawer {
public:
    explicit SceneRendererDrawer(const GameSceneDrawerSetup& setup)
        : m_project(setup.project), m_renderer(setup.device, options(setup)) {
        // The handler is attached before runtime mode starts, so no event of that mode can come
        // too early for it.
        m_renderer.onUIEvent = setup.onUIEvent;
        m_renderer.enterRuntime();
    }

    void fullRender(const SceneData& scene) override {
        const auto preload = gfx::collectSceneVisualAssetIds(m_project, scene);
        m_renderer.render(scene, m_project.assets, {}, false, "move", &preload);
        m_renderer.enterRuntime();
    }

    bool patch(const SceneData& scene, double deltaSeconds) override {
        return m_renderer.updateRuntimeScene(scene, deltaSeconds);
    }

    void draw(gfx::Canvas&, const gfx::FrameTarget& target) override {
        m_renderer.draw(target, gfx::Color::transparent());
    }

    void setUIFocus(const std::optional<std::string>& entityId, bool submitting) override {
        m_renderer.setUIFocus(entityId, submitting);
    }

    void uiPointer(runtime::UIPointerPhase phase, Vector2 position, int pointerId, bool touch) override {
        m_renderer.uiPointer(phase, {static_cast<float>(position.x), static_cast<float>(position.y)}, pointerId, touch);
    }

    bool wantsPointerCursor() const override { return m_renderer.uiWantsPointerCursor(); }

private:
    // Static because it runs in the constructor's initializer list, before the renderer member
    // exists.
    static gfx::SceneRendererOptions options(const GameSceneDrawerSetup& setup) {
        gfx::SceneRendererOptions options;
        options.logicalSize =
            gfx::Vec2{static_cast<float>(setup.logicalSize.x), static_cast<float>(setup.logicalSize.y)};
        options.resolution = setup.resolution;
        options.warn = setup.warn;
        return options;
    }

    // Held by reference and read again in fullRender, so the project must outlive the drawer.
    const ProjectData& m_project;
    gfx::SceneRenderer m_renderer;
};

} // namespace

GameSceneDrawerFactory defaultGameSceneDrawerFactory() {
    return makeSceneRendererDrawer;
}

std::unique_ptr<GameSceneDrawer> makeSceneRendererDrawer(const GameSceneDrawerSetup& setup) {
    return std::make_unique<SceneRendererDrawer>(setup);
}

} // namespace zantu::host
