#pragma once

#include "renderer/scene/SceneRenderer.h"

namespace zantu::editor {

/// The scene view's grid: lines every 32 world units across the visible area, stronger through 0 and every
/// 128 units, the two axes thicker and lighter. Drawn inside the world, under the ambient light.
class GridLayer final : public gfx::SceneLayer {
public:
    static constexpr double kSpacing = 32;

    void draw(gfx::Canvas& canvas, const gfx::SceneLayerContext& context) override;
};

} // namespace zantu::editor
