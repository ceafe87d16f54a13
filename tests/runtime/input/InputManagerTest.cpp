/*
 * Feeds an InputManager made-up key, pointer, touch and pad input and checks what comes back
 * through named actions, axes and raw device queries. Key and pointer events change the held state
 * as they arrive, while gamepads are sampled only by beginFrame, so a pad change needs a new frame
 * before it can be read. Just-pressed and just-released answers end with endFrame. Tests that
 * check edges therefore send their events first and read inside frame(), while some that check
 * only held values read straight after the event.
 */
#include "runtime/input/InputManager.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

using test::FakeGamepads;
using test::FakeTarget;

/// An input manager over the default input map with a fake first gamepad.
class InputManagerTest : public ::testing::Test {
protected:
    // Declared before the manager because members are initialised in order and the manager's
    // constructor receives this pointer. It is shared so a test can change pads the manager
    // already polls. With no slots at the start, no pad is connected until a test calls pad().
    std::shared_ptr<FakeGamepads> gamepads = std::make_shared<FakeGamepads>();
    InputManager input{DEFAULT_INPUT_CONFIGURATION, gamepads};

    /// One frame as the runtime runs it: poll, read, clear edges.
    template <class Read> void frame(Read read) {
        // Polling comes first so that pad changes made before frame() are visible to the reads.
        // Edges end with endFrame, so a second frame() without new input sees none.
        input.beginFrame();
        read();
        input.endFrame();
    }
};

// The axis key carries pad, axis and direction but not the threshold: neither 0.25 nor 0.5 appears
// in the expected text. Two bindings that differ only in threshold therefore share one key.
TEST(InputBindingKeyTest, KeysKeepTheirDocumentedForm) {
    EXPECT_EQ(inputBindingKey(keyBinding("KeyA")), "key:KeyA");
    EXPECT_EQ(inputBindingKey(mouseBinding(2)), "mouse:2");
    EXPECT_EQ(inputBindingKey(gamepadButtonBinding(1, 3)), "gamepad:1:button:3");
    EXPECT_EQ(inputBindingKey(gamepadAxisBinding(0, 0, 1, 0.25)), "gamepad:0:axis:0:1");
    EXPECT_EQ(inputBindingKey(gamepadAxisBinding(0, 1, -1, 0.5)), "gamepad:0:axis:1:-1");
    EXPECT_EQ(inputBindingKey(touchBinding("primary")), "touch:primary");
}

TEST_F(InputManagerTest, HeldKeyIsJustPressedInExactlyOneFrameDespiteRepeats) {
    input.keyDown("ArrowRight");
    std::vector<bool> justPressed;
    for (int i = 0; i < 4; ++i) {
        frame([&] {
            EXPECT_TRUE(input.isPressed("MoveRight"));
            justPressed.push_back(input.isJustPressed("MoveRight"));
        });
        input.keyDown("ArrowRight"); // the platform's key repeat
    }
    // Frames 2 to 4 each follow a repeated keyDown. If every keyDown recorded an edge, all four
    // entries would be true.
    EXPECT_EQ(justPressed, (std::vector<bool>{true, false, false, false}));
    input.keyUp("ArrowRight");
    frame([&] {
        EXPECT_FALSE(input.isPressed("MoveRight"));
        EXPECT_TRUE(input.isJustReleased("MoveRight"));
    });
    frame([&] { EXPECT_FALSE(input.isJustReleased("MoveRight")); });
}

TEST_F(InputManagerTest, PressAndReleaseBetweenFramesShowsBothEdges) {
    input.keyDown("Space");
    input.keyUp("Space");
    // The key is up both before and after this tap, so comparing the held state of two frames
    // would miss it. The edges have to be recorded when the events arrive.
    frame([&] {
        EXPECT_TRUE(input.isJustPressed("Jump"));
        EXPECT_TRUE(input.isJustReleased("Jump"));
        EXPECT_FALSE(input.isPressed("Jump"));
        // Space is bound to UISubmit as well.
        EXPECT_TRUE(input.isJustPressed("UISubmit"));
    });
}

TEST_F(InputManagerTest, ReleasingAKeyThatWasNotHeldLeavesNoEdge) {
    // KeyD is bound to MoveRight but was never pressed, so keyUp must check the held state before
    // it records a release.
    input.keyUp("KeyD");
    frame([&] { EXPECT_FALSE(input.isJustReleased("MoveRight")); });
}

