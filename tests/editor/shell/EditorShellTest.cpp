/*
 * Drives the whole editor shell through the fixture's window, store and fake desktop bridge, and
 * checks what the user would see or what the store then holds. The fixture's first argument
 * chooses the setting: with true, play and menu commands travel through the bridge, whose replies
 * and state changes a test sends by hand; with false, the shell does the work itself. Tests open
 * the workspace before they touch docks, tabs or panes, because those widgets are reached through
 * it. Actions go in as menu ids, key presses or mouse events, and results are read from the store,
 * the console lines and the widgets.
 */
#include "shellFixture.h"

#include "editor/inspector/handWrittenRows.h"
#include "editor/shell/BottomDock.h"
#include "editor/shell/EditorApplication.h"
#include "editor/shell/EditorToolbar.h"
#include "editor/shell/EditorWorkspace.h"
#include "editor/shell/SceneTabStrip.h"
#include "editor/shell/ShellDialogs.h"
#include "editor/shell/WorkspaceLayout.h"
#include "engine/project/ProjectStorage.h"
#include "engine/project/createProject.h"
#include "shared/utils/file.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace zantu::editor {
namespace {

using testing::FakeBridge;
using testing::ShellFixture;

/// Opens the workspace on a fresh platformer project.
void openWorkspace(ShellFixture& fixture) {
    fixture.openWorkspace();
    // A fatal check in a helper ends the helper, not the test that called it. The failure is still
    // recorded for that test.
    ASSERT_TRUE(fixture.shell->isEditorShown());
}

std::size_t sceneCount(const EditorStore& store) {
    return store.getState().project->scenes.size();
}

std::size_t entityCount(const EditorStore& store) {
    return store.getState().activeScene()->entities.size();
}

TEST(EditorShell, MenuCommandsReachTheStore) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    EditorStore& store = *fixture.store;
    // The template decides how much the new project contains, so the checks below count from these
    // starting values.
    const std::size_t scenes = sceneCount(store);
    const std::size_t entities = entityCount(store);

    fixture.shell->runMenuItem("create-sprite");
    EXPECT_EQ(entityCount(store), entities + 1);
    fixture.shell->runMenuItem("create-text");
    EXPECT_EQ(entityCount(store), entities + 2);
    fixture.shell->runMenuItem("undo");
    EXPECT_EQ(entityCount(store), entities + 1);
    fixture.shell->runMenuItem("redo");
    EXPECT_EQ(entityCount(store), entities + 2);
    // Duplicate and delete work on the selection. The counts rely on one entity being selected at
    // each step: +3 after the copy, and back to +2 once the copy is deleted.
    fixture.shell->runMenuItem("duplicate-selection");
    EXPECT_EQ(entityCount(store), entities + 3);
    fixture.shell->runMenuItem("delete-selection");
    EXPECT_EQ(entityCount(store), entities + 2);

    // Entity counts are not compared from here on, because they are read from the active scene and
    // the scene commands change which one that is.
    fixture.shell->runMenuItem("new-scene");
    EXPECT_EQ(sceneCount(store), scenes + 1);
    fixture.shell->runMenuItem("duplicate-scene");
    EXPECT_EQ(sceneCount(store), scenes + 2);
    fixture.shell->runMenuItem("delete-scene");
    EXPECT_EQ(sceneCount(store), scenes + 1);

    fixture.shell->runMenuItem("save-local");
    EXPECT_FALSE(store.getState().isDirty);

    fixture.shell->runMenuItem("keyboard-shortcuts");
    // The command returns while the dialog is open, so the test can look at it and then close it
    // before the next one appears.
    EXPECT_TRUE(fixture.shell->shortcutsDialog()->isVisible());
    fixture.shell->shortcutsDialog()->close();
    fixture.shell->runMenuItem("new-project");
    EXPECT_TRUE(fixture.shell->templateChooser()->isVisible());
    fixture.shell->templateChooser()->close();

    // Features of later panels say so instead of doing nothing.
    fixture.shell->runMenuItem("build-project");
    // No build window hook was given to this fixture, so the command falls back to a console line.
    // The next test supplies the hook.
    EXPECT_EQ(fixture.console().back(), "The build window is not part of this build yet");
}

