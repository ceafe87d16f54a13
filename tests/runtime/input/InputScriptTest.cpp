/*
 * Checks that parseInputScript turns a JSON array into events ordered by frame, or throws
 * InputScriptError, and that ScriptedInput replays those events into an InputManager. The script
 * is attached as the manager's target and supplies the pad state as well. For each frame,
 * deliverUpTo runs before beginFrame, the reads follow, and endFrame closes the frame. Each replay
 * test detaches the script before it goes out of scope.
 */
#include "runtime/input/inputScript.h"

#include "engine/input/inputMap.h"

#include <gtest/gtest.h>

#include <string>

namespace zantu {
namespace {

TEST(InputScript, RefusesMalformedFilesNamingTheBadEntry) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Events are counted from 1, and the frame joins the message once it has been read as valid.
    // It is checked before the type, so the entry without a type can already be named as "frame
    // 4". The value 2147483648 is one more than a 32-bit int can hold, and it gets the upper limit
    // message instead of the whole number one.
    const Case cases[] = {
        {"not json", "The input file is not valid JSON"},
        {R"({"frame": 1})", "The input file must hold a JSON array of events."},
        {R"([42])", "Input event 1: each event must be an object"},
        {R"([{"type": "keydown", "code": "Space"}])", "Input event 1: \"frame\" is missing"},
        {R"([{"frame": -1, "type": "keydown", "code": "Space"}])", "Input event 1: \"frame\" must be a whole number"},
        {R"([{"frame": 2.5, "type": "keydown", "code": "Space"}])", "Input event 1: \"frame\" must be a whole number"},
        {R"([{"frame": 2147483648, "type": "keydown", "code": "Space"}])",
         "Input event 1: \"frame\" must be at most 1000000000."},
        {R"([{"frame": 1, "type": "keydown", "code": "Space"}, {"frame": 4, "code": "Space"}])",
         "Input event 2 (frame 4): \"type\" is missing"},
        {R"([{"frame": 3, "type": "jump"}])", "Input event 1 (frame 3): unknown type \"jump\""},
        {R"([{"frame": 3, "type": "keyup"}])", "Input event 1 (frame 3): \"code\" must be a non-empty text."},
        {R"([{"frame": 3, "type": "keyup", "code": ""}])", "\"code\" must be a non-empty text."},
        {R"([{"frame": 3, "type": "pointerdown", "x": "left"}])", "\"x\" must be a number."},
        {R"([{"frame": 3, "type": "pointerdown", "pointerType": "finger"}])", "\"pointerType\" must be"},
        {R"([{"frame": 3, "type": "pointerdown", "button": 7}])", "\"button\" must be 0 (primary)"},
        {R"([{"frame": 3, "type": "gamepad", "buttons": [17]}])", "\"buttons\" holds 17"},
        {R"([{"frame": 3, "type": "gamepad", "buttons": 0}])", "\"buttons\" must list the pressed button numbers"},
        {R"([{"frame": 3, "type": "gamepad", "axes": [1.5]}])", "\"axes\" must list up to 4 numbers from -1 to 1."},
        {R"([{"frame": 3, "type": "gamepad", "axes": [0, 0, 0, 0, 0]}])", "\"axes\" must list up to 4 numbers"},
        {R"([{"frame": 3, "type": "gamepad", "pad": 99}])", "\"pad\" must be a pad slot from 0 to 15."},
        {R"([{"frame": 3, "type": "gamepad", "connected": "yes"}])", "\"connected\" must be true or false."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseInputScript(c.text);
            // Reached only if the parser returned normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const InputScriptError& error) {
            // A substring match lets a row give just the telling part of a message, without the
            // event prefix.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(InputScript, RefusesFilesNestedDeeperThanAnyDocumentWithTheDepthMessage) {
    // The brackets balance, so the text is well-formed JSON and the depth limit is what stops it.
    // At 100000 levels, a parser that recursed without a limit could exhaust the stack before
    // reporting anything.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    try {
        parseInputScript(deep);
        ADD_FAILURE() << "accepted";
    } catch (const InputScriptError& error) {
        EXPECT_STREQ(error.what(),
                     "The input file cannot be read: The JSON value is nested too deeply (more than 512 levels).");
    }
}

TEST(InputScript, EventsComeInFrameOrderKeepingTheFileOrderWithinAFrame) {
    // Frames 40, 10, 10, 0 must come out as 0, 10, 10, 40. The two events of frame 10 must not
    // swap: with keyup first, the key would end up held.
    const auto events = parseInputScript(R"([
        {"frame": 40, "type": "keyup", "code": "ArrowRight"},
        {"frame": 10, "type": "keydown", "code": "ArrowRight"},
        {"frame": 10, "type": "keyup", "code": "ArrowRight"},
        {"frame": 0, "type": "blur"}
    ])");
    // An assertion that stops the test, because the lines below index up to events[3].
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].frame, 0);
    EXPECT_EQ(events[1].frame, 10);
    EXPECT_TRUE(std::get<ScriptedKey>(events[1].action).down);
    EXPECT_FALSE(std::get<ScriptedKey>(events[2].action).down);
    EXPECT_EQ(events[3].frame, 40);
}

