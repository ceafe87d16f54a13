/*
 * Loads portable game folders from disk and checks that file assets come back inside the project
 * as data URLs, while paths that leave the folder or are oddly written are refused. The fixture
 * prepares the assets and the build options; each test writes the project it needs before loading.
 * The last test needs no folder: it feeds project and build options straight into the function
 * that derives the window's size, title and modes.
 */
#include "lib/portable/portableGame.h"

#include "../testSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;

/// A portable game folder `game` inside a temporary folder, with a file outside it to try to reach.
class PortableGameFolder : public ::testing::Test {
protected:
    // Leaves out project.json on purpose, as each test writes its own. The file outside the game
    // folder really exists, so a path to it is refused for where it leads and not because nothing
    // is there.
    PortableGameFolder() {
        test::writeBytes(root / "outside.bin", "secret");
        test::writeBytes(game / "assets/game/hero.png", "png bytes");
        test::writeBytes(game / "build-config.json", R"({"width": 800, "height": 450, "portable": true})");
    }

    void writeProject(Json assets) {
        test::writeBytes(game / "project.json", test::makeProject(std::move(assets)).dump());
    }

    // A null mimeType leaves the key out altogether, which is how a test gets an asset without a
    // type.
    static Json asset(Json src, Json mimeType = "image/png") {
        Json record{{"id", "asset_1"}, {"type", "image"}, {"src", std::move(src)}};
        if (!mimeType.is_null()) {
            record["mimeType"] = std::move(mimeType);
        }
        return record;
    }

    // Returns the message of the expected exception. If the load succeeds, the failure is recorded
    // and an empty text returned; FAIL cannot be used here because it only works in functions
    // returning void.
    std::string loadError() {
        try {
            loadPortableGame(game);
        } catch (const std::exception& error) {
            return error.what();
        }
        ADD_FAILURE() << "the load should have failed";
        return {};
    }

    // Must come before game, whose initialiser uses it.
    test::TempFolder root;
    fs::path game = root / "game";
};

TEST_F(PortableGameFolder, InlinesFileAssetsAndKeepsTheBuildOptions) {
    // Two spellings of the same file, the second without a type, are read and encoded. An empty
    // src, a ready data URL and a number are not file paths and have to pass through unchanged.
    writeProject(Json::array({asset("./assets/game/hero.png"), asset("assets/game/hero.png", Json()), asset(""),
                              asset("data:text/plain;base64,aGk="), asset(Json(42))}));
    const Json game = loadPortableGame(this->game);
    const Json& assets = game["project"]["assets"];
    EXPECT_EQ(assets[0]["src"], test::base64Url("image/png", "png bytes"));
    // Without a mimeType the data URL falls back to the general binary type.
    EXPECT_EQ(assets[1]["src"], test::base64Url("application/octet-stream", "png bytes"));
    EXPECT_EQ(assets[2]["src"], "") << "an empty src (a script) is left alone";
    EXPECT_EQ(assets[3]["src"], "data:text/plain;base64,aGk=");
    EXPECT_EQ(assets[4]["src"], 42);
    EXPECT_EQ(game["buildOptions"]["width"], 800);
    EXPECT_EQ(game["project"]["name"], "Demo");
}

TEST_F(PortableGameFolder, RefusesPathsThatLeaveTheFolder) {
    // Both links lie inside the game folder but lead out of it. Their paths contain no "..", so
    // the loader must look at where a path really ends and not only at its text.
    fs::create_symlink(root / "outside.bin", game / "assets/game/link.bin");
    fs::create_directory_symlink(root.path(), game / "assets/up");
    // Some entries would stay inside the folder and are refused for their form: a doubled slash,
    // or a second "./" where a single leading one is accepted. Drive letters and backslashes are
    // refused on every platform.
    const std::vector<std::string> refused = {
        "../outside.bin",
        "./../outside.bin",
        "assets/../../outside.bin",
        (root / "outside.bin").string(),
        "/etc/hostname",
        "./",
        ".",
        "assets//game/hero.png",
        "C:/outside.bin",
        "..\\outside.bin",
        "assets/game/link.bin",
        "assets/up/outside.bin",
        "././assets/game/hero.png",
    };
    for (const std::string& src : refused) {
        writeProject(Json::array({asset(src)}));
        // The message repeats the src exactly as the project has it, before any clean-up of the
        // path.
        EXPECT_EQ(loadError(), "Invalid portable asset path: " + src) << src;
    }
}

