/*
 * Drives a live bridge over a temporary app data folder and checks that the project file it shares
 * with other programs stays in step with the events it sends to the editor. The tests write the
 * file through the bridge or from outside, let time pass, then compare the file's bytes, the
 * returned JSON and the list of received events. Waiting matters because outside changes are
 * noticed asynchronously: an event is awaited with a deadline, while the absence of one is checked
 * after a fixed wait. The last tests go through the registered commands and the client
 * configuration.
 */
#include "lib/mcp/McpLiveBridge.h"

#include "lib/commands/HostCommands.h"
#include "lib/commands/HostEvents.h"
#include "shared/utils/file.h"

#include "../testSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::waitUntil;

constexpr const char* kProgram = "/opt/zantu/zantu";

/// A bridge over a temporary app data folder, with the change events it sent to the editor.
struct LiveFixture {
    // Members are initialised in this order, and the bridge's initialiser uses the folder, the
    // state and the events, so these must stay above it.
    test::TempFolder folder;
    DesktopState state;
    HostEvents events;
    // The program path is not run by the tests here; it only has to come back unchanged in the
    // client configuration.
    McpLiveBridge bridge{state, events, HostPaths{folder / "data", folder / "local", folder / "resources", {}},
                         checkProjectShape, kProgram};
    // Payloads in order of arrival, so a test can check both how many changes were reported and
    // what the first one said.
    std::vector<Json> received;

    // Listens under the main window's label before a test can go live, so that not even an early
    // event is missed.
    LiveFixture() {
        events.listen(kMainWindowLabel, events::kMcpProjectChanged,
                      [this](const Json& payload) { received.push_back(payload); });
    }

    // Asks the bridge for the path instead of repeating its folder layout, so the tests follow the
    // bridge if that layout moves.
    fs::path file() const { return bridge.activeProjectPath(); }

    /// Writes the file as another program does: a whole new file put in place.
    void writeFromOutside(const std::string& text) { writeFileAtomically(file(), text); }

    /// Lets notifications, polls and event deliveries run for a while.
    void settle(std::chrono::milliseconds time = std::chrono::milliseconds(400)) {
        // The condition is never true, so the whole time is used up. That is what a test needs to
        // show that no event arrives.
        waitUntil([] { return false; }, time);
    }
};

// Projects made here differ only in their name, so the name found in the file or in an event tells
// whose write it was.
Json projectNamed(const std::string& name) {
    Json project = test::makeProject();
    project["name"] = name;
    return project;
}

TEST(McpLiveBridge, ReportsEachOutsideChangeOnceAndNeverItsOwnWrites) {
    LiveFixture live;
    const Json started = live.bridge.setLive(true, projectNamed("Editor"));
    EXPECT_EQ(started, (Json{{"active", true}, {"projectPath", live.file().string()}}));
    // The comparison is by bytes, so the bridge has to write exactly the text that writeJson
    // gives, not just equal JSON.
    EXPECT_EQ(readBytes(live.file()), writeJson(projectNamed("Editor")));
    live.settle();
    EXPECT_TRUE(live.received.empty()) << "the host's own write came back as a change";

    const std::string assistant = writeJson(projectNamed("Assistant"));
    live.writeFromOutside(assistant);
    ASSERT_TRUE(waitUntil([&] { return !live.received.empty(); }, std::chrono::seconds(2)));
    EXPECT_EQ(live.received[0], (Json{{"path", live.file().string()}, {"project", projectNamed("Assistant")}}));

    live.writeFromOutside(assistant); // the same text again
    // The file was replaced, yet its text is the one already reported, so the count must still be
    // 1 after the full wait.
    live.settle();
    EXPECT_EQ(live.received.size(), 1u);
}

TEST(McpLiveBridge, IgnoresTextsThatAreNoProjectUntilTheyAreFixed) {
    LiveFixture live;
    live.bridge.setLive(true, projectNamed("Editor"));
    Json later = projectNamed("Later");
    // Well-formed JSON with a schema version that is not accepted. The next write is cut-off JSON,
    // so both kinds of unusable text are covered.
    later["schemaVersion"] = 2;
    live.writeFromOutside(writeJson(later));
    live.writeFromOutside("{\"schemaVersion\": 1, \"scenes\": [");
    live.settle();
    EXPECT_TRUE(live.received.empty());

    // The version is the only thing changed back, which shows that earlier refusals do not stop
    // the watcher from reporting a good text later.
    later["schemaVersion"] = 1;
    live.writeFromOutside(writeJson(later));
    ASSERT_TRUE(waitUntil([&] { return !live.received.empty(); }, std::chrono::seconds(2)));
    // Waits on after the first event, since a duplicate or a late report of a refused text would
    // only show up now.
    live.settle();
    ASSERT_EQ(live.received.size(), 1u);
    EXPECT_EQ(live.received[0]["project"]["name"], "Later");
}

