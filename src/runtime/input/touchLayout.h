#pragma once

#include "runtime/input/TouchOverlay.h"
#include "shared/types/input.h"
#include "shared/types/vector2.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zantu {

/// The minimum gap between adjacent pad buttons, in logical pixels.
inline constexpr double DPAD_BUTTON_GAP = 8;

/// Distance from the pad centre to each direction button: max(radius, 2 × knobRadius + gap), so enlarged
/// buttons never overlap.
double dpadArmLength(const TouchStickSettings& stick);

/// The analog stick's value for a drag (dx, dy) from where its touch began: the direction scaled by how
/// far past the dead zone the drag reaches, saturating at the stick's radius.
Vector2 analogStickValue(const TouchStickSettings& stick, double dx, double dy);

/// Where the touch controls lie in logical pixels for a viewport of size (W, H), and which one a point hits.
class TouchLayout {
public:
    TouchLayout(const TouchControlsSettings& controls, Vector2 size) : m_controls(controls), m_size(size) {}

    /// The centre of a button: its bounding box is anchored `x`% from the right and `y`% from the bottom.
    Vector2 buttonCenter(const TouchButtonSettings& button) const;
    /// The pad centre: anchored `x`% from the left and `y`% from the bottom, one arm length in.
    Vector2 padCenter() const;
    /// The centre of a pad direction ("up", "down", "left" or "right").
    Vector2 padDirectionCenter(std::string_view direction) const;
    /// The id of the enabled button hit (the last listed wins), or none.
    std::optional<std::string> buttonAt(Vector2 point) const;
    /// The first of up, down, left, right whose circle holds the point, or none.
    std::optional<std::string> padDirectionAt(Vector2 point) const;
    /// Whether a new touch at the point may grab the analog stick (left of the region split).
    bool grabsStick(Vector2 point) const;

    const TouchControlsSettings& controls() const { return m_controls; }
    Vector2 size() const { return m_size; }

private:
    const TouchControlsSettings& m_controls;
    Vector2 m_size;
};

/// The drawn controls for a layout shown on a surface of `displayedSize` pixels: logical sizes are
/// multiplied by the render scale (displayed ÷ logical per axis). `stickOffset` is the stick touch's drag,
/// none at rest; `held` says whether a touch control is held (for highlights).
TouchOverlay buildTouchOverlay(const TouchLayout& layout, Vector2 displayedSize, std::optional<Vector2> stickOffset,
                               const std::function<bool(std::string_view)>& held);

} // namespace zantu
