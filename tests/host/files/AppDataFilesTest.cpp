#include "lib/files/AppDataFiles.h"

#include "../testSupport.h"

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;

TEST(AppDataFileAccess, WorksInsideTheFolderOnly) {
    test::TempFolder root;
    test::TempFolder outside;
    HostPaths paths;
    paths.appData = root / "com.zantu.editor";
    const AppDataFiles files(paths);

    EXPECT_TRUE(files.exists(""));
    EXPECT_FALSE(files.exists("save.json"));
    files.writeText("save.json", R"({"slot": 1, "name": "Zoë"})");
    EXPECT_TRUE(files.exists("save.json"));
    EXPECT_EQ(files.readText("save.json"), R"({"slot": 1, "name": "Zoë"})");
    files.writeText("save.json", "{}");
    EXPECT_EQ(files.readText("save.json"), "{}");
    files.createFolder("slots/one");
    EXPECT_TRUE(fs::is_directory(*paths.appData / "slots/one"));

    fs::create_directory_symlink(outside.path(), *paths.appData / "out");
    for (const char* path : {"../escape.json", "/tmp/escape.json", "out/escape.json", "./save.json"}) {
        EXPECT_THROW(files.writeText(path, "x"), std::runtime_error) << path;
        EXPECT_THROW(files.readText(path), std::runtime_error) << path;
    }
    EXPECT_TRUE(fs::is_empty(outside.path()));
    EXPECT_THROW(files.readText("absent.json"), std::runtime_error);
    EXPECT_THROW(AppDataFiles(HostPaths{}).exists("save.json"), std::runtime_error);
}

} // namespace
} // namespace zantu::host
