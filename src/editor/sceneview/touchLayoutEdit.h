#pragma once

#include "shared/types/input.h"
#include "shared/types/vector2.h"

#include <optional>
#include <string>
#include <vector>

namespace zantu::editor {

/// One handle of the touch-controls layout editor, in overlay pixels (y down).
struct TouchHandle {
    /// "stick" or a button's id.
    std::string id;
    /// The label drawn in the square: "Stick", the button's label, else its id.
    std::string label;
    double left = 0;
    double top = 0;
    double side = 0;
    /// D-pad mode: the four direction squares inside the stick's (left, top, side), in "▲▼◀▶" order.
    std::vector<std::pair<Vector2, double>> pad;

    bool contains(Vector2 point) const {
        return point.x >= left && point.x <= left + side && point.y >= top && point.y <= top + side;
    }
    /// Whether a point lies on the resize corner (the lower-right one).
    bool onCorner(Vector2 point) const;
};

/// The side of the resize corner square in pixels.
inline constexpr double kTouchCornerSize = 14;

/// The handles of the enabled stick and buttons on an overlay of `size` pixels. The stick sits x % from the
/// left and y % from the bottom (in D-pad mode its square reaches knob radius + 8 px further left and down);
/// each button's lower-right corner sits x % from the right and y % from the bottom.
std::vector<TouchHandle> touchHandles(const TouchControlsSettings& controls, Vector2 size);

/// The handle under a point (the last drawn wins), or none.
std::optional<TouchHandle> touchHandleAt(const TouchControlsSettings& controls, Vector2 size, Vector2 point);

/// A control's position after a drag of (dx, dy) pixels: x follows the pointer (from the left for the stick,
/// from the right for buttons), y grows upwards; each within 0..100 and rounded to 0.1.
Vector2 movedTouchPosition(Vector2 start, bool stick, double dx, double dy, Vector2 size);

/// A size after a corner drag of (dx, dy) pixels: round(clamp(start + (dx + dy) ÷ 2, 8, 120)).
double resizedTouchRadius(double start, double dx, double dy);

/// The stick after a corner drag: in D-pad mode the knob radius changes and the arm is kept long enough for
/// the bigger buttons; in analog mode the stick's radius (its square) changes.
TouchStickSettings resizedStick(const TouchStickSettings& start, double dx, double dy);

} // namespace zantu::editor
