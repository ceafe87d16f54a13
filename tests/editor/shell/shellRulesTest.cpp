/*
 * Checks the shell's pure sizing, naming and placement rules by calling them with fixed input and
 * comparing exact results, without building a widget. The figures repeat the limits and margins
 * held in the shell code, so a change there needs a matching change here.
 */
#include "editor/shell/EditorShell.h"
#include "editor/shell/SceneTabStrip.h"
#include "editor/shell/paneSizes.h"

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

TEST(PaneSizes, DragsStayWithinTheirLimitsAndNarrowWindowsCapTheSides) {
    struct Case {
        int (*drag)(int, int);
        int start, moved, expected;
    };
    // The left pane grows with positive movement (244 + 50 = 294), while the right and bottom
    // panes grow with negative movement (304 + 50 = 354). The other rows pass a limit: 244 - 100 =
    // 144 is raised to 190.
    const Case cases[] = {
        {draggedLeft, 244, 50, 294},    {draggedLeft, 244, -100, 190},  {draggedLeft, 244, 400, 390},
        {draggedRight, 304, -50, 354},  {draggedRight, 304, 100, 250},  {draggedRight, 304, -400, 430},
        {draggedBottom, 202, -60, 262}, {draggedBottom, 202, 100, 138}, {draggedBottom, 202, -400, 360},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.drag(c.start, c.moved), c.expected) << c.start << " moved " << c.moved;
    }
    // At 1050 the sides are cut to 220 and 265 and the bottom stays. The cap never widens a
    // smaller pane, and one pixel more lifts it.
    EXPECT_EQ(shownPaneSizes({300, 400, 202}, 1050), (PaneSizes{220, 265, 202}));
    EXPECT_EQ(shownPaneSizes({200, 250, 202}, 1050), (PaneSizes{200, 250, 202}));
    EXPECT_EQ(shownPaneSizes({300, 400, 202}, 1051), (PaneSizes{300, 400, 202}));
}

TEST(ExportFileName, ReducesTheNameToLettersDigitsAndDashes) {
    EXPECT_EQ(exportFileName("My Game!"), "my-game.zantu");
    EXPECT_EQ(exportFileName("  Space -- Run 2 "), "space-run-2.zantu");
    EXPECT_EQ(exportFileName("!!!"), "game.zantu");
    // Accented letters are dropped rather than turned into plain ones, and they leave no dash at
    // either end.
    EXPECT_EQ(exportFileName("Été"), "t.zantu");
}

TEST(SceneOptionsMenu, StaysInsideTheWindow) {
    // 4 px below the button, right edges aligned.
    EXPECT_EQ(SceneTabStrip::optionsMenuPosition(QRect(400, 40, 20, 20), 1200), QPoint(420 - 216, 64));
    // Near the left edge it is pushed 8 px inside; near the right edge likewise.
    EXPECT_EQ(SceneTabStrip::optionsMenuPosition(QRect(10, 40, 20, 20), 1200).x(), 8);
    EXPECT_EQ(SceneTabStrip::optionsMenuPosition(QRect(1250, 40, 20, 20), 1200).x(), 1200 - 8 - 216);
}

} // namespace
} // namespace zantu::editor
