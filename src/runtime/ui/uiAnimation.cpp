/*
 * Works out how a button or a hoverable element should be drawn at each update, keeping no state
 * of its own. The caller passes in the frame from the previous call and gets back a new one to
 * store, along with the values to draw. For a button, the resolved visual state selects a target
 * colour and scale, and the advance step blends from the current looks toward them. Hover
 * animation stores a single linear progress instead and derives scale, offset, rotation and alpha
 * from it. Both use the same easing curves, and component settings that are not finite give way to
 * neutral values.
 */
#include "runtime/ui/uiAnimation.h"

#include "shared/types/components/ui_button.h"
#include "shared/utils/text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zantu::runtime {

namespace {

// A NaN that got into a stored frame would carry over into later frames, so numbers pass through
// here before they are used.
double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

unsigned packChannel(double value) {
    // The clamp must come before the cast, because converting a double outside the range of
    // unsigned is undefined. It also absorbs easing overshoot: 268.4 becomes 255 and -3 becomes 0.
    return static_cast<unsigned>(std::clamp(std::round(finiteOr(value, 255)), 0.0, 255.0));
}

} // namespace

std::string_view uiButtonVisualStateName(UIButtonVisualState state) {
    switch (state) {
    case UIButtonVisualState::Normal:
        return "normal";
    case UIButtonVisualState::Hover:
        return "hover";
    case UIButtonVisualState::Focused:
        return "focused";
    case UIButtonVisualState::Pressed:
        return "pressed";
    case UIButtonVisualState::Disabled:
        return "disabled";
    }
    // Reached only by a value that matches no enumerator.
    return "normal";
}

UIRgb parseUIButtonColor(std::string_view text) {
    const UIRgb white{255, 255, 255};
    // The lengths include the '#', so 4 is the short form and 7 the long one. front() relies on
    // the empty test before it.
    if (text.empty() || text.front() != '#' || (text.size() != 4 && text.size() != 7)) {
        return white;
    }
    std::array<int, 6> digits{};
    const std::size_t count = text.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        digits[i] = hexDigitValue(text[i + 1]);
        // One bad digit turns the whole colour white instead of leaving it half read.
        if (digits[i] < 0) {
            return white;
        }
    }
    // A short digit stands for itself doubled, which is the digit times 17: "#abc" gives 170, 187,
    // 204, the same as "#aabbcc".
    if (count == 3) {
        return {digits[0] * 17.0, digits[1] * 17.0, digits[2] * 17.0};
    }
    return {digits[0] * 16.0 + digits[1], digits[2] * 16.0 + digits[3], digits[4] * 16.0 + digits[5]};
}

double uiEasing(std::string_view easing, double t) {
    // Written as a negation so that NaN also ends here and gives 0.
    if (!(t > 0)) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    if (easing == "linear") {
        return t;
    }
    if (easing == "ease-in-out") {
        // Two cubic halves that meet at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
        return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2;
    }
    if (easing == "spring") {
        // A damped oscillation that overshoots: t = 0.3 gives about 1.16, so callers must cope
        // with results above 1.
        return 1 - std::exp(-6 * t) * std::cos(10 * t);
    }
    return 1 - std::pow(1 - t, 3);
}

UIButtonVisualState resolveUIButtonVisualState(const UIButtonComponent& button, UIPointerState pointer, bool focused,
                                               bool focusPressed) {
    if (!button.interactable) {
        return UIButtonVisualState::Disabled;
    }
    // focusPressed counts only together with focus; on its own it leaves the button unpressed.
    if (pointer == UIPointerState::Pressed || (focused && focusPressed)) {
        return UIButtonVisualState::Pressed;
    }
    if (pointer == UIPointerState::Hover) {
        return UIButtonVisualState::Hover;
    }
    return focused ? UIButtonVisualState::Focused : UIButtonVisualState::Normal;
}

