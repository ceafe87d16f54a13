/*
 * Exercises the Game Preview commands on a host whose window factory returns a bare widget, and
 * checks the replies, the window and the events that follow. Commands run through the fixture's ok
 * and error helpers or through the command queue, while listeners append what the editor window
 * and the preview window hear to two lists. Events can arrive after the reply, so the tests wait
 * with settle or waitUntil before comparing those lists. The project document itself never plays
 * here; its name and settings matter for the window's title and size.
 */
#include "lib/preview/GamePreviewService.h"

#include "../files/hostFixture.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zantu::host {
namespace {

/// A Host whose Game Preview window is a plain widget (no GL on the offscreen platform), with every event
/// the editor's window and the preview window hear.
class GamePreviewCommands : public test::HostFixture {
protected:
    GamePreviewCommands() {
        // Counting the factory's calls tells a reused window from a second one, which a lookup by
        // label alone could not show.
        host->preview().setWindowFactory([this](HostCommands&, HostEvents&) {
            ++windowsMade;
            return new QWidget();
        });
        host->events().listen(kMainWindowLabel, events::kPreviewState,
                              [this](const Json& payload) { states.push_back(payload.at("state")); });
        for (const char* name : {events::kPreviewControl, events::kPreviewReload, events::kPreviewTouchControls}) {
            // The event's name is stored beside its payload because three events share this one
            // list.
            host->events().listen(kGamePreviewWindowLabel, name, [this, name](const Json& payload) {
                previewEvents.push_back(Json{{"name", name}, {"payload", payload}});
            });
        }
    }

    // The settings decide the window's size: 1280 × 720 opens a window of just that size.
    static Json project(const std::string& name, int width, int height) {
        Json document = test::makeProject();
        document["name"] = name;
        document["settings"] = {{"width", width}, {"height", height}};
        return document;
    }

    // Looks the window up anew on each call and gives null once none is registered, so a test must
    // not expect an earlier result to survive a close.
    QWidget* window() { return host->windows().find(kGamePreviewWindowLabel); }

    /// Lets queued events arrive.
    void settle() {
        // The condition is never true, so the wait always runs its full 50 ms. Tests use it to
        // show that an event did not come, which no condition could signal.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    }

    int windowsMade = 0;
    std::vector<Json> states;
    std::vector<Json> previewEvents;
};

TEST_F(GamePreviewCommands, OpeningMakesOneWindowAndReloadsItAfterwards) {
    EXPECT_TRUE(ok("open_game_preview", {{"project", project("Cats", 1280, 720)}}).is_null());
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->windowTitle().toStdString(), "Cats — Game Preview");
    // 1280 × 720 lies above the 480 × 320 minimum and below the largest size seen further down, so
    // it is used unchanged.
    EXPECT_EQ(window()->size(), QSize(1280, 720));
    EXPECT_EQ(window()->minimumSize(), QSize(480, 320));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(ok("get_game_preview_project")["name"], "Cats");

