/*
 * Drives a real BuildWindow between two fakes: an editor that supplies the project and scene and
 * collects console entries, and a bridge that stands for the host that builds. A build records its
 * request in the bridge and parks the reply, which release() delivers, normally on a later turn of
 * the event loop. Tests therefore start a build, wait with finishBuild(), and only then read the
 * labels, buttons and console. They find widgets by object name, so those names are part of what
 * is tested. main() selects the offscreen platform before it creates the application the widgets
 * need.
 */
#include "editor/build/BuildWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace zantu::editor {
namespace {

/// An output folder under the temporary folder (the window makes a missing one).
std::string outputFolder() {
    return (std::filesystem::temp_directory_path() / "zantu-build-window-test" / "out").string();
}

/// The editor side: a small project and the console entries the window adds.
class FakeEditor : public BuildEditorContext {
public:
    Json project() const override {
        return Json{{"name", "Hero Quest"},
                    {"settings", {{"width", 800}, {"height", 450}}},
                    {"assets", Json::array({Json{{"id", "img_1"}, {"type", "image"}, {"name", "Logo"}}})}};
    }
    std::optional<std::string> activeSceneName() const override { return scene; }
    void addConsole(const std::string& level, const std::string& message, const std::string& source) override {
        // Flattened to one string, so a test can compare level, text and source together.
        console.push_back(level + "|" + message + "|" + source);
    }

    std::optional<std::string> scene = "Level 1";
    std::vector<std::string> console;
};

/// The host side: answers each build later on the UI thread, or holds it until released.
class FakeBridge : public BuildBridge {
public:
    std::string platform() const override { return hostPlatform; }
    void selectBuildDirectory(std::function<void(std::optional<std::string>)> done) override {
        // The reply comes after this call has returned, as it would from a real folder dialog. The
        // callback and folder are copied because the arguments are gone by then.
        QTimer::singleShot(0, [done, folder = folder] { done(folder); });
    }
    void buildProject(Json request, BuildReply done) override {
        // Recorded before any reply, so a held or failed build still shows what was sent.
        requests.push_back(std::move(request));
        pending = std::move(done);
        if (!hold) {
            // A zero timer fires on the next turn of the event loop, so build() returns with the
            // window still in its building state.
            QTimer::singleShot(0, [this] { release(); });
        }
    }
    void release() {
        // Ends the hold for later builds too, which then answer by themselves.
        hold = false;
        // The reply is taken out of pending before it is called, so it can be delivered only once,
        // and a second release() does nothing.
        if (BuildReply done = std::exchange(pending, nullptr)) {
            // Tests whether a failure is set, not whether it has text, so an empty message still
            // counts as a failed build.
            if (failure) {
                done(std::nullopt, *failure);
            } else {
                done(answer, "");
            }
        }
    }

