/*
 * Follows the launcher from the start of the shell to a project shown in the editor, or to an
 * error text that keeps the launcher up. With the bridge, starting the shell leaves host calls
 * waiting, and a test decides what comes back by answering them by name. Without it, the project
 * comes from the start option, the template chooser or the recovery snapshot in storage. Anything
 * a test wants found at startup must therefore be in place before start().
 */
#include "shellFixture.h"

#include "editor/launcher/LauncherView.h"
#include "editor/launcher/TemplateChooser.h"
#include "engine/project/ProjectStorage.h"
#include "engine/project/createProject.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

using testing::ShellFixture;

// Builds the reply a host gives for an opened file: its path and the project as JSON. Name and id
// are overwritten after writing, so a test can make the stored name differ from the file name or
// tell two projects apart by id.
Json fileResult(const std::string& path, const std::string& name, const std::string& id = "project_a") {
    Json project = writeProject(*createEmptyProject());
    project["name"] = name;
    project["id"] = id;
    return {{"path", path}, {"project", project}};
}

// The local save and three host rows must end up as two entries. The local project shares its id
// with the first row, and the second row repeats that row's path, which leaves A and B.
TEST(ShellLauncher, RecentListMergesTheLocalWorkspaceWithTheHostsList) {
    ShellFixture fixture(true);
    Json local = writeProject(*createEmptyProject());
    local["id"] = "project_local";
    // Written straight to the fixture's storage before start(), so the shell finds it as an
    // earlier local save.
    ProjectStorage(fixture.storage).save(*ProjectStorage::parseDocument(local));
    fixture.shell->start();
    // The list counts as loading until the host has answered.
    EXPECT_TRUE(fixture.shell->launcher()->isLoading());
    const Json host = Json::array({{{"path", "/g/a.zantu"}, {"projectId", "project_local"}, {"name", "A"}},
                                   {{"path", "/g/a.zantu"}, {"projectId", "x"}, {"name", "A twice"}},
                                   {{"path", "/g/b.zantu"}, {"projectId", "y"}, {"name", "B"}}});
    ASSERT_TRUE(fixture.bridge.answer("getRecentProjects", HostReply::done(host)));
    const auto& entries = fixture.shell->launcher()->entries();
    ASSERT_EQ(entries.size(), 2u);
    // For a repeated path the first row wins: the name is "A", not "A twice".
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_EQ(entries[1].name, "B");
}

TEST(ShellLauncher, FailuresShowTheirTextsAndKeepTheLauncher) {
    ShellFixture fixture(true);
    fixture.shell->start();
    // An empty failure text makes the launcher fall back to a text of its own. A text given by the
    // host is shown as it is, as the openRecentProject reply further down checks.
    fixture.bridge.answer("getRecentProjects", HostReply::failed(""));
    EXPECT_EQ(fixture.shell->launcher()->errorText(), "Recent projects could not be loaded");
    // A null result means that no project was handed over at startup, so the launcher stays.
    fixture.bridge.answer("consumeOpenedProject", HostReply::done(nullptr));
    EXPECT_FALSE(fixture.shell->isEditorShown());

    // The local entry with nothing saved, and the menu's Open Local Save.
    RecentProjectEntry local{RecentProjectEntry::kLocalWorkspacePath, std::nullopt, "Local", std::nullopt, nullptr};
    LauncherView* launcher = fixture.shell->launcher();
    // Sets the entries directly instead of through a host reply, so index 0 is the local workspace
    // and index 1 the file.
    launcher->setEntries({local, {"/g/a.zantu", std::nullopt, "A", 1.0, nullptr}});
    QCoreApplication::processEvents();
    QTest::mouseClick(launcher->entryButtons()[0], Qt::LeftButton);
    EXPECT_EQ(launcher->errorText(), "The local workspace could not be loaded");
    fixture.bridge.forwardMenuCommand("open-local");
    // The same missing save gives a different text here than a click on its entry does, so the two
    // ways in are checked separately.
    EXPECT_EQ(launcher->errorText(), "No local project has been saved yet");

    QCoreApplication::processEvents();
    QTest::mouseClick(launcher->entryButtons()[1], Qt::LeftButton);
    // The fake bridge puts the path into the recorded call, so this also proves that the second
    // entry opened its own file.
    ASSERT_EQ(fixture.bridge.calls.back(), "openRecentProject /g/a.zantu");
    fixture.bridge.answer("openRecentProject /g/a.zantu",
                          HostReply::failed("This project is not in the recent projects list"));
    EXPECT_EQ(launcher->errorText(), "This project is not in the recent projects list");
    EXPECT_FALSE(fixture.shell->isEditorShown());

    // A file that is no project never replaces the current one.
    const std::string before = fixture.store->getState().project->id;
    fixture.bridge.forwardMenuCommand("open-project");
    // The reply itself succeeds but holds a number where the scenes belong, so the failure has to
    // come from reading the project.
    fixture.bridge.answer("openProjectFile", HostReply::done({{"path", "/g/x.zantu"}, {"project", {{"scenes", 1}}}}));
    EXPECT_FALSE(launcher->errorText().isEmpty());
    EXPECT_EQ(fixture.store->getState().project->id, before);
    EXPECT_FALSE(fixture.shell->isEditorShown());
}

