/*
 * Drives the editor's commands through the menu, the toolbar and simulated key presses. The tests
 * build a ShellFixture, act on its window or shell, then read the outcome from the store, the
 * widgets or a hook. Tests about editing open the workspace first, while the shortcut list and
 * launcher tests run on the shell as constructed, with no project opened. Key tests depend on
 * where the focus is, so they set it before pressing anything.
 */
#include "shellFixture.h"

#include "editor/shell/BottomDock.h"
#include "editor/shell/EditorCommands.h"
#include "editor/shell/EditorToolbar.h"
#include "editor/shell/EditorWorkspace.h"
#include "editor/shell/SceneTabStrip.h"
#include "editor/shell/ShellDialogs.h"
#include "engine/project/createProject.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

using testing::ShellFixture;

// The assertion is fatal only to this helper: when it fails, the helper returns and the calling
// test carries on with the failure recorded. ASSERT macros also require the function to return
// void.
void openWorkspace(ShellFixture& fixture) {
    fixture.openWorkspace();
    ASSERT_TRUE(fixture.shell->isEditorShown());
}

// Counts the entities of the active scene only. Tests compare counts taken before and after a
// command, so they don't depend on how many entities the starter project has.
std::size_t entityCount(const EditorStore& store) {
    return store.getState().activeScene()->entities.size();
}

// Finds a menu entry by its object name, looking through every QMenu below the menu bar, submenus
// included. Returns null when no entry has that name, so compare the result with an action already
// known to be non-null.
QAction* menuAction(ShellFixture& fixture, const char* id) {
    for (QMenu* menu : fixture.shell->menuBar()->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String(id)) {
                return action;
            }
        }
    }
    return nullptr;
}