class ScriptedInputTest : public ::testing::Test {
protected:
    // Built without a gamepad source, so the pads seen in these tests come from the attached
    // script.
    InputManager manager{DEFAULT_INPUT_CONFIGURATION};

    /// One frame as the runtime runs it: events first, then the frame's input answers.
    void frame(ScriptedInput& input, int number) {
        // Delivery comes first because beginFrame samples the pads, and a pad event for this frame
        // has to be in place by then. The frame stays open afterwards so the test can read edges
        // before it calls endFrame().
        input.deliverUpTo(number);
        manager.beginFrame();
    }
    void endFrame() { manager.endFrame(); }
};

TEST_F(ScriptedInputTest, KeysArriveJustBeforeTheirFrame) {
    // The entries for frames 4 and 3 are out of order in the text, so the replay relies on the
    // parser's sorting.
    ScriptedInput input(parseInputScript(R"([
        {"frame": 2, "type": "keydown", "code": "ArrowRight"},
        {"frame": 4, "type": "keyup", "code": "ArrowRight"},
        {"frame": 3, "type": "keydown", "code": "Space"}
    ])"),
                        {800, 600});
    manager.attach(input);

    frame(input, 1);
    EXPECT_FALSE(manager.isPressed("MoveRight"));
    endFrame();
    frame(input, 2);
    EXPECT_TRUE(manager.isJustPressed("MoveRight"));
    // MoveRight minus MoveLeft: 1 - 0 = 1.
    EXPECT_DOUBLE_EQ(manager.getAxis("MoveLeft", "MoveRight"), 1.0);
    endFrame();
    frame(input, 3);
    EXPECT_TRUE(manager.isPressed("MoveRight"));
    // The key is still down, but the endFrame() of frame 2 ended its press edge.
    EXPECT_FALSE(manager.isJustPressed("MoveRight"));
    EXPECT_TRUE(manager.isJustPressed("Jump"));
    endFrame();
    frame(input, 4);
    EXPECT_FALSE(manager.isPressed("MoveRight"));
    EXPECT_TRUE(manager.isJustReleased("MoveRight"));
    endFrame();
    // The script is a local and is destroyed before the fixture's manager, so it has to be
    // detached while it still exists.
    manager.detach();
}

TEST_F(ScriptedInputTest, PadStateHoldsUntilTheScriptChangesIt) {
    ScriptedInput input(parseInputScript(R"([
        {"frame": 1, "type": "gamepad", "pad": 1, "buttons": [0], "axes": [0.8, 0]},
        {"frame": 5, "type": "gamepad", "pad": 1, "connected": false}
    ])"),
                        {800, 600});
    manager.attach(input);
    // Only frame 1 has an event. Frames 2 to 4 must keep reporting the same pad, since a pad event
    // sets a lasting state and not a single frame's input.
    for (int number = 1; number <= 4; ++number) {
        frame(input, number);
        EXPECT_TRUE(manager.gamepadConnected(1));
        EXPECT_DOUBLE_EQ(manager.getGamepadAxis(1, 0), 0.8);
        EXPECT_TRUE(manager.getGamepadButton(1, 0));
        endFrame();
    }
    frame(input, 5);
    EXPECT_FALSE(manager.gamepadConnected(1));
    endFrame();
    manager.detach();
}

TEST_F(ScriptedInputTest, PointerPositionsAreViewportPixels) {
    ScriptedInput input(parseInputScript(R"([
        {"frame": 1, "type": "pointerdown", "x": 120, "y": 45, "button": 2},
        {"frame": 2, "type": "pointerup", "x": 120, "y": 45, "button": 2}
    ])"),
                        {1280, 720});
    // The viewport matches the script's own 1280 by 720 size, so the scale is 1 and (120, 45)
    // arrives unchanged.
    manager.setScreenViewport(Vector2{1280, 720});
    manager.attach(input);
    frame(input, 1);
    EXPECT_DOUBLE_EQ(manager.mousePosition().x, 120);
    EXPECT_DOUBLE_EQ(manager.mousePosition().y, 45);
    EXPECT_TRUE(manager.mouseButtonDown(2));
    endFrame();
    frame(input, 2);
    EXPECT_TRUE(manager.mouseButtonUp(2));
    endFrame();
    manager.detach();
}

TEST_F(ScriptedInputTest, FocusLossReleasesHeldKeys) {
    ScriptedInput input(parseInputScript(R"([
        {"frame": 1, "type": "keydown", "code": "ArrowLeft"},
        {"frame": 3, "type": "blur"}
    ])"),
                        {800, 600});
    manager.attach(input);
    frame(input, 1);
    EXPECT_TRUE(manager.isPressed("MoveLeft"));
    endFrame();
    // Jumps from frame 1 to 3. deliverUpTo hands over whatever is due up to the given number, so
    // frames need not be visited one by one.
    frame(input, 3);
    EXPECT_FALSE(manager.isPressed("MoveLeft"));
    endFrame();
    manager.detach();
}

} // namespace
} // namespace zantu
