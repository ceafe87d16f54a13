/*
 * Builds the default actions and touch controls and brings stored input settings up to the form
 * they have. normalizeTouchControls() turns stored touch controls, including those with fixed
 * button fields, into one list of buttons with ids and labels. withDefaultDeviceBindings() runs
 * that first, then merges the default gamepad and touch bindings into configurations not yet
 * marked with version 1. Both work on copies and return the result.
 */
#include "engine/input/inputMap.h"

#include "shared/utils/json.h"

#include <algorithm>
#include <array>

namespace zantu {

namespace {

TouchButtonSettings makeButton(std::string id, std::string label, double x, double y, double radius) {
    TouchButtonSettings button;
    button.id = std::move(id);
    button.label = std::move(label);
    button.x = x;
    button.y = y;
    button.radius = radius;
    button.opacity = 0.72;
    return button;
}

TouchControlsSettings makeDefaultTouchControls() {
    TouchControlsSettings controls;
    controls.enabled = true;
    controls.stick = TouchStickSettings{}; // the stick's field defaults are the default layout's
    controls.buttons = std::vector<TouchButtonSettings>{makeButton("primary", "A", 9, 13, 32),
                                                        makeButton("secondary", "B", 24, 28, 27)};
    return controls;
}

InputActionDefinition action(std::string name, std::vector<InputBinding> bindings) {
    InputActionDefinition definition;
    definition.name = std::move(name);
    definition.bindings = std::move(bindings);
    return definition;
}

InputConfiguration makeDefaultInputConfiguration() {
    InputConfiguration configuration;
    // The mark that tells withDefaultDeviceBindings there is nothing left to merge.
    configuration.deviceBindingsVersion = 1;
    configuration.touchControls = makeDefaultTouchControls();
    // One input may serve two actions: Space is in Jump and UISubmit, ArrowUp in MoveUp and UIUp.
    // Actions missing from a stored configuration are appended in this order.
    configuration.actions = {
        action("MoveLeft", {keyBinding("KeyA"), keyBinding("ArrowLeft"), gamepadAxisBinding(0, 0, -1, 0.25),
                            touchBinding("left")}),
        action("MoveRight", {keyBinding("KeyD"), keyBinding("ArrowRight"), gamepadAxisBinding(0, 0, 1, 0.25),
                             touchBinding("right")}),
        action("MoveUp", {keyBinding("KeyW"), keyBinding("ArrowUp"), gamepadAxisBinding(0, 1, -1, 0.25),
                          touchBinding("up")}),
        action("MoveDown", {keyBinding("KeyS"), keyBinding("ArrowDown"), gamepadAxisBinding(0, 1, 1, 0.25),
                            touchBinding("down")}),
        action("Jump", {keyBinding("Space"), gamepadButtonBinding(0, 0), touchBinding("primary")}),
        action("Attack", {mouseBinding(0), gamepadButtonBinding(0, 2), touchBinding("secondary")}),
        action("UIUp", {keyBinding("ArrowUp"), gamepadAxisBinding(0, 1, -1, 0.5)}),
        action("UIDown", {keyBinding("ArrowDown"), gamepadAxisBinding(0, 1, 1, 0.5)}),
        action("UILeft", {keyBinding("ArrowLeft"), gamepadAxisBinding(0, 0, -1, 0.5)}),
        action("UIRight", {keyBinding("ArrowRight"), gamepadAxisBinding(0, 0, 1, 0.5)}),
        action("UISubmit", {keyBinding("Enter"), keyBinding("Space"), gamepadButtonBinding(0, 0)}),
        action("UICancel", {keyBinding("Escape"), gamepadButtonBinding(0, 1)}),
    };
    return configuration;
}

/// The letter with code 65 + index ("A", "B", ...), as UTF-8.
std::string buttonLetter(std::size_t index) {
    const auto code = static_cast<std::uint32_t>(65 + index);
    std::string text;
    // Codes up to 127, which means indexes up to 62, take one byte. Index 63 gives code 128 and
    // the bytes C2 80; index 1983 gives code 2048 and the three bytes E0 A0 80.
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (code >> 6)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xE0 | ((code >> 12) & 0x0F)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return text;
}

// Decides which default bindings are merged into an action that already exists. Bindings of other
// kinds are passed over there, so a changed keyboard layout is left alone.
bool isDeviceBinding(const InputBinding& binding) {
    return binding.kind.starts_with("gamepad") || binding.kind == "touch";
}

} // namespace

// normalizeTouchControls reads the button list of this value without testing it, so the defaults
// must always have one.
const TouchControlsSettings DEFAULT_TOUCH_CONTROLS = makeDefaultTouchControls();
const InputConfiguration DEFAULT_INPUT_CONFIGURATION = makeDefaultInputConfiguration();

TouchControlsSettings normalizeTouchControls(const std::optional<TouchControlsSettings>& stored) {
    if (!stored) {
        return DEFAULT_TOUCH_CONTROLS;
    }
    TouchControlsSettings controls = *stored;
    std::vector<TouchButtonSettings> buttons;
    // A stored list is kept even when it is empty, so a layout without buttons stays that way.
    // Only gaps are filled: a third button with neither id nor label becomes "button_3" with the
    // label "C".
    if (stored->buttons) {
        buttons = *stored->buttons;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].id.empty()) {
                buttons[i].id = "button_" + std::to_string(i + 1);
            }
            if (buttons[i].label.empty()) {
                buttons[i].label = buttonLetter(i);
            }
        }
    } else {
        // Older documents kept up to three buttons in fixed fields; they become buttons of the list.
        static constexpr std::array<std::array<const char*, 3>, 3> kLegacy = {{
            {"primaryButton", "primary", "A"},
            {"secondaryButton", "secondary", "B"},
            {"tertiaryButton", "tertiary", "C"},
        }};
        for (const auto& [key, id, label] : kLegacy) {
            // Looked up in `stored` while the key is erased from the copy, so the erase cannot
            // disturb the value being read.
            const Json* legacy = stored->unknownKeys.find(key);
            if (legacy != nullptr && legacy->is_object()) {
                TouchButtonSettings button;
                readJson(*legacy, button);
                // Set after reading, so the fixed id wins over any id in the JSON. The label is
                // only filled in when the JSON gave none.
                button.id = id;
                if (button.label.empty()) {
                    button.label = label;
                }
                buttons.push_back(std::move(button));
            }
            // Erased whether or not it held a usable button, so the result does not carry the same
            // button in two forms.
            controls.unknownKeys.erase(key);
        }
        // The default buttons step in only when none of the fixed fields gave one; a single old
        // button is enough to keep them out.
        if (buttons.empty()) {
            buttons = *DEFAULT_TOUCH_CONTROLS.buttons;
        }
    }
    controls.buttons = std::move(buttons);
    return controls;
}