// Runs once without and once with the bridge. With N entities in the starter scene, the sprite
// makes N + 1, Ctrl+Z brings back N and Ctrl+Y restores N + 1.
TEST(EditorCommands, UndoIsOneActionWhoseStateIsTheSameEverywhere) {
    for (const bool withBridge : {false, true}) {
        ShellFixture fixture(withBridge);
        openWorkspace(fixture);
        QAction* undo = fixture.shell->commands()->action("undo");
        ASSERT_NE(undo, nullptr);
        // Comparing pointers proves that menu and toolbar share one QAction. Equal texts or equal
        // enabled states would not show that, since two separate actions could drift apart later.
        EXPECT_EQ(menuAction(fixture, "undo"), undo);
        EXPECT_EQ(fixture.shell->workspace()->toolbar()->button(QStringLiteral("undoButton"))->defaultAction(), undo);
        // Opening the workspace must leave nothing to undo, or this fails before any edit is made.
        EXPECT_FALSE(undo->isEnabled());

        fixture.store->createSpriteEntity(std::nullopt, {0, 0});
        EXPECT_TRUE(undo->isEnabled()) << "refreshed from the store, not when a menu opens";
        // Both sides go through NativeText, because the same sequence is written differently from
        // one platform to another.
        EXPECT_EQ(undo->shortcut().toString(QKeySequence::NativeText),
                  QKeySequence(QStringLiteral("Ctrl+Z")).toString(QKeySequence::NativeText));
        EXPECT_TRUE(undo->toolTip().startsWith(QStringLiteral("Undo (")));

        // In-editor play disables it in every place at once.
        fixture.store->startPlay();
        // The undo step for the sprite still exists here, so it is play mode alone that disables
        // the action.
        EXPECT_FALSE(undo->isEnabled());
        fixture.store->stopPlay();
        // Counted after play has stopped, so the undo and redo below are measured against the
        // edited scene.
        const std::size_t entities = entityCount(*fixture.store);
        // The focus goes to the window itself, so that no text field can claim the keys that
        // follow.
        fixture.window.setFocus();
        QTest::keyClick(&fixture.window, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(entityCount(*fixture.store), entities - 1);
        // Ctrl+Y and Ctrl+Shift+Z both redo.
        QTest::keyClick(&fixture.window, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(entityCount(*fixture.store), entities);
    }
}

/// One key press and what it must do.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // When true, the key goes to a focused line edit instead of the window.
    bool inField;
    // When true, play is started before the key is pressed.
    bool playing;
    /// The change expected, checked on the store.
    std::function<bool(const EditorState& before, const EditorState& after)> expected;
};

// Each case gets a fixture of its own, so a deletion, a tool change or a started play cannot leak
// into the next case. One selected sprite is always present, which gives undo, delete and
// duplicate something to work on.
TEST(EditorCommands, KeysFollowTheTextFieldAndPlayRules) {
    const auto entities = [](const EditorState& s) { return s.activeScene()->entities.size(); };
    // Compares entity counts, not contents. That is enough here, because undo, delete and
    // duplicate each change the count by at least one when they act on the sprite.
    const auto same = [&](const EditorState& a, const EditorState& b) { return entities(a) == entities(b); };
    const auto fewer = [&](const EditorState& a, const EditorState& b) { return entities(b) < entities(a); };
    const auto more = [&](const EditorState& a, const EditorState& b) { return entities(b) > entities(a); };
    const KeyCase cases[] = {
        {"Ctrl+Z undoes", Qt::Key_Z, Qt::ControlModifier, false, false, fewer},
        {"Ctrl+Z in a field is the field's", Qt::Key_Z, Qt::ControlModifier, true, false, same},
        {"Ctrl+Z while playing does nothing", Qt::Key_Z, Qt::ControlModifier, false, true, same},
        {"Delete removes the selection", Qt::Key_Delete, Qt::NoModifier, false, false, fewer},
        {"Backspace in a field is the field's", Qt::Key_Backspace, Qt::NoModifier, true, false, same},
        {"Ctrl+D duplicates", Qt::Key_D, Qt::ControlModifier, false, false, more},
        {"Ctrl+D in a field is the field's", Qt::Key_D, Qt::ControlModifier, true, false, same},
        {"Q picks Select", Qt::Key_Q, Qt::NoModifier, false, false,
         [](const EditorState&, const EditorState& s) { return s.transformTool == TransformTool::Select; }},
        {"Q in a field types", Qt::Key_Q, Qt::NoModifier, true, false,
         [](const EditorState&, const EditorState& s) { return s.transformTool == TransformTool::Move; }},
        {"G toggles the grid", Qt::Key_G, Qt::NoModifier, false, false,
         [](const EditorState& a, const EditorState& b) { return a.gridVisible != b.gridVisible; }},
        {"Ctrl+S saves even in a field", Qt::Key_S, Qt::ControlModifier, true, false,
         [](const EditorState&, const EditorState& s) { return !s.isDirty; }},
        {"F6 plays", Qt::Key_F6, Qt::NoModifier, false, false,
         [](const EditorState&, const EditorState& s) { return s.playMode == PlayMode::Playing; }},
        {"Escape stops play", Qt::Key_Escape, Qt::NoModifier, false, true,
         [](const EditorState&, const EditorState& s) { return s.playMode == PlayMode::Editing; }},
        {"F8 in a field is the field's", Qt::Key_F8, Qt::NoModifier, true, true,
         [](const EditorState&, const EditorState& s) { return s.playMode == PlayMode::Playing; }},
    };
    for (const KeyCase& c : cases) {
        ShellFixture fixture(false);
        openWorkspace(fixture);
        // Creating the sprite serves three purposes: it is the step that Ctrl+Z undoes, the entity
        // that Delete and Ctrl+D act on, and the edit that makes the project dirty for the Ctrl+S
        // case.
        const std::string sprite = fixture.store->createSpriteEntity(std::nullopt, {0, 0});
        fixture.store->selectEntity(sprite);
        // Play starts after the sprite exists and is selected, so the playing cases differ from
        // the editing ones in play mode alone.
        if (c.playing) {
            fixture.store->startPlay();
        }
        // A plain line edit stands for any text field of the workspace. The dock is its parent and
        // deletes it together with the fixture.
        auto* field = new QLineEdit(fixture.shell->workspace()->bottomDock());
        field->show();
        QWidget* target = &fixture.window;
        if (c.inField) {
            field->setFocus();
            target = field;
        } else {
            fixture.window.setFocus();
        }
        // Taken after the setup and the focus change, so the key press is the only thing that lies
        // between the two states.
        const EditorStatePtr before = fixture.store->stateValue();
        QTest::keyClick(target, static_cast<Qt::Key>(c.key), c.modifiers);
        // The case name is printed on failure, since all cases share this one line.
        EXPECT_TRUE(c.expected(*before, fixture.store->getState())) << c.name;
    }
}

TEST(EditorCommands, FFramesTheSceneWithTheFocusInTheHierarchy) {
    // Declared before the fixture because the hook refers to it, so the counter outlives the shell
    // that may call it.
    int framed = 0;
    ShellFixture fixture(false, [&](ShellOptions& options) { options.hooks.frameAll = [&] { ++framed; }; });
    openWorkspace(fixture);
    auto* tree = fixture.shell->workspace()->leftDock()->findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    tree->setFocus();
    // focusWidget() names the child that holds the focus within this window, whether or not the
    // desktop has made the window active.
    ASSERT_EQ(fixture.window.focusWidget(), tree);
    QTest::keyClick(tree, Qt::Key_F);
    EXPECT_EQ(framed, 1);
    auto* search = fixture.shell->workspace()->leftDock()->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    search->setFocus();
    QTest::keyClick(search, Qt::Key_F);
    // The count stays at 1: the earlier press framed the scene once, and this one must reach only
    // the text.
    EXPECT_EQ(framed, 1) << "typing F into the search field";
}

// Builds the rows from the command set itself and compares them with Qt's own key names, so the
// expectations hold on platforms that write modifiers as symbols.
TEST(EditorCommands, TheShortcutsDialogAndTooltipsUseThePlatformsKeyNames) {
    ShellFixture fixture(false);
    const std::vector<ShortcutRow> rows = shortcutRows(*fixture.shell->commands());
    // Returns an empty string for an action with no row, which makes a missing row fail the
    // comparison.
    const auto keysOf = [&](const char* action) {
        for (const ShortcutRow& row : rows) {
            if (row.action == QLatin1String(action)) {
                return row.keys;
            }
        }
        return QString();
    };
    const auto native = [](const char* keys) {
        return QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::NativeText);
    };
    EXPECT_EQ(keysOf("Undo"), native("Ctrl+Z"));
    // An action with several shortcuts lists them in one row, joined by a slash, with the order
    // being part of the expectation.
    EXPECT_EQ(keysOf("Redo"), native("Ctrl+Shift+Z") + " / " + native("Ctrl+Y"));
    EXPECT_EQ(keysOf("Stop"), native("F8") + " / " + native("Esc"));
    EXPECT_EQ(keysOf("Move"), "W");
    // Pins the number of rows, so adding or removing a listed shortcut means updating this line.
    EXPECT_EQ(rows.size(), 18u);
    EXPECT_EQ(fixture.shell->commands()->action("tool-move")->toolTip(), "Move (W)");
}

