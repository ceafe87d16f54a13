#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zantu {
struct UIButtonComponent;
struct UIHoverAnimationComponent;
} // namespace zantu

namespace zantu::runtime {

/// What a button looks like now.
enum class UIButtonVisualState { Normal, Hover, Focused, Pressed, Disabled };

/// The state's word: "normal", "hover", "focused", "pressed" or "disabled".
std::string_view uiButtonVisualStateName(UIButtonVisualState state);

/// Where the pointer is with respect to a button.
enum class UIPointerState { None, Hover, Pressed };

/// Red, green and blue in 0–255 (not rounded while animating).
using UIRgb = std::array<double, 3>;

/// A button colour: "#rgb" or "#rrggbb"; anything else reads as white.
UIRgb parseUIButtonColor(std::string_view text);

/// The eased progress of a transition: t ≤ 0 gives 0, t ≥ 1 gives 1; "linear", "ease-in-out", "spring", and
/// "ease-out" for anything else.
double uiEasing(std::string_view easing, double t);

/// Disabled when not interactable; else pressed (pointer, or focus being submitted), hover, focused, normal.
UIButtonVisualState resolveUIButtonVisualState(const UIButtonComponent& button, UIPointerState pointer, bool focused,
                                               bool focusPressed);

/// One button's animation between its states.
struct UIButtonAnimationFrame {
    UIButtonVisualState visualState = UIButtonVisualState::Normal;
    UIRgb color{255, 255, 255};
    UIRgb fromColor{255, 255, 255};
    UIRgb targetColor{255, 255, 255};
    double scale = 1;
    double fromScale = 1;
    double targetScale = 1;
    double elapsed = 0;
    double duration = 0;
    double releaseBounce = 0;
    /// False until the first update: a button appears in its state instead of animating into it.
    bool started = false;
};

struct UIButtonAnimationResult {
    UIButtonAnimationFrame frame;
    /// 0xRRGGBB, each channel rounded and clamped.
    unsigned packedColor = 0xffffff;
    double scale = 1;
};

/// Advances a button's animation by `delta` seconds toward the looks of `state`. `animationTime` drives the
/// focus pulse; with `animate` off (the editor) the button shows its state's colour at scale 1.
UIButtonAnimationResult advanceUIButtonAnimation(const UIButtonAnimationFrame& previous,
                                                 const UIButtonComponent& button, UIButtonVisualState state,
                                                 double delta, double animationTime, bool animate);

/// How far into its hovered looks an element is: 0 to 1.
struct UIHoverAnimationFrame {
    double progress = 0;
};

struct UIHoverAnimationResult {
    UIHoverAnimationFrame frame;
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;
    /// Degrees, clockwise.
    double rotation = 0;
    double alpha = 1;
};

/// Moves an element toward (hovered) or away from its hovered looks. Neutral without a component (null), when
/// it is disabled or when not animating.
UIHoverAnimationResult advanceUIHoverAnimation(const UIHoverAnimationFrame& previous,
                                               const UIHoverAnimationComponent* component, bool hovered, double delta,
                                               bool animate);

} // namespace zantu::runtime
