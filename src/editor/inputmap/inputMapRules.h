#pragma once

// The Input Map panel's rules that need no widgets: the next touch button, the stick's size edits and
// the binding a gamepad capture takes.

#include "runtime/input/GamepadSource.h"
#include "shared/types/input.h"

#include <optional>
#include <string>
#include <vector>

namespace zantu::editor {

/// The button "Add Button" appends: id "button{k}" with k from the button count + 1, skipping ids already
/// taken; labelled with the letter at the count's position (A, B, ...) while fewer than 26 buttons exist,
/// else with k; enabled at 40 %, 50 % with radius 28 and opacity 0.72.
TouchButtonSettings nextTouchButton(const std::vector<TouchButtonSettings>& buttons);

/// The stick after the user sets its radius. In D-pad mode the radius is the arm length, which never lets
/// the four direction buttons overlap (see dpadArmLength).
TouchStickSettings withStickRadius(TouchStickSettings stick, double radius);

/// The stick after the user sets its knob radius; in D-pad mode the arm length grows with the buttons.
TouchStickSettings withStickKnobRadius(TouchStickSettings stick, double knobRadius);

/// What a gamepad capture listens for.
enum class GamepadCaptureKind { Button, Axis };

/// The binding the first pad input gives, scanning the pads in slot order: for buttons, a button pressed
/// or past half travel; for axes, an axis past half its range (direction by its sign, threshold 0.25).
/// Nothing when no pad gives one.
std::optional<InputBinding> gamepadCaptureBinding(const std::vector<GamepadState>& pads, GamepadCaptureKind kind);

} // namespace zantu::editor