TEST(McpLiveBridge, ADamagedStateLockEndsTheWatcher) {
    LiveFixture live;
    live.bridge.setLive(true, projectNamed("Editor"));
    // The exception leaves the callback while the lock is held, which is what damages the state.
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    EXPECT_THROW(live.state.withLock([](DesktopStateFields&) -> int { throw std::runtime_error("broken"); }),
                 std::runtime_error);
    live.writeFromOutside(writeJson(projectNamed("Assistant")));
    live.settle();
    // A direct check makes the result independent of the watcher's timing: even when asked
    // outright, the bridge must report nothing once the state is damaged.
    live.bridge.checkFileNow();
    EXPECT_TRUE(live.received.empty());
}

TEST(McpLiveBridge, TurningLiveOffAndOnKeepsOneWatcherAndTheEditorsProject) {
    LiveFixture live;
    live.bridge.setLive(true, projectNamed("First"));
    // Keeps hold of the first watcher's token, so its flag can still be read after live mode has
    // been turned off.
    const auto firstToken = live.state.withLock([](DesktopStateFields& fields) { return fields.mcpWatchToken; });
    EXPECT_EQ(live.bridge.setLive(false, nullptr), (Json{{"active", false}, {"projectPath", live.file().string()}}));
    EXPECT_TRUE(firstToken->load());
    // Nothing waits between the switch-off and this line, so setLive(false) must not return before
    // the watcher has ended.
    EXPECT_EQ(live.bridge.runningWatchers(), 0);
    EXPECT_EQ(live.bridge.liveState()["active"], false);

    live.bridge.setLive(true, projectNamed("Second"));
    // Going live while already live must replace the watcher instead of adding one: the count
    // stays at 1 and the file takes the newest project.
    live.bridge.setLive(true, projectNamed("Third"));
    EXPECT_EQ(live.bridge.runningWatchers(), 1);
    EXPECT_EQ(live.bridge.liveState(), (Json{{"active", true}, {"projectPath", live.file().string()}}));
    EXPECT_EQ(readBytes(live.file()), writeJson(projectNamed("Third")));

    // Offline, outside changes are nobody's business.
    live.bridge.setLive(false, nullptr);
    live.writeFromOutside(writeJson(projectNamed("Unseen")));
    live.settle();
    EXPECT_TRUE(live.received.empty());
}

