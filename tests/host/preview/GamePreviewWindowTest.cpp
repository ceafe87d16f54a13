/*
 * Opens the real preview window through the host's commands and checks its game session, status
 * line, console and input. A test builds a project document, opens it and usually waits with
 * playing until the session exists and frames have been drawn. Two tests add a compiled script and
 * follow its messages, one to the window's own console lines and one through
 * forwardPreviewMessages into an editor store. Others cover pausing, reloading, touch controls,
 * closing, a font that does not load and a project without scenes.
 */
#include "lib/preview/GamePreviewWindow.h"
#include "lib/preview/previewConsole.h"

#include "editor/store/EditorStore.h"

#include "../files/hostFixture.h"
#include "gameProjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zantu::host {
namespace {

/// The real Game Preview window on a virtual display, driven through the host's commands.
class GamePreview : public test::HostFixture {
protected:
    GamePreview() {
        // Just the editor's side is recorded; what the preview window did is read from the window
        // and its session.
        host->events().listen(kMainWindowLabel, events::kPreviewState,
                              [this](const Json& payload) { states.push_back(payload.at("state")); });
    }

    static Json project(const std::string& name, int cameraWidth = 320, int cameraHeight = 180) {
        return test::playableProject(name, cameraWidth, cameraHeight);
    }

    GamePreviewWindow* window() {
        // Gives null both when no window is registered and when the registered one is of another
        // type.
        return dynamic_cast<GamePreviewWindow*>(host->windows().find(kGamePreviewWindowLabel));
    }

    /// Waits for the window's game to have drawn a few frames after `reloads` reloads.
    bool playing(int reloads = 1) {
        // The first load counts as a reload, so 1 means opened and 2 means opened again. The
        // window is looked up on each poll because it may not exist yet, and the null checks must
        // come before the calls that use the pointers.
        return test::waitUntil([&] {
            GamePreviewWindow* preview = window();
            return preview != nullptr && preview->reloadsDone() >= reloads && preview->session() != nullptr &&
                   preview->shell().view().framesDrawn() >= 3;
        });
    }

    std::vector<Json> states;
};

TEST_F(GamePreview, PlaysTheProjectAtItsCameraViewport) {
    ok("open_game_preview", {{"project", project("Cats", 320, 180)}});
    ASSERT_TRUE(playing()) << (window() ? window()->shell().statusText().toStdString() : "no window");
    GamePreviewWindow& preview = *window();
    // The camera's 320 × 180 is below the minimum window size on both sides, so the window opens
    // at 480 × 320 while the session keeps 320 × 180 as its logical size.
    EXPECT_EQ(preview.size(), QSize(480, 320));
    EXPECT_EQ(preview.windowTitle().toStdString(), "Cats — Game Preview");
    EXPECT_TRUE(preview.shell().statusText().isEmpty()) << "the status line goes once the game runs";
    EXPECT_DOUBLE_EQ(preview.session()->logicalSize().x, 320);
    EXPECT_DOUBLE_EQ(preview.session()->logicalSize().y, 180);
    EXPECT_TRUE(preview.session()->runtime().running());
    EXPECT_NE(preview.shell().view().input(), nullptr) << "the view feeds the game's input";
}

TEST_F(GamePreview, PausesResumesAndReloadsWithoutASecondWindow) {
    ok("open_game_preview", {{"project", project("Cats")}});
    ASSERT_TRUE(playing());
    // Kept for comparison with the window found after the second opening: the same pointer means
    // the window was reused.
    GamePreviewWindow* first = window();

    ok("set_game_preview_paused", {{"paused", true}});
    // The command's reply does not promise that the game has paused already, so the session's own
    // flag is polled.
    ASSERT_TRUE(test::waitUntil([&] { return first->session()->paused(); }));
    ok("set_game_preview_paused", {{"paused", false}});
    ASSERT_TRUE(test::waitUntil([&] { return !first->session()->paused(); }));

    // Pauses once more before the reload; otherwise an unpaused game afterwards would prove
    // nothing.
    ok("set_game_preview_paused", {{"paused", true}});
    ASSERT_TRUE(test::waitUntil([&] { return first->session()->paused(); }));
    ok("open_game_preview", {{"project", project("Dogs", 800, 600)}});
    // Asks for the second load, as the first game alone already satisfies playing().
    ASSERT_TRUE(playing(2));
    EXPECT_EQ(window(), first);
    EXPECT_EQ(first->session()->project().name, "Dogs");
    EXPECT_FALSE(first->session()->paused()) << "a reload starts the game afresh, unpaused";
    EXPECT_EQ(first->windowTitle().toStdString(), "Cats — Game Preview");
    // The two projects differ in their camera viewport, and the window takes the new 800 × 600
    // although it keeps its first title.
    EXPECT_EQ(first->size(), QSize(800, 600));
    // In order: opening, pause, resume, pause, and the second opening, which reports playing
    // without a resume command.
    EXPECT_EQ(states, (std::vector<Json>{"playing", "paused", "playing", "paused", "playing"}));
}

TEST_F(GamePreview, TouchControlsAskedForBeforehandShowInTheNextPreview) {
    // No window exists yet, so the value must be remembered by the host and picked up when the
    // game starts.
    ok("set_game_preview_touch_controls", {{"visible", true}});
    ok("open_game_preview", {{"project", project("Cats")}});
    ASSERT_TRUE(playing());
    InputManager* input = window()->shell().view().input();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->previewing());
    ok("set_game_preview_touch_controls", {{"visible", false}});
    // Polls the same input manager as before, which shows that the change reaches the running game
    // without a reload.
    ASSERT_TRUE(test::waitUntil([&] { return !input->previewing(); }));
}