TEST(EditorShell, DesktopMenuItemsTravelThroughTheBridge) {
    // Declared before the fixture because the hook keeps a reference to it and must not outlive
    // it.
    bool buildOpened = false;
    // The callback fills in the options before the shell is built from them.
    ShellFixture fixture(true,
                         [&](ShellOptions& options) { options.hooks.openBuildWindow = [&] { buildOpened = true; }; });
    openWorkspace(fixture);
    // Every item of the application menu goes to the bridge's menu listeners, which the shell is one of.
    QAction* build = fixture.shell->commands()->action("build-project");
    ASSERT_NE(build, nullptr);
    QMenu* file = fixture.shell->menuBar()->findChild<QMenu*>(QStringLiteral("menuFile"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(build));
    EXPECT_EQ(build->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+B")));
    // Triggering the action itself, instead of calling runMenuItem, covers the way from the menu
    // through the bridge and back to the shell's hook.
    build->trigger();
    EXPECT_TRUE(buildOpened);
    // This enters at the bridge, as a command from the desktop side would, with no menu action
    // involved. The fresh project has one scene, so the new one makes two.
    fixture.bridge.forwardMenuCommand("new-scene");
    EXPECT_EQ(sceneCount(*fixture.store), 2u);
}

TEST(EditorShell, TextFieldsKeepTheirKeysButSaveStillSaves) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    EditorStore& store = *fixture.store;
    // This gives the test both things it needs: an entity step that a stray Ctrl+Z would undo, and
    // unsaved work for Ctrl+S to save.
    store.createSpriteEntity(std::nullopt, {0, 0});
    const std::size_t entities = entityCount(store);
    ASSERT_TRUE(store.getState().isDirty);

    // The field is a child of the dock, so it sits inside the shell where shortcuts apply, and Qt
    // deletes it along with the dock.
    auto* field = new QLineEdit(fixture.shell->workspace()->leftDock());
    field->show();
    field->setFocus();
    ASSERT_EQ(fixture.window.focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("abc"));
    // Ctrl+Z and Delete are both editor shortcuts and text editing keys. While the field has the
    // focus they must change its text and leave the entity count alone.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(entityCount(store), entities);
    EXPECT_NE(field->text(), "abc") << "the field undid its own typing";
    // Saving has no meaning inside a text field, so this shortcut goes past the field to the
    // editor.
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(store.getState().isDirty);

    // Outside a field the same keys reach the store.
    field->clearFocus();
    fixture.window.setFocus();
    QTest::keyClick(&fixture.window, Qt::Key_Z, Qt::ControlModifier);
    // The undone step is the sprite made at the start. Saving in between cleared the dirty flag
    // but kept the undo history.
    EXPECT_EQ(entityCount(store), entities - 1);
    // Bare letters choose the transform tools, which is why they must not act while a field is
    // being typed in.
    QTest::keyClick(&fixture.window, Qt::Key_W);
    EXPECT_EQ(store.getState().transformTool, TransformTool::Move);
    QTest::keyClick(&fixture.window, Qt::Key_R);
    EXPECT_EQ(store.getState().transformTool, TransformTool::Scale);
}

TEST(EditorShell, EscapeStopsOnlyWhileThePreviewPlays) {
    ShellFixture fixture(true);
    openWorkspace(fixture);
    fixture.window.setFocus();
    QTest::keyClick(&fixture.window, Qt::Key_Escape);
    // Other calls may have been made while the workspace opened, so the whole list is searched for
    // this one name.
    EXPECT_TRUE(fixture.bridge.calls.empty() || std::find(fixture.bridge.calls.begin(), fixture.bridge.calls.end(),
                                                          "closeGamePreview") == fixture.bridge.calls.end());

    // The shell takes its mode from the states the bridge reports, so the test can put it into
    // play without starting a preview.
    fixture.bridge.sendPreviewState("playing");
    EXPECT_EQ(fixture.shell->runtimeMode(), "playing");
    EXPECT_EQ(fixture.shell->workspace()->toolbar()->statusText(), "PREVIEW");
    EXPECT_EQ(fixture.store->getState().playMode, PlayMode::Editing) << "the scene view stays in editing";
    QTest::keyClick(&fixture.window, Qt::Key_Escape);
    EXPECT_EQ(fixture.bridge.calls.back(), "closeGamePreview");
    // Two separate messages end the preview: the reply to the request and then the state change.
    // The mode goes back to editing on the reported "closed", which has no mode of its own.
    fixture.bridge.answer("closeGamePreview", HostReply::done(nullptr));
    fixture.bridge.sendPreviewState("closed");
    EXPECT_EQ(fixture.shell->runtimeMode(), "editing");
    EXPECT_EQ(fixture.shell->workspace()->toolbar()->statusText(), "2D");
}

TEST(EditorShell, PlayPauseStopWithTheBridgeReportFailures) {
    ShellFixture fixture(true);
    openWorkspace(fixture);
    fixture.shell->play();
    ASSERT_EQ(fixture.bridge.calls.back(), "openGamePreview");
    // A failure without a reason gets the shell's own sentence. The last check of this test shows
    // the other case, where the bridge's reason is printed unchanged.
    fixture.bridge.answer("openGamePreview", HostReply::failed(""));
    EXPECT_EQ(fixture.console().back(), "Game Preview could not be opened");
    // The request alone does not change the play mode, so a failed start leaves nothing to undo.
    EXPECT_EQ(fixture.store->getState().desktopPlayMode, "editing");

    fixture.bridge.sendPreviewState("paused");
    EXPECT_EQ(fixture.shell->workspace()->toolbar()->button(QStringLiteral("playButton"))->text(), "Resume");
    // The same command depends on the reported state: it opens a preview when there is none,
    // resumes a paused one and does nothing while one is playing.
    fixture.shell->play();
    EXPECT_EQ(fixture.bridge.calls.back(), "resumeGamePreview");
    fixture.bridge.sendPreviewState("playing");
    fixture.shell->play(); // already playing: nothing
    EXPECT_EQ(fixture.bridge.calls.back(), "resumeGamePreview");
    fixture.shell->pause();
    fixture.bridge.answer("pauseGamePreview", HostReply::failed("Game Preview is not open"));
    EXPECT_EQ(fixture.console().back(), "Game Preview is not open");
}

TEST(EditorShell, PlayWithoutTheBridgeRunsInTheEditorAndDimsTheDocks) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    EditorToolbar* toolbar = fixture.shell->workspace()->toolbar();
    EXPECT_FALSE(toolbar->button(QStringLiteral("stopButton"))->isEnabled());
    fixture.shell->play();
    // Without the bridge the game runs in the scene view, so the store's own play mode changes.
    // With the bridge that mode stays at Editing.
    EXPECT_EQ(fixture.store->getState().playMode, PlayMode::Playing);
    EXPECT_EQ(toolbar->statusText(), "LIVE");
    EXPECT_FALSE(toolbar->button(QStringLiteral("playButton"))->isEnabled());
    // Undo is turned off during play, so the project's history cannot be stepped through while the
    // game is running on it.
    EXPECT_FALSE(toolbar->button(QStringLiteral("undoButton"))->isEnabled());
    // With this attribute Qt sends mouse events past the dock and its children, so the panels stay
    // visible but cannot be clicked. Stopping must clear it again.
    EXPECT_TRUE(fixture.shell->workspace()->leftDock()->testAttribute(Qt::WA_TransparentForMouseEvents));
    fixture.shell->pause();
    EXPECT_EQ(toolbar->statusText(), "PAUSED");
    fixture.shell->stop();
    EXPECT_EQ(fixture.store->getState().playMode, PlayMode::Editing);
    EXPECT_FALSE(fixture.shell->workspace()->leftDock()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(EditorShell, TitleAndSaveIndicatorFollowTheDirtyFlag) {
    ShellFixture fixture(false);
    // With no project open there is no name to show, so the title is the application's name alone.
    EXPECT_EQ(fixture.window.windowTitle(), "Zantu");
    openWorkspace(fixture);
    const QString name = QString::fromStdString(fixture.store->getState().project->name);
    EXPECT_EQ(fixture.window.windowTitle(), name + " — Zantu");
    EXPECT_EQ(fixture.shell->saveStateText(), "Saved");
    // The scene is made and later saved directly on the store, not by a menu command. The title
    // and the label must therefore follow the store's state and not the commands.
    fixture.store->createScene();
    EXPECT_EQ(fixture.window.windowTitle(), "● " + name + " — Zantu");
    EXPECT_EQ(fixture.shell->saveStateText(), "Unsaved changes");
    fixture.store->saveProject();
    EXPECT_EQ(fixture.window.windowTitle(), name + " — Zantu");
    EXPECT_EQ(fixture.shell->saveStateText(), "Saved");
}

TEST(EditorShell, BottomDockTabsShowTheirPanelsOnlyWhileSelected) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    BottomDock* dock = fixture.shell->workspace()->bottomDock();
    // Each pair is a tab's label and the object name of the panel it must show.
    for (const auto& [tab, panel] : {std::pair{"Console", "consolePanel"}, std::pair{"Input Map", "inputMapPanel"}}) {
        dock->selectTab(QString::fromLatin1(tab));
        ASSERT_NE(dock->currentPanel(), nullptr) << tab;
        EXPECT_EQ(dock->currentPanel()->objectName(), QString::fromLatin1(panel));
    }
    dock->selectTab(QStringLiteral("Project / Assets"));
    // deleteLater() only queues the deletion, and a test body does not return to the event loop by
    // itself. Delivering these events here lets the old panel go before it is searched for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A panel that is not selected is destroyed and not just hidden, so code must not hold on to a
    // panel pointer across a change of tab.
    EXPECT_EQ(dock->findChild<QWidget*>(QStringLiteral("inputMapPanel")), nullptr);
}

TEST(EditorShell, TheInspectorsAnimationRequestSelectsTheAnimationTab) {
    {
        ShellFixture fixture(false);
        openWorkspace(fixture);
        BottomDock* dock = fixture.shell->workspace()->bottomDock();
        // The request hooks are shared by the whole process and filled in by the shell. The check
        // is fatal because calling an empty std::function throws.
        ASSERT_TRUE(inspectorRequests().showAnimationPanel);
        EXPECT_TRUE(inspectorRequests().openDialogueEditor);
        inspectorRequests().showAnimationPanel();
        EXPECT_EQ(dock->currentTab(), "Animation");
    }
    // A request after the window is gone reaches nothing.
    EXPECT_FALSE(inspectorRequests().showAnimationPanel);
    EXPECT_FALSE(inspectorRequests().openDialogueEditor);
}

TEST(EditorShell, SceneTabsFollowTheProjectAndGuardTheLastScene) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    SceneTabStrip* tabs = fixture.shell->workspace()->sceneTabs();
    ASSERT_EQ(tabs->tabBar()->count(), 1);
    // The menu is built without a parent, so nothing else deletes it and the unique_ptr owns it.
    std::unique_ptr<QMenu> menu(tabs->buildOptionsMenu(nullptr));
    QAction* remove = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == "Delete Scene") {
            remove = action;
        }
    }
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled());
    // The tooltip tells the user why the entry is greyed out.
    EXPECT_EQ(remove->toolTip(), "A project must contain at least one scene");
    EXPECT_EQ(menu->width(), SceneTabStrip::kMenuWidth);

    fixture.store->createScene();
    ASSERT_EQ(tabs->tabBar()->count(), 2);
    // Creating a scene also activates it, so this is the id of the second scene.
    const std::string second = fixture.store->getState().project->activeSceneId;
    EXPECT_EQ(tabs->tabBar()->currentIndex(), 1);
    // The first menu was built for a project with one scene, so a new one is built to see the
    // entry's new state. The old menu is deleted here, and `remove` should not be used after this.
    menu.reset(tabs->buildOptionsMenu(nullptr));
    for (QAction* action : menu->actions()) {
        if (action->text() == "Delete Scene") {
            EXPECT_TRUE(action->isEnabled());
        }
    }
    // A click on the first tab activates its scene.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    // There are two scenes, so an active one that is not the second must be the first.
    EXPECT_NE(fixture.store->getState().project->activeSceneId, second);
}