UIButtonAnimationResult advanceUIButtonAnimation(const UIButtonAnimationFrame& previous,
                                                 const UIButtonComponent& button, UIButtonVisualState state,
                                                 double delta, double animationTime, bool animate) {
    const UIButtonAnimationConfig& config = button.animation;
    UIRgb target;
    double targetScale = 1;
    // The target colour has no initial value, so each state must assign it, and a new enumerator
    // needs its own case here. Normal and Disabled keep the scale of 1.
    switch (state) {
    case UIButtonVisualState::Disabled:
        target = parseUIButtonColor(button.disabledColor);
        break;
    case UIButtonVisualState::Pressed:
        target = parseUIButtonColor(button.pressedColor);
        targetScale = config.pressedScale;
        break;
    case UIButtonVisualState::Hover:
        target = parseUIButtonColor(button.hoverColor);
        targetScale = config.hoverScale;
        break;
    case UIButtonVisualState::Focused:
        // An empty colour would parse as white, so a button without a focus colour borrows its
        // hover colour.
        target = parseUIButtonColor(button.focusedColor.empty() ? button.hoverColor : button.focusedColor);
        targetScale = config.focusedScale;
        break;
    case UIButtonVisualState::Normal:
        target = parseUIButtonColor(button.normalColor);
        break;
    }
    targetScale = finiteOr(targetScale, 1);

    UIButtonAnimationResult result;
    UIButtonAnimationFrame& frame = result.frame;
    // The frame still records the state's colour and counts as started, so when animation is
    // switched on later the button blends from these looks.
    if (!animate || !config.enabled) {
        frame.visualState = state;
        frame.color = frame.fromColor = frame.targetColor = target;
        frame.started = true;
        result.scale = 1;
    } else {
        frame = previous;
        if (!previous.started) {
            // A button appears in its state; it animates only between states.
            frame.visualState = state;
            frame.color = frame.fromColor = frame.targetColor = target;
            frame.scale = frame.fromScale = frame.targetScale = targetScale;
            frame.elapsed = frame.duration = 0;
            frame.releaseBounce = 0;
            frame.started = true;
        } else if (state != previous.visualState || target != previous.targetColor ||
                   targetScale != previous.targetScale) {
            // Starts from the looks shown now, not from the old target, so a transition
            // interrupted halfway changes course without a jump. Since the targets are compared as
            // well as the state, editing a button's colour or scale also begins a transition.
            frame.fromColor = previous.color;
            frame.fromScale = previous.scale;
            frame.targetColor = target;
            frame.targetScale = targetScale;
            frame.elapsed = 0;
            const double duration =
                state == UIButtonVisualState::Pressed ? config.pressDuration : config.transitionDuration;
            frame.duration = std::max(0.0, finiteOr(duration, 0));
            frame.releaseBounce =
                previous.visualState == UIButtonVisualState::Pressed && state != UIButtonVisualState::Pressed
                    ? finiteOr(config.releaseBounce, 0)
                    : 0;
            frame.visualState = state;
        }
        // A transition begun just above already advances by this delta. Negative or non-finite
        // deltas count as 0, and elapsed stops at the duration: 0.12 + 0.05 with a duration of
        // 0.15 gives 0.15.
        frame.elapsed = std::min(frame.duration, frame.elapsed + std::max(0.0, finiteOr(delta, 0)));
        // A zero duration counts as finished, which also avoids dividing by zero.
        const double progress = frame.duration <= 0 ? 1.0 : frame.elapsed / frame.duration;
        const double k = uiEasing(config.easing, progress);
        for (std::size_t i = 0; i < 3; ++i) {
            frame.color[i] = frame.fromColor[i] + (frame.targetColor[i] - frame.fromColor[i]) * k;
        }
        // The bounce is half a sine wave over the linear progress: nothing at either end and full
        // at 0.5, so the scale still settles on its target.
        frame.scale = frame.fromScale + (frame.targetScale - frame.fromScale) * k +
                      std::sin(std::numbers::pi * progress) * frame.releaseBounce;
        // The pulse goes into a copy. If it were stored in the frame, the next transition would
        // take it over as part of its starting scale.
        double scale = frame.scale;
        if (state == UIButtonVisualState::Focused && config.focusPulse) {
            scale += std::sin(finiteOr(animationTime, 0) * 2 * std::numbers::pi *
                              std::max(0.0, finiteOr(config.focusPulseSpeed, 0))) *
                     std::max(0.0, finiteOr(config.focusPulseAmount, 0));
        }
        result.scale = std::max(0.01, finiteOr(scale, 1));
    }
    result.packedColor =
        (packChannel(frame.color[0]) << 16) | (packChannel(frame.color[1]) << 8) | packChannel(frame.color[2]);
    return result;
}

UIHoverAnimationResult advanceUIHoverAnimation(const UIHoverAnimationFrame& previous,
                                               const UIHoverAnimationComponent* component, bool hovered, double delta,
                                               bool animate) {
    UIHoverAnimationResult result;
    if (component == nullptr || !component->enabled || !animate) {
        // The default result has progress 0, so an element enabled again while hovered animates in
        // from the beginning.
        return result;
    }
    const double duration = finiteOr(component->transitionDuration, 0);
    double progress = std::clamp(finiteOr(previous.progress, 0), 0.0, 1.0);
    const double goal = hovered ? 1.0 : 0.0;
    if (duration <= 0) {
        progress = goal;
    } else {
        // The step is the share of the transition that this delta covers: 0.05 with a duration of
        // 0.2 moves progress by 0.25, up when hovered and down when not.
        const double step = std::max(0.0, finiteOr(delta, 0)) / duration;
        progress = hovered ? std::min(1.0, progress + step) : std::max(0.0, progress - step);
    }
    result.frame.progress = progress;
    // Only the output is eased while the stored progress stays linear, so an element left midway
    // goes back along the same curve from the point it had reached.
    const double k = uiEasing(component->easing, progress);
    result.scale = std::max(0.01, 1 + (finiteOr(component->hoverScale, 1) - 1) * k);
    result.offsetX = finiteOr(component->hoverOffset.x, 0) * k;
    result.offsetY = finiteOr(component->hoverOffset.y, 0) * k;
    result.rotation = finiteOr(component->hoverRotation, 0) * k;
    // Spring easing can push k above 1, which would take a hoverAlpha of 0 below zero without the
    // clamp. Offsets and rotation are left free to overshoot.
    result.alpha = std::clamp(1 + (finiteOr(component->hoverAlpha, 1) - 1) * k, 0.0, 1.0);
    return result;
}

} // namespace zantu::runtime
