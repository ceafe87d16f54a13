/*
 * Reads, writes, compares and builds input bindings, whose meaningful fields depend on their kind,
 * and lists the fields of the other input records. Five small predicates decide which fields a
 * kind uses, and reading, writing and equality all consult them, so the three agree on what
 * belongs to a binding. Keys outside that set travel in unknownKeys: reading collects them,
 * writing puts them back and equality compares them. The factories fill in one kind each.
 */
#include "shared/types/input.h"

#include "shared/types/record_io.h"

namespace zantu {

namespace {

// These predicates are the one mapping from kind to fields, and a new kind must be added here
// first. They can overlap: "gamepad-button" uses both button and gamepad. A kind that matches none
// is still accepted, and its other keys are all treated as unknown.
bool usesCode(const std::string& kind) { return kind == "key"; }
bool usesButton(const std::string& kind) { return kind == "mouse" || kind == "gamepad-button"; }
bool usesGamepad(const std::string& kind) { return kind == "gamepad-button" || kind == "gamepad-axis"; }
bool usesAxis(const std::string& kind) { return kind == "gamepad-axis"; }
bool usesControl(const std::string& kind) { return kind == "touch"; }

// A missing key leaves the field at its present value, normally the default. A value the codec
// rejects is recorded under the same key among the unknown keys.
template <class T>
void readKey(const Json& json, const char* key, T& value, UnknownKeys& unknown) {
    const auto found = json.find(key);
    if (found != json.end() && !detail::Codec<T>::read(*found, value)) {
        unknown.set(key, *found);
    }
}

} // namespace

// A binding's keys depend on its kind, so it is read and written by hand rather than from a field list.
// Keys that do not belong to the kind are kept untouched like any other unknown key.
void readJson(const Json& json, InputBinding& binding) {
    // Anything but an object leaves the binding as it was.
    if (!json.is_object()) {
        return;
    }
    // The kind has to be settled before any other key is looked at, since it decides which keys
    // are known. If it is missing or not a string, the binding keeps its current kind, which is
    // "key" for a new one.
    if (const auto kind = json.find("kind"); kind != json.end() && kind->is_string()) {
        binding.kind = kind->get<std::string>();
    }
    const std::string& kind = binding.kind;
    Json unknown = Json::object();
    // With kind "mouse", a stored button is used, but a stored code goes to the unknown keys,
    // although "code" would be a known key for kind "key".
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const bool used = key == "kind" || (key == "code" && usesCode(kind)) || (key == "button" && usesButton(kind)) ||
                          (key == "gamepad" && usesGamepad(kind)) ||
                          ((key == "axis" || key == "direction" || key == "threshold") && usesAxis(kind)) ||
                          (key == "control" && usesControl(kind));
        if (!used) {
            unknown[key] = it.value();
        }
    }
    // UnknownKeys copies its whole object on a change, so the leftovers are gathered first and
    // merged in one step instead of being set one by one.
    binding.unknownKeys.merge(std::move(unknown));
    if (usesCode(kind)) {
        readKey(json, "code", binding.code, binding.unknownKeys);
    }
    if (usesButton(kind)) {
        readKey(json, "button", binding.button, binding.unknownKeys);
    }
    if (usesGamepad(kind)) {
        readKey(json, "gamepad", binding.gamepad, binding.unknownKeys);
    }
    if (usesAxis(kind)) {
        readKey(json, "axis", binding.axis, binding.unknownKeys);
        readKey(json, "direction", binding.direction, binding.unknownKeys);
        readKey(json, "threshold", binding.threshold, binding.unknownKeys);
    }
    if (usesControl(kind)) {
        readKey(json, "control", binding.control, binding.unknownKeys);
    }
}

Json toJson(const InputBinding& binding) {
    Json object = Json::object();
    // Unknown keys go in first, so that a name present in both places ends with the field's value
    // and not the leftover one.
    binding.unknownKeys.writeInto(object);
    const std::string& kind = binding.kind;
    object["kind"] = kind;
    if (usesCode(kind)) {
        object["code"] = binding.code;
    }
    if (usesGamepad(kind)) {
        object["gamepad"] = binding.gamepad;
    }
    if (usesButton(kind)) {
        object["button"] = binding.button;
    }
    if (usesAxis(kind)) {
        object["axis"] = binding.axis;
        object["direction"] = binding.direction;
        // Whole thresholds are written as integers, so 1.0 becomes 1, while 0.25 stays a fraction.
        // A threshold that is not finite becomes null.
        object["threshold"] = detail::numberToJson(binding.threshold);
    }
    if (usesControl(kind)) {
        object["control"] = binding.control;
    }
    return object;
}

