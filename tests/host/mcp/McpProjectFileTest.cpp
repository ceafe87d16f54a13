/*
 * Sends JSON-RPC messages to a server inside the test process and checks both its answers and the
 * project file it edits. The server works on a workspace over one temporary file, and the tests
 * read that file again after calls, so they judge what was saved and not what is held in memory.
 * Failed calls must leave the file byte for byte as it was. The last tests use the project file
 * class directly: a load has to come before a commit, and a commit is refused when someone else
 * wrote in between.
 */
#include "lib/mcp/McpProjectFile.h"
#include "lib/mcp/McpTools.h"

#include "engine/project/createProject.h"
#include "shared/utils/file.h"

#include "../testSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zantu::mcp {
namespace {

namespace fs = std::filesystem;
using host::test::readBytes;

/// An empty project as `zantu new empty` makes it.
Json emptyProject() {
    return writeProject(*createProjectFromTemplate("empty"));
}

/// A server over a small project file, called the way a client calls it.
struct ServerFixture {
    // The order matters in both directions: the path needs the folder, and the server is built
    // over the workspace. On destruction the server goes first, then the workspace, then the
    // folder.
    host::test::TempFolder folder;
    fs::path file = folder / "active-project.zantu.json";
    std::unique_ptr<McpWorkspace> workspace;
    std::unique_ptr<McpServer> server;
    // Gives each tool call of a fixture its own request id.
    int nextId = 1;

    ServerFixture() {
        // The project is put in place before the workspace is made over its path, so the first
        // call already finds something to load.
        writeFileAtomically(file, writeJson(emptyProject()));
        workspace = std::make_unique<McpWorkspace>(file, ScenePngRenderer{});
        server = std::make_unique<McpServer>(makeProjectServer(*workspace));
    }

    // A tool that fails still answers with a result, marked by isError, so the check here only
    // demands a proper reply. Without a reply an empty object comes back, and the callers choose
    // their isError defaults so that this counts as a failure.
    Json call(const std::string& tool, Json arguments) {
        const Json request = {{"jsonrpc", "2.0"},
                              {"id", nextId++},
                              {"method", "tools/call"},
                              {"params", {{"name", tool}, {"arguments", std::move(arguments)}}}};
        const auto answer = server->handleMessage(request.dump());
        EXPECT_TRUE(answer && answer->contains("result")) << (answer ? answer->dump() : "no answer");
        return answer ? answer->value("result", Json::object()) : Json::object();
    }

    // Needs a result with at least one content entry, because indexing a const Json does not add
    // what is absent.
    std::string text(const Json& result) const { return result["content"][0]["text"].get<std::string>(); }

