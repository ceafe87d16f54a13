#pragma once

#include "shared/types/vector2.h"

#include <string>
#include <unordered_map>

namespace zantu {
struct SceneData;
}

namespace zantu::gfx {

/// A screen rectangle of a UI element in pixels, origin at the top-left.
struct UIRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const UIRect&, const UIRect&) = default;
};

using UIRects = std::unordered_map<std::string, UIRect>;

/// The screen rectangles of a scene's UI entities for a viewport: an entity with an enabled UICanvas fills
/// the viewport; an entity with an enabled Anchor takes its place relative to its parent's rectangle (no
/// rectangle without a parent that has one); children with an Anchor of a UIPanel with a layout are laid out
/// in a row or column instead. Entities outside any canvas have no rectangle. Linear in the scene size.
UIRects resolveUIRects(const SceneData& scene, Vector2 viewport);

} // namespace zantu::gfx
