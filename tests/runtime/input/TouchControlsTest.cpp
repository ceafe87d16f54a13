/*
 * Feeds pointer events into an input manager attached to a fake surface and checks what comes out:
 * stick vector, held controls, actions, recorded touches and the overlay to draw. Each test starts
 * with a fresh manager; one that needs other settings builds a replacement before sending its
 * first event. A press decides which control the pointer drives, and later moves and the release
 * are matched to it by pointer id, not by position. Expected numbers are worked out from the
 * default layout on 800 × 600, so a changed default size, margin or dead zone shifts them.
 */
#include "runtime/input/InputManager.h"
#include "runtime/input/touchLayout.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zantu {
namespace {

using test::FakeTarget;
using test::touchAt;

/// An input manager attached to an 800 × 600 surface with the default touch layout (or a changed one).
class TouchControlsTest : public ::testing::Test {
protected:
    FakeTarget target;
    // Declared after the target so that it is destroyed first, while the surface it is attached to
    // still exists.
    std::unique_ptr<InputManager> input;

    void SetUp() override { make(DEFAULT_INPUT_CONFIGURATION); }

    // The assignment destroys the previous manager before the new one attaches, so the target
    // never serves two managers at once. Touches and held actions of the old manager are gone with
    // it.
    void make(const InputConfiguration& configuration) {
        input = std::make_unique<InputManager>(configuration);
        input->attach(target);
    }
    // Swaps only the touch controls; the default actions and their bindings stay, so "Jump" and
    // "MoveUp" can still be checked against a changed layout.
    void makeWithControls(const TouchControlsSettings& controls) {
        InputConfiguration configuration = DEFAULT_INPUT_CONFIGURATION;
        configuration.touchControls = controls;
        make(configuration);
    }
    // Default controls with the stick replaced by four direction buttons. The radius feeds the
    // distance of the buttons from the pad centre, and the knob radius their size.
    static TouchControlsSettings dpad(double radius, double knobRadius) {
        TouchControlsSettings controls = DEFAULT_TOUCH_CONTROLS;
        controls.stick.mode = "dpad";
        controls.stick.radius = radius;
        controls.stick.knobRadius = knobRadius;
        return controls;
    }
};

TEST_F(TouchControlsTest, AnalogStickReadsPastTheDeadZone) {
    struct Case {
        double dx;
        double dy;
        double stickX;
        double stickY;
        // The directions expected to be held; the loop also checks that the others are not.
        std::vector<const char*> held;
    };
    // deadZone 12, radius 47: full strength 35 px past the dead zone.
    const Case cases[] = {
        {30, 0, 18.0 / 35, 0, {"right"}},
        {10, 0, 0, 0, {}},
        {-12, 0, 0, 0, {}},
        {0, -200, 0, -1, {"up"}},
        {-30, 40, -0.6, 0.8, {"left", "down"}}, // d = 50: saturated, direction kept
        {11,
         11,
         11 / std::hypot(11, 11) * (std::hypot(11, 11) - 12) / 35,
         11 / std::hypot(11, 11) * (std::hypot(11, 11) - 12) / 35,
         {}},
    };
    for (const Case& c : cases) {
        input->pointerDown(touchAt(100, 400));
        input->pointerMove(touchAt(100 + c.dx, 400 + c.dy));
        EXPECT_NEAR(input->touchStick().x, c.stickX, 1e-9) << c.dx << "," << c.dy;
        EXPECT_NEAR(input->touchStick().y, c.stickY, 1e-9) << c.dx << "," << c.dy;
        for (const char* direction : {"left", "right", "up", "down"}) {
            // Compares text through a string_view, since comparing two char pointers would compare
            // addresses.
            const bool expected = std::find_if(c.held.begin(), c.held.end(), [&](const char* held) {
                                      return std::string_view(held) == direction;
                                  }) != c.held.end();
            EXPECT_EQ(input->touchControl(direction), expected) << direction << " " << c.dx << "," << c.dy;
        }
        // The release comes far from the drag's last point on purpose: letting go must centre the
        // stick wherever the pointer is. It also leaves the manager ready for the next case.
        input->pointerUp(touchAt(0, 0));
        EXPECT_EQ(input->touchStick(), (Vector2{0, 0}));
        EXPECT_FALSE(input->touchControl("right"));
    }
}

// The stick holds direction controls as well as giving a vector, and an action bound to a held
// direction gets its full value. A drag of 12 + 7 px is 20 % strength, but "Vertical" reads 1 and
// not 0.2.
TEST_F(TouchControlsTest, StickDragMovesActionsAnalogically) {
    input->pointerDown(touchAt(100, 400));
    input->pointerMove(touchAt(100, 400 + 12 + 35 * 0.2)); // down, 20 % strength
    EXPECT_NEAR(input->getAxis("Vertical"), 1, 1e-9);      // the digital "down" control is held too
    // The same touch swings to the right at 50 % strength. With y back at its starting 400, "down"
    // has to be let go in the same move that holds "right".
    input->pointerMove(touchAt(100 + 12 + 35 * 0.5, 400));
    EXPECT_DOUBLE_EQ(input->getAxis("Vertical"), 0);
    EXPECT_DOUBLE_EQ(input->getAxis("Horizontal"), 1);
}

// The third argument of touchAt is the pointer id. The second touch is recorded but does not
// become the stick's owner, so its 80 px drag, enough for full strength, changes nothing.
TEST_F(TouchControlsTest, OnlyOneTouchDrivesTheStick) {
    input->pointerDown(touchAt(100, 400, 1));
    input->pointerDown(touchAt(120, 420, 2));
    EXPECT_EQ(input->touches().size(), 2u);
    input->pointerMove(touchAt(200, 420, 2));
    EXPECT_EQ(input->touchStick(), (Vector2{0, 0}));
    EXPECT_FALSE(input->touchControl("right"));
    input->pointerMove(touchAt(200, 400, 1));
    EXPECT_DOUBLE_EQ(input->touchStick().x, 1);
    // Once the first touch lets go, a new touch may take the stick.
    input->pointerUp(touchAt(200, 400, 1));
    // The stick is measured from where its touch lands, not from a fixed centre: 100 px up from
    // (50, 300) gives −1.
    input->pointerDown(touchAt(50, 300, 3));
    input->pointerMove(touchAt(50, 200, 3));
    EXPECT_DOUBLE_EQ(input->touchStick().y, -1);
}

// The touch lands on x = 448, the split itself, which already belongs to the right side. The 100
// px drag would give full strength if the stick had been taken.
TEST_F(TouchControlsTest, TouchesRightOfTheRegionSplitDoNotGrabTheStick) {
    input->pointerDown(touchAt(0.56 * 800, 100));
    input->pointerMove(touchAt(0.56 * 800 + 100, 100));
    EXPECT_EQ(input->touchStick(), (Vector2{0, 0}));
    EXPECT_EQ(input->touches().size(), 1u);
}

TEST_F(TouchControlsTest, ButtonsAreAnchoredFromTheRightAndBottom) {
    // "A": x 9 %, y 13 %, radius 32 on 800 × 600: centre (800 − 72 − 32, 600 − 78 − 32).
    const TouchLayout layout(*input->configuration().touchControls, {800, 600});
    // The first default button is the one with id "primary" and label "A"; the other tests that
    // press (696, 490) rely on this entry and its centre.
    const TouchButtonSettings& a = (*input->configuration().touchControls->buttons)[0];
    EXPECT_EQ(layout.buttonCenter(a), (Vector2{696, 490}));
    struct Case {
        Vector2 point;
        const char* button;
    };
    // The edge belongs to the button: 32 px from the centre hits, 33 px misses.
    const Case cases[] = {
        {{696, 490}, "primary"},
        {{696 + 32, 490}, "primary"},
        {{696 + 33, 490}, nullptr},
        {{696, 490 - 31}, "primary"},
    };
    for (const Case& c : cases) {
        const auto hit = layout.buttonAt(c.point);
        // A null button means no hit is expected; both sides become "none" so that they compare as
        // text.
        EXPECT_EQ(hit.value_or("none"), c.button != nullptr ? c.button : "none") << c.point.x << "," << c.point.y;
    }
}

// The button is chosen on press and kept for the life of the touch. The move goes to the left part
// of the surface, where a new touch would take the stick, so it shows that neither the button is
// dropped nor the stick grabbed.
TEST_F(TouchControlsTest, ATouchOnAButtonHoldsItsActionUntilRelease) {
    EXPECT_TRUE(input->pointerDown(touchAt(696, 490, 4)));
    EXPECT_TRUE(input->touchControl("primary"));
    EXPECT_TRUE(input->isPressed("Jump"));
    input->pointerMove(touchAt(100, 100, 4)); // no sliding off or onto other controls
    EXPECT_TRUE(input->isPressed("Jump"));
    EXPECT_EQ(input->touchStick(), (Vector2{0, 0}));
    // A cancelled touch must release its button like a normal lift, with the just-released state
    // included; otherwise an interrupted gesture would leave "Jump" held.
    input->pointerCancel(touchAt(100, 100, 4));
    EXPECT_FALSE(input->isPressed("Jump"));
    EXPECT_TRUE(input->isJustReleased("Jump"));
}

TEST_F(TouchControlsTest, TheLastListedButtonWinsWhereButtonsOverlap) {
    TouchControlsSettings controls = DEFAULT_TOUCH_CONTROLS;
    // The copy keeps the position and radius of "A", so all three buttons share the centre (696,
    // 490) and only list order and the enabled flag can decide. The disabled one is listed last,
    // yet the press goes to "over", the last enabled entry.
    TouchButtonSettings over = (*controls.buttons)[0];
    over.id = "over";
    over.label = "O";
    controls.buttons->push_back(over);
    TouchButtonSettings disabled = over;
    disabled.id = "disabled";
    disabled.enabled = false;
    controls.buttons->push_back(disabled);
    makeWithControls(controls);
    input->pointerDown(touchAt(696, 490));
    EXPECT_TRUE(input->touchControl("over"));
    EXPECT_FALSE(input->touchControl("primary"));
    EXPECT_FALSE(input->touchControl("disabled"));
}

// The rows fit max(radius, 2 × knobRadius + 8). With knob radius 20 the lower bound is 48, so
// radii 20 and 47 are both raised to 48 while 60 stays; with knob radius 5 the bound is 18, above
// the radius of 10.
TEST(TouchLayoutTest, PadArmLengthKeepsButtonsApart) {
    struct Case {
        double radius;
        double knobRadius;
        double arm;
    };
    const Case cases[] = {{20, 20, 48}, {47, 20, 48}, {60, 20, 60}, {10, 5, 18}};
    for (const Case& c : cases) {
        TouchStickSettings stick;
        stick.radius = c.radius;
        stick.knobRadius = c.knobRadius;
        EXPECT_EQ(dpadArmLength(stick), c.arm) << c.radius << "/" << c.knobRadius;
    }
}

TEST_F(TouchControlsTest, PadDirectionsAreHitAroundThePadCentre) {
    // Radius 20 and knob radius 20 give an arm of 48 px, so the direction centres lie 48 px from
    // (176, 456), for example "up" at (176, 408).
    makeWithControls(dpad(20, 20));
    // Pad centre: (16 % of 800 + 48, 600 − 16 % of 600 − 48) = (176, 456).
    struct Case {
        Vector2 point;
        const char* control;
        const char* action;
    };
    // The point 19 px beside the centre of "up" is still inside its half width of 20. The middle
    // of the pad belongs to no direction.
    const Case cases[] = {
        {{176, 408}, "up", "MoveUp"},       {{176, 504}, "down", "MoveDown"},  {{128, 456}, "left", "MoveLeft"},
        {{224, 456}, "right", "MoveRight"}, {{176 + 19, 408}, "up", "MoveUp"}, {{176, 456}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        input->pointerDown(touchAt(c.point.x, c.point.y));
        for (const char* control : {"up", "down", "left", "right"}) {
            EXPECT_EQ(input->touchControl(control), c.control != nullptr && std::string_view(control) == c.control)
                << control << " at " << c.point.x << "," << c.point.y;
        }
        if (c.action != nullptr) {
            EXPECT_EQ(input->getAxis(c.action), 1);
        }
        // A pad touch does not slide to a neighbouring direction, and never moves the stick.
        input->pointerMove(touchAt(176, 504));
        EXPECT_EQ(input->touchStick(), (Vector2{0, 0}));
        input->pointerUp(touchAt(0, 0));
        EXPECT_FALSE(input->touchControl("up"));
    }
}

TEST_F(TouchControlsTest, DisabledTouchControlsOnlyRecordTouches) {
    TouchControlsSettings controls = DEFAULT_TOUCH_CONTROLS;
    controls.enabled = false;
    makeWithControls(controls);
    // With default controls these two touches would press "A" and push the stick fully right.
    // Switched off, both are still listed as touches, but they hold no control and bring up no
    // overlay.
    input->pointerDown(touchAt(696, 490));
    input->pointerDown(touchAt(100, 400, 2));
    input->pointerMove(touchAt(200, 400, 2));
    EXPECT_EQ(input->touches().size(), 2u);
    EXPECT_FALSE(input->isPressed("Jump"));
    EXPECT_EQ(input->touchStick(), (Vector2{0, 0}));
    EXPECT_EQ(input->overlay(), nullptr);
}

TEST_F(TouchControlsTest, BindingsToMissingButtonsNeverFire) {
    InputConfiguration configuration = DEFAULT_INPUT_CONFIGURATION;
    InputActionDefinition dash;
    dash.name = "Dash";
    // No button has the id "ghost". The points cover a real button, the stick's side and a spot on
    // the right, so a missing id may not be taken for some other control or for an empty hit.
    dash.bindings = {touchBinding("ghost")};
    configuration.actions.push_back(dash);
    make(configuration);
    for (const Vector2 point : {Vector2{696, 490}, Vector2{100, 400}, Vector2{700, 100}}) {
        input->pointerDown(touchAt(point.x, point.y));
        EXPECT_FALSE(input->isPressed("Dash"));
        input->pointerUp(touchAt(point.x, point.y));
    }
}

TEST_F(TouchControlsTest, PreviewMakesTheMouseActAsATouch) {
    EXPECT_FALSE(input->pointerDown(test::mouseAt(696, 490)));
    EXPECT_FALSE(input->isPressed("Jump")); // a plain click is a mouse button
    // The plain click has to end first, so that the press in preview starts as a new pointer.
    input->pointerUp(test::mouseAt(696, 490));

    input->showOverlayPreview();
    EXPECT_TRUE(input->pointerDown(test::mouseAt(696, 490)));
    EXPECT_TRUE(input->touchControl("primary"));
    EXPECT_TRUE(input->isPressed("Jump"));
    // In preview the click counts once, as a touch; reporting the mouse button too would fire
    // actions bound to either.
    EXPECT_FALSE(input->mouseButton(0));
    input->pointerUp(test::mouseAt(696, 490));
    EXPECT_FALSE(input->isPressed("Jump"));
}

// What the pointer drives is settled at its press. If hiding the preview turned the release back
// into a mouse release, "Jump" would stay held for good.
TEST_F(TouchControlsTest, ATouchBegunInPreviewEndsAfterThePreviewIsHidden) {
    input->showOverlayPreview();
    input->pointerDown(test::mouseAt(696, 490));
    input->hideOverlayPreview();
    EXPECT_NE(input->overlay(), nullptr); // a touch is still active
    input->pointerUp(test::mouseAt(696, 490));
    EXPECT_FALSE(input->isPressed("Jump"));
    EXPECT_FALSE(input->touchControl("primary"));
}

// Hiding the preview removes the overlay as long as no touch has occurred. After a real touch it
// stays, even with no finger down.
TEST_F(TouchControlsTest, OverlayAppearsWithTheFirstTouchOrThePreview) {
    EXPECT_EQ(input->overlay(), nullptr);
    input->showOverlayPreview();
    ASSERT_NE(input->overlay(), nullptr);
    input->hideOverlayPreview();
    EXPECT_EQ(input->overlay(), nullptr);

    input->pointerDown(touchAt(700, 100));
    EXPECT_NE(input->overlay(), nullptr);
    input->pointerUp(touchAt(700, 100));
    EXPECT_NE(input->overlay(), nullptr); // stays until detach

    // A target without a container has nowhere to show an overlay, so even a requested preview
    // yields null.
    FakeTarget bare;
    bare.container = false;
    InputManager headless(DEFAULT_INPUT_CONFIGURATION);
    headless.attach(bare);
    headless.showOverlayPreview();
    EXPECT_EQ(headless.overlay(), nullptr);
}

// Returns the first shape that matches both values, or null. Both are needed because the stick's
// base and knob share the control name "stick". The pointer leads into the overlay's own list, so
// it must not be used after the overlay is rebuilt.
const TouchOverlayShape* shapeOf(const TouchOverlay& overlay, TouchOverlayShape::Kind kind, std::string_view control) {
    for (const TouchOverlayShape& shape : overlay.shapes) {
        if (shape.kind == kind && shape.control == control) {
            return &shape;
        }
    }
    return nullptr;
}

// The surface is shown at 400 × 300 while the layout works on 800 × 600, so a shape is drawn at
// half its logical position and size. Pointer positions go the other way: a click at (348, 245) is
// (696, 490) in the layout and hits "A".
TEST_F(TouchControlsTest, OverlayIsDrawnWhereControlsAreHitOnAScaledSurface) {
    target.rect = {0, 0, 400, 300};
    input->setScreenViewport(Vector2{800, 600});
    input->showOverlayPreview();
    const TouchOverlay& overlay = *input->overlay();
    EXPECT_EQ(overlay.stackingLevel, 25);
    EXPECT_EQ(overlay.fontSize, 15);

    const TouchOverlayShape* a = shapeOf(overlay, TouchOverlayShape::Kind::Button, "primary");
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->centerX, 696 / 2.0);
    EXPECT_DOUBLE_EQ(a->centerY, 490 / 2.0);
    EXPECT_DOUBLE_EQ(a->width, 32.0);
    EXPECT_EQ(a->label, "A");
    EXPECT_FALSE(a->highlighted);

    // The stick base: 16 % from the left and bottom, radius 47, on the logical 800 × 600.
    const TouchOverlayShape* base = shapeOf(overlay, TouchOverlayShape::Kind::StickBase, "stick");
    ASSERT_NE(base, nullptr);
    EXPECT_DOUBLE_EQ(base->centerX, (128 + 47) / 2.0);
    EXPECT_DOUBLE_EQ(base->centerY, (600 - 96 - 47) / 2.0);
    const double baseY = base->centerY; // the overlay is rebuilt by every change below

    // A click on "A" (display pixels) highlights it; a stick drag shifts the knob, clamped to the ring.
    input->pointerDown(test::mouseAt(348, 245));
    EXPECT_TRUE(shapeOf(*input->overlay(), TouchOverlayShape::Kind::Button, "primary")->highlighted);
    EXPECT_EQ(shapeOf(*input->overlay(), TouchOverlayShape::Kind::Button, "primary")->background, "#9fe870aa");
    // The touch has its own id because the mouse press on "A" is still held; both controls are
    // driven at once.
    input->pointerDown(touchAt(50, 200, 9));
    input->pointerMove(touchAt(150, 200, 9)); // 200 logical px right
    // The knob is drawn from the fixed base and not from where the finger landed. Its shift stops
    // at 27 logical px, so the drawn centre is (175 + 27) / 2 = 101 however long the drag is.
    const TouchOverlayShape* knob = shapeOf(*input->overlay(), TouchOverlayShape::Kind::StickKnob, "stick");
    ASSERT_NE(knob, nullptr);
    EXPECT_DOUBLE_EQ(knob->centerX, (128 + 47 + 27) / 2.0);
    EXPECT_DOUBLE_EQ(knob->centerY, baseY);
}

TEST_F(TouchControlsTest, PadOverlayHighlightsTheHeldDirection) {
    makeWithControls(dpad(20, 20));
    // No preview is needed here, since the press itself brings up the overlay. The reference is
    // taken after the press, so it already shows the held direction.
    input->pointerDown(touchAt(176, 408));
    const TouchOverlay& overlay = *input->overlay();
    const TouchOverlayShape* up = shapeOf(overlay, TouchOverlayShape::Kind::PadButton, "up");
    const TouchOverlayShape* down = shapeOf(overlay, TouchOverlayShape::Kind::PadButton, "down");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_TRUE(up->highlighted);
    EXPECT_FALSE(down->highlighted);
    // Twice the knob radius of 20; this surface is not scaled.
    EXPECT_EQ(up->width, 40);
    EXPECT_EQ(up->cornerRadius, 6);
    EXPECT_EQ(shapeOf(overlay, TouchOverlayShape::Kind::StickBase, "stick"), nullptr);
}

} // namespace
} // namespace zantu
