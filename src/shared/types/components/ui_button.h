#pragma once

#include "shared/types/components/common.h"
#include "shared/types/components/component.h"
#include "shared/types/vector2.h"

#include <memory>
#include <string>

namespace zantu {

/// Explicit keyboard and gamepad neighbours of a button, by entity id; none uses automatic spatial
/// navigation in that direction.
struct UIButtonNavigation : RecordBase {
    Nullable<std::string> up;
    Nullable<std::string> right;
    Nullable<std::string> down;
    Nullable<std::string> left;
};
ZANTU_DECLARE_RECORD(UIButtonNavigation);

/// How a button animates between its states during play.
struct UIButtonAnimationConfig : RecordBase {
    bool enabled = true;
    /// Seconds for hover, focus, disabled and release.
    double transitionDuration = 0.12;
    /// Seconds for the faster pressed response.
    double pressDuration = 0.07;
    /// "linear", "ease-out", "ease-in-out" or "spring".
    std::string easing = "ease-out";
    double hoverScale = 1.03;
    double focusedScale = 1.02;
    double pressedScale = 0.96;
    /// Temporary scale overshoot after release.
    double releaseBounce = 0.025;
    bool focusPulse = true;
    double focusPulseAmount = 0.008;
    /// Cycles per second.
    double focusPulseSpeed = 1.6;
};
ZANTU_DECLARE_RECORD(UIButtonAnimationConfig);

/// A clickable UI element that draws its own background and emits "click", "pointerenter" and
/// "pointerexit" on its entity's event bus during play. Needs an Anchor on the same entity.
struct UIButtonComponent final : ComponentOf<UIButtonComponent> {
    /// Background texture; none draws a flat-coloured rectangle.
    Nullable<std::string> assetId;
    /// Offered only with a texture.
    bool nineSlice = false;
    EdgeInsets nineSliceBorder;
    /// Corner radius of the flat background; ignored with a texture.
    double cornerRadius = 0;
    std::string normalColor = "#3a4a3f";
    std::string hoverColor = "#4d6153";
    /// While keyboard or gamepad focus is on the button.
    std::string focusedColor = "#668b58";
    std::string pressedColor = "#2c3831";
    std::string disabledColor = "#23291f";
    bool interactable = true;
    /// Keyboard and gamepad navigation may select it.
    bool focusable = true;
    UIButtonNavigation navigation;
    UIButtonAnimationConfig animation;
    double sortingLayer = 100;
};
ZANTU_DECLARE_COMPONENT(UIButtonComponent);

/// Hover motion for any anchored UI image, text, button or panel background.
struct UIHoverAnimationComponent final : ComponentOf<UIHoverAnimationComponent> {
    /// Seconds to enter or leave the hovered state.
    double transitionDuration = 0.16;
    /// "linear", "ease-out", "ease-in-out" or "spring".
    std::string easing = "ease-out";
    /// Scale about the centre of the element's UI rectangle.
    double hoverScale = 1.025;
    /// Screen-pixel offset at full hover.
    Vector2 hoverOffset{0, -3};
    /// Clockwise degrees at full hover.
    double hoverRotation = 0;
    /// Target opacity at full hover.
    double hoverAlpha = 1;
    /// Show a pointer cursor while hovered.
    bool pointerCursor = false;
};
ZANTU_DECLARE_COMPONENT(UIHoverAnimationComponent);

/// A default button (flat colours, animated feedback, automatic navigation).
std::shared_ptr<UIButtonComponent> createUIButton();
/// A default hover animation.
std::shared_ptr<UIHoverAnimationComponent> createUIHoverAnimation();

} // namespace zantu
