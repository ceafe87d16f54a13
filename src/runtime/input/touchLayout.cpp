/*
 * Places the on-screen touch controls in logical pixels, tells which one a point hits, and builds
 * the list of shapes that shows them. Hit tests and drawing take button and pad centres from the
 * same TouchLayout methods, so a control reacts where it appears. Percent settings are applied to
 * the layout's size, with y growing downwards. Only buildTouchOverlay converts to displayed
 * pixels, as its last step for each shape. No state is kept between calls: the stick's drag and
 * the held controls come in as arguments.
 */
#include "runtime/input/touchLayout.h"

#include <algorithm>
#include <cmath>

namespace zantu {

namespace {

// The order matters: padDirectionAt returns the first match in it, and the overlay lists the pad
// shapes in it.
constexpr std::string_view kPadDirections[] = {"up", "down", "left", "right"};

// The overlay's colours, as "#rrggbbaa".
constexpr const char* kBorder = "#ffffff99";          // white at 60 %
constexpr const char* kStickBorder = "#ffffff87";     // white at 53 %
constexpr const char* kBackground = "#00000054";      // black at 33 %
constexpr const char* kStickBackground = "#00000045"; // black at 27 %
constexpr const char* kKnob = "#ffffff99";            // white at 60 %
constexpr const char* kHighlight = "#9fe870aa";
constexpr double kBorderWidth = 2;
constexpr double kPadCornerRadius = 6;

// A point exactly on the edge counts as inside.
bool inCircle(Vector2 point, Vector2 center, double radius) {
    return std::hypot(point.x - center.x, point.y - center.y) <= radius;
}

// Any name other than the first three gets the right arrow, the same fallback as in
// padDirectionCenter.
const char* padArrow(std::string_view direction) {
    if (direction == "up") {
        return "\u25B2";
    }
    if (direction == "down") {
        return "\u25BC";
    }
    if (direction == "left") {
        return "\u25C0";
    }
    return "\u25B6";
}

} // namespace

double dpadArmLength(const TouchStickSettings& stick) {
    // With radius 50 and knobRadius 30 the arm is max(50, 68) = 68. The up button then ends 38
    // above the centre while the right button begins 30 above it, which leaves the gap of 8.
    return std::max(stick.radius, 2 * stick.knobRadius + DPAD_BUTTON_GAP);
}

Vector2 analogStickValue(const TouchStickSettings& stick, double dx, double dy) {
    const double distance = std::hypot(dx, dy);
    // A zero drag has no direction and would divide by zero below; an infinite or NaN drag also
    // reads as rest.
    if (distance == 0 || !std::isfinite(distance)) {
        return {};
    }
    const double deadZone = stick.deadZone;
    // Keeps the divisor below at 1 or more, even when the radius is no larger than the dead zone.
    const double reach = std::max(deadZone + 1, stick.radius);
    // With dead zone 10 and radius 50, a drag of (18, 24) has length 30 and strength 20 / 40 =
    // 0.5, giving (0.3, 0.4). Strength starts from 0 at the dead zone's edge, so the value does
    // not jump there.
    const double strength = distance <= deadZone ? 0 : std::min(1.0, (distance - deadZone) / (reach - deadZone));
    return {dx / distance * strength, dy / distance * strength};
}

Vector2 TouchLayout::buttonCenter(const TouchButtonSettings& button) const {
    // In an 800 x 600 viewport, x 5, y 10 and radius 40 give (800 - 40 - 40, 600 - 60 - 40) =
    // (720, 500).
    return {m_size.x - button.x / 100 * m_size.x - button.radius, m_size.y - button.y / 100 * m_size.y - button.radius};
}

Vector2 TouchLayout::padCenter() const {
    const double arm = dpadArmLength(m_controls.stick);
    // Being one arm in puts the left button's centre on the x% line and the down button's centre
    // on the y% line.
    return {m_controls.stick.x / 100 * m_size.x + arm, m_size.y - m_controls.stick.y / 100 * m_size.y - arm};
}

Vector2 TouchLayout::padDirectionCenter(std::string_view direction) const {
    const Vector2 center = padCenter();
    const double arm = dpadArmLength(m_controls.stick);
    if (direction == "up") {
        return {center.x, center.y - arm};
    }
    if (direction == "down") {
        return {center.x, center.y + arm};
    }
    if (direction == "left") {
        return {center.x - arm, center.y};
    }
    return {center.x + arm, center.y};
}

std::optional<std::string> TouchLayout::buttonAt(Vector2 point) const {
    if (!m_controls.buttons) {
        return std::nullopt;
    }
    const auto& buttons = *m_controls.buttons;
    // Walks backwards because the overlay lists the buttons forwards: where two overlap, the later
    // one wins the touch.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if (it->enabled && inCircle(point, buttonCenter(*it), it->radius)) {
            return it->id;
        }
    }
    return std::nullopt;
}