    ok("open_game_preview", {{"project", project("Dogs", 3840, 2160)}});
    EXPECT_EQ(windowsMade, 1);
    EXPECT_EQ(window()->windowTitle().toStdString(), "Cats — Game Preview") << "the window keeps its first title";
    // Each side is capped on its own: 3840 becomes 1600 and 2160 becomes 1000. Scaling in
    // proportion would have given 1600 × 900.
    EXPECT_EQ(window()->size(), QSize(1600, 1000));
    EXPECT_EQ(ok("get_game_preview_project")["name"], "Dogs");
    settle();
    // Both openings report playing, but just the second one sends a reload, since the first had no
    // window to reload. The reload carries no project; the current document is the one
    // get_game_preview_project answers with.
    EXPECT_EQ(states, (std::vector<Json>{"playing", "playing"}));
    ASSERT_EQ(previewEvents.size(), 1u);
    EXPECT_EQ(previewEvents[0]["name"], events::kPreviewReload);
    EXPECT_TRUE(previewEvents[0]["payload"].is_null());
}

TEST_F(GamePreviewCommands, TheEditorsCallAnswersOnceTheWindowExistsOrWithItsFailure) {
    bool failing = false;
    // Replaces the fixture's factory, so windowsMade stays untouched in this test. The flag is
    // captured by reference, which lets one factory fail first and succeed later.
    host->preview().setWindowFactory([&](HostCommands&, HostEvents&) -> QWidget* {
        if (failing) {
            throw std::runtime_error("No OpenGL context");
        }
        return new QWidget();
    });
    const auto callFromTheEditor = [&] {
        std::optional<CommandResult> answer;
        // Filled inside the reply callback, because a lookup after the wait could not prove that
        // the window was there at the moment of the reply.
        QWidget* windowWhenAnswered = nullptr;
        host->commands().call("open_game_preview", {{"project", project("Cats", 640, 360)}}, nullptr,
                              [&](const CommandResult& result) {
                                  answer = result;
                                  windowWhenAnswered = window();
                              });
        // A fatal ASSERT cannot be used in a lambda that returns a value, so a missing reply
        // becomes the "no answer" failure below instead of a read from an empty optional.
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        return std::pair{answer.value_or(CommandResult::failure("no answer")), windowWhenAnswered};
    };

    failing = true;
    const auto [failed, noWindow] = callFromTheEditor();
    // The text of the exception thrown by the factory becomes the command's error, and no window
    // stays registered.
    EXPECT_EQ(failed.error.value_or("ok"), "No OpenGL context");
    EXPECT_EQ(noWindow, nullptr);

    // The same host is used again, so this also shows that a failed opening does not block the
    // next one.
    failing = false;
    const auto [opened, madeWindow] = callFromTheEditor();
    EXPECT_TRUE(opened.ok()) << opened.error.value_or("");
    EXPECT_NE(madeWindow, nullptr) << "the window exists when the editor hears back";
}

TEST_F(GamePreviewCommands, AnInvalidProjectChangesNothing) {
    // The document is refused before anything is stored: no window appears, no project can be
    // fetched and no state is reported.
    EXPECT_EQ(error("open_game_preview", {{"project", Json{{"schemaVersion", 2}}}}),
              "The selected file is not a valid Zantu project");
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(error("get_game_preview_project"), "No project is available for Game Preview");
    settle();
    EXPECT_TRUE(states.empty());
}

TEST_F(GamePreviewCommands, PauseAndResumeNeedTheWindow) {
    EXPECT_EQ(error("set_game_preview_paused", {{"paused", true}}), "Game Preview is not open");
    ok("open_game_preview", {{"project", project("Cats", 640, 360)}});
    ok("set_game_preview_paused", {{"paused", true}});
    ok("set_game_preview_paused", {{"paused", false}});
    settle();
    // The opening itself reports playing, so two pause commands give three states. The preview
    // window hears two events, as a first opening sends no reload.
    EXPECT_EQ(states, (std::vector<Json>{"playing", "paused", "playing"}));
    ASSERT_EQ(previewEvents.size(), 2u);
    EXPECT_EQ(previewEvents[0]["payload"], (Json{{"paused", true}}));
    EXPECT_EQ(previewEvents[1]["payload"], (Json{{"paused", false}}));
}

TEST_F(GamePreviewCommands, TouchControlsFlagOutlivesTheWindow) {
    EXPECT_EQ(ok("get_game_preview_touch_controls"), false);
    // Unlike pausing, setting this flag is accepted without a window; the value is kept and can be
    // read back.
    ok("set_game_preview_touch_controls", {{"visible", true}});
    EXPECT_EQ(ok("get_game_preview_touch_controls"), true);
    settle();
    EXPECT_TRUE(previewEvents.empty()) << "no window to tell yet";

    ok("open_game_preview", {{"project", project("Cats", 640, 360)}});
    ok("set_game_preview_touch_controls", {{"visible", false}});
    settle();
    // One event, for the change made while the window was open. The earlier true is not sent again
    // as an event when the window opens.
    ASSERT_EQ(previewEvents.size(), 1u);
    EXPECT_EQ(previewEvents[0]["payload"], (Json{{"visible", false}}));
    ok("close_game_preview");
    // The window goes some time after the close command has answered, so its absence has to be
    // waited for.
    ASSERT_TRUE(test::waitUntil([&] { return window() == nullptr; }));
    EXPECT_EQ(ok("get_game_preview_touch_controls"), false);
}

TEST_F(GamePreviewCommands, ClosingReportsClosedOnceTheWindowIsGone) {
    ok("close_game_preview");
    settle();
    EXPECT_EQ(states, (std::vector<Json>{"closed"})) << "closing with no window reports at once";

    ok("open_game_preview", {{"project", project("Cats", 640, 360)}});
    ok("close_game_preview");
    // The third state marks the window's real end, which comes later than the command's reply.
    ASSERT_TRUE(test::waitUntil([&] { return states.size() == 3; }));
    EXPECT_EQ(states, (std::vector<Json>{"closed", "playing", "closed"}));
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(ok("get_game_preview_project")["name"], "Cats") << "the project stays after the window closed";

    // The system close button ends the window the same way.
    ok("open_game_preview", {{"project", project("Cats", 640, 360)}});
    ASSERT_NE(window(), nullptr);
    window()->close();
    // Three states so far, then playing and closed for this second window, make five.
    ASSERT_TRUE(test::waitUntil([&] { return states.size() == 5; }));
    EXPECT_EQ(states.back(), "closed");
    EXPECT_EQ(windowsMade, 2);
}

TEST_F(GamePreviewCommands, OpeningRightAfterClosingMakesANewWindowThatStaysOpen) {
    ok("open_game_preview", {{"project", project("Cats", 640, 360)}});
    // A QPointer turns null when its widget is destroyed, so it can show the old window's end even
    // after the label belongs to the new one.
    QPointer<QWidget> first = window();
    ok("close_game_preview");
    // Opens again without waiting for the first window to go, so the old one may still be on its
    // way out while the new one is registered.
    ok("open_game_preview", {{"project", project("Dogs", 640, 360)}});
    EXPECT_EQ(windowsMade, 2) << "the closing window is not reused";
    ASSERT_TRUE(test::waitUntil([&] { return first.isNull(); }));
    // Once the old widget is gone, a late "closed" would still need time to arrive; without this
    // pause the check below could pass too early.
    settle();
    EXPECT_EQ(states, (std::vector<Json>{"playing", "playing"})) << "the old window's end is not the new one's";
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->windowTitle().toStdString(), "Dogs — Game Preview");
}

TEST_F(GamePreviewCommands, OpeningFromThePoolMakesTheWindowBeforeTheReply) {
    // A non-null start value that is never dereferenced. The reply overwrites it with the window
    // found at that moment and sets the flag last, so a set flag means the lookup has happened.
    QWidget* seen = reinterpret_cast<QWidget*>(1);
    bool replied = false;
    host->commands().call("open_game_preview", {{"project", project("Cats", 800, 600)}}, nullptr,
                          [&](const CommandResult& result) {
                              EXPECT_TRUE(result.ok()) << result.error.value_or("");
                              seen = window();
                              replied = true;
                          });
    ASSERT_TRUE(test::waitUntil([&] { return replied; }));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->size(), QSize(800, 600));
    // The state event travels separately from the reply, so it gets a wait of its own.
    ASSERT_TRUE(test::waitUntil([&] { return states.size() == 1; }));
    EXPECT_EQ(states[0], "playing");
}

} // namespace
} // namespace zantu::host
