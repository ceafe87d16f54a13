/*
 * Runs the build window against a real host from the folder button to a finished build. The click
 * travels through the build bridge and the desktop bridge to a scripted folder dialog, and the
 * answer comes back into the window's options. Replies arrive later through callbacks, so the test
 * waits for a visible change before it takes the next step.
 */
#include "lib/build/DesktopBuildBridge.h"

#include "lib/bridge/DesktopBridge.h"

#include "../files/hostFixture.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

/// A folder dialog that always answers one folder.
class OneFolderDialogs : public NativeDialogs {
public:
    // Both file dialogs answer with no path, as a cancelled dialog would; only pickFolder gives
    // one.
    std::optional<std::string> openFile(const std::string&, const std::vector<FileFilter>&) override { return {}; }
    std::optional<std::string> saveFile(const std::string&, const std::string&,
                                        const std::vector<FileFilter>&) override {
        return {};
    }
    std::optional<std::string> pickFolder(const std::string& title) override {
        titles.push_back(title);
        return folder;
    }
    std::string folder;
    std::vector<std::string> titles;
};

class Editor : public editor::BuildEditorContext {
public:
    Json project() const override { return test::makeProject(); }
    std::optional<std::string> activeSceneName() const override { return "Main"; }
    void addConsole(const std::string& level, const std::string& message, const std::string&) override {
        console.push_back(level + ": " + message);
    }
    std::vector<std::string> console;
};

class BuildWindowOverTheHost : public test::HostFixture {};

TEST_F(BuildWindowOverTheHost, BuildsThroughTheDesktopBridgeAndShowsTheHostsAnswer) {
    OneFolderDialogs dialogs;
    dialogs.folder = (projects / "out").string();
    DesktopBridge bridge(host->commands(), host->events(), dialogs, PathMemory(nullptr));
    bool installed = false;
    bridge.install([&](const CommandResult& result) { installed = result.ok(); });
    ASSERT_TRUE(test::waitUntil([&] { return installed; }));

    DesktopBuildBridge buildBridge(bridge);
    Editor editor;
    editor::BuildWindow window(editor, &buildBridge);
    window.findChild<QPushButton*>("folderButton")->click();
    // The option stays empty until the dialog's answer has come back, and the build below needs
    // that folder.
    ASSERT_TRUE(test::waitUntil([&] { return !window.options()["outputDirectory"].get<std::string>().empty(); }));
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Choose build output directory"});

    // A target this host cannot build cannot be chosen; the host's own target stays.
    window.selectTarget("macos");
    EXPECT_EQ(window.options()["target"], "linux");

    window.build();
    // A real build runs here, hence a limit of 180 seconds in place of the helper's default. A
    // failed build also ends the wait, so the error text and the folder are checked after it.
    ASSERT_TRUE(test::waitUntil([&] { return !window.isBuilding(); }, std::chrono::seconds(180)));
    EXPECT_EQ(window.lastError(), "");
    EXPECT_TRUE(std::filesystem::is_directory(projects / "out"));
}

} // namespace
} // namespace zantu::host
