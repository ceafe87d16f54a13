#pragma once

#include "../GlTestSupport.h"
#include "SceneTestSupport.h"

#include "renderer/scene/SceneRenderer.h"

#include <memory>
#include <vector>

namespace zantu::gfx::testing {

/// A GL test with a scene renderer drawing as the game does (guides off) on a small fixed screen. Without a
/// primary camera the game camera sits at the world origin with zoom 1, so world (0, 0) is the screen centre.
class SceneRendererTest : public GlTest {
protected:
    void TearDown() override {
        renderer.reset();
        GlTest::TearDown();
    }

    /// A fresh game-mode renderer of the given screen size.
    SceneRenderer& makeRenderer(int width, int height, std::uint64_t seed = 1) {
        SceneRendererOptions options;
        options.logicalSize = Vec2{static_cast<float>(width), static_cast<float>(height)};
        options.resolution = 1.0f;
        options.particleSeed = seed;
        options.warn = [this](const std::string& message) { warnings.push_back(message); };
        renderer = std::make_unique<SceneRenderer>(*device, options);
        renderer->enterRuntime();
        m_width = width;
        m_height = height;
        return *renderer;
    }

    /// A full game render of a scene.
    void show(const SceneData& scene) { renderer->render(scene, assets, {}, false); }

    /// Draws the tree over an opaque dark background and reads it back.
    Image snapshot() {
        const auto target = device->createRenderTarget(m_width, m_height);
        renderer->draw(FrameTarget::of(*target), Color::fromRgb(0x101418));
        return device->readPixels(FrameTarget::of(*target));
    }

    std::unique_ptr<SceneRenderer> renderer;
    std::vector<AssetPtr> assets;
    std::vector<std::string> warnings;

private:
    int m_width = 1;
    int m_height = 1;
};

} // namespace zantu::gfx::testing