TEST(McpLiveBridge, KeepsTheFolderAndFilePrivate) {
    LiveFixture live;
    live.bridge.setLive(true, projectNamed("Editor"));
    // The mask keeps only the nine read, write and execute bits. The folder must come out as 0700
    // and the file as 0600.
    EXPECT_EQ(fs::status(live.file().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(live.file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(McpLiveBridge, SyncWritesOnlyWhileLive) {
    LiveFixture live;
    // Offline the answer holds no project path, and the next check makes sure that the file was
    // not even created.
    EXPECT_EQ(live.bridge.sync(projectNamed("Offline")), (Json{{"synced", false}}));
    EXPECT_FALSE(fs::exists(live.file()));

    live.bridge.setLive(true, projectNamed("Editor"));
    EXPECT_EQ(live.bridge.sync(projectNamed("Edited")),
              (Json{{"synced", true}, {"projectPath", live.file().string()}}));
    EXPECT_EQ(readBytes(live.file()), writeJson(projectNamed("Edited")));
    // A synced text is the bridge's own write too, so the watcher must not send it back to the
    // editor.
    live.settle();
    EXPECT_TRUE(live.received.empty());
}

TEST(McpLiveBridge, SyncNeverOverwritesAnOutsideChangeNobodyHasSeen) {
    LiveFixture live;
    live.bridge.setLive(true, projectNamed("Editor"));
    const std::string assistant = writeJson(projectNamed("Assistant"));
    live.writeFromOutside(assistant);

    // The editor's quiet period ends before the watcher has looked at the file.
    const Json answer = live.bridge.sync(projectNamed("Local edit"));
    // The refused sync says why through changedOutside, and the file still holds the other
    // program's text.
    EXPECT_EQ(answer, (Json{{"synced", false}, {"projectPath", live.file().string()}, {"changedOutside", true}}));
    EXPECT_EQ(readBytes(live.file()), assistant);
    // Refusing the sync must not use up the change: it still reaches the editor, and exactly once,
    // whether the sync or the watcher saw it first.
    ASSERT_TRUE(waitUntil([&] { return !live.received.empty(); }));
    live.settle();
    ASSERT_EQ(live.received.size(), 1u);
    EXPECT_EQ(live.received[0]["project"]["name"], "Assistant");

    // Once the change was reported, the editor's next sync (with the change applied) is written.
    EXPECT_EQ(live.bridge.sync(projectNamed("Merged"))["synced"], true);
    EXPECT_EQ(readBytes(live.file()), writeJson(projectNamed("Merged")));
}

TEST(McpLiveBridge, RefusesMissingAndInvalidProjectsWithoutChangingState) {
    LiveFixture live;
    HostCommands commands;
    live.bridge.registerCommands(commands);
    struct Case {
        const char* command;
        Json arguments;
        const char* error;
    };
    Json invalid = projectNamed("Bad");
    // The number 1.0 equals the accepted 1 in value but is stored as floating point, so the check
    // has to look at the type as well.
    invalid["schemaVersion"] = 1.0;
    // A null project and a missing one must give the same message, while a project of the wrong
    // shape gets its own.
    const Case cases[] = {
        {"set_mcp_live", {{"enabled", true}, {"project", nullptr}}, "A project is required to start MCP Live"},
        {"set_mcp_live", {{"enabled", true}}, "A project is required to start MCP Live"},
        {"set_mcp_live", {{"enabled", true}, {"project", invalid}}, "The selected file is not a valid Zantu project"},
        {"get_mcp_config", {{"project", invalid}}, "The selected file is not a valid Zantu project"},
    };
    for (const Case& row : cases) {
        const CommandResult result = commands.invoke(row.command, row.arguments);
        // A command that wrongly succeeds has no error text, so the placeholder makes the
        // comparison fail with a readable message.
        EXPECT_EQ(result.error.value_or("(no error)"), row.error) << row.command << ' ' << row.arguments;
    }
    EXPECT_EQ(commands.invoke("get_mcp_live_state", Json::object()).value["active"], false);
    EXPECT_FALSE(fs::exists(live.file()));

    // Now the same refusal while live: the bad project must neither replace the good file nor end
    // live mode.
    live.bridge.setLive(true, projectNamed("Editor"));
    EXPECT_FALSE(commands.invoke("sync_mcp_project", {{"project", invalid}}).ok());
    EXPECT_EQ(readBytes(live.file()), writeJson(projectNamed("Editor")));
    EXPECT_EQ(commands.invoke("get_mcp_live_state", Json::object()).value["active"], true);
}

TEST(McpLiveBridge, FailsEveryCommandWithoutAnAppDataFolder) {
    DesktopState state;
    HostEvents events;
    // Default paths leave the app data folder unknown. Building the bridge and registering its
    // commands must still work; the error belongs to each call.
    McpLiveBridge bridge(state, events, HostPaths{}, checkProjectShape, kProgram);
    HostCommands commands;
    bridge.registerCommands(commands);
    // Switching off and merely asking for the state are included, because they fail as well: their
    // answers would need the file's path.
    for (const auto& [name, arguments] : std::vector<std::pair<const char*, Json>>{
             {"set_mcp_live", {{"enabled", true}, {"project", projectNamed("P")}}},
             {"set_mcp_live", {{"enabled", false}}},
             {"get_mcp_live_state", Json::object()},
             {"get_mcp_config", Json::object()}}) {
        const CommandResult result = commands.invoke(name, arguments);
        EXPECT_EQ(result.error.value_or("(no error)"),
                  "The app data folder could not be determined: no home or data folder is known.")
            << name;
    }
}

TEST(McpLiveBridge, ConfigurationStartsThisProgramOnTheActiveProject) {
    LiveFixture live;
    // The script runtime search no longer decides the command: the server is this program.
    ::setenv("ZANTU_BUN_PATH", "/somewhere/bun", 1);
    const Json withoutProject = live.bridge.config(nullptr);
    ::unsetenv("ZANTU_BUN_PATH");
    const Json args = {"mcp", "--project", live.file().string()};
    // The shape a client reads: a server entry named zantu, with the command and its argument list
    // kept apart.
    const Json client = {{"mcpServers", {{"zantu", {{"command", kProgram}, {"args", args}}}}}};
    const Json expected = {{"available", true},
                           {"reason", nullptr},
                           {"projectPath", live.file().string()},
                           {"serverPath", kProgram},
                           {"config", client}};
    EXPECT_EQ(withoutProject, expected);
    EXPECT_FALSE(fs::exists(live.file())) << "asking without a project writes nothing";

    // With a project given, the answer is the same as before, but the file now has to hold that
    // project so the server finds it.
    EXPECT_EQ(live.bridge.config(projectNamed("Shown")), expected);
    EXPECT_EQ(readBytes(live.file()), writeJson(projectNamed("Shown")));
    EXPECT_EQ(live.bridge.liveState()["active"], false) << "writing the file for the configuration does not go live";
}

} // namespace
} // namespace zantu::host
