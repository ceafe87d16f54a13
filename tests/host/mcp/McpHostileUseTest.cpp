// The assistant bridge used carelessly or against another writer: nothing lost, nothing locked, nothing stuck.

#include "lib/mcp/McpProjectFile.h"
#include "lib/mcp/McpTools.h"

#include "engine/project/createProject.h"
#include "lib/commands/HostEvents.h"
#include "lib/core/DesktopState.h"
#include "lib/files/ProjectFileService.h"
#include "lib/files/assetFiles.h"
#include "shared/utils/file.h"

#include "../testSupport.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace zantu::mcp {
namespace {

namespace fs = std::filesystem;
using host::test::readBytes;

// Tests compare the script file on disk with this text byte by byte, so it also serves as the
// asset's source and size below.
constexpr const char* kScript = "import { Script } from \"@engine/runtime\";\n"
                                "export default class Player extends Script {}\n";

Json emptyProject() {
    return writeProject(*createProjectFromTemplate("empty"));
}

/// A project saved the way the editor saves it: its script lives beside it in assets/Player.ts.
fs::path saveWithScriptFile(const fs::path& folder) {
    Json project = emptyProject();
    project["assets"].push_back({{"id", "asset_player"},
                                 {"name", "Player.ts"},
                                 {"type", "script"},
                                 {"mimeType", "text/typescript"},
                                 {"src", host::dataUrl(Json("text/typescript"), kScript)},
                                 {"sourceText", kScript},
                                 {"size", std::string(kScript).size()},
                                 {"compiledSource", "\"use strict\";"},
                                 {"diagnostics", Json::array()}});
    // Saving through the editor's own service, not writeFileAtomically, is what moves the script
    // into a file of its own. The path is given explicitly, so default HostPaths are enough.
    host::DesktopState state;
    host::HostEvents events;
    host::ProjectFileService files(state, events, host::HostPaths{});
    const fs::path path = folder / "game.zantu";
    files.save(path.string(), std::move(project));
    return path;
}

/// A server over a project file, called the way a client calls it.
struct Server {
    explicit Server(const fs::path& file) : workspace(file, ScenePngRenderer{}), server(makeProjectServer(workspace)) {}

    Json call(const std::string& tool, Json arguments) {
        const Json request = {{"jsonrpc", "2.0"},
                              {"id", nextId++},
                              {"method", "tools/call"},
                              {"params", {{"name", tool}, {"arguments", std::move(arguments)}}}};
        const auto answer = server.handleMessage(request.dump());
        // A tool that refuses still answers with a result, marked by isError, so a missing result
        // means that the protocol itself failed. The check is an EXPECT because ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(answer && answer->contains("result")) << (answer ? answer->dump() : "no answer");
        return answer ? answer->value("result", Json::object()) : Json::object();
    }

    static std::string text(const Json& result) { return result["content"][0].value("text", std::string()); }

