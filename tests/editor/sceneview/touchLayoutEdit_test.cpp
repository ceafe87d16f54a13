// The touch-controls layout editor's geometry and drag arithmetic.
#include "editor/sceneview/touchLayoutEdit.h"

#include "runtime/input/touchLayout.h"

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

// Positions are percentages of the view and radii are pixels. The three buttons share one place
// and size and differ in id, label and enabled state, so a test can tell which of them were kept
// and which is on top.
TouchControlsSettings layout(const std::string& mode) {
    TouchControlsSettings controls;
    controls.stick.mode = mode;
    controls.stick.x = 10;
    controls.stick.y = 20;
    controls.stick.radius = 40;
    controls.stick.knobRadius = 20;
    TouchButtonSettings jump;
    jump.id = "jump";
    jump.label = "A";
    jump.x = 10;
    jump.y = 10;
    jump.radius = 30;
    TouchButtonSettings hidden = jump;
    hidden.id = "hidden";
    hidden.enabled = false;
    TouchButtonSettings unnamed = jump;
    unnamed.id = "dash";
    unnamed.label = "";
    controls.buttons = {jump, hidden, unnamed};
    return controls;
}

TEST(TouchLayoutHandles, StickFromTheLeftAndBottomButtonsFromTheRightAndBottom) {
    const Vector2 size{1000, 500};
    const auto handles = touchHandles(layout("analog"), size);
    // Of the stick and three buttons one is disabled, which leaves three handles. The check is
    // fatal because the lines below index up to handles[2].
    ASSERT_EQ(handles.size(), 3u) << "disabled buttons are left out";
    // The stick's lower-left corner at (10 %, 20 % from the bottom), side 2 × radius.
    EXPECT_EQ(handles[0].label, "Stick");
    EXPECT_DOUBLE_EQ(handles[0].left, 100);
    // 20 % of 500 is 100, so the stick's bottom edge is at 400 and its top at 320.
    EXPECT_DOUBLE_EQ(handles[0].top, 400 - 80);
    EXPECT_DOUBLE_EQ(handles[0].side, 80);
    // The button's lower-right corner at (10 % from the right, 10 % from the bottom), side 2 × radius.
    EXPECT_EQ(handles[1].label, "A");
    EXPECT_DOUBLE_EQ(handles[1].left, 900 - 60);
    EXPECT_DOUBLE_EQ(handles[1].top, 450 - 60);
    EXPECT_EQ(handles[2].label, "dash") << "a button without a label shows its id";

    // The point lies inside both "jump" and "dash", which cover the same square from (840, 390) to
    // (900, 450).
    EXPECT_EQ(touchHandleAt(layout("analog"), size, {850, 400})->id, "dash") << "the last drawn wins";
    EXPECT_FALSE(touchHandleAt(layout("analog"), size, {500, 100}));
    // The square ends at (900, 450), so this point is one pixel inside its lower-right corner. The
    // next one is inside the square but near its left edge, so it would move the button instead of
    // resizing it.
    EXPECT_TRUE(handles[1].onCorner({899, 449}));
    EXPECT_FALSE(handles[1].onCorner({845, 400}));
}

TEST(TouchLayoutHandles, DpadSquareHoldsFourDirectionButtons) {
    const TouchControlsSettings controls = layout("dpad");
    const double arm = dpadArmLength(controls.stick); // max(40, 2 × 20 + 8) = 48
    ASSERT_DOUBLE_EQ(arm, 48);
    const TouchHandle stick = touchHandles(controls, {1000, 500})[0];
    // From the centre, a direction button's middle is 48 away, its own radius adds 20 and a margin
    // adds 8. The side is therefore 2 × 76 = 152.
    EXPECT_DOUBLE_EQ(stick.side, 2 * (48 + 20 + 8));
    // The centre stays one arm length from the anchor, at 100 + 48 = 148. Half the side is 76, so
    // the square begins at 72, which is 28 left of the anchor, and it reaches 28 below it in the
    // same way.
    EXPECT_DOUBLE_EQ(stick.left, 100 - 28);
    EXPECT_DOUBLE_EQ(stick.top, 400 + 28 - stick.side);
    ASSERT_EQ(stick.pad.size(), 4u);
    // Each entry holds a button's upper-left corner and its side. The centre is 76 in from the
    // square's edge, so the upper button starts at 76 - 20 = 56 across and 76 - 48 - 20 = 8 down.
    EXPECT_EQ(stick.pad[0].first, (Vector2{stick.left + 56, stick.top + 8}));   // ▲
    EXPECT_EQ(stick.pad[3].first, (Vector2{stick.left + 104, stick.top + 56})); // ▶
    EXPECT_DOUBLE_EQ(stick.pad[0].second, 40);
}

TEST(TouchLayoutDrags, MovesFollowThePointerWithinTheEdges) {
    const Vector2 size{1000, 500};
    struct Case {
        const char* name;
        Vector2 start;
        bool stick;
        double dx, dy;
        Vector2 expected;
    };
    // Pixels become percentages of the view: 100 of 1000 is 10 and 50 of 500 is 10. Stick x grows
    // to the right and button x to the left, while y grows upwards for both. In the last case x
    // would reach 510 and y -980, so they are held at 100 and 0.
    const std::vector<Case> cases{
        {"stick right and up", {10, 20}, true, 100, -50, {20, 30}},
        {"button right means nearer the edge", {10, 20}, false, 50, 0, {5, 20}},
        {"rounded to a tenth", {10, 20}, true, 1.234, 0, {10.1, 20}},
        {"kept inside", {10, 20}, false, -5000, 5000, {100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector2 moved = movedTouchPosition(c.start, c.stick, c.dx, c.dy, size);
        // Tenths such as 10.1 have no exact binary form, so the comparison allows a tiny
        // difference.
        EXPECT_NEAR(moved.x, c.expected.x, 1e-9);
        EXPECT_NEAR(moved.y, c.expected.y, 1e-9);
    }
}

TEST(TouchLayoutDrags, ResizingStaysBetween8And120) {
    // The radius grows by half the sum of both drag distances: 28 + (10 + 4) / 2 = 35.
    EXPECT_EQ(resizedTouchRadius(28, 10, 4), 35);
    EXPECT_EQ(resizedTouchRadius(28, -100, -100), 8);
    EXPECT_EQ(resizedTouchRadius(28, 400, 0), 120);

    const TouchStickSettings pad = resizedStick(layout("dpad").stick, 20, 20); // knob 20 → 40
    EXPECT_EQ(pad.knobRadius, 40);
    // The arm follows the new knob: max(40, 2 × 40 + 8) = 88. In analog mode the same gesture
    // changes the outer radius and leaves the knob alone.
    EXPECT_EQ(pad.radius, 88) << "the arm grows so the bigger buttons never overlap";
    const TouchStickSettings analog = resizedStick(layout("analog").stick, 20, 0);
    EXPECT_EQ(analog.radius, 50);
    EXPECT_EQ(analog.knobRadius, 20);
}

} // namespace
} // namespace zantu::editor