bool operator==(const InputBinding& a, const InputBinding& b) {
    // Once the kinds are known to match, the kind of one side is enough to choose the fields
    // below.
    if (a.kind != b.kind || !(a.unknownKeys == b.unknownKeys)) {
        return false;
    }
    const std::string& kind = a.kind;
    // Each clause passes when the kind does not use the field or the values match. Two "key"
    // bindings with the same code are therefore equal even if their button numbers differ.
    // Thresholds are compared exactly, without a tolerance.
    return (!usesCode(kind) || a.code == b.code) && (!usesButton(kind) || a.button == b.button) &&
           (!usesGamepad(kind) || a.gamepad == b.gamepad) &&
           (!usesAxis(kind) || (a.axis == b.axis && a.direction == b.direction && a.threshold == b.threshold)) &&
           (!usesControl(kind) || a.control == b.control);
}

// Like the factories after it, this sets the kind and the fields that kind uses, and leaves the
// rest at their defaults. Arguments are stored as given, with no range check.
InputBinding keyBinding(std::string code) {
    InputBinding binding;
    binding.kind = "key";
    binding.code = std::move(code);
    return binding;
}

InputBinding mouseBinding(int button) {
    InputBinding binding;
    binding.kind = "mouse";
    binding.button = button;
    return binding;
}

InputBinding gamepadButtonBinding(int gamepad, int button) {
    InputBinding binding;
    binding.kind = "gamepad-button";
    binding.gamepad = gamepad;
    binding.button = button;
    return binding;
}

InputBinding gamepadAxisBinding(int gamepad, int axis, int direction, double threshold) {
    InputBinding binding;
    binding.kind = "gamepad-axis";
    binding.gamepad = gamepad;
    binding.axis = axis;
    binding.direction = direction;
    binding.threshold = threshold;
    return binding;
}

InputBinding touchBinding(std::string control) {
    InputBinding binding;
    binding.kind = "touch";
    binding.control = std::move(control);
    return binding;
}

// The records from here on have a fixed set of fields, so plain lists are enough. Touch buttons,
// touch controls and the device bindings version are optional members, which keeps an absent value
// distinct from an empty list or a zero.
ZANTU_DEFINE_RECORD(InputActionDefinition, "InputActionDefinition",
                    field("name", &InputActionDefinition::name),
                    field("bindings", &InputActionDefinition::bindings))

ZANTU_DEFINE_RECORD(TouchStickSettings, "TouchStickSettings",
                    field("enabled", &TouchStickSettings::enabled),
                    field("mode", &TouchStickSettings::mode, {.options = {"analog", "dpad"}}),
                    field("x", &TouchStickSettings::x),
                    field("y", &TouchStickSettings::y),
                    field("radius", &TouchStickSettings::radius),
                    field("knobRadius", &TouchStickSettings::knobRadius),
                    field("deadZone", &TouchStickSettings::deadZone),
                    field("regionSplit", &TouchStickSettings::regionSplit),
                    field("opacity", &TouchStickSettings::opacity, {.min = 0, .max = 1}))

ZANTU_DEFINE_RECORD(TouchButtonSettings, "TouchButtonSettings",
                    field("id", &TouchButtonSettings::id),
                    field("enabled", &TouchButtonSettings::enabled),
                    field("label", &TouchButtonSettings::label),
                    field("x", &TouchButtonSettings::x),
                    field("y", &TouchButtonSettings::y),
                    field("radius", &TouchButtonSettings::radius),
                    field("opacity", &TouchButtonSettings::opacity, {.min = 0, .max = 1}))

ZANTU_DEFINE_RECORD(TouchControlsSettings, "TouchControlsSettings",
                    field("enabled", &TouchControlsSettings::enabled),
                    field("stick", &TouchControlsSettings::stick),
                    field("buttons", &TouchControlsSettings::buttons))

ZANTU_DEFINE_RECORD(InputConfiguration, "InputConfiguration",
                    field("deviceBindingsVersion", &InputConfiguration::deviceBindingsVersion),
                    field("actions", &InputConfiguration::actions),
                    field("touchControls", &InputConfiguration::touchControls))

} // namespace zantu
