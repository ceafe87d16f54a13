/*
 * Covers how an input configuration is filled in: the default actions, the merge of default
 * gamepad and touch bindings into a stored map, and the completion of touch controls. Stored forms
 * are written as JSON, read into the structs, put through one completion step and compared as
 * structs or as JSON again. The merge depends on deviceBindingsVersion: without it default actions
 * and device bindings are added, while at version 1 the stored actions stay as they are. Missing
 * touch controls are supplied in both cases.
 */
#include "engine/input/inputMap.h"

#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// Leaving a key out of the text is how a test makes an older map: with no deviceBindingsVersion,
// the default device bindings still have to be merged in.
InputConfiguration configurationFromJson(const char* text) {
    InputConfiguration configuration;
    readJson(parseJson(text), configuration);
    return configuration;
}

std::vector<std::string> actionNames(const InputConfiguration& configuration) {
    std::vector<std::string> names;
    for (const auto& action : configuration.actions) {
        names.push_back(action.name);
    }
    return names;
}

TEST(DefaultInput, HasTwelveActionsInOrder) {
    // The comparison is ordered, so moving a default action fails here even if the set of names
    // stays the same.
    EXPECT_EQ(actionNames(DEFAULT_INPUT_CONFIGURATION),
              (std::vector<std::string>{"MoveLeft", "MoveRight", "MoveUp", "MoveDown", "Jump", "Attack", "UIUp",
                                        "UIDown", "UILeft", "UIRight", "UISubmit", "UICancel"}));
    EXPECT_EQ(DEFAULT_INPUT_CONFIGURATION.deviceBindingsVersion, 1);
    // Comparing the JSON form pins the written key names and the order of the bindings as well as
    // their values.
    EXPECT_EQ(toJson(DEFAULT_INPUT_CONFIGURATION.actions[0]),
              parseJson(R"({"name": "MoveLeft", "bindings": [
                  {"kind": "key", "code": "KeyA"}, {"kind": "key", "code": "ArrowLeft"},
                  {"kind": "gamepad-axis", "gamepad": 0, "axis": 0, "direction": -1, "threshold": 0.25},
                  {"kind": "touch", "control": "left"}]})"));
    EXPECT_EQ(toJson(*DEFAULT_INPUT_CONFIGURATION.touchControls), parseJson(R"({
        "enabled": true,
        "stick": {"enabled": true, "mode": "analog", "x": 16, "y": 16, "radius": 47, "knobRadius": 20,
                  "deadZone": 12, "regionSplit": 55, "opacity": 0.72},
        "buttons": [
          {"id": "primary", "enabled": true, "label": "A", "x": 9, "y": 13, "radius": 32, "opacity": 0.72},
          {"id": "secondary", "enabled": true, "label": "B", "x": 24, "y": 28, "radius": 27, "opacity": 0.72}]})"));
}

TEST(DeviceBindings, ExistingActionsGainOnlyDeviceBindingsAndMissingActionsAreAppended) {
    const InputConfiguration stored = configurationFromJson(R"({"actions": [
        {"name": "Custom", "bindings": [{"kind": "key", "code": "KeyQ"}]},
        {"name": "Jump", "bindings": [{"kind": "key", "code": "Space"}]}]})");
    const InputConfiguration migrated = withDefaultDeviceBindings(stored);

    EXPECT_EQ(migrated.deviceBindingsVersion, 1);
    // Stored actions keep their places and the defaults they lack follow in default order. Jump is
    // already there, so 2 stored plus 11 added gives 13 actions.
    std::vector<std::string> expectedNames = {"Custom", "Jump"};
    for (const auto& action : DEFAULT_INPUT_CONFIGURATION.actions) {
        if (action.name != "Jump") {
            expectedNames.push_back(action.name);
        }
    }
    EXPECT_EQ(actionNames(migrated), expectedNames);
    // The stored key stays first and the device bindings follow it.
    EXPECT_EQ(migrated.actions[1].bindings,
              (std::vector<InputBinding>{keyBinding("Space"), gamepadButtonBinding(0, 0), touchBinding("primary")}));
    EXPECT_EQ(migrated.touchControls, DEFAULT_TOUCH_CONTROLS);

    InputConfiguration again = migrated;
    // Clearing the version makes the merge run again over a map that already has everything. An
    // equal result shows that no binding is added twice and that the version is set back to 1.
    again.deviceBindingsVersion.reset();
    EXPECT_EQ(withDefaultDeviceBindings(again), migrated);
}

