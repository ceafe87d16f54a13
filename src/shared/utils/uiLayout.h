#pragma once

#include "shared/types/vector2.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace zantu {

struct SceneData;

/// A screen rectangle of a UI element in pixels, origin at the top-left.
struct UIRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const UIRect&, const UIRect&) = default;

    Vector2 center() const { return {x + width / 2, y + height / 2}; }
};

using UIRects = std::unordered_map<std::string, UIRect>;

/// The screen rectangles of a scene's UI entities for a viewport: an entity with an enabled UICanvas fills
/// the viewport; an entity with an enabled Anchor takes its place relative to its parent's rectangle (no
/// rectangle without a parent that has one); children with an Anchor of a UIPanel with a layout are laid out
/// in a row or column instead. Entities outside any canvas have no rectangle. Linear in the scene size.
/// Shared by the renderer (its screen size) and the runtime's focus navigation (the game's viewport).
UIRects resolveUIRects(const SceneData& scene, Vector2 viewport);

/// Where a UI label sits in its rectangle: the text's own pivot (`anchorX`, `anchorY` as fractions of its
/// box) placed on the point (`x`, `y`).
struct UITextPlacement {
    double anchorX = 0;
    double anchorY = 0.5;
    double x = 0;
    double y = 0;
    friend bool operator==(const UITextPlacement&, const UITextPlacement&) = default;
};

/// A label aligned "left" hugs the left edge, "right" the right edge, anything else is centred; vertically
/// always centred.
UITextPlacement uiTextPlacement(const UIRect& rect, std::string_view align);

} // namespace zantu