TEST(EditorShell, PaneHandlesResizeWithinTheirLimits) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    WorkspaceLayout* grid = fixture.shell->workspace()->layoutGrid();
    EXPECT_EQ(grid->paneSizes(), PaneSizes{});
    QWidget* left = grid->handle(0);
    const QPoint start = left->rect().center();
    QTest::mousePress(left, Qt::LeftButton, {}, start);
    // The move event is built by hand so that it reports the left button as held, as it is during
    // a real drag. Press, move and release together make up one drag of 500 pixels to the right.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(500, 0)),
                     left->mapToGlobal(QPointF(start + QPoint(500, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(left, &move);
    QTest::mouseRelease(left, Qt::LeftButton, {}, start + QPoint(500, 0));
    // The drag asks for more than the left pane may have, so the width stops at the limit of 390,
    // both in the stored sizes and on screen.
    EXPECT_EQ(grid->paneSizes().left, 390);
    EXPECT_EQ(fixture.shell->workspace()->leftDock()->width(), 390);
    // A narrow window caps the shown width, not the chosen one.
    fixture.window.resize(1000, 700);
    fixture.shell->resize(1000, 700);
    // The shell is resized along with the window, and pending events are handled so that the
    // layout has run before the width is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.shell->workspace()->leftDock()->width(), 220);
    // The stored size is the user's choice and stays at 390 while 220 is shown. Writing the capped
    // width back would lose that choice.
    EXPECT_EQ(grid->paneSizes().left, 390);
}

/// A widget that fails to draw itself.
class FailingPaint final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The exception leaves the event handler, so it has to be caught where the application
    // delivers events. Its text is what the recovery screen must show.
    void paintEvent(QPaintEvent*) override { throw std::runtime_error("Scene tab has no name"); }
};

TEST(EditorShell, AFailingHandlerGoesToTheConsoleAndOnlyAFailedDrawingShowsRecovery) {
    ShellFixture fixture(false);
    // The failure handler belongs to EditorApplication, so the program running these tests must
    // create one. With a plain QApplication the cast gives null and the test ends here.
    auto* app = dynamic_cast<EditorApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    app->setFailureHandler(
        [&](const std::string& message, bool whileDrawing) { fixture.shell->reportFailure(message, whileDrawing); });
    openWorkspace(fixture);
    fixture.store->createScene(); // unsaved work that must survive everything below
    // The pointer is kept to prove at the end that the store still holds the same project object,
    // not one read back from storage.
    const ProjectPtr edited = fixture.store->getState().project;

    // The timer fires from the event loop, so this exception comes from an ordinary handler and
    // not from drawing. It must end up in the console and leave the workspace in view.
    QTimer::singleShot(0, fixture.shell, [] { throw std::runtime_error("Inspector row has no field"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.console().back() == "Inspector row has no field"; }, 2000));
    EXPECT_EQ(fixture.store->getState().consoleEntries->back()->source, "Editor");
    EXPECT_FALSE(fixture.shell->recoveryScreen()->isVisible());
    EXPECT_TRUE(fixture.shell->workspace()->isVisible());

    auto* broken = new FailingPaint(fixture.shell->workspace());
    QPaintEvent paint(QRect(0, 0, 10, 10));
    // The paint event is sent directly, so the widget need not be visible. That the call returns
    // at all shows the exception was caught during delivery.
    QApplication::sendEvent(broken, &paint);
    // The recovery screen may appear only after the failed paint event is over, so the test lets
    // the event loop run for up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.shell->recoveryScreen()->isVisible(); }, 2000));
    EXPECT_EQ(fixture.shell->recoveryScreen()->errorText(), "Scene tab has no name");
    // Deleted before the reload because the widget is a child of the workspace. If the rebuild
    // took the old workspace away, it would take this widget too, and a later delete would use a
    // dangling pointer.
    delete broken;

    // Reloading rebuilds the widgets over the project in memory, unsaved edits included.
    QPushButton* reload = fixture.shell->recoveryScreen()->findChild<QPushButton*>();
    ASSERT_NE(reload, nullptr);
    QTest::mouseClick(reload, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.shell->workspace()->isVisible());
    EXPECT_EQ(fixture.store->getState().project, edited);
    EXPECT_TRUE(fixture.store->getState().isDirty);
    // The handler refers to the local fixture while the application object outlives this test, so
    // it is removed before the fixture goes.
    app->setFailureHandler({});
}

TEST(EditorShell, ExportAndImportGoThroughFiles) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zantu-shell-export";
    std::filesystem::create_directories(folder);
    // The path stands in for the user's answer to the save dialog. The name the shell offers is
    // recorded separately, so it can differ from the file that is written.
    fixture.exportPath = (folder / "out.zantu").string();
    fixture.shell->runMenuItem("export-project");
    EXPECT_EQ(fixture.offeredExportName, "liminal-grove.zantu");
    EXPECT_EQ(fixture.console().back(), "Project file exported");
    const std::string text = readFile(folder / "out.zantu");
    // The exported text is read back with the project parser, which shows that the file can be
    // opened again and not merely that something was written.
    EXPECT_EQ(ProjectStorage::parse(text)->name, fixture.store->getState().project->name);

    // An untitled project imported from "Space Run.zantu" takes the file's name.
    Json untitled = writeProject(*createEmptyProject());
    // The placeholder name is set explicitly, because it is what makes the import use the file's
    // name.
    untitled["name"] = "Untitled Game";
    writeFileAtomically(folder / "Space Run.zantu", writeJson(untitled));
    fixture.importPath = (folder / "Space Run.zantu").string();
    fixture.shell->runMenuItem("import-project");
    EXPECT_EQ(fixture.store->getState().project->name, "Space Run");

    // A broken file changes nothing and says why.
    writeFileAtomically(folder / "broken.zantu", "{\"scenes\": 3}");
    fixture.importPath = (folder / "broken.zantu").string();
    fixture.shell->runMenuItem("import-project");
    // The project from the previous import is still open, so the file was refused before anything
    // was replaced.
    EXPECT_EQ(fixture.store->getState().project->name, "Space Run");
    EXPECT_EQ(fixture.store->getState().consoleEntries->back()->level, ConsoleLevel::Error);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace zantu::editor