TEST(ShellLauncher, AProjectFromTheCommandLineOpensRenamedIntoTheEditor) {
    ShellFixture fixture(true);
    fixture.shell->start();
    fixture.bridge.answer("consumeOpenedProject", HostReply::done(fileResult("/g/Space Run.zantu", "Untitled Game")));
    ASSERT_TRUE(fixture.shell->isEditorShown());
    // The stored name "Untitled Game" gives way to the file's name without its extension:
    // "/g/Space Run.zantu" becomes "Space Run".
    EXPECT_EQ(fixture.store->getState().project->name, "Space Run");
    EXPECT_EQ(fixture.console().back(), "Project opened from /g/Space Run.zantu");
    EXPECT_EQ(fixture.window.windowTitle(), "Space Run — Zantu");

    // A project the system opens later opens too, after the question when there is unsaved work.
    fixture.store->createScene();
    fixture.saveAnswer = SaveChoice::Cancel;
    fixture.bridge.sendProjectOpened(fileResult("/g/other.zantu", "Other", "project_b"));
    EXPECT_EQ(fixture.store->getState().project->name, "Space Run");
    // Exactly one question so far: opening the first project asked nothing, and the cancelled one
    // asked once.
    EXPECT_EQ(fixture.asked.size(), 1u);
    fixture.saveAnswer = SaveChoice::DontSave;
    fixture.bridge.sendProjectOpened(fileResult("/g/other.zantu", "Other", "project_b"));
    // This project had a name of its own, so it stays "Other" and does not turn into "other" after
    // its file.
    EXPECT_EQ(fixture.store->getState().project->name, "Other");
}

TEST(ShellLauncher, WithoutTheBridgeTheProjectNamedAtStartOpens) {
    ShellFixture fixture(false, [](ShellOptions& options) {
        options.startProject = [] { return fileResult("/g/Space Run.zantu", "Untitled Game"); };
    });
    fixture.shell->start();
    ASSERT_TRUE(fixture.shell->isEditorShown());
    EXPECT_EQ(fixture.store->getState().project->name, "Space Run");
    EXPECT_EQ(fixture.console().back(), "Project opened from /g/Space Run.zantu");

    ShellFixture failing(false, [](ShellOptions& options) {
        // The return type is spelled out because a lambda that only throws would otherwise be
        // deduced to return void, which does not fit an option that yields Json.
        options.startProject = []() -> Json { throw std::runtime_error("Project file was not found: /g/gone.zantu"); };
    });
    failing.shell->start();
    EXPECT_FALSE(failing.shell->isEditorShown());
    // The exception's message reaches the user unchanged, and start() does not let the exception
    // out.
    EXPECT_EQ(failing.shell->launcher()->errorText(), "Project file was not found: /g/gone.zantu");
}

TEST(ShellLauncher, TheTemplateChooserCreatesAndShowsTheEditor) {
    ShellFixture fixture(false, [](ShellOptions& options) {
        options.createProject = [](const std::string& id) {
            // Works on a copy, so the template's project stays as it was made while the copy gets
            // a name that shows which id was asked for.
            auto project = std::make_shared<ProjectData>(*createProjectFromTemplate(id));
            project->name = "Made from " + id;
            return ProjectPtr(project);
        };
    });
    fixture.shell->start();
    fixture.shell->handleMenuCommand("new-project");
    TemplateChooser* chooser = fixture.shell->templateChooser();
    ASSERT_TRUE(chooser->isVisible());
    chooser->create();
    // Creation finishes later than create() returns, so the test keeps the event loop running
    // until the editor appears, for five seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.shell->isEditorShown(); }, 5000));
    // No template was picked, so this also fixes "platformer" as the chooser's initial choice.
    EXPECT_EQ(fixture.store->getState().project->name, "Made from platformer");
    // A new project exists in no file yet: it shows unsaved until the user saves it.
    EXPECT_EQ(fixture.window.windowTitle(), "● Made from platformer — Zantu");
}

TEST(ShellLauncher, RecoveredChangesOpenUnsavedAndDismissingForgetsThem) {
    ShellFixture fixture(false);
    Json snapshot = writeProject(*createEmptyProject());
    snapshot["name"] = "Half-done level";
    // Must be stored before start(), which is when the launcher decides whether to offer a
    // recovery.
    fixture.storage.set(kRecoveryKey, writeJson(snapshot));
    fixture.shell->start();
    const auto texts = fixture.shell->launcher()->findChildren<QWidget*>(QStringLiteral("recoveryOffer"));
    ASSERT_EQ(texts.size(), 1);
    // isVisibleTo() asks whether the offer would show if the launcher did, so the result does not
    // depend on the window around it.
    EXPECT_TRUE(texts[0]->isVisibleTo(fixture.shell->launcher()));

    QPushButton* recover = nullptr;
    // The button is looked up by its caption, so changing that text breaks the test at the null
    // check below.
    for (QPushButton* button : texts[0]->findChildren<QPushButton*>()) {
        if (button->text() == "Recover") {
            recover = button;
        }
    }
    ASSERT_NE(recover, nullptr);
    QTest::mouseClick(recover, Qt::LeftButton);
    ASSERT_TRUE(fixture.shell->isEditorShown());
    EXPECT_EQ(fixture.store->getState().project->name, "Half-done level");
    // Recovered work stays dirty, because it has not been saved as a project yet.
    EXPECT_TRUE(fixture.store->getState().isDirty);
    EXPECT_EQ(fixture.shell->saveStateText(), "Unsaved changes");
}

} // namespace
} // namespace zantu::editor
