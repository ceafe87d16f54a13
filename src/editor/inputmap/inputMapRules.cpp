/*
 * Computes the values behind input map edits from the arguments alone, with no stored state. Touch
 * buttons and sticks come back as new values for the caller to store, and a gamepad capture turns
 * one snapshot of pad states into a binding or nothing.
 */
#include "editor/inputmap/inputMapRules.h"

#include "runtime/input/touchLayout.h"

#include <algorithm>
#include <cmath>

namespace zantu::editor {

TouchButtonSettings nextTouchButton(const std::vector<TouchButtonSettings>& buttons) {
    const auto taken = [&](const std::string& id) {
        return std::any_of(buttons.begin(), buttons.end(), [&](const TouchButtonSettings& b) { return b.id == id; });
    };
    // With ids button1 and button3 the search starts at 3, finds it taken and gives button4,
    // labelled C after the count of 2.
    std::size_t k = buttons.size() + 1;
    while (taken("button" + std::to_string(k))) {
        ++k;
    }
    TouchButtonSettings button;
    button.id = "button" + std::to_string(k);
    button.label = buttons.size() < 26 ? std::string(1, static_cast<char>('A' + buttons.size())) : std::to_string(k);
    button.enabled = true;
    button.x = 40;
    button.y = 50;
    button.radius = 28;
    button.opacity = 0.72;
    return button;
}

TouchStickSettings withStickRadius(TouchStickSettings stick, double radius) {
    stick.radius = radius;
    if (stick.mode == "dpad") {
        // The new radius is stored first because dpadArmLength is given the whole stick; its
        // result then replaces the radius asked for.
        stick.radius = dpadArmLength(stick);
    }
    return stick;
}

TouchStickSettings withStickKnobRadius(TouchStickSettings stick, double knobRadius) {
    stick.knobRadius = knobRadius;
    if (stick.mode == "dpad") {
        stick.radius = dpadArmLength(stick);
    }
    return stick;
}

std::optional<InputBinding> gamepadCaptureBinding(const std::vector<GamepadState>& pads, GamepadCaptureKind kind) {
    for (std::size_t pad = 0; pad < pads.size(); ++pad) {
        const GamepadState& state = pads[pad];
        if (!state.connected) {
            continue;
        }
        if (kind == GamepadCaptureKind::Button) {
            for (std::size_t button = 0; button < state.buttons.size(); ++button) {
                // An analog button counts past 0.5 even when not flagged as pressed; exactly 0.5
                // does not.
                if (state.buttons[button].pressed || state.buttons[button].value > 0.5) {
                    return gamepadButtonBinding(static_cast<int>(pad), static_cast<int>(button));
                }
            }
        } else {
            for (std::size_t axis = 0; axis < state.axes.size(); ++axis) {
                const double value = state.axes[axis];
                if (std::abs(value) > 0.5) {
                    // A value of -0.8 on axis 1 of pad 0 gives direction -1.
                    return gamepadAxisBinding(static_cast<int>(pad), static_cast<int>(axis), value < 0 ? -1 : 1, 0.25);
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace zantu::editor