    /// Creates an entity and returns its id.
    std::string create(const std::string& name) {
        const Json result = call("create_entity", {{"name", name}});
        const std::string said = text(result);
        // The marker has 8 characters, so the id starts at at + 8, and the length leaves out one
        // closing character. For "with id e1." the marker is at 0 and the size is 11, so substr(8,
        // 2) gives "e1". A change to the tool's wording breaks this.
        const auto at = said.find("with id ");
        return said.substr(at + 8, said.size() - at - 9);
    }
};

TEST(McpServerTools, ABadCallSaysWhyAndLeavesTheFileAsItWas) {
    ServerFixture server;
    // A real entity is needed so that the rows using it fail for the argument under test and not
    // for an unknown id.
    const std::string hero = server.create("Hero");
    const std::string before = readBytes(server.file);
    struct Case {
        const char* tool;
        Json arguments;
        const char* says;
    };
    // Each row is refused for one reason, and the text is a part of the message. The row that
    // makes an entity its own parent has an empty text, which find matches at once, so only the
    // error mark and the unchanged file count there.
    const Case cases[] = {
        {"create_entity", {{"name", "Child"}, {"parentId", "missing"}}, "There is no entity missing"},
        {"create_entity", {{"name", "X"}, {"sceneId", "nowhere"}}, "There is no scene nowhere"},
        {"create_entity", {{"name", "X"}, {"colour", "red"}}, "`colour` is not a known argument"},
        {"add_component", {{"entityId", hero}, {"type", "Transform"}}, "Every entity has a Transform"},
        {"add_component", {{"entityId", hero}, {"type", "Wobble"}}, "must be one of"},
        {"add_component",
         {{"entityId", hero}, {"type", "SpriteRenderer"}, {"fields", {{"alpha", "opaque"}}}},
         "`fields.alpha` of SpriteRenderer cannot take \"opaque\""},
        {"add_component",
         {{"entityId", hero}, {"type", "Rigidbody2D"}, {"fields", {{"bodyType", "floating"}}}},
         "`fields.bodyType` of Rigidbody2D must be one of"},
        {"update_component",
         {{"entityId", hero}, {"type", "Camera2D"}, {"fields", {{"zoom", 2}}}},
         "Hero has no Camera2D"},
        {"remove_component", {{"entityId", hero}, {"type", "Transform"}}, "The Transform cannot be removed"},
        {"reparent_entity", {{"entityId", hero}, {"parentId", hero}}, ""},
        {"delete_asset", {{"assetId", "asset_nothing"}}, "There is no asset asset_nothing"},
        {"import_asset", {{"path", "relative/picture.png"}}, "Give the file's absolute path"},
        {"instantiate_prefab", {{"prefabId", "prefab_none"}}, "There is no prefab prefab_none"},
        {"update_project_settings", {{"fields", {{"width", "wide"}}}}, "`fields.width` of the project settings cannot"},
        {"update_project_settings",
         {{"fields", {{"depth", 3}}}},
         "`fields.depth` is not a field of the project settings"},
    };
    for (const Case& row : cases) {
        const Json result = server.call(row.tool, row.arguments);
        // The default is false, so a result without the mark fails the test instead of passing as
        // an error.
        EXPECT_EQ(result.value("isError", false), true) << row.tool << ' ' << row.arguments;
        EXPECT_NE(server.text(result).find(row.says), std::string::npos) << server.text(result);
        // Compared after every row, because the rows share one file and a stray write should be
        // blamed on the call that made it.
        EXPECT_EQ(readBytes(server.file), before) << row.tool << ' ' << row.arguments;
    }
}

TEST(McpServerTools, EditsLandInTheFileThroughTheEngine) {
    ServerFixture server;
    const std::string parent = server.create("Parent");
    const std::string child = server.create("Child");
    // The default is true here, the reverse of the test for bad calls: success has to be stated as
    // isError false, and an empty result fails.
    EXPECT_FALSE(server.call("reparent_entity", {{"entityId", child}, {"parentId", parent}}).value("isError", true));
    EXPECT_FALSE(server
                     .call("update_component",
                           {{"entityId", child}, {"type", "Transform"}, {"fields", {{"position", {{"x", 12}}}}}})
                     .value("isError", true));
    EXPECT_FALSE(server.call("update_entity", {{"entityId", parent}, {"name", "Renamed"}}).value("isError", true));

    // Reads the file anew on each use and looks through all scenes, so it shows the saved state.
    // An id that is in no scene gives null, which the checks after the deletion rely on.
    const auto entity = [&server](const std::string& id) {
        const Json project = parseJson(readBytes(server.file));
        for (const Json& scene : project["scenes"]) {
            for (const Json& entity : scene["entities"]) {
                if (entity["id"] == id) {
                    return entity;
                }
            }
        }
        return Json();
    };
    EXPECT_EQ(entity(parent)["name"], "Renamed");
    // The link is stored on both sides, in the parent's children and in the child's parentId, and
    // the two must agree.
    EXPECT_EQ(entity(parent)["children"], Json::array({child}));
    EXPECT_EQ(entity(child)["parentId"], parent);
    // Only the named coordinate changed.
    EXPECT_EQ(entity(child)["components"][0]["position"], (Json{{"x", 12}, {"y", 0}}));

    // Deleting the parent has to take its child along; otherwise the child would point to an
    // entity that is gone.
    EXPECT_FALSE(server.call("delete_entity", {{"entityId", parent}}).value("isError", true));
    EXPECT_TRUE(entity(parent).is_null());
    EXPECT_TRUE(entity(child).is_null());

    // A new active scene is where entities go from then on.
    const std::string said = server.text(server.call("create_scene", {{"name", "Level 2"}, {"makeActive", true}}));
    // Cuts the id out of the sentence in the same way as create does: 8 characters for the marker
    // and 1 at the end.
    const std::string sceneId = said.substr(said.find("with id ") + 8, said.size() - said.find("with id ") - 9);
    EXPECT_EQ(parseJson(readBytes(server.file))["activeSceneId"], sceneId);
    const std::string enemy = server.create("Enemy");
    const Json project = parseJson(readBytes(server.file));
    for (const Json& scene : project["scenes"]) {
        // Both sides must be equal, so the new entity has to be in the new scene and must be
        // absent from the others.
        EXPECT_EQ(scene["id"] == sceneId, scene["entities"].dump().find(enemy) != std::string::npos);
    }
    EXPECT_TRUE(server.call("set_active_scene", {{"sceneId", "scene_none"}}).value("isError", false));

    // The project's name is an argument of its own while the width goes into fields; one call has
    // to save both.
    EXPECT_FALSE(server.call("update_project_settings", {{"name", "Jumper"}, {"fields", {{"width", 320}}}})
                     .value("isError", true));
    const Json settled = parseJson(readBytes(server.file));
    EXPECT_EQ(settled["name"], "Jumper");
    EXPECT_EQ(settled["settings"]["width"], 320);
}

TEST(McpServerTools, AnswersTheClientsProtocolVersionWhenItKnowsIt) {
    ServerFixture server;
    // A known version is echoed. An unknown one and a null get the first entry of the supported
    // list, so the client still receives an answer it can judge.
    const std::pair<Json, std::string> cases[] = {
        {"2025-06-18", "2025-06-18"},
        {"2024-11-05", "2024-11-05"},
        {"2099-01-01", supportedProtocolVersions().front()},
        {nullptr, supportedProtocolVersions().front()},
    };
    for (const auto& [asked, answered] : cases) {
        const Json request = {{"jsonrpc", "2.0"},
                              {"id", 1},
                              {"method", "initialize"},
                              {"params", {{"protocolVersion", asked}, {"capabilities", Json::object()}}}};
        const auto answer = server.server->handleMessage(request.dump());
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["result"]["protocolVersion"], answered) << asked;
        EXPECT_TRUE((*answer)["result"]["capabilities"].contains("tools"));
        EXPECT_TRUE((*answer)["result"]["capabilities"].contains("resources"));
    }
}

