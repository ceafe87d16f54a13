// Nothing the user typed or edited is lost without being asked first.

#include "shellFixture.h"

#include "editor/shell/EditorWorkspace.h"
#include "editor/shell/ShellDialogs.h"
#include "engine/project/ProjectStorage.h"
#include "engine/project/createProject.h"
#include "shared/utils/file.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace zantu::editor {
namespace {

using testing::ShellFixture;

void openWorkspace(ShellFixture& fixture) {
    fixture.openWorkspace();
    ASSERT_TRUE(fixture.shell->isEditorShown());
}

// Returns a copy, so the name stays usable after the project has been replaced.
std::string projectName(const ShellFixture& fixture) {
    return fixture.store->getState().project->name;
}

/// One way of replacing the open project, as the user starts it.
struct Replacement {
    // Printed with a failed check to tell which way of replacing went wrong.
    const char* name;
    // Called twice on the same fixture, first with Cancel and then with Don't Save as the answer,
    // so it must be repeatable.
    std::function<void(ShellFixture&)> start;
};

// Each way runs on a fresh fixture with one unsaved scene. Cancel has to leave the very same
// project in the store, still dirty, and Don't Save has to let the replacement through.
TEST(UnsavedWork, EveryWayOfReplacingTheProjectAsksFirstAndCancelKeepsEverything) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zantu-unsaved-work";
    std::filesystem::create_directories(folder);
    Json other = writeProject(*createEmptyProject());
    other["name"] = "Other Game";
    // The import case reads this file from disk, while the two file cases pass the same JSON
    // through the bridge.
    writeFileAtomically(folder / "other.zantu", writeJson(other));
    const Replacement replacements[] = {
        {"open a local save", [](ShellFixture& f) { f.shell->runMenuItem("open-local"); }},
        {"import",
         [&](ShellFixture& f) {
             // Set before the command runs, because the fixture's file question returns whatever
             // importPath holds at that moment.
             f.importPath = (folder / "other.zantu").string();
             f.shell->runMenuItem("import-project");
         }},
        {"open a file",
         [&](ShellFixture& f) {
             f.shell->runMenuItem("open-project");
             // answer() just returns false when no call is waiting, so this step works whether the
             // shell asks about unsaved work before or after the host's file dialog.
             f.bridge.answer("openProjectFile",
                             HostReply::done(Json{{"path", (folder / "other.zantu").string()}, {"project", other}}));
         }},
        {"a file opened by the system",
         [&](ShellFixture& f) {
             f.bridge.sendProjectOpened(Json{{"path", (folder / "other.zantu").string()}, {"project", other}});
         }},
    };
    for (const Replacement& replacement : replacements) {
        ShellFixture fixture(true);
        fixture.shell->start();
        openWorkspace(fixture);
        fixture.store->createScene();
        // Taken after the edit and compared by pointer later. Reloading an equal project would
        // also count as a replacement, which a comparison of contents would miss.
        const ProjectPtr edited = fixture.store->getState().project;

        fixture.saveAnswer = SaveChoice::Cancel;
        replacement.start(fixture);
        // Fatal, because the next line reads the first question and needs the list to hold one.
        ASSERT_EQ(fixture.asked.size(), 1u) << replacement.name;
        EXPECT_EQ(fixture.asked.front(), "Save changes to " + edited->name + "?");
        EXPECT_EQ(fixture.store->getState().project, edited) << replacement.name;
        EXPECT_TRUE(fixture.store->getState().isDirty);

        fixture.saveAnswer = SaveChoice::DontSave;
        replacement.start(fixture);
        // For the local save the contents differ only by the discarded scene, yet a newly loaded
        // project is a different object, so the check works for all four ways.
        EXPECT_NE(fixture.store->getState().project, edited) << replacement.name;
    }
    std::filesystem::remove_all(folder);
}

TEST(UnsavedWork, SaveSavesFirstAndGoesOnOnlyWhenTheSaveWorked) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    fixture.store->createScene();
    // Counted with the new scene included. The starter project was saved before that scene was
    // added, so opening the old save would give one scene fewer.
    const std::size_t scenes = fixture.store->getState().project->scenes.size();
    fixture.saveAnswer = SaveChoice::Save;
    fixture.shell->runMenuItem("open-local");
    // The local save holds the edit, and the project opened from it is that save.
    EXPECT_FALSE(fixture.store->getState().isDirty);
    EXPECT_EQ(fixture.store->getState().project->scenes.size(), scenes);
}

