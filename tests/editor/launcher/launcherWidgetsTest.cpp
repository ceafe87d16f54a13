/*
 * Tests the launcher's list of recent projects and its template chooser, on real Qt widgets. Each
 * test hands its widget callbacks that record into local variables, drives it through its methods
 * or a simulated click, and then compares the visible texts and state with the recorded calls. The
 * list is handed a fixed clock, so relative times come out the same on every run. The chooser
 * works in the background, so its test waits for it to become idle before reading a result.
 */
#include "editor/launcher/LauncherView.h"
#include "editor/launcher/TemplateChooser.h"

#include "engine/project/createProject.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace zantu::editor {
namespace {

// The search goes through the whole widget tree, so labels nested inside entry buttons are found
// as well.
QStringList labelTexts(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

TEST(LauncherView, ListsPlaceholdersThenEntriesAndBlocksWhileOpening) {
    std::vector<std::string> opened;
    LauncherActions actions;
    actions.openEntry = [&](const RecentProjectEntry& entry) { opened.push_back(entry.path); };
    LauncherView view(actions);
    // The clock stands at 10 minutes. The second entry below carries the time 5 minutes, and the
    // difference gives "5 minutes ago".
    view.setClock([] { return 10.0 * 60 * 1000; });
    view.setLoading(true);
    EXPECT_EQ(view.entryButtons().size(), 0u);
    EXPECT_EQ(view.findChildren<QFrame*>(QStringLiteral("recentPlaceholder")).size(), 3);

    view.setEntries({});
    QCoreApplication::processEvents();
    EXPECT_EQ(view.countText(), "0 projects");
    EXPECT_TRUE(labelTexts(view).contains("No recent projects yet."));

    view.setEntries(
        {{RecentProjectEntry::kLocalWorkspacePath, std::nullopt, "Local One", std::nullopt, nullptr},
         {"/games/a.zantu", "p", "Rocket", 5.0 * 60 * 1000, {{"sceneName", "Level 1"}, {"entityCount", 1}}}});
    QCoreApplication::processEvents();
    EXPECT_EQ(view.countText(), "2 projects");
    const auto buttons = view.entryButtons();
    // An assertion, because the lines below index both buttons.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->toolTip(), "Local workspace");
    EXPECT_EQ(buttons[1]->toolTip(), "/games/a.zantu");
    const QStringList texts = labelTexts(view);
    EXPECT_TRUE(texts.contains("Local workspace"));
    EXPECT_TRUE(texts.contains("5 minutes ago"));
    EXPECT_TRUE(texts.contains("Project scene · Zantu project"));
    EXPECT_TRUE(texts.contains("Level 1 · 1 entity"));

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"/games/a.zantu"});

    view.setOpeningPath("/games/a.zantu");
    QCoreApplication::processEvents();
    // Opening one project blocks the whole list, not just the entry being opened.
    for (QWidget* button : view.entryButtons()) {
        EXPECT_FALSE(button->isEnabled());
    }
    EXPECT_TRUE(labelTexts(view).contains("Opening..."));

    view.setError("Recent project could not be opened");
    EXPECT_EQ(view.errorText(), "Recent project could not be opened");
}

/// Waits until the chooser's worker has answered.
void waitUntilIdle(const TemplateChooser& chooser) {
    // After five seconds without an answer this records a failure and lets the test go on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chooser.isBusy(); }, 5000));
}

TEST(TemplateChooser, CreatesTheChosenTemplateOrShowsWhyNot) {
    QWidget window;
    window.resize(1000, 700);
    std::vector<std::string> asked;
    std::vector<ProjectPtr> created;
    // Atomic, because the creating callback reads it on the chooser's worker while the test sets
    // it.
    std::atomic<bool> fail = true;
    TemplateChooser chooser(
        &window,
        [&](const std::string& id) -> ProjectPtr {
            asked.push_back(id);
            if (fail) {
                throw std::runtime_error("Starter project entity Player was not found");
            }
            return createEmptyProject();
        },
        [&](ProjectPtr project) { created.push_back(std::move(project)); });
    window.show();
    chooser.start();
    EXPECT_EQ(chooser.selectedTemplate(), "platformer");

    chooser.create();
    // Creation only starts here, so the chooser must be busy before any result has arrived.
    EXPECT_TRUE(chooser.isBusy());
    waitUntilIdle(chooser);
    EXPECT_EQ(chooser.footerText(), "Starter project entity Player was not found");
    EXPECT_TRUE(created.empty());
    EXPECT_TRUE(chooser.isVisible());

    fail = false;
    chooser.select("topdown");
    chooser.create();
    waitUntilIdle(chooser);
    // The failed attempt counts too: the creator was asked twice but delivered one project.
    EXPECT_EQ(asked, (std::vector<std::string>{"platformer", "topdown"}));
    EXPECT_EQ(created.size(), 1u);
    EXPECT_FALSE(chooser.isVisible());

    // Reopened, it starts over with the platformer and the note.
    chooser.start();
    EXPECT_EQ(chooser.selectedTemplate(), "platformer");
    EXPECT_EQ(chooser.footerText(), "Creating a project replaces the current workspace. Save first if needed.");
}

} // namespace
} // namespace zantu::editor
