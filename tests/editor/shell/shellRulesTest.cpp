#include "editor/shell/EditorShell.h"
#include "editor/shell/SceneTabStrip.h"
#include "editor/shell/paneSizes.h"
#include "editor/shell/shortcuts.h"

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

TEST(PaneSizes, DragsStayWithinTheirLimitsAndNarrowWindowsCapTheSides) {
    struct Case {
        int (*drag)(int, int);
        int start, moved, expected;
    };
    const Case cases[] = {
        {draggedLeft, 244, 50, 294},    {draggedLeft, 244, -100, 190},  {draggedLeft, 244, 400, 390},
        {draggedRight, 304, -50, 354},  {draggedRight, 304, 100, 250},  {draggedRight, 304, -400, 430},
        {draggedBottom, 202, -60, 262}, {draggedBottom, 202, 100, 138}, {draggedBottom, 202, -400, 360},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.drag(c.start, c.moved), c.expected) << c.start << " moved " << c.moved;
    }
    EXPECT_EQ(shownPaneSizes({300, 400, 202}, 1050), (PaneSizes{220, 265, 202}));
    EXPECT_EQ(shownPaneSizes({200, 250, 202}, 1050), (PaneSizes{200, 250, 202}));
    EXPECT_EQ(shownPaneSizes({300, 400, 202}, 1051), (PaneSizes{300, 400, 202}));
}

TEST(Shortcuts, TextFieldsAndPlayModeDecide) {
    using A = ShortcutAction;
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const ShortcutContext editing{false, true, true, false};
    const ShortcutContext field{true, true, true, false};
    const ShortcutContext playing{false, false, false, false};
    const ShortcutContext previewPlaying{false, true, false, false};
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        ShortcutContext context;
        ShortcutDecision expected;
    };
    const Case cases[] = {
        {Qt::Key_Z, ctrl, editing, {A::Undo, true}},
        {Qt::Key_Z, ctrlShift, editing, {A::Redo, true}},
        {Qt::Key_Z, ctrl, field, {A::None, false}},
        // While playing, Ctrl+Z does nothing but is still kept from the focused widget.
        {Qt::Key_Z, ctrl, playing, {A::None, true}},
        {Qt::Key_S, ctrl, field, {A::Save, true}},
        {Qt::Key_S, ctrlShift, field, {A::SaveAs, true}},
        {Qt::Key_K, ctrl, field, {A::CommandPalette, true}},
        {Qt::Key_P, ctrl, editing, {A::QuickOpen, true}},
        {Qt::Key_W, ctrl, editing, {A::None, false}},
        {Qt::Key_W, ctrl, ShortcutContext{false, true, true, true}, {A::CloseScript, true}},
        {Qt::Key_C, ctrl, editing, {A::Copy, true}},
        {Qt::Key_V, ctrl, field, {A::None, false}},
        {Qt::Key_D, ctrl, editing, {A::Duplicate, true}},
        {Qt::Key_Delete, none, editing, {A::Delete, true}},
        {Qt::Key_Backspace, none, field, {A::None, false}},
        {Qt::Key_F, ctrl, editing, {A::FrameAll, false}},
        {Qt::Key_Q, none, editing, {A::ToolSelect, false}},
        {Qt::Key_W, none, editing, {A::ToolMove, false}},
        {Qt::Key_E, none, editing, {A::ToolRotate, false}},
        {Qt::Key_R, none, editing, {A::ToolScale, false}},
        {Qt::Key_R, ctrl, editing, {A::None, false}},
        {Qt::Key_G, none, field, {A::None, false}},
        {Qt::Key_G, none, editing, {A::ToggleGrid, false}},
        {Qt::Key_F6, none, editing, {A::Play, true}},
        {Qt::Key_F7, none, editing, {A::Pause, true}},
        {Qt::Key_F8, none, editing, {A::Stop, true}},
        {Qt::Key_Escape, none, editing, {A::None, false}},
        {Qt::Key_Escape, none, previewPlaying, {A::Stop, false}},
        {Qt::Key_Escape, none, ShortcutContext{true, true, false, false}, {A::None, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveShortcut(c.key, c.modifiers, c.context), c.expected)
            << "key " << c.key << " modifiers " << c.modifiers.toInt();
    }
}

TEST(ExportFileName, ReducesTheNameToLettersDigitsAndDashes) {
    EXPECT_EQ(exportFileName("My Game!"), "my-game.zantu");
    EXPECT_EQ(exportFileName("  Space -- Run 2 "), "space-run-2.zantu");
    EXPECT_EQ(exportFileName("!!!"), "game.zantu");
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
