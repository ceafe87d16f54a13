/*
 * Checks text file access confined to the saves folder under the app data path. Callers pass paths
 * relative to app data, beginning with "saves", and a refused path throws before a byte is read or
 * written.
 */
#include "lib/files/AppDataFiles.h"

#include "../testSupport.h"

#include "shared/utils/file.h"

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;

TEST(AppDataFileAccess, WorksInsideTheSavesFolderOnly) {
    test::TempFolder root;
    test::TempFolder outside;
    HostPaths paths;
    paths.appData = root / "com.zantu.editor";
    const AppDataFiles files(paths);

    files.createFolder("saves");
    EXPECT_TRUE(files.exists("saves"));
    EXPECT_FALSE(files.exists("saves/game.json"));
    files.writeText("saves/game.json", R"({"slot": 1, "name": "Zoë"})");
    EXPECT_TRUE(files.exists("saves/game.json"));
    EXPECT_EQ(files.readText("saves/game.json"), R"({"slot": 1, "name": "Zoë"})");
    files.writeText("saves/game.json", "{}");
    EXPECT_EQ(files.readText("saves/game.json"), "{}");
    files.createFolder("saves/slots/one");
    EXPECT_TRUE(fs::is_directory(*paths.appData / "saves/slots/one"));

    // The rest of the folder holds the program's own files.
    writeFileAtomically(*paths.appData / "recent-projects.json", "[]");
    fs::create_directory_symlink(outside.path(), *paths.appData / "saves/out");
    // This link stays inside app data but leaves saves, so comparing the resolved path with the
    // app data root alone would let saves/up/recent-projects.json through.
    fs::create_directory_symlink(*paths.appData, *paths.appData / "saves/up");
    // The spelling counts too: "./saves/game.json" names a file that was accepted above, yet it is
    // refused.
    for (const char* path : {"recent-projects.json", "save.json", "", "mcp/active-project.json", "../escape.json",
                             "/tmp/escape.json", "saves/out/escape.json", "saves/up/recent-projects.json",
                             "saves/../recent-projects.json", "./saves/game.json"}) {
        EXPECT_THROW(files.writeText(path, "x"), std::runtime_error) << path;
        EXPECT_THROW(files.readText(path), std::runtime_error) << path;
    }
    // The exceptions alone would not show that nothing was written first, so both possible targets
    // are looked at.
    EXPECT_TRUE(fs::is_empty(outside.path()));
    EXPECT_EQ(readFile(*paths.appData / "recent-projects.json"), "[]");
    EXPECT_THROW(files.readText("saves/absent.json"), std::runtime_error);
    // With no app data path set, even exists throws instead of answering false.
    EXPECT_THROW(AppDataFiles(HostPaths{}).exists("saves/game.json"), std::runtime_error);
}

} // namespace
} // namespace zantu::host