    // Must stay declared before server, which is built from it: members are constructed in this
    // order and destroyed in reverse.
    McpWorkspace workspace;
    McpServer server;
    int nextId = 1;
};

TEST(McpConcurrentWriter, AWriteByAnotherProcessDuringTheCallIsKeptAndTheCallRefused) {
    host::test::TempFolder folder;
    const fs::path path = folder / "active-project.zantu.json";
    writeFileAtomically(path, writeJson(emptyProject()));
    Json renamed = emptyProject();
    renamed["name"] = "Renamed by the other program";
    const std::string outside = writeJson(renamed);
    // The competing content is prepared in advance, so the hook below only has to copy it into
    // place.
    host::test::writeBytes(folder / "outside.json", outside);

    Server server(path);
    // The other program lands its write after the call has read the file and made its change, at the last moment
    // before the file is replaced: the window a large project's serialising leaves open.
    int looks = 0;
    server.workspace.file().setBeforeReplaceCheck([&] {
        // Only the first check triggers the outside write; later ones just count, so a repeated
        // attempt would not meet a new conflict.
        if (++looks == 1) {
            // The copy goes to a temporary name and is then renamed over the project in the same
            // folder, so the project file is replaced in one step. std::system returns only when
            // the shell is done, so the write has landed before the hook ends.
            const std::string command = "cp '" + (folder / "outside.json").string() + "' '" +
                                        (folder / "next.json").string() + "' && mv '" +
                                        (folder / "next.json").string() + "' '" + path.string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
    });
    const Json result = server.call("create_entity", {{"name", "Hero"}});
    EXPECT_TRUE(result["isError"].get<bool>());
    EXPECT_NE(Server::text(result).find("changed on disk"), std::string::npos) << Server::text(result);
    EXPECT_GE(looks, 1);
    EXPECT_EQ(readBytes(path), outside) << "the other program's write was overwritten";

    // With the hook removed the same call succeeds, so the refusal left nothing locked. The name
    // checked afterwards shows that this edit was built on the other program's content, not on the
    // project read earlier.
    server.workspace.file().setBeforeReplaceCheck({});
    EXPECT_FALSE(server.call("create_entity", {{"name", "Hero"}})["isError"].get<bool>());
    EXPECT_EQ(server.workspace.file().load()->name, "Renamed by the other program");
}

TEST(McpProjectSize, AChangeTheLoaderWouldRefuseWritesNothing) {
    host::test::TempFolder folder;
    const fs::path inlinePath = folder / "active-project.zantu.json";
    writeFileAtomically(inlinePath, writeJson(emptyProject()));
    const fs::path savedPath = saveWithScriptFile(folder.path());
    const std::string big(40u * 1024u * 1024u, 'x');

    // Both storage forms are tried: scripts held inside the project file, and scripts kept as
    // files beside it.
    for (const fs::path& path : {inlinePath, savedPath}) {
        SCOPED_TRACE(path.filename().string());
        const std::string before = readBytes(path);
        McpProjectFile file(path);
        const ProjectPtr project = file.load();
        // Forty megabytes of source and twice that of compiled code: well past what a project may hold.
        auto changed = std::make_shared<ProjectData>(*project);
        auto script = std::make_shared<AssetData>();
        script->id = "asset_big";
        script->name = "Big.ts";
        script->type = "script";
        script->mimeType = "text/typescript";
        script->sourceText = SharedText(big);
        script->src = SharedText(host::dataUrl(Json("text/typescript"), big));
        // The compiled code alone is 80 MB, over the 64 MB limit, while the 40 MB source on its
        // own would stay below it.
        script->compiledSource = SharedText(big + big);
        changed->assets.push_back(script);
        try {
            file.commit(changed);
            // Reached only when commit returns normally, which is the failure this loop looks for.
            ADD_FAILURE() << "a project too large to open again was written";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("more than the 64 MB a project may hold"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(readBytes(path), before);
        // The new script's file must not appear either, so a refused commit leaves no stray asset
        // behind.
        EXPECT_FALSE(fs::exists(folder / "assets/Big.ts"));
        // A new McpProjectFile is used so that the load starts from the disk and not from what the
        // earlier object had read.
        EXPECT_NO_THROW(McpProjectFile(path).load()) << "the project still opens";
    }

    Server server(inlinePath);
    // One megabyte above the 64 MB asset limit.
    const std::string tooLong(65u * 1024u * 1024u, ' ');
    const Json result = server.call("update_script", {{"assetId", "nothing"}, {"source", tooLong}});
    EXPECT_TRUE(result["isError"].get<bool>());
    const Json created = server.call("create_script", {{"name", "Huge"}, {"source", tooLong}});
    EXPECT_TRUE(created["isError"].get<bool>());
    EXPECT_NE(Server::text(created).find("64 MB asset limit"), std::string::npos) << Server::text(created);
}

TEST(McpScriptFiles, DISABLED_AnEditLeavesUnchangedScriptFilesAloneAndACopiedProjectStaysEditable) {
    host::test::TempFolder folder;
    const fs::path path = saveWithScriptFile(folder.path());
    fs::path script;
    // The saved project has a single script, so the last entry seen is that script's file.
    for (const auto& entry : fs::directory_iterator(folder / "assets")) {
        script = entry.path();
    }
    ASSERT_TRUE(fs::exists(script));

    // A copy (cp -r without keeping times) gives every file a new time and the same content.
    host::test::setModifiedMillis(script, 1'500'000'000'000);
    Server server(path);
    EXPECT_FALSE(server.call("create_entity", {{"name", "Hero"}})["isError"].get<bool>());
    // Compared in whole seconds, so a file system that keeps coarser times does not matter.
    EXPECT_EQ(host::modifiedMillis(script) / 1000, 1'500'000'000) << "an unchanged script file was rewritten";
    EXPECT_FALSE(server.call("create_entity", {{"name", "Second"}})["isError"].get<bool>())
        << "an edit after a copy is refused";
    EXPECT_EQ(readBytes(script), kScript);

    // A script really changed on disk is taken as the file now says and compiled; an edit never writes old text
    // over it, nor keeps the old compiled code beside the new source.
    host::test::writeBytes(script, std::string(kScript) + "export const outsideMarker = 1;\n");
    // The new time is set explicitly and differs from the earlier one, so noticing the change does
    // not depend on how finely the clock ticks.
    host::test::setModifiedMillis(script, 1'600'000'000'000);
    const Json result = server.call("get_script", {{"assetId", "asset_player"}});
    EXPECT_NE(Server::text(result).find("outsideMarker"), std::string::npos) << Server::text(result);
    EXPECT_FALSE(server.call("create_entity", {{"name", "Third"}})["isError"].get<bool>());
    EXPECT_NE(readBytes(script).find("outsideMarker"), std::string::npos);
    // The source lives in the script's own file, so finding the marker in the project file means
    // the stored compiled code was renewed.
    EXPECT_NE(readBytes(path).find("outsideMarker"), std::string::npos) << "the project kept the old compiled code";
}

TEST(McpSettings, DISABLED_ValuesTheEditorWouldRefuseAreRefusedAndReported) {
    host::test::TempFolder folder;
    const fs::path path = folder / "active-project.zantu.json";
    writeFileAtomically(path, writeJson(emptyProject()));
    Server server(path);
    const std::string before = readBytes(path);
    // One call that has to be refused, with a fragment its answer must contain.
    struct Case {
        const char* tool;
        Json arguments;
        const char* says;
    };
    const Case cases[] = {
        {"update_project_settings", {{"fields", {{"width", 0}}}}, "game resolution"},
        {"update_project_settings", {{"fields", {{"height", -5}}}}, "game resolution"},
        {"update_project_settings", {{"fields", {{"width", 1e9}, {"height", 1e9}}}}, "16384"},
        {"update_project_settings", {{"fields", {{"layers", Json::array()}}}}, "at least one layer"},
        {"update_project_settings", {{"fields", {{"layers", {"Ground", " "}}}}}, "blank layer name"},
        {"update_project_settings", {{"fields", {{"backgroundColor", "javascript:alert(1)"}}}}, "#rrggbb"},
        {"update_project_settings", {{"fields", {{"gridSize", 0}}}}, "grid size"},
        {"create_script", {{"name", "Enemy"}, {"folderId", "../../.."}}, "There is no asset folder ../../.."},
        {"import_asset", {{"path", path.string()}, {"folderId", "nowhere"}}, "There is no asset folder nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        const Json result = server.call(c.tool, c.arguments);
        EXPECT_TRUE(result["isError"].get<bool>());
        EXPECT_NE(Server::text(result).find(c.says), std::string::npos) << Server::text(result);
        // Checked after each case, so a refused call that wrote something is caught at the case
        // that did it.
        EXPECT_EQ(readBytes(path), before);
    }

    const Json hero = server.call("create_entity", {{"name", "Hero"}});
    const std::string said = Server::text(hero);
    // Takes the text after "with id " (8 characters) and drops the last character of the message.
    // For "with id abc." the position is 0 and the size 12, so 12 - 0 - 9 = 3 characters are taken
    // from index 8: "abc".
    const std::string id = said.substr(said.find("with id ") + 8, said.size() - said.find("with id ") - 9);
    const Json layer = server.call("update_entity", {{"entityId", id}, {"layer", "Nowhere"}});
    EXPECT_TRUE(layer["isError"].get<bool>());
    EXPECT_NE(Server::text(layer).find("There is no layer Nowhere"), std::string::npos) << Server::text(layer);
    const Json fine = server.call("update_project_settings",
                                  {{"fields", {{"width", 1920}, {"height", 1080}, {"layers", {"Player", "Player"}}}}});
    EXPECT_FALSE(fine["isError"].get<bool>()) << Server::text(fine);
    // The repeated "Player" is merged into one, and "Default" is put in front although the call
    // did not name it.
    EXPECT_EQ(server.workspace.file().load()->settings.layers, (std::vector<std::string>{"Default", "Player"}));

    // What another program wrote is reported: what the editor would refuse, and what opening would correct.
    Json written = parseJson(readBytes(path));
    written["settings"]["width"] = 1e9;
    written["settings"]["backgroundColor"] = "javascript:alert(1)";
    written["scenes"][0]["entities"][0]["layer"] = "Ghost";
    // The two tags differ only in surrounding blanks; the report has to point at the tags field.
    written["scenes"][0]["entities"][0]["tags"] = {" boss ", "boss"};
    writeFileAtomically(path, writeJson(written));
    const Json report = server.call("validate_project", Json::object());
    const std::string text = Server::text(report);
    EXPECT_TRUE(report["isError"].get<bool>()) << text;
    EXPECT_NE(text.find("16384"), std::string::npos) << text;
    EXPECT_NE(text.find("javascript:alert(1)"), std::string::npos) << text;
    EXPECT_NE(text.find("on layer Ghost"), std::string::npos) << text;
    EXPECT_NE(text.find("/tags"), std::string::npos) << text;
}

TEST(McpPlay, ALongPlayStopsAtTheCallsTimeLimitAndSaysHowFarItGot) {
    host::test::TempFolder folder;
    const fs::path path = folder / "active-project.zantu.json";
    writeFileAtomically(path, writeJson(writeProject(*createProjectFromTemplate("platformer"))));
    Server server(path);
    // One millisecond is far too short for 36000 frames, so the play is cut off by the limit and
    // not by reaching its end.
    server.workspace.setPlayTimeLimit(std::chrono::milliseconds(1));
    const Json result = server.call("play_scene", {{"frames", 36000}});
    const std::string text = Server::text(result);
    EXPECT_FALSE(result["isError"].get<bool>()) << text;
    // The text is matched from " of" onward because the number of frames played before it depends
    // on the machine. Stopping at the limit is a normal answer, not an error.
    EXPECT_NE(text.find(" of 36000 frames (one call plays for at most"), std::string::npos) << text;
}

/// `zantu mcp` as a client runs it, over pipes.
struct ServerProcess {
    QProcess process;
    int nextId = 1;

    explicit ServerProcess(const fs::path& project) {
        process.start(QStringLiteral(ZANTU_PROGRAM), {"mcp", "--project", QString::fromStdString(project.string())});
        EXPECT_TRUE(process.waitForStarted());
        // The initialize exchange is completed here, so tests start with a ready server. Reading
        // its answer also keeps it from being taken for the reply to a later request.
        send({{"jsonrpc", "2.0"},
              {"id", nextId++},
              {"method", "initialize"},
              {"params", {{"protocolVersion", "2025-06-18"}, {"capabilities", Json::object()}}}});
        EXPECT_TRUE(answer().contains("result"));
    }

    ~ServerProcess() {
        // End of input is the server's signal to stop; one that has not ended after ten seconds is
        // killed, so a hanging server cannot hold up the test run.
        process.closeWriteChannel();
        if (!process.waitForFinished(10'000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    void send(const Json& message) {
        // Messages are separated by line ends. dump without indentation escapes any line break
        // inside a string, so each message stays on one line.
        process.write(QByteArray::fromStdString(message.dump() + "\n"));
        process.waitForBytesWritten();
    }

    // Returns the id so that a test can tell which request an answer belongs to, as answers may
    // come out of order. Notifications have no id and go through send directly.
    int request(const std::string& method, Json params = Json::object()) {
        const int id = nextId++;
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
        return id;
    }

    /// The next answer, within a few seconds; an empty object when none came.
    Json answer(int timeoutMs = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!process.canReadLine()) {
            if (timer.elapsed() > timeoutMs) {
                return Json::object();
            }
            // Waits in slices of at most 100 ms so that the time limit is checked again between
            // them; a partly received line stays buffered until its end arrives.
            process.waitForReadyRead(100);
        }
        return parseJson(process.readLine().toStdString());
    }
};

TEST(McpServerProcess, PingIsAnsweredDuringALongPlayAndCancellingStopsIt) {
    host::test::TempFolder folder;
    const fs::path path = folder / "active-project.zantu.json";
    writeFileAtomically(path, writeJson(writeProject(*createProjectFromTemplate("platformer"))));
    ServerProcess server(path);

    const int play = server.request("tools/call", {{"name", "play_scene"}, {"arguments", {{"frames", 36000}}}});
    const int ping = server.request("ping");
    const Json pong = server.answer(3000);
    // The play was sent first, so a server working strictly in turn would answer it first or not
    // answer in time. A timeout gives an empty object, whose id reads as null and fails here too.
    EXPECT_EQ(pong.value("id", Json()), ping) << "ping waited behind the play: " << pong.dump();

    server.send({{"jsonrpc", "2.0"},
                 {"method", "notifications/cancelled"},
                 {"params", {{"requestId", play}, {"reason", "took too long"}}}});
    const int summary = server.request("tools/call", {{"name", "get_project_summary"}, {"arguments", Json::object()}});
    const Json next = server.answer(10'000);
    // The next line must belong to the summary: an answer to the cancelled play would arrive with
    // the play's id, and a play still blocking the server would run into the timeout.
    EXPECT_EQ(next.value("id", Json()), summary) << "the cancelled play answered or kept the server busy: "
                                                 << next.dump();
}

TEST(McpServerProcess, AClosedStandardOutputEndsTheServerWithAReason) {
    host::test::TempFolder folder;
    const fs::path path = folder / "active-project.zantu.json";
    writeFileAtomically(path, writeJson(emptyProject()));
    // The server's standard output is a pipe whose reader is gone, as when a client exits: the answer to the
    // ping cannot be written. The shell reports the server's exit status (pipefail).
    QProcess process;
    // After -c and the script, bash takes the next arguments as $0 and $1, here the program and
    // the project path, so neither needs escaping. The sleep comes before the pipeline and leaves
    // standard input unread, so the ping is still there for the server; true exits at once and
    // takes the pipe's reader with it.
    process.start(QStringLiteral("bash"),
                  {"-c", R"(set -o pipefail; sleep 0.5; "$0" mcp --project "$1" | true)", QStringLiteral(ZANTU_PROGRAM),
                   QString::fromStdString(path.string())});
    ASSERT_TRUE(process.waitForStarted());
    process.write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
                  "\n");
    process.waitForBytesWritten();
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10'000));
    // Closed input would also end the server, so the exit status and the message on standard error
    // are what show that it stopped because of the lost output.
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().contains("closed the server's standard output"));
}

} // namespace
} // namespace zantu::mcp