TEST_F(InputManagerTest, KeysThatScrollThePageAreSuppressed) {
    for (const char* code : {"Space", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"}) {
        EXPECT_TRUE(input.keyDown(code)) << code;
    }
    // KeyA moves the player and still returns false, so the result depends on the key itself and
    // not on whether an action uses it.
    for (const char* code : {"KeyA", "Enter", "Escape"}) {
        EXPECT_FALSE(input.keyDown(code)) << code;
    }
}

TEST_F(InputManagerTest, AxesCombineOpposingActions) {
    struct Case {
        std::vector<const char*> keys;
        double horizontal;
        double vertical;
    };
    // Horizontal is right minus left and Vertical is down minus up. A and D together give 1 - 1 =
    // 0, and W alone gives 0 - 1 = -1.
    const Case cases[] = {
        {{}, 0, 0},
        {{"KeyD"}, 1, 0},
        {{"ArrowLeft"}, -1, 0},
        {{"KeyA", "KeyD"}, 0, 0},
        {{"KeyW"}, 0, -1},
        {{"KeyS", "ArrowRight"}, 1, 1},
    };
    for (const Case& c : cases) {
        // Resets the manager that all rows share. Without it, KeyD from the second row would still
        // be held in the third and cancel ArrowLeft, giving 0 instead of -1.
        input.focusLost();
        for (const char* key : c.keys) {
            input.keyDown(key);
        }
        EXPECT_EQ(input.getAxis("Horizontal"), c.horizontal) << c.keys.size();
        EXPECT_EQ(input.getAxis("Vertical"), c.vertical) << c.keys.size();
    }
}

TEST(InputManagerAxisTest, HorizontalCombinesMoveActionsEvenWhenTheProjectDefinesIt) {
    InputConfiguration configuration = DEFAULT_INPUT_CONFIGURATION;
    InputActionDefinition horizontal;
    horizontal.name = "Horizontal";
    horizontal.bindings = {keyBinding("KeyH")};
    configuration.actions.push_back(horizontal);
    InputManager input(configuration);
    input.keyDown("KeyH");
    EXPECT_TRUE(input.isPressed("Horizontal"));
    // The project's own Horizontal action answers isPressed, but the axis of that name is still
    // built from the move actions. KeyH leaves it at 0, and only KeyD below brings it to 1.
    EXPECT_EQ(input.getAxis("Horizontal"), 0);
    input.keyDown("KeyD");
    EXPECT_EQ(input.getAxis("Horizontal"), 1);
}

TEST_F(InputManagerTest, UndefinedActionsAreNeverPressed) {
    input.keyDown("KeyA");
    EXPECT_FALSE(input.isPressed("Fly"));
    EXPECT_FALSE(input.isJustPressed("Fly"));
    EXPECT_EQ(input.getAxis("Fly"), 0);
    // The two-name form subtracts the first action from the second. An undefined action counts as
    // 0, so this is 1 - 0 = 1.
    EXPECT_EQ(input.getAxis("Fly", "MoveLeft"), 1);
}

// The default map binds stick 0's right direction to MoveRight (threshold 0.25) and UIRight (threshold
// 0.5) under one binding key; each action must be held exactly when its own value is above 0.
TEST_F(InputManagerTest, SharedAxisBindingIsHeldPerThreshold) {
    struct Case {
        double axis;
        double moveRight;
        double uiRight;
    };
    // The rows run in order and each edge depends on the row before. At 0.3 the axis passes 0.25
    // but not 0.5, so only MoveRight is held, and its value stays 0.3 instead of being rescaled
    // from the threshold. Going from 0.6 back to 0.3 releases UIRight alone, and -0.6 then
    // releases MoveRight.
    const Case cases[] = {
        {0.2, 0, 0}, {0.3, 0.3, 0}, {0.6, 0.6, 0.6}, {0.3, 0.3, 0}, {-0.6, 0, 0},
    };
    GamepadState& pad = gamepads->pad(0);
    bool uiWasPressed = false;
    bool moveWasPressed = false;
    for (const Case& c : cases) {
        pad.axes[0] = c.axis;
        frame([&] {
            EXPECT_DOUBLE_EQ(input.getAxis("MoveRight"), c.moveRight) << c.axis;
            EXPECT_DOUBLE_EQ(input.getAxis("UIRight"), c.uiRight) << c.axis;
            EXPECT_EQ(input.isPressed("MoveRight"), c.moveRight > 0) << c.axis;
            EXPECT_EQ(input.isPressed("UIRight"), c.uiRight > 0) << c.axis;
            EXPECT_EQ(input.isJustPressed("UIRight"), c.uiRight > 0 && !uiWasPressed) << c.axis;
            EXPECT_EQ(input.isJustReleased("UIRight"), c.uiRight == 0 && uiWasPressed) << c.axis;
            EXPECT_EQ(input.isJustPressed("MoveRight"), c.moveRight > 0 && !moveWasPressed) << c.axis;
            // Updated after the checks, so the expectations above compare this row with the
            // previous one.
            uiWasPressed = c.uiRight > 0;
            moveWasPressed = c.moveRight > 0;
        });
    }
    // The last polled value, -0.6, stays readable after endFrame. MoveLeft reports it as a
    // positive 0.6, and Horizontal becomes 0 - 0.6 = -0.6.
    EXPECT_DOUBLE_EQ(input.getAxis("MoveLeft"), 0.6);
    EXPECT_DOUBLE_EQ(input.getAxis("Horizontal"), -0.6);
}

TEST_F(InputManagerTest, GamepadButtonsFollowTheStandardLayout) {
    GamepadState& pad = gamepads->pad(0);
    pad.buttons[0] = {true, 1};
    frame([&] {
        EXPECT_TRUE(input.gamepadConnected(0));
        EXPECT_FALSE(input.gamepadConnected(1));
        EXPECT_TRUE(input.isPressed("Jump"));
        EXPECT_TRUE(input.isJustPressed("UISubmit"));
        EXPECT_TRUE(input.getGamepadButton(0, 0));
        EXPECT_TRUE(input.getGamepadButtonDown(0, 0));
        EXPECT_FALSE(input.isPressed("Attack"));
    });
    // Nothing changed on the pad, so the button stays held while its down edge is gone.
    frame([&] {
        EXPECT_TRUE(input.isPressed("Jump"));
        EXPECT_FALSE(input.getGamepadButtonDown(0, 0));
    });
    // One poll sees button 0 go up and buttons 1 and 9 go down, so releases and presses must be
    // handled in the same frame.
    pad.buttons[0] = {};
    pad.buttons[1] = {true, 1};
    pad.buttons[9] = {true, 1}; // start: bound by no action, so it has no edges
    frame([&] {
        EXPECT_TRUE(input.getGamepadButtonUp(0, 0));
        EXPECT_TRUE(input.isJustReleased("Jump"));
        EXPECT_TRUE(input.isPressed("UICancel"));
        EXPECT_TRUE(input.getGamepadButton(0, 9));
        EXPECT_FALSE(input.getGamepadButtonDown(0, 9));
    });
}

TEST_F(InputManagerTest, GamepadButtonValuesAreAnalog) {
    struct Case {
        GamepadButtonState button;
        double value;
    };
    // A pressed button reads as 1 whatever its value, so {true, 0.6} gives 1. An unpressed one
    // passes its value on, so 0.4 gives 0.4 and already holds the action.
    const Case cases[] = {
        {{false, 0}, 0},
        {{false, 0.4}, 0.4},
        {{true, 0.6}, 1},
        {{true, 1}, 1},
    };
    GamepadState& pad = gamepads->pad(0);
    for (const Case& c : cases) {
        pad.buttons[2] = c.button; // Attack
        frame([&] {
            EXPECT_DOUBLE_EQ(input.getAxis("Attack"), c.value);
            EXPECT_EQ(input.isPressed("Attack"), c.value > 0);
        });
    }
}

TEST_F(InputManagerTest, AbsentGamepadsReadAsDisconnectedAndZero) {
    // No reference from pad(0) is kept in this test, because slots.clear() below would leave it
    // dangling.
    gamepads->pad(0).axes[0] = 1;
    gamepads->pad(0).buttons[0] = {true, 1};
    frame([&] { EXPECT_TRUE(input.isPressed("Jump")); });
    gamepads->slots.clear(); // unplugged
    frame([&] {
        EXPECT_FALSE(input.gamepadConnected(0));
        EXPECT_EQ(input.getGamepadAxis(0, 0), 0);
        EXPECT_FALSE(input.getGamepadButton(0, 0));
        // Jump was held in the previous frame, so a pad that vanishes must still produce the
        // release edge.
        EXPECT_TRUE(input.isJustReleased("Jump"));
        EXPECT_EQ(input.getAxis("Horizontal"), 0);
    });
    // A negative slot and an axis number past the end read as 0 instead of being used as an index.
    EXPECT_EQ(input.getGamepadAxis(-1, 0), 0);
    EXPECT_EQ(input.getGamepadAxis(0, 99), 0);

    // A manager built without a gamepad source must still get through beginFrame, with every pad
    // query answering as disconnected.
    InputManager withoutSource(DEFAULT_INPUT_CONFIGURATION);
    withoutSource.beginFrame();
    EXPECT_FALSE(withoutSource.gamepadConnected(0));
}

TEST_F(InputManagerTest, RawGamepadAxesHaveNoDeadZone) {
    // The value lies below the thresholds of the default stick actions and still comes back
    // unchanged, since thresholds apply to action bindings and not to raw reads. Asking for pad(1)
    // also creates slot 0, which stays disconnected.
    gamepads->pad(1).axes[3] = -0.05;
    frame([&] { EXPECT_DOUBLE_EQ(input.getGamepadAxis(1, 3), -0.05); });
}

TEST_F(InputManagerTest, FocusLossReleasesEverything) {
    FakeTarget target;
    input.attach(target);
    input.keyDown("KeyD");
    input.pointerDown(test::mouseAt(10, 10, 0));
    input.pointerDown(test::touchAt(20, 300, 7)); // grabs the stick
    input.pointerMove(test::touchAt(80, 300, 7));
    gamepads->pad(0).buttons[0] = {true, 1};
    // Called directly instead of through frame(), so the frame is still open when focus is lost.
    // The poll is needed for Jump, which comes from the pad, and the press edges have not been
    // cleared yet.
    input.beginFrame();
    ASSERT_TRUE(input.isPressed("MoveRight"));
    ASSERT_TRUE(input.isPressed("Attack"));
    ASSERT_TRUE(input.isPressed("Jump"));
    ASSERT_GT(input.touchStick().x, 0);

    // Focus loss drops held actions and pending press edges without creating release edges. Code
    // that waits for isJustReleased gets no signal from it.
    input.focusLost();
    for (const char* action : {"MoveRight", "Attack", "Jump"}) {
        EXPECT_FALSE(input.isPressed(action)) << action;
        EXPECT_FALSE(input.isJustPressed(action)) << action;
        EXPECT_FALSE(input.isJustReleased(action)) << action;
    }
    EXPECT_TRUE(input.touches().empty());
    EXPECT_EQ(input.touchStick().x, 0);
    EXPECT_FALSE(input.touchControl("right"));
    input.endFrame();
    // A pad button still held is pressed again by the next poll.
    frame([&] { EXPECT_TRUE(input.isJustPressed("Jump")); });
    input.detach(); // before the target goes away
}

TEST_F(InputManagerTest, MouseButtonsPressActions) {
    EXPECT_FALSE(input.pointerDown(test::mouseAt(5, 6, 0)));
    frame([&] {
        EXPECT_TRUE(input.mouseButton(0));
        EXPECT_TRUE(input.mouseButtonDown(0));
        EXPECT_TRUE(input.isJustPressed("Attack"));
        EXPECT_FALSE(input.mouseButton(2));
    });
    // The release happens far from the press at (5, 6), so it must be matched by button and not by
    // position.
    input.pointerUp(test::mouseAt(500, 500, 0));
    frame([&] {
        EXPECT_FALSE(input.mouseButton(0));
        EXPECT_TRUE(input.mouseButtonUp(0));
    });
}

TEST(InputPointerTest, PositionsAreScaledIntoTheLogicalViewport) {
    struct Case {
        SurfaceRect surface;
        std::optional<Vector2> viewport;
        Vector2 client;
        Vector2 expected;
    };
    // Each result is (client - surface origin) * viewport size / surface size. In the third row x
    // is (110 - 10) * 800 / 400 = 200 and y is (170 - 20) * 600 / 300 = 300. Without a viewport
    // the scale is 1. In the last row the 1 px minimum avoids a division by zero: 2 * 800 / 1 =
    // 1600.
    const Case cases[] = {
        {{0, 0, 800, 600}, std::nullopt, {120, 45}, {120, 45}},
        {{10, 20, 800, 600}, std::nullopt, {110, 70}, {100, 50}},
        {{10, 20, 400, 300}, Vector2{800, 600}, {110, 170}, {200, 300}},
        {{0, 0, 1600, 900}, Vector2{800, 600}, {800, 450}, {400, 300}},
        {{0, 0, 0, 0}, Vector2{800, 600}, {2, 3}, {1600, 1800}}, // a collapsed surface counts as 1 px
    };
    for (const Case& c : cases) {
        FakeTarget target; // outlives the manager attached to it
        InputManager input(DEFAULT_INPUT_CONFIGURATION);
        target.rect = c.surface;
        input.attach(target);
        input.setScreenViewport(c.viewport);
        input.pointerMove(test::mouseAt(c.client.x, c.client.y));
        EXPECT_DOUBLE_EQ(input.mousePosition().x, c.expected.x) << c.client.x;
        EXPECT_DOUBLE_EQ(input.mousePosition().y, c.expected.y) << c.client.y;
    }
}

TEST(InputPointerTest, WithoutASurfaceTheClientPositionIsUsed) {
    InputManager input(DEFAULT_INPUT_CONFIGURATION);
    input.pointerMove(test::mouseAt(33, 44));
    EXPECT_EQ(input.mousePosition(), (Vector2{33, 44}));
    EXPECT_EQ(input.mouseWorldPosition(), (Vector2{33, 44}));
    // Until a resolver is set, the world position equals the screen position. This one turns (33,
    // 44) into (33 + 1000, 44 * 2).
    input.setWorldPositionResolver([](Vector2 p) { return Vector2{p.x + 1000, p.y * 2}; });
    EXPECT_EQ(input.mouseWorldPosition(), (Vector2{1033, 88}));
}

TEST(InputLifecycleTest, AttachConnectsOnceAndDetachForgetsEverything) {
    InputManager input(DEFAULT_INPUT_CONFIGURATION);
    // Both targets are declared after the manager and are destroyed before it, so the manager has
    // to be detached within the test.
    FakeTarget first;
    FakeTarget second;
    input.attach(first);
    // Ignored because a target is already attached: the first one stays connected and the second
    // is never told about the manager.
    input.attach(second);
    EXPECT_EQ(first.connected, &input);
    EXPECT_EQ(second.connected, nullptr);

    input.keyDown("KeyA");
    input.showOverlayPreview();
    ASSERT_NE(input.overlay(), nullptr);
    // Detaching hands the target a null manager and also clears held keys, the preview and the
    // overlay, so nothing carries over to a later attach.
    input.detach();
    EXPECT_EQ(first.connected, nullptr);
    EXPECT_FALSE(input.attached());
    EXPECT_FALSE(input.isPressed("MoveLeft"));
    EXPECT_FALSE(input.previewing());
    EXPECT_EQ(input.overlay(), nullptr);
}

TEST(InputConfigurationTest, OlderMapsGainTheDefaultDeviceBindings) {
    InputConfiguration older;
    InputActionDefinition jump;
    jump.name = "Jump";
    jump.bindings = {keyBinding("KeyJ")};
    older.actions = {jump};
    auto gamepads = std::make_shared<FakeGamepads>();
    InputManager input(older, gamepads);
    gamepads->pad(0).buttons[0] = {true, 1};
    input.beginFrame();
    // The map lists only KeyJ for Jump, so this press comes from the default pad binding that was
    // merged into the existing action.
    EXPECT_TRUE(input.isPressed("Jump"));
    input.keyDown("Space"); // a default key binding is not added to an existing action
    EXPECT_FALSE(input.isPressed("UICancel"));
    // UISubmit is absent from the older map and still answers, because actions the map lacks are
    // taken over from the defaults.
    EXPECT_TRUE(input.isPressed("UISubmit"));
}

} // namespace
} // namespace zantu
