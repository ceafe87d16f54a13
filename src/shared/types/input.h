#pragma once

#include "shared/types/record.h"

#include <optional>
#include <string>
#include <vector>

namespace zantu {

/// One way to trigger an action. The `kind` says which further keys matter:
/// `key` (code), `mouse` (button), `gamepad-button` (gamepad, button),
/// `gamepad-axis` (gamepad, axis, direction, threshold) and `touch` (control).
struct InputBinding : RecordBase {
    std::string kind = "key";
    std::string code;
    int button = 0;
    int gamepad = 0;
    int axis = 0;
    int direction = 1;
    double threshold = 0.25;
    std::string control = "primary";

    /// Equal in every field the kind uses (and in the keys this program does not know).
    friend bool operator==(const InputBinding& a, const InputBinding& b);
};
void readJson(const Json& json, InputBinding& binding);
Json toJson(const InputBinding& binding);

InputBinding keyBinding(std::string code);
InputBinding mouseBinding(int button);
InputBinding gamepadButtonBinding(int gamepad, int button);
InputBinding gamepadAxisBinding(int gamepad, int axis, int direction, double threshold);
InputBinding touchBinding(std::string control);

/// A named action and the bindings that trigger it, in order.
struct InputActionDefinition : RecordBase {
    std::string name;
    std::vector<InputBinding> bindings;
    friend bool operator==(const InputActionDefinition&, const InputActionDefinition&) = default;
};
ZANTU_DECLARE_RECORD(InputActionDefinition);

/// The on-screen stick; defaults are the stick of the default touch layout.
struct TouchStickSettings : RecordBase {
    bool enabled = true;
    /// "analog" (a floating stick with a continuous value) or "dpad" (four direction buttons).
    std::string mode = "analog";
    /// Position from the left and bottom edges, in percent of the viewport.
    double x = 16;
    double y = 16;
    double radius = 47;
    double knobRadius = 20;
    double deadZone = 12;
    double regionSplit = 55;
    double opacity = 0.72;
    friend bool operator==(const TouchStickSettings&, const TouchStickSettings&) = default;
};
ZANTU_DECLARE_RECORD(TouchStickSettings);

/// One on-screen button; the defaults are the fallbacks of a stored button that lacks a value.
struct TouchButtonSettings : RecordBase {
    /// Stable id used as the `control` of touch bindings.
    std::string id;
    bool enabled = true;
    std::string label;
    /// Position from the right and bottom edges, in percent of the viewport.
    double x = 40;
    double y = 50;
    double radius = 28;
    double opacity = 0.72;
    friend bool operator==(const TouchButtonSettings&, const TouchButtonSettings&) = default;
};
ZANTU_DECLARE_RECORD(TouchButtonSettings);

/// The on-screen controls for touch devices.
struct TouchControlsSettings : RecordBase {
    bool enabled = true;
    TouchStickSettings stick;
    /// Absent in older documents, which stored `primaryButton`, `secondaryButton` and `tertiaryButton`.
    std::optional<std::vector<TouchButtonSettings>> buttons;
    friend bool operator==(const TouchControlsSettings&, const TouchControlsSettings&) = default;
};
ZANTU_DECLARE_RECORD(TouchControlsSettings);

/// The input map: named actions and the touch layout.
struct InputConfiguration : RecordBase {
    /// Once 1, default device bindings the author removed are not added again.
    std::optional<int> deviceBindingsVersion;
    std::vector<InputActionDefinition> actions;
    std::optional<TouchControlsSettings> touchControls;
    friend bool operator==(const InputConfiguration&, const InputConfiguration&) = default;
};
ZANTU_DECLARE_RECORD(InputConfiguration);

} // namespace zantu