    std::string hostPlatform = "linux";
    std::optional<std::string> folder = outputFolder();
    std::optional<std::string> failure;
    // Used unchanged for every target unless a test edits it, so a web build also reports this
    // Linux path.
    Json answer{{"target", "linux"},
                {"outputPath", "/games/out/hero-quest-linux"},
                {"includedAssetCount", 3},
                {"artifactPaths", Json::array()}};
    bool hold = false;
    std::vector<Json> requests;
    BuildReply pending;
};

// A missing widget is reported by name before the caller uses the null result. EXPECT is needed
// here because ASSERT works only in functions that return void.
template <typename T> T* child(const BuildWindow& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QString labelText(const BuildWindow& window, const char* name) {
    return child<QLabel>(window, name)->text();
}

bool finishBuild(BuildWindow& window) {
    // The build may already be over, for instance after a direct release(), and waiting for its
    // signal would then run into the timeout.
    if (!window.isBuilding()) {
        return true;
    }
    // No signal is lost between the check and the spy, because the fake bridge replies from the
    // event loop, which runs only inside wait(). After 10 seconds without a signal the result is
    // false.
    QSignalSpy finished(&window, &BuildWindow::buildFinished);
    return finished.wait(10000);
}

TEST(BuildWindow, StartsWithTheProjectsDefaultsAndSendsEveryOption) {
    FakeEditor editor;
    FakeBridge bridge;
    BuildWindow window(editor, &bridge);
    EXPECT_EQ(window.target(), "linux") << "the host's own target, which it builds itself";
    window.selectTarget("web");
    // isHidden() reads the widget's own flag. isVisible() would be false for every child here,
    // since the window is never shown.
    EXPECT_TRUE(child<QFrame>(window, "appSection")->isHidden());
    EXPECT_EQ(child<QPushButton>(window, "folderButton")->text(), "Choose a folder…");
    EXPECT_EQ(child<QLineEdit>(window, "appName")->placeholderText(), "Hero Quest");
    EXPECT_TRUE(labelText(window, "sceneLine").startsWith("Starting scene: <b>Level 1</b>"));

    // A name typed for one target survives a switch to the web, which hides it, and is still sent.
    window.selectTarget("android");
    EXPECT_FALSE(child<QFrame>(window, "appSection")->isHidden());
    child<QLineEdit>(window, "appName")->setText("My Game");
    window.selectTarget("web");
    EXPECT_TRUE(child<QFrame>(window, "appSection")->isHidden());
    child<QPushButton>(window, "folderButton")->click();
    // The chosen folder arrives through a timer, so the event loop has to run until the button
    // shows it. Building earlier would find no output folder.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return child<QPushButton>(window, "folderButton")->text().toStdString() == outputFolder(); }));
    child<QPushButton>(window, "buildButton")->click();
    ASSERT_TRUE(finishBuild(window));
    ASSERT_EQ(bridge.requests.size(), 1u);
    const Json& options = bridge.requests[0]["options"];
    // Width and height come from the project's settings and the output folder from the dialog. The
    // app name is the one typed under the Android target, though its field is hidden now.
    EXPECT_EQ(options, (Json{{"target", "web"},
                             {"outputDirectory", outputFolder()},
                             {"width", 800},
                             {"height", 450},
                             {"fullscreen", false},
                             {"resizable", true},
                             {"appName", "My Game"},
                             {"orientation", "auto"},
                             {"iconAssetId", nullptr}}));
    EXPECT_EQ(bridge.requests[0]["project"], editor.project());
    // The log uses the project's name, not the typed app name, and the target that was requested,
    // although the bridge's answer says linux. Only the path is taken from the answer.
    EXPECT_EQ(editor.console,
              (std::vector<std::string>{"info|Building Hero Quest for web…|Builder",
                                        "info|web build completed: /games/out/hero-quest-linux|Builder"}));
}

TEST(BuildWindow, DesktopTargetsThisHostCannotBuildAreDisabledWithTheReason) {
    struct Case {
        std::string platform;
        std::string own;
        std::vector<std::string> refused;
    };
    // The host reports a platform name that can differ from the target's name, as win32 does from
    // windows.
    const std::vector<Case> cases = {{"linux", "linux", {"windows", "macos"}},
                                     {"win32", "windows", {"macos", "linux"}}};
    for (const Case& c : cases) {
        FakeEditor editor;
        FakeBridge bridge;
        bridge.hostPlatform = c.platform;
        BuildWindow window(editor, &bridge);
        EXPECT_EQ(window.target(), c.own);
        EXPECT_TRUE(child<QToolButton>(window, ("target-" + c.own).c_str())->isChecked());
        for (const std::string& target : c.refused) {
            auto* button = child<QToolButton>(window, ("target-" + target).c_str());
            const QString label = button->accessibleName();
            EXPECT_FALSE(button->isEnabled()) << c.platform << " " << target;
            // One arg() call fills both %1 places with the button's label.
            EXPECT_EQ(button->toolTip(), QStringLiteral("Portable %1 builds must be created on %1").arg(label));
            const auto* tag = window.findChild<QLabel*>(QString::fromStdString("hostTag-" + target));
            ASSERT_NE(tag, nullptr);
            EXPECT_EQ(tag->text(), "HOST");
            // The disabled button stops clicks only, so the call from code must refuse the target
            // as well and keep the current one.
            window.selectTarget(target);
            EXPECT_EQ(window.target(), c.own) << "a target this host cannot build is never chosen";
        }
        window.selectTarget("web");
        EXPECT_FALSE(labelText(window, "outputNote").contains("Bun"));
    }
}

TEST(BuildWindow, AMissingOutputFolderIsMadeAndAFinishedBuildOffersItsFolderAndGame) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "zantu-build-window-made";
    // Clears what an interrupted run may have left. Otherwise copy_file() below would fail because
    // the program already exists, and the output folder would not be missing.
    std::filesystem::remove_all(root);
    FakeEditor editor;
    FakeBridge bridge;
    // The built program: any executable file stands in for it.
    std::filesystem::create_directories(root);
    const std::filesystem::path program = root / "hero-quest";
    std::filesystem::copy_file("/bin/true", program);
    bridge.answer["artifactPaths"] = Json::array({program.string()});
    BuildWindow window(editor, &bridge);
    // Neither new nor folder exists yet, so the window has to create two levels.
    window.setOutputDirectory((root / "new" / "folder").string());
    window.build();
    ASSERT_TRUE(finishBuild(window));
    EXPECT_TRUE(std::filesystem::is_directory(root / "new" / "folder"));
    EXPECT_FALSE(child<QPushButton>(window, "openFolderButton")->isHidden());
    EXPECT_FALSE(child<QPushButton>(window, "runGameButton")->isHidden());

    // Another system's build has nothing this machine runs.
    bridge.answer["target"] = "web";
    window.selectTarget("web");
    window.build();
    ASSERT_TRUE(finishBuild(window));
    // The answer still lists the same executable, so it is the target that takes the button away,
    // not a missing file.
    EXPECT_TRUE(child<QPushButton>(window, "runGameButton")->isHidden());
    std::filesystem::remove_all(root);
}

TEST(BuildWindow, ResultNamesTheAssetCountInSingularOrPlural) {
    for (const auto& [count, ending] : std::vector<std::pair<int, QString>>{{1, " · 1 asset"}, {3, " · 3 assets"}}) {
        FakeEditor editor;
        FakeBridge bridge;
        bridge.answer["includedAssetCount"] = count;
        BuildWindow window(editor, &bridge);
        window.selectTarget("linux");
        window.setOutputDirectory(outputFolder());
        window.build();
        ASSERT_TRUE(finishBuild(window));
        // The count picks the ending: 1 gives "1 asset" and 3 gives "3 assets".
        EXPECT_EQ(labelText(window, "resultBox"), "Build complete: /games/out/hero-quest-linux" + ending);
    }
}

TEST(BuildWindow, WhileBuildingTheWindowCannotCloseAndShowsItsProgress) {
    FakeEditor editor;
    FakeBridge bridge;
    // Set before build(), because the bridge checks it on receiving the request. The window then
    // stays in its building state until release().
    bridge.hold = true;
    BuildWindow window(editor, &bridge);
    window.show();
    window.selectTarget("linux");
    window.setOutputDirectory(outputFolder());
    window.build();
    EXPECT_TRUE(window.isBuilding());
    EXPECT_FALSE(child<QPushButton>(window, "buildButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "closeFooter")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(window, "closeButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "folderButton")->isEnabled());
    // Escape and the title bar close a dialog by different paths, reject() and close(), so both
    // are tried.
    window.reject();
    window.close();
    EXPECT_TRUE(window.isVisible());
    // Keeps the event loop running for more than a second, so that the elapsed time can reach 1s.
    QTest::qWait(1200);
    const QString progress = labelText(window, "progress");
    const QRegularExpressionMatch seconds =
        QRegularExpression("Assembling the portable Linux game (\\d+)s elapsed\\.$").match(progress);
    ASSERT_TRUE(seconds.hasMatch()) << progress.toStdString();
    // A lower bound, since a slow machine may have counted further by now.
    EXPECT_GE(seconds.captured(1).toInt(), 1);

    bridge.release();
    ASSERT_TRUE(finishBuild(window));
    EXPECT_TRUE(child<QPushButton>(window, "closeFooter")->isEnabled());
    window.reject();
    EXPECT_FALSE(window.isVisible());
}

TEST(BuildWindow, RefusalsAndFailuresAreShownAndLogged) {
    FakeEditor editor;
    // With no active scene, the scene line has to ask for one.
    editor.scene.reset();
    {
        BuildWindow window(editor, nullptr);
        EXPECT_FALSE(child<QPushButton>(window, "buildButton")->isEnabled());
        EXPECT_EQ(child<QPushButton>(window, "folderButton")->text(), "Desktop editor required");
        EXPECT_TRUE(labelText(window, "sceneLine").contains("none — select a scene tab in the editor first"));
        // Called directly because the button is disabled. Without a bridge, build() itself must
        // refuse and give the reason.
        window.build();
        EXPECT_EQ(window.lastError(), "Open the desktop editor to build files on disk.");
    }
    FakeBridge bridge;
    BuildWindow window(editor, &bridge);
    window.build();
    EXPECT_EQ(window.lastError(), "Choose an output directory before building.");
    // The folder is checked before the bridge is called, so a refused build sends no request.
    EXPECT_TRUE(bridge.requests.empty());

    window.setOutputDirectory(outputFolder());
    // The first message must come through word for word. The second is empty and is replaced by a
    // general text, so the error box is never blank.
    for (const auto& [thrown, shown] : std::vector<std::pair<std::string, std::string>>{
             {"Refusing to overwrite an unmanaged directory: /games/out/x", "Refusing to overwrite an unmanaged "
                                                                            "directory: /games/out/x"},
             {"", "Build failed"}}) {
        bridge.failure = thrown;
        window.build();
        ASSERT_TRUE(finishBuild(window));
        EXPECT_EQ(window.lastError(), shown);
        EXPECT_EQ(labelText(window, "errorBox").toStdString(), shown);
        // The console gets the same text as the error box, including the replacement for an empty
        // message.
        EXPECT_EQ(editor.console.back(), "error|" + shown + "|Builder");
    }
}

} // namespace
} // namespace zantu::editor

int main(int argc, char** argv) {
    // The 0 keeps a platform already set in the environment. This has to come before QApplication,
    // which reads the variable when it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // Widgets cannot be created without it, so it lives until all tests have run.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
