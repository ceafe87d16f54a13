#pragma once

#include "shared/types/components/common.h"
#include "shared/types/components/component.h"
#include "shared/types/vector2.h"

#include <memory>
#include <string>

namespace zantu {

/// Marks the entity as the root of a screen-space UI tree. Canvases sort against each other, then their
/// elements by their own `sortingLayer`.
struct UICanvasComponent final : ComponentOf<UICanvasComponent> {
    double sortingLayer = 0;
};
ZANTU_DECLARE_COMPONENT(UICanvasComponent);

/// Positions the entity in screen pixels relative to its nearest ancestor carrying UICanvas or Anchor;
/// outside a UICanvas subtree it has no effect.
struct AnchorComponent final : ComponentOf<AnchorComponent> {
    /// One of "top-left", "top-center", "top-right", "middle-left", "center", "middle-right",
    /// "bottom-left", "bottom-center", "bottom-right", or "stretch" (fill the parent inset by `offset`).
    std::string point = "center";
    /// Pixel offset from the anchor point; with "stretch" a symmetric inset margin.
    Vector2 offset;
    /// Element size in pixels, ignored with "stretch".
    Vector2 size{200, 64};
};
ZANTU_DECLARE_COMPONENT(AnchorComponent);

/// A non-visual layout container that arranges its direct children carrying an Anchor in a row or column.
struct UIPanelComponent final : ComponentOf<UIPanelComponent> {
    /// "none", "horizontal" or "vertical".
    std::string layout = "none";
    double spacing = 8;
    EdgeInsets padding;
};
ZANTU_DECLARE_COMPONENT(UIPanelComponent);

/// A default canvas.
std::shared_ptr<UICanvasComponent> createUICanvas();
/// A default anchor at a point with a size.
std::shared_ptr<AnchorComponent> createAnchor(std::string point = "center", Vector2 size = {200, 64});
/// A default panel with no layout.
std::shared_ptr<UIPanelComponent> createUIPanel();

} // namespace zantu
