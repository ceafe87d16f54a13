/*
 * Describes the button and hover animation components as field lists that tie a stored name to a
 * member, with labels, bounds and steps for editing. The button nests two records, navigation and
 * animation, whose lists stand before its own. The hover component also names a completion
 * function, which looks at the stored JSON beside the record and refills a coordinate the JSON
 * left out. Both animation lists take their easing choices from one function, and two factories
 * hand out default instances.
 */
#include "shared/types/components/ui_button.h"

#include "shared/types/components/component_io.h"

namespace zantu {

// Each direction holds an entity id or nothing, so it is marked as an entity reference; as a plain
// string it would not show that the text names an entity.
ZANTU_DEFINE_RECORD(UIButtonNavigation, "UIButtonNavigation",
                    field("up", &UIButtonNavigation::up, {.entityReference = true}),
                    field("right", &UIButtonNavigation::right, {.entityReference = true}),
                    field("down", &UIButtonNavigation::down, {.entityReference = true}),
                    field("left", &UIButtonNavigation::left, {.entityReference = true}))

namespace {
// The easing curves of button and hover animations, in the order the inspector offers them.
std::vector<std::string_view> easingOptions() {
    // The views point at string literals, which live as long as the program, so they stay valid
    // wherever the vector is copied. Both easing fields default to "ease-out", which is one of
    // these.
    return {"linear", "ease-out", "ease-in-out", "spring"};
}
} // namespace

// The three scales start at 0.01, so zero and negative scales lie outside the declared range,
// while durations, bounce and pulse may be 0. Defaults such as 1.03 for hover come from the
// struct's initialisers, not from this list.
ZANTU_DEFINE_RECORD(UIButtonAnimationConfig, "UIButtonAnimationConfig",
                    field("enabled", &UIButtonAnimationConfig::enabled, {.label = "Animated feedback"}),
                    field("easing", &UIButtonAnimationConfig::easing, {.options = easingOptions()}),
                    field("transitionDuration", &UIButtonAnimationConfig::transitionDuration,
                          {.min = 0, .step = 0.01}),
                    field("pressDuration", &UIButtonAnimationConfig::pressDuration, {.min = 0, .step = 0.01}),
                    field("hoverScale", &UIButtonAnimationConfig::hoverScale, {.min = 0.01, .step = 0.01}),
                    field("focusedScale", &UIButtonAnimationConfig::focusedScale, {.min = 0.01, .step = 0.01}),
                    field("pressedScale", &UIButtonAnimationConfig::pressedScale, {.min = 0.01, .step = 0.01}),
                    field("releaseBounce", &UIButtonAnimationConfig::releaseBounce, {.min = 0, .step = 0.005}),
                    field("focusPulse", &UIButtonAnimationConfig::focusPulse, {.label = "Focus pulse"}),
                    field("focusPulseAmount", &UIButtonAnimationConfig::focusPulseAmount, {.min = 0, .step = 0.001}),
                    field("focusPulseSpeed", &UIButtonAnimationConfig::focusPulseSpeed, {.min = 0, .step = 0.1}))

constexpr ComponentOptions kUIButtonOptions{
    .title = "UI Button",
    .entryLabel = "Button",
    .category = "UI",
    .keywords = "ui button click interactive control",
};
// The first string names the field and the label is separate, so "Texture" can be reworded without
// changing the name assetId.
ZANTU_DEFINE_COMPONENT(UIButtonComponent, "UIButton", kUIButtonOptions,
                       field("assetId", &UIButtonComponent::assetId, {.label = "Texture"}),
                       field("cornerRadius", &UIButtonComponent::cornerRadius, {.min = 0}),
                       field("nineSlice", &UIButtonComponent::nineSlice),
                       field("nineSliceBorder", &UIButtonComponent::nineSliceBorder, {.label = "Border", .min = 0}),
                       field("normalColor", &UIButtonComponent::normalColor, {.label = "Normal", .color = true}),
                       field("hoverColor", &UIButtonComponent::hoverColor, {.label = "Hover", .color = true}),
                       field("focusedColor", &UIButtonComponent::focusedColor, {.label = "Focused", .color = true}),
                       field("pressedColor", &UIButtonComponent::pressedColor, {.label = "Pressed", .color = true}),
                       field("disabledColor", &UIButtonComponent::disabledColor,
                             {.label = "Disabled", .color = true}),
                       field("interactable", &UIButtonComponent::interactable),
                       field("focusable", &UIButtonComponent::focusable, {.label = "Keyboard/gamepad focus"}),
                       field("navigation", &UIButtonComponent::navigation, {.entityReference = true}),
                       field("animation", &UIButtonComponent::animation),
                       field("sortingLayer", &UIButtonComponent::sortingLayer, {.label = "Sort layer"}))

namespace {

// A stored hover offset that gives only one coordinate keeps the default of the other.
void completeHoverAnimation(const Json& stored, Component& record) {
    // The cast is unchecked. It holds because this function is attached only to the options of
    // UIHoverAnimationComponent below; with another component type it would be undefined
    // behaviour.
    auto& hover = static_cast<UIHoverAnimationComponent&>(record);
    const Json* offset = storedObject(stored, "hoverOffset");
    // Without a stored offset object there is nothing to complete, and the record keeps the offset
    // it already has.
    if (offset == nullptr) {
        return;
    }
    // A fresh instance supplies the defaults, so the numbers stay in the header alone. A stored
    // offset with x 5 and no y ends as (5, -3); one with only y 4 ends as (0, 4).
    const UIHoverAnimationComponent defaults;
    // The two tests are independent, so an offset object with neither number gets both defaults.
    if (storedNumber(*offset, "x") == nullptr) {
        hover.hoverOffset.x = defaults.hoverOffset.x;
    }
    if (storedNumber(*offset, "y") == nullptr) {
        hover.hoverOffset.y = defaults.hoverOffset.y;
    }
}

} // namespace

constexpr ComponentOptions kUIHoverAnimationOptions{
    .title = "UI Hover Animation",
    .entryLabel = "Hover Animation",
    .category = "UI",
    .keywords = "ui hover animation cursor motion rotate scale",
    .complete = &completeHoverAnimation,
};
// Opacity is bounded to 0 through 1 and rotation to one full turn either way, while duration and
// scale carry only an offered maximum. The offset has no bounds because its coordinates may be
// negative, as the default y is.
ZANTU_DEFINE_COMPONENT(UIHoverAnimationComponent, "UIHoverAnimation", kUIHoverAnimationOptions,
                       field("easing", &UIHoverAnimationComponent::easing, {.options = easingOptions()}),
                       field("transitionDuration", &UIHoverAnimationComponent::transitionDuration,
                             {.label = "Duration", .min = 0, .offeredMax = 5, .step = 0.01}),
                       field("hoverScale", &UIHoverAnimationComponent::hoverScale,
                             {.label = "Scale", .min = 0.01, .offeredMax = 4}),
                       field("hoverAlpha", &UIHoverAnimationComponent::hoverAlpha,
                             {.label = "Opacity", .min = 0, .max = 1, .step = 0.05}),
                       field("hoverOffset", &UIHoverAnimationComponent::hoverOffset, {.label = "Offset", .step = 1}),
                       field("hoverRotation", &UIHoverAnimationComponent::hoverRotation,
                             {.label = "Rotation", .min = -360, .max = 360, .step = 0.5}),
                       field("pointerCursor", &UIHoverAnimationComponent::pointerCursor))

std::shared_ptr<UIButtonComponent> createUIButton() {
    // Each call allocates a new component, so a caller can change its copy without affecting later
    // ones.
    return std::make_shared<UIButtonComponent>();
}

std::shared_ptr<UIHoverAnimationComponent> createUIHoverAnimation() {
    return std::make_shared<UIHoverAnimationComponent>();
}

} // namespace zantu
