/*
 * Converts between touch-control settings, held as percentages and radii, and squares in overlay
 * pixels. touchHandles lays the squares out and touchHandleAt hit-tests that same layout, while
 * the move and resize functions turn a pointer delta into new settings. No drag state is kept
 * here: each result comes from the start value and the delta passed in.
 */
#include "editor/sceneview/touchLayoutEdit.h"

#include "runtime/input/touchLayout.h"

#include <algorithm>
#include <cmath>

namespace zantu::editor {
namespace {

constexpr double kPadGap = 8;

double roundTenth(double value) {
    return std::round(value * 10) / 10;
}

} // namespace

bool TouchHandle::onCorner(Vector2 point) const {
    // The right and lower limits come from contains, so only the near edges are tested here. A
    // handle with a side of 14 or less is resize corner all over.
    return contains(point) && point.x >= left + side - kTouchCornerSize && point.y >= top + side - kTouchCornerSize;
}

std::vector<TouchHandle> touchHandles(const TouchControlsSettings& controls, Vector2 size) {
    std::vector<TouchHandle> handles;
    const TouchStickSettings& stick = controls.stick;
    if (stick.enabled) {
        TouchHandle handle;
        handle.id = "stick";
        handle.label = "Stick";
        const double x = stick.x / 100 * size.x;
        // The setting counts up from the bottom while overlay y grows down: 20 % of a 400 pixel
        // overlay gives 320.
        const double bottom = size.y - stick.y / 100 * size.y;
        if (stick.mode == "dpad") {
            const double arm = dpadArmLength(stick);
            const double knob = stick.knobRadius;
            // With an arm of 60 and a knob of 20 the side is 2 * (60 + 20 + 8) = 176, and the
            // square reaches 28 pixels left of x and 28 below bottom.
            handle.side = 2 * (arm + knob + kPadGap);
            handle.left = x - (knob + kPadGap);
            handle.top = bottom + (knob + kPadGap) - handle.side;
            const double button = 2 * knob;
            // Each offset is the top-left of one direction square. With the same arm and knob the
            // farthest one starts at 128 and ends at 168, leaving the 8 pixel gap before 176.
            for (const Vector2 at : {Vector2{arm + kPadGap, kPadGap}, Vector2{arm + kPadGap, 2 * arm + kPadGap},
                                     Vector2{kPadGap, arm + kPadGap}, Vector2{2 * arm + kPadGap, arm + kPadGap}}) {
                handle.pad.emplace_back(Vector2{handle.left + at.x, handle.top + at.y}, button);
            }
        } else {
            handle.side = 2 * stick.radius;
            handle.left = x;
            handle.top = bottom - handle.side;
        }
        handles.push_back(std::move(handle));
    }
    for (const TouchButtonSettings& button : controls.buttons.value_or(std::vector<TouchButtonSettings>{})) {
        if (!button.enabled) {
            continue;
        }
        TouchHandle handle;
        handle.id = button.id;
        handle.label = button.label.empty() ? button.id : button.label;
        handle.side = 2 * button.radius;
        // The percentage reaches the square's right edge, so the side comes off as well: x = 10 on
        // 800 pixels with radius 30 gives 800 - 80 - 60 = 660.
        handle.left = size.x - button.x / 100 * size.x - handle.side;
        handle.top = size.y - button.y / 100 * size.y - handle.side;
        handles.push_back(std::move(handle));
    }
    return handles;
}

std::optional<TouchHandle> touchHandleAt(const TouchControlsSettings& controls, Vector2 size, Vector2 point) {
    std::vector<TouchHandle> handles = touchHandles(controls, size);
    // The stick is first in the list, so walking backwards lets an overlapping button win over it.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        if (it->contains(point)) {
            return std::move(*it);
        }
    }
    return std::nullopt;
}

Vector2 movedTouchPosition(Vector2 start, bool stick, double dx, double dy, Vector2 size) {
    // An overlay without a size would otherwise divide by zero below.
    const double width = std::max(1.0, size.x);
    const double height = std::max(1.0, size.y);
    // Button x is measured from the right, so its sign flips: 40 pixels to the right on an 800
    // pixel overlay lowers x by 5.
    const double x = start.x + (stick ? dx : -dx) / width * 100;
    const double y = start.y - dy / height * 100;
    return {roundTenth(std::clamp(x, 0.0, 100.0)), roundTenth(std::clamp(y, 0.0, 100.0))};
}

double resizedTouchRadius(double start, double dx, double dy) {
    return std::round(std::clamp(start + (dx + dy) / 2, 8.0, 120.0));
}

TouchStickSettings resizedStick(const TouchStickSettings& start, double dx, double dy) {
    TouchStickSettings stick = start;
    if (stick.mode == "dpad") {
        stick.knobRadius = resizedTouchRadius(start.knobRadius, dx, dy);
        // The arm length is taken from this updated copy, so the new knob radius must be stored
        // first.
        stick.radius = dpadArmLength(stick);
    } else {
        stick.radius = resizedTouchRadius(start.radius, dx, dy);
    }
    return stick;
}

} // namespace zantu::editor