TEST(McpServerTools, TablesAreCountedWithoutAProject) {
    ServerFixture server;
    // The tables are built without a workspace, so this guards against the two ways of listing
    // tools and resources drifting apart.
    const McpServerTables tables = projectServerTables();
    EXPECT_EQ(tables.tools, server.server->tools().size());
    EXPECT_EQ(tables.resources, server.server->resources().size());
    EXPECT_GT(tables.resources, 1u) << "the scripting API declarations are offered";
}

TEST(McpProjectFile, RefusesToOverwriteAWriteItHasNotSeen) {
    host::test::TempFolder folder;
    const fs::path path = folder / "active-project.zantu.json";
    writeFileAtomically(path, writeJson(emptyProject()));
    McpProjectFile file(path);
    // The load fixes which text the later commit is based on; the write that follows makes that
    // text out of date.
    const ProjectPtr project = file.load();

    Json editor = emptyProject();
    editor["name"] = "Changed in the editor";
    writeFileAtomically(path, writeJson(editor));
    EXPECT_THROW(file.commit(project), std::runtime_error);
    // The refused commit must leave the other writer's text whole, not merely report an error.
    EXPECT_EQ(readBytes(path), writeJson(editor));

    // Loading again takes in the outside change, and from then on a commit is allowed.
    EXPECT_EQ(file.load()->name, "Changed in the editor");
    EXPECT_NO_THROW(file.commit(file.load()));
}

TEST(McpProjectFile, KeepsAPrivateFilePrivate) {
    host::test::TempFolder folder;
    const fs::path path = folder / "active-project.zantu.json";
    writeFileAtomically(path, writeJson(emptyProject()));
    // Replacing the mode sets exactly 0600 whatever the umask gave. A commit that left the file
    // with default permissions would fail the check below.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    McpProjectFile file(path);
    file.commit(file.load());
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(McpProjectFile, SaysHowToGetAProjectWhenThereIsNone) {
    host::test::TempFolder folder;
    // Neither the file nor its mcp folder exists. The object is made outside the try block, so
    // only load may throw.
    McpProjectFile file(folder / "mcp" / "active-project.zantu.json");
    try {
        file.load();
        // FAIL records the failure and returns from the test, so it does not end up in the catch
        // block below.
        FAIL() << "a missing file was opened";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Turn on MCP Live"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace zantu::mcp