TEST_F(PortableGameFolder, ReportsUnreadableAndBrokenFiles) {
    writeProject(Json::array({asset("assets/game/missing.png")}));
    EXPECT_NE(loadError().find("missing.png"), std::string::npos);

    test::writeBytes(game / "project.json", "{ not json");
    EXPECT_FALSE(loadError().empty());

    // This is valid JSON, so it gets past the parser and fails the check of the project's shape,
    // which has a fixed message.
    test::writeBytes(game / "project.json", R"({"schemaVersion": 2, "scenes": []})");
    EXPECT_EQ(loadError(), "The selected file is not a valid Zantu project");

    // Puts a good project back first, so that the errors below can only come from the build
    // options.
    writeProject(Json::array());
    test::writeBytes(game / "build-config.json", "[1,");
    EXPECT_FALSE(loadError().empty());
    fs::remove(game / "build-config.json");
    EXPECT_NE(loadError().find("build-config.json"), std::string::npos);
}

TEST(PortableWindowOptions, FollowTheBuildOptions) {
    struct Case {
        const char* name;
        Json buildOptions;
        Json projectName;
        PortableWindowOptions expected;
    };
    // The expected values are width, height, resizable, title and fullscreen. A width of 100 and a
    // height of 50 are raised to 320 and 180, while values of the wrong type count as not given.
    // Spaces only matter for deciding whether an app name is blank; otherwise they are kept.
    const std::vector<Case> cases = {
        {"defaults", Json::object(), "Demo", {1280, 720, true, "Demo", false}},
        {"sizes raised to the minimum", {{"width", 100}, {"height", 50}}, "Demo", {320, 180, true, "Demo", false}},
        {"sizes as given", {{"width", 1024}, {"height", 576}}, "Demo", {1024, 576, true, "Demo", false}},
        {"sizes that are not numbers",
         {{"width", "big"}, {"height", nullptr}},
         "Demo",
         {1280, 720, true, "Demo", false}},
        {"not resizable", {{"resizable", false}}, "Demo", {1280, 720, false, "Demo", false}},
        {"resizable that is not a boolean", {{"resizable", "no"}}, "Demo", {1280, 720, true, "Demo", false}},
        {"fullscreen", {{"fullscreen", true}}, "Demo", {1280, 720, true, "Demo", true}},
        {"app name used untrimmed", {{"appName", " Cats "}}, "Demo", {1280, 720, true, " Cats ", false}},
        {"blank app name gives the project name", {{"appName", "   "}}, "Demo", {1280, 720, true, "Demo", false}},
        {"no names at all", {{"appName", 3}}, Json(), {1280, 720, true, "Zantu Game", false}},
    };
    for (const Case& test : cases) {
        Json project = Json::object();
        // A null name leaves the key out, so the row without any names reaches the last fallback
        // for the title.
        if (!test.projectName.is_null()) {
            project["name"] = test.projectName;
        }
        const PortableWindowOptions options =
            portableWindowOptions(Json{{"project", project}, {"buildOptions", test.buildOptions}});
        EXPECT_EQ(options.width, test.expected.width) << test.name;
        EXPECT_EQ(options.height, test.expected.height) << test.name;
        EXPECT_EQ(options.resizable, test.expected.resizable) << test.name;
        EXPECT_EQ(options.title, test.expected.title) << test.name;
        EXPECT_EQ(options.fullscreen, test.expected.fullscreen) << test.name;
    }
}

} // namespace
} // namespace zantu::host