// Does not look at the stick's enabled flag or mode, and neither does grabsStick, so the caller
// has to check them first.
std::optional<std::string> TouchLayout::padDirectionAt(Vector2 point) const {
    for (std::string_view direction : kPadDirections) {
        if (inCircle(point, padDirectionCenter(direction), m_controls.stick.knobRadius)) {
            return std::string(direction);
        }
    }
    return std::nullopt;
}

bool TouchLayout::grabsStick(Vector2 point) const {
    // Only x counts, and the split line itself is outside: a split of 50 in a width of 800 accepts
    // x below 400.
    return point.x < m_controls.stick.regionSplit / 100 * m_size.x;
}

TouchOverlay buildTouchOverlay(const TouchLayout& layout, Vector2 displayedSize, std::optional<Vector2> stickOffset,
                               const std::function<bool(std::string_view)>& held) {
    const TouchControlsSettings& controls = layout.controls();
    // The lower bound of 1 avoids dividing by zero for a viewport without a size. The axes scale
    // separately, so a round control turns oval when the aspect ratios differ.
    const Vector2 scale{displayedSize.x / std::max(1.0, layout.size().x),
                        displayedSize.y / std::max(1.0, layout.size().y)};
    TouchOverlay overlay;
    // The returned pointer goes into the shapes vector and may dangle after the next call, so
    // finish setting up one shape before adding another. Border width is not scaled and stays the
    // same at every display size.
    auto add = [&](TouchOverlayShape::Kind kind, std::string control, Vector2 center, double width, double height) {
        TouchOverlayShape shape;
        shape.kind = kind;
        shape.control = std::move(control);
        shape.centerX = center.x * scale.x;
        shape.centerY = center.y * scale.y;
        shape.width = width * scale.x;
        shape.height = height * scale.y;
        shape.borderWidth = kBorderWidth;
        overlay.shapes.push_back(std::move(shape));
        return &overlay.shapes.back();
    };

    const TouchStickSettings& stick = controls.stick;
    if (stick.enabled && stick.mode == "dpad") {
        for (std::string_view direction : kPadDirections) {
            const double side = 2 * stick.knobRadius;
            TouchOverlayShape* pad = add(TouchOverlayShape::Kind::PadButton, std::string(direction),
                                         layout.padDirectionCenter(direction), side, side);
            pad->cornerRadius = kPadCornerRadius;
            pad->label = padArrow(direction);
            pad->borderColor = kBorder;
            pad->highlighted = held(direction);
            pad->background = pad->highlighted ? kHighlight : kBackground;
            pad->opacity = stick.opacity;
        }
    } else if (stick.enabled) {
        // Inset by the stick's radius, not by the arm length that padCenter uses, so the ring
        // touches the x% and y% lines.
        const Vector2 base{stick.x / 100 * layout.size().x + stick.radius,
                           layout.size().y - stick.y / 100 * layout.size().y - stick.radius};
        TouchOverlayShape* ring =
            add(TouchOverlayShape::Kind::StickBase, "stick", base, 2 * stick.radius, 2 * stick.radius);
        ring->borderColor = kStickBorder;
        ring->background = kStickBackground;
        ring->opacity = stick.opacity;

        Vector2 knob = base;
        if (stickOffset) {
            // Limits the knob's travel per axis: radius 50 and knobRadius 20 allow 30 each way, so
            // a drag of (100, -10) moves it by (30, -10). The floor of 0 keeps std::clamp's bounds
            // in order when the knob is larger than the ring.
            const double reach = std::max(0.0, stick.radius - stick.knobRadius);
            knob.x += std::clamp(stickOffset->x, -reach, reach);
            knob.y += std::clamp(stickOffset->y, -reach, reach);
        }
        // Added after the ring, under the same control name, so it follows the ring in the list.
        TouchOverlayShape* handle =
            add(TouchOverlayShape::Kind::StickKnob, "stick", knob, 2 * stick.knobRadius, 2 * stick.knobRadius);
        handle->background = kKnob;
        handle->borderWidth = 0;
        handle->opacity = stick.opacity;
    }

    if (controls.buttons) {
        for (const TouchButtonSettings& button : *controls.buttons) {
            if (!button.enabled) {
                continue;
            }
            TouchOverlayShape* shape = add(TouchOverlayShape::Kind::Button, button.id, layout.buttonCenter(button),
                                           2 * button.radius, 2 * button.radius);
            shape->label = button.label;
            shape->borderColor = kBorder;
            shape->highlighted = held(button.id);
            shape->background = shape->highlighted ? kHighlight : kBackground;
            shape->opacity = button.opacity;
        }
    }
    return overlay;
}

} // namespace zantu
