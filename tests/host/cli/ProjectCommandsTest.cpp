#include "cli/ProjectCommands.h"
#include "cli/PlayCommand.h"

#include "../testSupport.h"
#include "cliTestSupport.h"

#include "shared/utils/file.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu::cli {
namespace {

namespace fs = std::filesystem;

class ProjectCommands : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        host::test::writeBytes(path, text);
        return path.string();
    }

    host::test::TempFolder folder;
};

TEST_F(ProjectCommands, NewProjectsFromEveryTemplatePassCheck) {
    for (const auto& [id, name] :
         {std::pair{"empty", "Untitled Game"}, {"platformer", "Platformer Game"}, {"topdown", "Top-Down Game"}}) {
        const std::string path = (folder / "games" / id / "game").string();
        const Output created = call(runNew, {id, path});
        ASSERT_EQ(created.status, 0) << created.err;
        EXPECT_TRUE(fs::exists(path + ".zantu")) << "the extension is added";

        const Output checked = call(runCheck, {path + ".zantu"});
        EXPECT_EQ(checked.status, 0) << checked.err;
        EXPECT_EQ(checked.out.substr(0, 3), "ok\n");
        EXPECT_NE(checked.out.find(name), std::string::npos) << checked.out;
    }
    const Output summary = call(runCheck, {(folder / "games/platformer/game.zantu").string()});
    // The template chooser's project: the starter scripts join the template's assets.
    EXPECT_EQ(summary.out, "ok\nPlatformer Game: 1 scene, 6 entities, 3 assets\n");
}

TEST_F(ProjectCommands, NewNeverReplacesAFileOrAcceptsAnUnknownTemplate) {
    const std::string existing = write("mine.zantu", "precious");
    EXPECT_EQ(call(runNew, {"empty", existing}).status, 1);
    EXPECT_EQ(readFile(existing), "precious");
    const Output unknown = call(runNew, {"racing", (folder / "x.zantu").string()});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("empty, platformer, topdown"), std::string::npos);
}

TEST_F(ProjectCommands, CheckPrintsTheFirstErrorOnly) {
    Json project = parseJson(R"({
        "schemaVersion": 1, "id": "p", "name": "  ", "activeSceneId": "s",
        "settings": {"width": 100, "height": 100},
        "scenes": [{"id": "s", "name": "Main", "entities": [], "rootEntityIds": []}], "assets": []})");
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {write("blank.zantu", project.dump()), "Project name cannot be empty\n"},
        {write("small.zantu", (project["name"] = "Game", project).dump()),
         "Project resolution must be at least 320 × 180\n"},
        {write("noscene.zantu", R"({"schemaVersion": 2, "scenes": []})"),
         "The selected file is not a valid Zantu project\n"},
    };
    for (const auto& c : cases) {
        const Output output = call(runCheck, {c.file});
        EXPECT_EQ(output.status, 1) << c.file;
        EXPECT_EQ(output.err, c.error) << c.file;
        EXPECT_EQ(output.out, "");
    }
    EXPECT_EQ(call(runCheck, {(folder / "missing.zantu").string()}).status, 1);
    EXPECT_EQ(call(runCheck, {}).status, 2);
}

TEST_F(ProjectCommands, NormalizePrintsTheLoadedDocumentSortedWithAFinalLineFeed) {
    const std::string path = (folder / "game.zantu").string();
    ASSERT_EQ(call(runNew, {"topdown", path}).status, 0);
    const Output output = call(runNormalize, {path});
    ASSERT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.out.back(), '\n');
    const Json document = parseJson(output.out);
    EXPECT_TRUE(document["settings"].contains("collisionMatrix"));
    EXPECT_TRUE(document["settings"].contains("audioMixer"));
    EXPECT_EQ(writeJson(document), output.out);

    // Normalising the printed document again gives the same text.
    const std::string again = write("again.zantu", output.out);
    EXPECT_EQ(call(runNormalize, {again}).out, output.out);
}

TEST_F(ProjectCommands, HeadlessPlayOfTheStarterLandsThePlayerOnTheGroundTheSameWayTwice) {
    const std::string path = (folder / "game.zantu").string();
    ASSERT_EQ(call(runNew, {"platformer", path}).status, 0);
    std::vector<std::string> dumps;
    for (const char* name : {"first.json", "second.json"}) {
        const std::string dump = (folder / name).string();
        const Output played = call(runPlayCommand, {"--headless", path, "--frames", "120", "--dump", dump});
        ASSERT_EQ(played.status, 0) << played.err;
        EXPECT_EQ(played.out.rfind("info Scene Main Scene loaded\n", 0), 0u) << played.out;
        dumps.push_back(readFile(dump));
    }
    EXPECT_EQ(dumps[0], dumps[1]) << "the same project plays the same way";

    const Json scene = parseJson(dumps[0]);
    for (const Json& entity : scene["entities"]) {
        if (entity["name"] == "Player") {
            // The capsule (100 high) rests on the ground's top edge at 230 - 72 / 2 = 194.
            EXPECT_NEAR(entity["components"][0]["position"]["y"].get<double>(), 144, 1);
        }
    }
}

} // namespace
} // namespace zantu::cli