// With no workspace open, a scene command must leave the project alone, while a command that makes
// sense there, such as showing the shortcuts, still runs.
TEST(EditorCommands, TheLauncherRunsOnlyWhatItUnderstands) {
    ShellFixture fixture(false);
    fixture.shell->handleMenuCommand("new-scene");
    // The project still has its single scene, so new-scene had no effect.
    EXPECT_EQ(fixture.store->getState().project->scenes.size(), 1u);
    EXPECT_FALSE(fixture.shell->commands()->action("save-project")->isEnabled());
    fixture.shell->handleMenuCommand("keyboard-shortcuts");
    EXPECT_TRUE(fixture.shell->shortcutsDialog()->isVisible());
}

TEST(EditorCommands, ScenesAreRenamedOnTheirTabUndoably) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    SceneTabStrip* tabs = fixture.shell->workspace()->sceneTabs();
    // Kept as a copy to compare with after the undo at the end.
    const std::string before = fixture.store->getState().activeScene()->name;
    QTest::mouseDClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    QLineEdit* field = tabs->renameField();
    ASSERT_NE(field, nullptr);
    // The spaces around the text are deliberate: the committed name must come out trimmed, as
    // "Boss Room".
    field->setText(QStringLiteral("  Boss Room "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(fixture.store->getState().activeScene()->name, "Boss Room");
    EXPECT_EQ(tabs->tabBar()->tabText(0), "Boss Room");

    // Escape leaves the name alone; a blank name changes nothing.
    tabs->startRename(fixture.store->getState().project->activeSceneId);
    tabs->renameField()->setText(QStringLiteral("Other"));
    QTest::keyClick(tabs->renameField(), Qt::Key_Escape);
    EXPECT_EQ(fixture.store->getState().activeScene()->name, "Boss Room");
    fixture.store->renameScene(fixture.store->getState().project->activeSceneId, "   ");
    EXPECT_EQ(fixture.store->getState().activeScene()->name, "Boss Room");

    // A single undo must reach the first name. Had the cancelled or the blank rename added a step
    // of its own, this undo would stop at "Boss Room".
    fixture.store->undo();
    EXPECT_EQ(fixture.store->getState().activeScene()->name, before);
}

} // namespace
} // namespace zantu::editor
