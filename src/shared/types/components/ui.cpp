/*
 * Describes three UI components, canvas, anchor and panel, to the component system and provides a
 * factory for each. They are independent types with their own options and field tables; only the
 * anchor's factory takes arguments, the other two return plain defaults.
 */
#include "shared/types/components/ui.h"

#include "shared/types/components/component_io.h"

namespace zantu {

constexpr ComponentOptions kUICanvasOptions{
    .title = "UI Canvas",
    .category = "UI",
    .keywords = "ui canvas root hud screen space",
};
ZANTU_DEFINE_COMPONENT(UICanvasComponent, "UICanvas", kUICanvasOptions,
                       field("sortingLayer", &UICanvasComponent::sortingLayer, {.label = "Sort layer"}))

constexpr ComponentOptions kAnchorOptions{
    .title = "Anchor",
    .category = "UI",
    .keywords = "ui anchor rect transform position layout",
};
// Size is held at 0 or above, while offset has no limits, so it can be negative and move an
// element either way from its point.
ZANTU_DEFINE_COMPONENT(AnchorComponent, "Anchor", kAnchorOptions,
                       field("point", &AnchorComponent::point,
                             {.options = {"top-left", "top-center", "top-right", "middle-left", "center",
                                          "middle-right", "bottom-left", "bottom-center", "bottom-right",
                                          "stretch"}}),
                       field("offset", &AnchorComponent::offset),
                       field("size", &AnchorComponent::size, {.min = 0}))

constexpr ComponentOptions kUIPanelOptions{
    .title = "UI Panel",
    .entryLabel = "Panel",
    .category = "UI",
    .keywords = "ui panel layout row column group container",
};
// The panel sets an entryLabel, "Panel", besides its title, "UI Panel", so a rename has to
// consider both texts.
ZANTU_DEFINE_COMPONENT(UIPanelComponent, "UIPanel", kUIPanelOptions,
                       field("layout", &UIPanelComponent::layout, {.options = {"none", "horizontal", "vertical"}}),
                       field("spacing", &UIPanelComponent::spacing, {.min = 0}),
                       field("padding", &UIPanelComponent::padding, {.min = 0}))

std::shared_ptr<UICanvasComponent> createUICanvas() {
    return std::make_shared<UICanvasComponent>();
}

std::shared_ptr<AnchorComponent> createAnchor(std::string point, Vector2 size) {
    auto anchor = std::make_shared<AnchorComponent>();
    // The point is stored without a check, so it must match one of the ten choices in the table,
    // for example "top-left" or "stretch". Offset keeps its default.
    anchor->point = std::move(point);
    anchor->size = size;
    return anchor;
}

std::shared_ptr<UIPanelComponent> createUIPanel() {
    return std::make_shared<UIPanelComponent>();
}

} // namespace zantu