TEST(UnsavedWork, ClosingTheWindowAsksAndCancelKeepsItOpen) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    EXPECT_TRUE(fixture.window.close()) << "nothing unsaved: closes at once";
    // The successful close hid the window, so it is shown again for the part with unsaved work.
    fixture.window.show();
    EXPECT_TRUE(fixture.asked.empty());

    fixture.store->createScene();
    fixture.saveAnswer = SaveChoice::Cancel;
    // close() returns false when the close event is refused, which is how the cancelled question
    // becomes visible here.
    EXPECT_FALSE(fixture.window.close());
    EXPECT_TRUE(fixture.window.isVisible());
    ASSERT_EQ(fixture.asked.size(), 1u);
    EXPECT_EQ(fixture.asked.front(), "Save changes to " + projectName(fixture) + "?");

    fixture.saveAnswer = SaveChoice::Save;
    // The first close is refused even though the answer is Save. The window closes by itself
    // afterwards, once the pending events have run, so the result is checked after
    // processEvents().
    EXPECT_FALSE(fixture.window.close()) << "closes once the save is done";
    QCoreApplication::processEvents();
    EXPECT_FALSE(fixture.window.isVisible());
    EXPECT_FALSE(fixture.store->getState().isDirty);
}

TEST(UnsavedWork, ANewProjectFromATemplateCountsAsUnsaved) {
    ShellFixture fixture(false, [](ShellOptions& options) {
        // Ignores the template id and returns an empty project, so the test does not depend on
        // what a template contains.
        options.createProject = [](const std::string&) { return createEmptyProject(); };
    });
    openWorkspace(fixture);
    fixture.shell->openTemplateChooser();
    ASSERT_TRUE(fixture.shell->templateChooser()->isVisible());
    // The chooser's creation runs off the UI thread and reports back; drive it as a click on Create would.
    fixture.shell->templateChooser()->create();
    // The chooser hides when creation has succeeded, which serves here as the sign that the new
    // project is in the store.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.shell->templateChooser()->isVisible(); }, 5000));
    EXPECT_TRUE(fixture.store->getState().isDirty);
    EXPECT_EQ(fixture.shell->saveStateText(), "Unsaved changes");
}

// Ctrl+S arrives while the field still has the focus, so its text has not reached the store yet.
// The shell has to make the field finish its editing first, save after that, and then give the
// focus back.
TEST(UnsavedWork, TheFieldBeingTypedIsCommittedBeforeSave) {
    ShellFixture fixture(false);
    openWorkspace(fixture);
    const std::string sprite = fixture.store->createSpriteEntity(std::nullopt, {0, 0});
    // A field that writes its text when its editing finishes, as the inspector's fields do.
    auto* field = new QLineEdit(fixture.shell->workspace()->rightDock());
    // The field is also the context object, so the connection ends when the field is destroyed.
    // The sprite id is captured by value.
    QObject::connect(field, &QLineEdit::editingFinished, field, [&fixture, field, sprite] {
        fixture.store->updateEntity(sprite, {.name = field->text().toStdString()});
    });
    field->show();
    // Typing happens in the active window, where leaving a field is what finishes its editing.
    fixture.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture.window));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Hero"));
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);

    // Read back from storage rather than from the store: the store would hold the name even if the
    // commit had come after the save.
    const ProjectPtr saved = ProjectStorage(fixture.storage).load();
    ASSERT_NE(saved, nullptr);
    const EntityData* entity = nullptr;
    // Looks through all the scenes for the id, so the test need not know which one was active when
    // the sprite was made.
    for (const ScenePtr& candidate : saved->scenes) {
        if (const EntityData* found = candidate->findEntity(sprite)) {
            entity = found;
        }
    }
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->name, "Hero");
    EXPECT_EQ(fixture.window.focusWidget(), field) << "typing goes on where it was";
}

// Runs once accepting and once declining the recovery. Accepting gives the file's scenes plus one
// and a dirty project; declining gives the file's scenes, a clean project and no snapshot.
TEST(UnsavedWork, OpeningAProjectWhoseUnsavedChangesSurviveOffersThemFirst) {
    for (const bool recover : {true, false}) {
        ShellFixture fixture(true);
        const ProjectPtr saved = createStarterProject();
        // The recovery snapshot of the same project, with an extra scene the file does not have.
        auto edited = std::make_shared<ProjectData>(*saved);
        // The copy has its own list of scenes, so adding one here leaves the saved project
        // unchanged. Both keep the same project id, which ties the snapshot to the file.
        edited->scenes.push_back(Scene::create("Unsaved Scene"));
        fixture.storage.set(kRecoveryKey, writeJson(writeProject(*edited)));
        // Set before the host's reply, because the question is answered from this field while the
        // project is being opened.
        fixture.recoverAnswer = recover;
        fixture.shell->start();
        fixture.bridge.answer("consumeOpenedProject",
                              HostReply::done(Json{{"path", "/games/grove.zantu"}, {"project", writeProject(*saved)}}));
        ASSERT_EQ(fixture.asked.size(), 1u);
        EXPECT_EQ(fixture.asked.front(), "Recover unsaved changes to " + saved->name + "?");
        ASSERT_TRUE(fixture.shell->isEditorShown());
        EXPECT_EQ(fixture.store->getState().project->scenes.size(), saved->scenes.size() + (recover ? 1 : 0));
        EXPECT_EQ(fixture.store->getState().isDirty, recover);
        EXPECT_EQ(fixture.store->recoverySnapshot() != nullptr, recover)
            << "the snapshot goes only when the user gives it up";
    }
}

} // namespace
} // namespace zantu::editor