InputConfiguration withDefaultDeviceBindings(const InputConfiguration& configuration) {
    InputConfiguration result = configuration;
    result.touchControls = normalizeTouchControls(configuration.touchControls);
    // Touch controls are normalized even for a marked configuration, but its bindings are not
    // merged again. A device binding the user has removed since then therefore stays removed.
    if (configuration.deviceBindingsVersion == 1) {
        return result;
    }
    for (const auto& defaultAction : DEFAULT_INPUT_CONFIGURATION.actions) {
        auto existing = std::find_if(result.actions.begin(), result.actions.end(),
                                     [&](const InputActionDefinition& a) { return a.name == defaultAction.name; });
        if (existing == result.actions.end()) {
            // A missing action is added whole, with its keyboard and mouse bindings. The append
            // may invalidate `existing`, which is not used again in this pass.
            result.actions.push_back(defaultAction);
            continue;
        }
        // A stored Jump bound only to KeyJ gains the default gamepad button and the "primary"
        // touch binding, but not Space. Bindings it already holds are not added twice.
        for (const auto& binding : defaultAction.bindings) {
            if (!isDeviceBinding(binding)) {
                continue;
            }
            const auto& held = existing->bindings;
            if (std::find(held.begin(), held.end(), binding) == held.end()) {
                existing->bindings.push_back(binding);
            }
        }
    }
    // Marks the merge as done, so passing the result in again returns at the version test above.
    result.deviceBindingsVersion = 1;
    return result;
}

} // namespace zantu
