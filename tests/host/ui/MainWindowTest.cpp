/*
 * Checks the main window's fixed shape, its notice and the choice of which face the program shows.
 * The window starts out able to show a notice, and setting the content replaces it. The choice is
 * a plain function of the window label, a preview flag and the answer to the request for a bundled
 * game.
 */
#include "lib/ui/MainWindow.h"
#include "lib/ui/uiFace.h"

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

TEST(MainWindowShape, MatchesTheHostsMainWindow) {
    MainWindow window;
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.windowTitle(), "Zantu");
    EXPECT_EQ(window.size(), QSize(1440, 900));
    EXPECT_EQ(window.minimumSize(), QSize(960, 620));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(15, 18, 16));
    EXPECT_TRUE(window.autoFillBackground());

    window.show();
    // Asks for less than the minimum on both axes, so the window must stay at 960 x 620 or larger.
    window.resize(400, 300);
    EXPECT_GE(window.width(), 960);
    EXPECT_GE(window.height(), 620);
}

TEST(MainWindowShape, ShowsANoticeUntilTheEditorMovesIn) {
    MainWindow window;
    window.showNotice("Space Rangers", "Portable game");
    EXPECT_EQ(window.noticeTitle(), "Space Rangers");
    EXPECT_EQ(window.noticeLine(), "Portable game");
    // Not deleted here, because a QMainWindow owns its central widget.
    auto* content = new QWidget;
    window.setContent(content);
    EXPECT_EQ(window.centralWidget(), content);
    EXPECT_EQ(window.noticeTitle(), "");
}

TEST(UiFaceChoice, PreviewThenPortableThenEditor) {
    // Success with a null value means that there is no game, which is different from a failed
    // request. Both lead to the editor, while the preview label or flag wins before the game
    // result counts.
    const CommandResult none = CommandResult::success(nullptr);
    const CommandResult game = CommandResult::success({{"project", {{"name", "G"}}}, {"buildOptions", {}}});
    const CommandResult failed = CommandResult::failure("poisoned lock: another task failed inside");
    EXPECT_EQ(chooseUiFace("game-preview", false, game), UiFace::GamePreview);
    EXPECT_EQ(chooseUiFace("main", true, none), UiFace::GamePreview);
    EXPECT_EQ(chooseUiFace("main", false, game), UiFace::StandaloneGame);
    EXPECT_EQ(chooseUiFace("main", false, none), UiFace::Editor);
    EXPECT_EQ(chooseUiFace("main", false, failed), UiFace::Editor);
}

} // namespace
} // namespace zantu::host