TEST(DeviceBindings, MigratedMapsKeepRemovedBindingsRemoved) {
    const InputConfiguration stored = configurationFromJson(R"({"deviceBindingsVersion": 1,
        "actions": [{"name": "Jump", "bindings": [{"kind": "key", "code": "Space"}]}]})");
    const InputConfiguration result = withDefaultDeviceBindings(stored);
    // With version 1 neither the missing default actions nor the device bindings of Jump are
    // added, so what a user deleted stays deleted.
    ASSERT_EQ(result.actions.size(), 1u);
    EXPECT_EQ(result.actions[0].bindings.size(), 1u);
    // The stored text has no touch controls, and they are filled in even though the version marks
    // the bindings as merged.
    EXPECT_TRUE(result.touchControls.has_value());
}

TEST(DeviceBindings, BindingsDifferingInAnyFieldAreAdded) {
    const InputConfiguration stored = configurationFromJson(R"({"actions": [{"name": "MoveLeft", "bindings": [
        {"kind": "gamepad-axis", "gamepad": 0, "axis": 0, "direction": -1, "threshold": 0.3}]}]})");
    const InputConfiguration result = withDefaultDeviceBindings(stored);
    const auto& bindings = result.actions[0].bindings;
    // Bindings are compared whole: threshold 0.3 differs from the default 0.25, so the default
    // axis is added beside the stored one. With the touch binding that makes 3; the default keys
    // KeyA and ArrowLeft are not added to an action that already exists.
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(bindings[1], gamepadAxisBinding(0, 0, -1, 0.25));
    EXPECT_EQ(bindings[2], touchBinding("left"));
}

Json buttonsOf(const TouchControlsSettings& controls) {
    return toJson(controls)["buttons"];
}

TEST(TouchCompletion, CompletesButtonsFromEveryStoredForm) {
    struct Case {
        const char* stored;
        const char* expectedButtons;
    };
    // Missing fields take fixed fallbacks such as x 40 and radius 28, not the values of the
    // default layout. In a list the position supplies the rest: the second entry without id or
    // label becomes "button_2" with label "B". An empty list stays empty, unlike an absent one.
    const std::vector<Case> cases = {
        // Older documents with fixed fields: only the primary button is present.
        {R"({"primaryButton": {"x": 5}})",
         R"([{"id": "primary", "enabled": true, "label": "A", "x": 5, "y": 50, "radius": 28, "opacity": 0.72}])"},
        {R"({"secondaryButton": {"label": "Go"}, "tertiaryButton": {"enabled": false}})",
         R"([{"id": "secondary", "enabled": true, "label": "Go", "x": 40, "y": 50, "radius": 28, "opacity": 0.72},
             {"id": "tertiary", "enabled": false, "label": "C", "x": 40, "y": 50, "radius": 28, "opacity": 0.72}])"},
        // A list: missing ids and labels come from the position.
        {R"({"buttons": [{"id": "fire"}, {}, {"radius": 10}]})",
         R"([{"id": "fire", "enabled": true, "label": "A", "x": 40, "y": 50, "radius": 28, "opacity": 0.72},
             {"id": "button_2", "enabled": true, "label": "B", "x": 40, "y": 50, "radius": 28, "opacity": 0.72},
             {"id": "button_3", "enabled": true, "label": "C", "x": 40, "y": 50, "radius": 10, "opacity": 0.72}])"},
        {R"({"buttons": []})", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TouchControlsSettings stored;
        readJson(parseJson(c.stored), stored);
        const TouchControlsSettings result = normalizeTouchControls(stored);
        EXPECT_EQ(buttonsOf(result), parseJson(c.expectedButtons));
        // Once a fixed field has become a list entry it is no longer written, so the saved form
        // holds each button once.
        EXPECT_FALSE(toJson(result).contains("primaryButton"));
    }
}

TEST(TouchCompletion, AbsentOrEmptyLayoutsTakeTheDefaults) {
    EXPECT_EQ(normalizeTouchControls(std::nullopt), DEFAULT_TOUCH_CONTROLS);
    TouchControlsSettings stored;
    // A partly stored stick is completed field by field: x 30 is kept while the missing radius
    // becomes 47. Stored values win even where they turn something off, as enabled does here.
    readJson(parseJson(R"({"enabled": false, "stick": {"mode": "dpad", "x": 30}})"), stored);
    const TouchControlsSettings result = normalizeTouchControls(stored);
    EXPECT_FALSE(result.enabled);
    EXPECT_EQ(result.stick.mode, "dpad");
    EXPECT_EQ(result.stick.x, 30);
    EXPECT_EQ(result.stick.radius, 47);
    // The text names no buttons in either form, and that brings in the default ones; an explicit
    // empty list would not.
    EXPECT_EQ(result.buttons, DEFAULT_TOUCH_CONTROLS.buttons);
}

} // namespace
} // namespace zantu
