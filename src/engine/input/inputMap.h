#pragma once

#include "shared/types/input.h"

#include <optional>

namespace zantu {

/// The touch layout of a new project: an analog stick at the lower left and two buttons, "A"
/// (`primary`) and "B" (`secondary`), at the lower right.
extern const TouchControlsSettings DEFAULT_TOUCH_CONTROLS;

/// The input map of a new project: twelve actions (movement, jump, attack and menu navigation) bound to
/// keyboard, mouse, the first gamepad and the touch controls.
extern const InputConfiguration DEFAULT_INPUT_CONFIGURATION;

/// Completes a stored touch layout: the default when absent; every button with an id ("button_" and
/// its position from 1) and a label (a letter from "A"); older documents' fixed `primaryButton`,
/// `secondaryButton` and `tertiaryButton` turned into buttons. Never fails.
TouchControlsSettings normalizeTouchControls(const std::optional<TouchControlsSettings>& stored);

/// Brings an input map up to the current device bindings: missing default actions are appended, and the
/// default gamepad and touch bindings are added to existing default actions, once (the map is then marked
/// `deviceBindingsVersion` 1, so bindings the author removes later stay removed). Never fails.
InputConfiguration withDefaultDeviceBindings(const InputConfiguration& configuration);

} // namespace zantu