TEST_F(GamePreview, ClosingTheWindowTellsTheEditor) {
    ok("open_game_preview", {{"project", project("Cats")}});
    ASSERT_TRUE(playing());
    window()->close();
    // The two states are playing from the opening and closed from the window's end.
    ASSERT_TRUE(test::waitUntil([&] { return states.size() == 2; }));
    EXPECT_EQ(states.back(), "closed");
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(error("set_game_preview_paused", {{"paused", true}}), "Game Preview is not open");
}

TEST_F(GamePreview, ScriptsRunAndTheirMessagesReachThePreviewConsole) {
    Json document = project("Cats");
    // The script is given already compiled, as a CommonJS module: it fetches the engine with
    // require and hands over its class as exports.default.
    document["assets"].push_back(
        {{"id", "asset_hello"},
         {"name", "Hello"},
         {"type", "script"},
         {"mimeType", "text/typescript"},
         {"src", ""},
         {"diagnostics", Json::array()},
         {"compiledSource", "\"use strict\";\nObject.defineProperty(exports, \"__esModule\", { value: true });\n"
                            "const runtime_1 = require(\"@engine/runtime\");\n"
                            "class Hello extends runtime_1.Script { start() { runtime_1.Debug.log(\"hello\"); } }\n"
                            "exports.default = Hello;"}});
    // Ties the script to the first entity of the first scene. The scriptAssetId must equal the
    // asset's id above, or the game has no way to find the class to run.
    document["scenes"][0]["entities"][0]["components"].push_back(
        {{"type", "Script"}, {"id", "component_hello"}, {"scriptAssetId", "asset_hello"}});
    ok("open_game_preview", {{"project", document}});
    ASSERT_TRUE(playing());
    const auto& lines = window()->consoleLines();
    // A console line is the level, a colon, the preview's prefix and the message, so the script's
    // "hello" is searched for in that full form.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "info: [Zantu Preview] hello"), lines.end())
        << (lines.empty() ? std::string("no console lines") : lines.back());
}

