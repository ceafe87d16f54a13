/*
 * Follows a host from its start-up arguments to what the user interface can then fetch by command.
 * setup() chooses a project argument and opens it, and consume_opened_project hands out either the
 * project or the failure once. A portable game folder takes another path: its loaded record is
 * served by get_portable_game and project arguments are ignored. The last test covers window
 * tracking, where destroying the preview window becomes a state event for the editor.
 */
#include "lib/app/Host.h"
#include "lib/app/runDesktop.h"

#include "../files/hostFixture.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;

class HostStartup : public test::HostFixture {};

TEST(StartProjectArgument, TakesTheFirstProjectFileRelativeToTheWorkingFolder) {
    const std::filesystem::path here = "/home/ada/games";
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::filesystem::path> expected;
    };
    const Case cases[] = {
        {{"--no-desktop", "run/game.zantu"}, here / "run/game.zantu"},
        {{"--no-desktop", "/g/a.zantu.json", "b.zantu"}, "/g/a.zantu.json"},
        {{"notes.txt", "./levels/../game.json", "--no-desktop"}, here / "game.json"},
        {{"--no-desktop"}, std::nullopt},
        {{"--no-desktop", "-style", "game.txt"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startProjectArgument(c.arguments, here), c.expected) << c.arguments.back();
    }
}

TEST_F(HostStartup, OpensOnlyTheFirstSupportedProjectArgument) {
    Json first = test::makeProject();
    first["name"] = "First";
    test::writeBytes(projects / "first.zantu", first.dump());
    test::writeBytes(projects / "second.zantu", test::makeProject().dump());
    test::writeBytes(projects / "upper.ZANTU", "not even json");
    // The relative second.zantu and the upper-case ending are both passed over, which leaves
    // first.zantu as the first match. The text in upper.ZANTU would make an attempt to open it
    // fail visibly.
    host->setup({"/usr/bin/zantu", "--no-desktop", "second.zantu", (projects / "upper.ZANTU").string(),
                 (projects / "first.zantu").string(), (projects / "second.zantu").string()});
    const Json opened = ok("consume_opened_project");
    EXPECT_EQ(opened["project"]["name"], "First");
    EXPECT_EQ(ok("current_project_path"), (projects / "first.zantu").string());
}

TEST_F(HostStartup, AProjectArgumentThatCannotBeOpenedIsReportedToTheLauncherOnce) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"broken.zantu", R"({"schemaVersion": 2, "scenes": []})"},
        {"garbage.zantu", "not even json"},
    };
    for (const auto& [name, content] : cases) {
        test::writeBytes(projects / name, content);
        const std::string path = (projects / name).string();
        // Both names pass as project arguments and fail only on opening, one as an incomplete
        // project and one as invalid JSON. The same host is set up again for each, so a failure
        // left over from the first would spoil the second.
        ASSERT_NO_THROW(host->setup({"/usr/bin/zantu", path})) << "start-up stopped for " << name;
        const CommandResult consumed = host->commands().invoke("consume_opened_project", Json::object());
        ASSERT_FALSE(consumed.ok()) << name;
        EXPECT_TRUE(consumed.error->starts_with("Could not open " + path + ": ")) << *consumed.error;
        EXPECT_TRUE(ok("consume_opened_project").is_null()) << "the failure is shown once";
    }
}

TEST_F(HostStartup, PortableGameNeedsBothFiles) {
    const fs::path game = appData / "game";
    test::writeBytes(game / "project.json", test::makeProject().dump());
    EXPECT_FALSE(isPortableGameFolder(game));
    EXPECT_FALSE(host->isPortable());
    // A bare existence test would accept this folder. It has to go before a file can take its
    // name.
    fs::create_directories(game / "build-config.json");
    EXPECT_FALSE(isPortableGameFolder(game)) << "a folder is not a file";
    fs::remove(game / "build-config.json");
    test::writeBytes(game / "build-config.json", "{}");
    EXPECT_TRUE(isPortableGameFolder(game));

    // This build cannot load portable games yet: start-up says so instead of opening the editor.
    EXPECT_THROW(host->setup({"/usr/bin/zantu"}), std::runtime_error);
    EXPECT_TRUE(ok("get_portable_game").is_null());
}

TEST(HostPortableGame, LoadedRecordIsServedToTheUi) {
    test::TempFolder folder;
    test::writeBytes(folder / "game/project.json", "{}");
    test::writeBytes(folder / "game/build-config.json", "{}");
    HostOptions options;
    options.paths.portableGame = folder / "game";
    // The record comes from this function, so the two files on disk can hold an empty object.
    options.loadPortableGame = [](const HostPaths&) { return Json{{"project", {{"name", "G"}}}, {"buildOptions", {}}}; };
    Host host(std::move(options));
    host.setup({"/opt/game/zantu", "/ignored/project.zantu"});
    EXPECT_EQ(host.commands().invoke("get_portable_game", Json::object()).value["project"]["name"], "G");
    EXPECT_TRUE(host.commands().invoke("consume_opened_project", Json::object()).value.is_null());
}

TEST_F(HostStartup, ClosingTheGamePreviewWindowTellsTheEditor) {
    std::vector<Json> states;
    host->events().listen(kMainWindowLabel, events::kPreviewState, [&](const Json& payload) { states.push_back(payload); });
    auto preview = std::make_unique<QWidget>();
    // The test keeps ownership of the widget, so the registry has to notice by itself when it is
    // destroyed.
    host->windows().add(kGamePreviewWindowLabel, preview.get());
    auto other = std::make_unique<QWidget>();
    host->windows().add("other", other.get());
    EXPECT_EQ(host->windows().find(kGamePreviewWindowLabel), preview.get());
    // Closing an unrelated window first shows that it raises no state event: exactly one may
    // arrive.
    other.reset();
    preview.reset();
    EXPECT_EQ(host->windows().find(kGamePreviewWindowLabel), nullptr);
    // The lookup above is already empty, but the event may be delivered later and has to be waited
    // for.
    ASSERT_TRUE(test::waitUntil([&] { return states.size() == 1; }));
    EXPECT_EQ(states[0], (Json{{"state", "closed"}}));
}

} // namespace
} // namespace zantu::host
