/*
 * Opens real game windows and checks how build options shape them and what happens when a game is
 * started. The options are first turned into window options and applied with configure, then the
 * window is shown and boot starts the game. A session exists only after a successful boot;
 * otherwise the shell shows an error text.
 */
#include "lib/portable/PortableGameWindow.h"

#include "../preview/gameProjects.h"
#include "../testSupport.h"

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

Json portableGame(Json buildOptions) {
    const Json project = test::playableProject("Cats");
    return Json{{"project", project}, {"buildOptions", std::move(buildOptions)}};
}

TEST(PortableGameWindow, TakesItsShapeFromTheBuildOptions) {
    PortableGameWindow fixed;
    fixed.configure(portableWindowOptions(portableGame({{"width", 800}, {"height", 450}, {"resizable", false}})));
    EXPECT_EQ(fixed.size(), QSize(800, 450));
    // Equal minimum and maximum sizes are what hold the window at 800 by 450.
    EXPECT_EQ(fixed.minimumSize(), QSize(800, 450));
    EXPECT_EQ(fixed.maximumSize(), QSize(800, 450)) << "a window that is not resizable keeps its size";
    EXPECT_EQ(fixed.windowTitle(), QStringLiteral("Cats"));

    PortableGameWindow free;
    free.configure(portableWindowOptions(portableGame({{"appName", "  "}, {"fullscreen", true}})));
    EXPECT_EQ(free.minimumSize(), QSize(0, 0));
    // Qt's default maximum is far above any screen size, so a large value shows that no limit was
    // set.
    EXPECT_GT(free.maximumSize().width(), 10000);
    EXPECT_EQ(free.windowTitle(), QStringLiteral("Cats")) << "a blank app name gives the project's name";
    free.show();
    EXPECT_TRUE(free.windowState().testFlag(Qt::WindowFullScreen));
}

TEST(PortableGameWindow, PlaysTheGameAtTheBuildSize) {
    PortableGameWindow window;
    const Json game = portableGame({{"width", 400}, {"height", 300}});
    window.configure(portableWindowOptions(game));
    window.show();
    window.boot(game);
    ASSERT_NE(window.session(), nullptr) << window.shell().statusText().toStdString();
    EXPECT_DOUBLE_EQ(window.session()->logicalSize().x, 400);
    EXPECT_DOUBLE_EQ(window.session()->logicalSize().y, 300);
    // Several frames are awaited to show that the game keeps drawing after its first picture.
    ASSERT_TRUE(test::waitUntil([&] { return window.shell().view().framesDrawn() >= 3; }));
    EXPECT_TRUE(window.shell().statusText().isEmpty());
}

TEST(PortableGameWindow, AGameThatCannotStartSaysWhy) {
    PortableGameWindow window;
    Json game = portableGame(Json::object());
    // With no scene there is nothing to start, while the rest of the project stays usable.
    game["project"]["scenes"] = Json::array();
    window.show();
    window.boot(game);
    EXPECT_EQ(window.session(), nullptr);
    EXPECT_TRUE(window.shell().statusIsError());
    EXPECT_FALSE(window.shell().statusText().isEmpty());
}

} // namespace
} // namespace zantu::host