// What the preview says shows in the editor's console too, under "Preview", script errors with their place.
TEST_F(GamePreview, ItsMessagesReachTheEditorsConsoleWithTheirScriptLocations) {
    // The store holds a pointer to this storage, so it is declared first and thereby destroyed
    // last.
    editor::MemoryStorage storage;
    editor::EditorStoreOptions storeOptions;
    storeOptions.storage = &storage;
    editor::EditorStore store(std::move(storeOptions));
    // Registered before the preview opens, so that a message logged in start() is not missed. The
    // id is needed to end the forwarding at the bottom of the test.
    const HostEvents::ListenerId forwarding = forwardPreviewMessages(host->events(), store);

    Json document = project("Cats");
    document["assets"].push_back(
        {{"id", "asset_hello"},
         {"name", "scripts/Hello.ts"},
         {"type", "script"},
         {"mimeType", "text/typescript"},
         {"src", ""},
         {"diagnostics", Json::array()},
         {"compiledSource", "\"use strict\";\nObject.defineProperty(exports, \"__esModule\", { value: true });\n"
                            "const runtime_1 = require(\"@engine/runtime\");\n"
                            "class Hello extends runtime_1.Script {\n"
                            "    start() { runtime_1.Debug.log(\"hello\"); }\n"
                            "    update() { throw new Error(\"broken\"); }\n"
                            "}\n"
                            "exports.default = Hello;"}});
    document["scenes"][0]["entities"][0]["components"].push_back(
        {{"type", "Script"}, {"id", "component_hello"}, {"scriptAssetId", "asset_hello"}});
    ok("open_game_preview", {{"project", document}});
    ASSERT_TRUE(playing());
    // Reads the store's current entries on each call, which lets it be polled, and returns the
    // first entry containing the text or null.
    const auto find = [&store](const std::string& text) -> editor::ConsoleEntryPtr {
        for (const auto& entry : *store.getState().consoleEntries) {
            if (entry->message.find(text) != std::string::npos) {
                return entry;
            }
        }
        return nullptr;
    };
    // start() runs before the first update(), so once the error has arrived the "hello" message
    // must be there too.
    ASSERT_TRUE(test::waitUntil([&] { return find("broken") != nullptr; }));
    const editor::ConsoleEntryPtr hello = find("hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->message, "hello") << "the console names the source instead of a prefix";
    EXPECT_EQ(hello->source, "Preview");
    EXPECT_EQ(hello->level, editor::ConsoleLevel::Info);
    const editor::ConsoleEntryPtr broken = find("broken");
    EXPECT_EQ(broken->source, "Preview");
    EXPECT_EQ(broken->level, editor::ConsoleLevel::Error);
    ASSERT_TRUE(broken->location);
    EXPECT_EQ(broken->location->assetId, "asset_hello");
    EXPECT_EQ(broken->location->file, "scripts/Hello.ts");
    EXPECT_EQ(broken->location->line, 6);
    // The store is local to this test while the host belongs to the fixture, so the forwarding has
    // to end before the store is destroyed.
    host->events().unlisten(forwarding);
}

TEST_F(GamePreview, RendererWarningsReachTheConsoleAndTheStatusLine) {
    Json document = project("Cats");
    // No entity needs to use the font: being listed among the assets is enough for the game to try
    // to load it.
    document["assets"].push_back({{"id", "asset_font"},
                                  {"name", "Broken.ttf"},
                                  {"type", "font"},
                                  {"mimeType", "font/ttf"},
                                  {"src", "data:font/ttf;base64,AAAA"}});
    ok("open_game_preview", {{"project", document}});
    ASSERT_TRUE(playing());
    const std::string warning = "[Zantu Preview] Unable to load font asset Broken.ttf";
    const auto& lines = window()->consoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "warning: " + warning), lines.end())
        << (lines.empty() ? std::string("no console lines") : lines.back());
    // The status line shows the message as it is, while the console puts the level in front of it.
    EXPECT_EQ(window()->shell().statusText().toStdString(), warning);
    EXPECT_FALSE(window()->shell().statusIsError()) << "the game goes on";
}

TEST_F(GamePreview, AGameThatCannotStartSaysWhyInTheStatusLine) {
    Json empty = test::makeProject();
    empty["scenes"] = Json::array();
    ok("open_game_preview", {{"project", empty}});
    // playing() would never come true here because it needs a session. A failed load still counts
    // as a finished reload, so that count is what to wait for.
    ASSERT_TRUE(test::waitUntil([&] { return window() != nullptr && window()->reloadsDone() == 1; }));
    EXPECT_EQ(window()->session(), nullptr);
    EXPECT_TRUE(window()->shell().statusIsError());
    EXPECT_FALSE(window()->shell().statusText().isEmpty());
    // Fatal on purpose: calling back() on an empty list below would be undefined.
    ASSERT_FALSE(window()->consoleLines().empty());
    // rfind with position 0 can match just at the start, so this tests for the prefix "error: ".
    EXPECT_EQ(window()->consoleLines().back().rfind("error: ", 0), 0u);
}

} // namespace
} // namespace zantu::host
