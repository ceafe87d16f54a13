/*
 * Checks how the program decides to start as a portable game and what its start-up does then. The
 * decision needs both the project and the build options in a game folder next to the executable.
 * Start-up goes through the host's setup, which loads the game before a command can hand it out.
 */
#include "lib/portable/standaloneBoot.h"

#include "../testSupport.h"

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;

TEST(StandaloneBoot, StartsTheGameOnlyBesideACompleteGameFolder) {
    test::TempFolder folder;
    EXPECT_FALSE(bootsPortableGame(folder.path()));
    test::writeBytes(folder / "game/project.json", test::makeProject().dump());
    EXPECT_FALSE(bootsPortableGame(folder.path())) << "project.json alone is no portable game";
    test::writeBytes(folder / "game/build-config.json", "{}");
    EXPECT_TRUE(bootsPortableGame(folder.path()));
}

// The folder is right if joining it with the name of the running executable, read from Linux's
// /proc, gives an existing file.
TEST(StandaloneBoot, TheProgramsFolderIsWhereTheExecutableLies) {
    // The test program itself is the running executable.
    EXPECT_TRUE(fs::exists(executableFolder(nullptr) / fs::read_symlink("/proc/self/exe").filename()));
}

TEST(StandaloneBoot, PortableStartUpLoadsTheGameAndAbortsOnABadAssetPath) {
    test::TempFolder folder;
    // The target is created below, so setup fails because of the path and not because the file is
    // missing.
    Json asset{{"id", "a"}, {"type", "audio"}, {"src", "../outside.bin"}};
    test::writeBytes(folder / "outside.bin", "x");
    test::writeBytes(folder / "game/project.json", test::makeProject(Json::array({asset})).dump());
    test::writeBytes(folder / "game/build-config.json", R"({"width": 640, "height": 360})");
    HostPaths paths;
    paths.portableGame = folder / "game";
    {
        Host host(portableHostOptions(paths));
        ASSERT_TRUE(host.isPortable());
        try {
            host.setup({"/opt/game/zantu"});
            FAIL() << "start-up must fail";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "Invalid portable asset path: ../outside.bin");
        }
        // After the failed setup the command still works but gives null, so no half-loaded game is
        // handed out.
        EXPECT_TRUE(host.commands().invoke("get_portable_game", Json::object()).value.is_null());
    }

    // Only the src changes, and an empty one is allowed, so the same folder now starts with a
    // fresh host.
    asset["src"] = "";
    test::writeBytes(folder / "game/project.json", test::makeProject(Json::array({asset})).dump());
    Host host(portableHostOptions(paths));
    host.setup({"/opt/game/zantu"});
    const Json game = host.commands().invoke("get_portable_game", Json::object()).value;
    EXPECT_EQ(game["buildOptions"]["width"], 640);
    EXPECT_EQ(game["project"]["assets"][0]["src"], "");
}

} // namespace
} // namespace zantu::host
