/*
 * Runs the desktop bridge against the fixture's host, with file dialogs that answer from a script.
 * A bridge call reaches the host's commands and its outcome comes back through a reply callback,
 * possibly later, so tests start a call and then wait. Dialog answers must be queued before the
 * call that asks for them. Much of the testing is about which file a project belongs to, settled
 * by the current path, the project's id and a path memory kept in key-value storage.
 */
#include "lib/bridge/DesktopBridge.h"

#include "lib/storage/KeyValueStorage.h"

#include "../files/hostFixture.h"

#include <gtest/gtest.h>

#include <deque>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;

/// File dialogs that answer from a script and record what they were asked.
class ScriptedDialogs : public NativeDialogs {
public:
    // One dialog request. What a kind of dialog does not have stays empty: open has no default
    // name, and folder has no filters either.
    struct Asked {
        std::string kind;
        std::string title;
        std::string defaultName;
        std::vector<FileFilter> filters;
    };

    std::optional<std::string> openFile(const std::string& title, const std::vector<FileFilter>& filters) override {
        asked.push_back({"open", title, "", filters});
        return next();
    }
    std::optional<std::string> saveFile(const std::string& title, const std::string& defaultName,
                                        const std::vector<FileFilter>& filters) override {
        asked.push_back({"save", title, defaultName, filters});
        return next();
    }
    std::optional<std::string> pickFolder(const std::string& title) override {
        asked.push_back({"folder", title, "", {}});
        return next();
    }

    // Taken in the order the dialogs appear, whatever their kind. An entry of nullopt plays a
    // dialog that the user cancelled.
    std::deque<std::optional<std::string>> answers;
    std::vector<Asked> asked;

private:
    // An empty queue fails the test yet still answers as if cancelled, so the call under test can
    // finish instead of waiting for a dialog.
    std::optional<std::string> next() {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected dialog";
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class Bridge : public test::HostFixture {
protected:
    Bridge() : storage(appData / "local-storage.sqlite3") {}

    /// Builds and installs the bridge.
    DesktopBridge& install(BridgeHooks hooks = {}) {
        // Waiting for the reply matters: the current path and the platform are learned during
        // installation, and tests read them straight afterwards.
        bridge = std::make_unique<DesktopBridge>(host->commands(), host->events(), dialogs, PathMemory(&storage),
                                                 std::move(hooks));
        const CommandResult installed = await([&](DesktopBridge::Reply reply) { bridge->install(reply); });
        EXPECT_TRUE(installed.ok()) << installed.error.value_or("");
        return *bridge;
    }

    /// Starts a bridge call and waits for its reply.
    static CommandResult await(const std::function<void(DesktopBridge::Reply)>& start) {
        // The reply may run inside start or later; either way it fills answer, which is polled.
        // Without a reply in time the test is marked as failed and the caller gets a failed result
        // it can still read.
        std::optional<CommandResult> answer;
        start([&](const CommandResult& result) { answer = result; });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(CommandResult::failure("no answer"));
    }

    /// Counts calls of a command, passing them on to the real handler.
    int* countCalls(const std::string& name) {
        // The old handler is fetched into the lambda before setHandler replaces it, so calls still
        // reach the host. The fixture shares ownership of the counter, which keeps the returned
        // pointer valid for the whole test even if the handler is replaced again.
        auto counter = std::make_shared<int>(0);
        counters.push_back(counter);
        host->commands().setHandler(name, [counter, inner = host->commands().handler(name)](Json arguments) {
            ++*counter;
            return inner(std::move(arguments));
        });
        return counter.get();
    }

    std::vector<std::string> recentPaths() {
        std::vector<std::string> paths;
        for (const Json& entry : ok("get_recent_projects")) {
            paths.push_back(entry["path"]);
        }
        return paths;
    }

    KeyValueStorage storage;
    ScriptedDialogs dialogs;
    // Declared after the storage and the dialogs it is built on, so it is destroyed before them.
    std::unique_ptr<DesktopBridge> bridge;
    std::vector<std::shared_ptr<int>> counters;
};

TEST(DefaultProjectFileName, ReducesTheNameToASafeSlug) {
    // Letters are lowered, each run of other characters becomes one dash, and dashes at the ends
    // are dropped. Only ASCII letters and digits survive: "--Über__cool--" loses its Ü along with
    // the dashes and becomes ber-cool. A name that is missing, not text or reduced to nothing
    // gives game.
    const std::pair<Json, const char*> cases[] = {
        {{{"name", "My Game!"}}, "my-game.zantu"},
        {{{"name", "  Space   Rangers 2  "}}, "space-rangers-2.zantu"},
        {{{"name", "--Über__cool--"}}, "ber-cool.zantu"},
        {{{"name", "!!!"}}, "game.zantu"},
        {{{"name", 12}}, "game.zantu"},
        {Json::object(), "game.zantu"},
    };
    for (const auto& [project, name] : cases) {
        EXPECT_EQ(defaultProjectFileName(project), name) << project.dump();
    }
}

TEST_F(Bridge, InstallLearnsTheCurrentPathAndPlatform) {
    test::writeBytes(projects / "demo.zantu", test::makeProject().dump());
    // The host opens the file before the bridge exists, so installing has to ask for the path. The
    // project's id is not learned this way and stays unknown.
    open(projects / "demo.zantu");
    DesktopBridge& b = install();
    EXPECT_TRUE(b.isInstalled());
    EXPECT_EQ(b.platform(), "linux");
    EXPECT_EQ(b.currentPath(), (projects / "demo.zantu").string());
    EXPECT_EQ(b.currentProjectId(), std::nullopt);
}

TEST_F(Bridge, ProjectWithoutIdAsksForAFileOnceThenSavesThere) {
    DesktopBridge& b = install();
    Json project = test::makeProject();
    // Without an id the path memory has no key for this project, so the second save can find its
    // file only through the current path.
    project.erase("id");
    project["name"] = "My Game!";
    // The answer has no extension; the save adds .zantu.
    dialogs.answers.push_back((projects / "chosen").string());

    const CommandResult first = await([&](auto reply) { b.saveProjectFile(project, false, reply); });
    ASSERT_TRUE(first.ok()) << *first.error;
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Save Zantu Project");
    EXPECT_EQ(dialogs.asked[0].defaultName, "my-game.zantu");
    ASSERT_EQ(dialogs.asked[0].filters.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].filters[0].name, "Zantu Project");
    EXPECT_EQ(dialogs.asked[0].filters[0].extensions, std::vector<std::string>{"zantu"});
    EXPECT_EQ(first.value["path"], (projects / "chosen.zantu").string());

    // The suggested file name would now be different, but a project that already has a file must
    // keep it.
    project["name"] = "Renamed";
    const CommandResult second = await([&](auto reply) { b.saveProjectFile(project, false, reply); });
    ASSERT_TRUE(second.ok()) << *second.error;
    EXPECT_EQ(dialogs.asked.size(), 1u) << "no second dialog";
    EXPECT_EQ(parseJson(test::readBytes(projects / "chosen.zantu"))["name"], "Renamed");
    EXPECT_EQ(recentPaths(), std::vector<std::string>{(projects / "chosen.zantu").string()});
}

TEST_F(Bridge, SavesInQuickSuccessionShareOneHostSave) {
    DesktopBridge& b = install();
    int* saves = countCalls("save_project_file");
    dialogs.answers.push_back((projects / "demo.zantu").string());
    std::vector<CommandResult> results;
    b.saveProjectFile(test::makeProject(), false, [&](const CommandResult& r) { results.push_back(r); });
    // Made before anything is waited for, so it joins the save in progress and gets the same
    // reply. Only one dialog answer is queued, so a second dialog would fail the test.
    b.saveProjectFile(test::makeProject(), false, [&](const CommandResult& r) { results.push_back(r); });
    ASSERT_TRUE(test::waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(*saves, 1);
    EXPECT_TRUE(results[0].ok());
    EXPECT_EQ(results[0].value, results[1].value);

    // Once finished, the next save is a save of its own, to the same file.
    const CommandResult third = await([&](auto reply) { b.saveProjectFile(test::makeProject(), false, reply); });
    EXPECT_TRUE(third.ok());
    EXPECT_EQ(*saves, 2);
}

TEST_F(Bridge, CancelledDialogGivesNullAndFreesTheNextSave) {
    DesktopBridge& b = install();
    // Cancelling is not an error: the reply succeeds with null, and no recent project is recorded.
    dialogs.answers.push_back(std::nullopt);
    const CommandResult cancelled = await([&](auto reply) { b.saveProjectFile(test::makeProject(), false, reply); });
    EXPECT_TRUE(cancelled.ok());
    EXPECT_TRUE(cancelled.value.is_null());
    EXPECT_TRUE(recentPaths().empty());

    dialogs.answers.push_back((projects / "a.zantu").string());
    // If the cancelled save still counted as running, this call would join it instead of asking
    // for a file.
    EXPECT_TRUE(await([&](auto reply) { b.saveProjectFile(test::makeProject(), false, reply); }).ok());
    dialogs.answers.push_back((projects / "b.zantu").string());
    // Passing true asks again although a.zantu is current, and the newly chosen file then becomes
    // the current one.
    const CommandResult saveAs = await([&](auto reply) { b.saveProjectFile(test::makeProject(), true, reply); });
    EXPECT_EQ(saveAs.value["path"], (projects / "b.zantu").string()) << "save-as always asks";
    EXPECT_EQ(b.currentPath(), (projects / "b.zantu").string());
}

TEST_F(Bridge, FailedSaveReportsTheHostErrorAndFreesTheNextSave) {
    DesktopBridge& b = install();
    // The host refuses relative paths, so this save fails after the dialog has been answered.
    dialogs.answers.push_back("relative/demo.zantu");
    const CommandResult failed = await([&](auto reply) { b.saveProjectFile(test::makeProject(), false, reply); });
    EXPECT_EQ(failed.error, "The project path must be absolute");
    // Had the refused path been kept, the next save would go there without asking and fail again.
    EXPECT_EQ(b.currentPath(), std::nullopt);
    dialogs.answers.push_back((projects / "ok.zantu").string());
    EXPECT_TRUE(await([&](auto reply) { b.saveProjectFile(test::makeProject(), false, reply); }).ok());
}

TEST_F(Bridge, EachProjectSavesToItsOwnRememberedFile) {
    Json alpha = test::makeProject();
    alpha["id"] = "alpha";
    Json beta = test::makeProject();
    beta["id"] = "beta";
    test::writeBytes(projects / "alpha.zantu", alpha.dump());
    test::writeBytes(projects / "beta.zantu", beta.dump());
    DesktopBridge& b = install();
    dialogs.answers.push_back((projects / "alpha.zantu").string());
    ASSERT_TRUE(await([&](auto reply) { b.openProjectFile(reply); }).ok());
    EXPECT_EQ(dialogs.asked.back().title, "Open Zantu Project");
    ASSERT_EQ(dialogs.asked.back().filters.size(), 2u);
    EXPECT_EQ(dialogs.asked.back().filters[1].name, "Legacy Zantu Project");
    EXPECT_EQ(dialogs.asked.back().filters[1].extensions, std::vector<std::string>{"json"});
    // No answer is queued for this one: a recent project opens by its path, and the open just
    // before put it on the list.
    ASSERT_TRUE(await([&](auto reply) { b.openRecentProject((projects / "alpha.zantu").string(), reply); }).ok());
    dialogs.answers.push_back((projects / "beta.zantu").string());
    ASSERT_TRUE(await([&](auto reply) { b.openProjectFile(reply); }).ok());
    EXPECT_EQ(b.currentProjectId(), "beta");

    alpha["name"] = "Alpha edited";
    // beta is current at this point. Going by the current path would write alpha over beta.zantu;
    // the id leads to alpha's own file without a dialog.
    const CommandResult saved = await([&](auto reply) { b.saveProjectFile(alpha, false, reply); });
    ASSERT_TRUE(saved.ok()) << *saved.error;
    EXPECT_EQ(saved.value["path"], (projects / "alpha.zantu").string());
    EXPECT_EQ(dialogs.answers.size(), 0u);
    EXPECT_EQ(parseJson(test::readBytes(projects / "beta.zantu"))["name"], "Demo") << "beta untouched";

    // A missing entry is parsed as JSON null, so it fails the comparison below instead of failing
    // to parse.
    const Json memory = parseJson(storage.get(PathMemory::kStorageKey).value_or("null"));
    EXPECT_EQ(memory, (Json{{"alpha", (projects / "alpha.zantu").string()}, {"beta", (projects / "beta.zantu").string()}}));

    // A new project with an id the memory does not know, while another project is current: ask.
    Json gamma = test::makeProject();
    gamma["id"] = "gamma";
    dialogs.answers.push_back(std::nullopt);
    // Null proves that the dialog was shown and cancelled. Saving to the current file would have
    // returned a result with a path.
    EXPECT_TRUE(await([&](auto reply) { b.saveProjectFile(gamma, false, reply); }).value.is_null());
}

TEST_F(Bridge, UnreadablePathMemoryMeansNoRememberedPath) {
    // Broken stored text counts as an empty memory. The first remember replaces it, and the second
    // must add to what is there rather than start over.
    storage.set(PathMemory::kStorageKey, "{not json");
    PathMemory memory(&storage);
    EXPECT_EQ(memory.pathFor("alpha"), std::nullopt);
    memory.remember("alpha", "/a.zantu");
    EXPECT_EQ(memory.pathFor("alpha"), "/a.zantu");
    memory.remember("beta", "/b.zantu");
    EXPECT_EQ(memory.pathFor("alpha"), "/a.zantu");
    EXPECT_EQ(PathMemory(nullptr).pathFor("alpha"), std::nullopt);
}

TEST_F(Bridge, AnnouncedProjectGoesThroughPostOpenAndRemember) {
    BridgeHooks hooks;
    // The hook changes the name so that the checks below can tell its result from the host's. The
    // open goes on with whatever is passed to done.
    hooks.postOpen = [](Json fileResult, HostCommands::Reply done) {
        fileResult["project"]["name"] = "Renamed by post-open";
        done(CommandResult::success(std::move(fileResult)));
    };
    DesktopBridge& b = install(std::move(hooks));
    std::vector<Json> opened;
    b.onProjectFileOpened([&](const Json& result) { opened.push_back(result); });
    test::writeBytes(projects / "cli.zantu", test::makeProject().dump());
    // Acts as a second start of the program handing over its arguments, the first of which is the
    // program's name.
    host->handleSecondLaunch({{"zantu", (projects / "cli.zantu").string()}, "/"});
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0]["project"]["name"], "Renamed by post-open");
    EXPECT_EQ(b.currentPath(), (projects / "cli.zantu").string());
    EXPECT_EQ(b.currentProjectId(), "project_1");
    EXPECT_EQ(recentPaths(), std::vector<std::string>{(projects / "cli.zantu").string()});

    // Telling the listeners does not use up the opened project: it can still be consumed once,
    // with the hook's change in it.
    const CommandResult consumed = await([&](auto reply) { b.consumeOpenedProject(reply); });
    EXPECT_EQ(consumed.value["project"]["name"], "Renamed by post-open");
    EXPECT_TRUE(await([&](auto reply) { b.consumeOpenedProject(reply); }).value.is_null());
}

TEST_F(Bridge, RememberIsRetriedWithoutPreviewAndItsFailureFailsTheOpen) {
    BridgeHooks hooks;
    hooks.buildPreview = [](const Json&) { return Json{{"thumbnail", "x"}}; };
    DesktopBridge& b = install(std::move(hooks));
    std::vector<Json> previews;
    bool refuseAll = false;
    // The replacement refuses any call that carries a preview, so the first attempt fails and the
    // retry with null gets through to the real handler, which was captured before being replaced.
    host->commands().setHandler("remember_recent_project",
                                [&, inner = host->commands().handler("remember_recent_project")](Json arguments) {
                                    previews.push_back(arguments["preview"]);
                                    if (refuseAll || !arguments["preview"].is_null()) {
                                        throw std::runtime_error("Preview too large");
                                    }
                                    return inner(std::move(arguments));
                                });
    test::writeBytes(projects / "demo.zantu", test::makeProject().dump());
    const CommandResult opened = await([&](auto reply) { b.openRecentProject((projects / "demo.zantu").string(), reply); });
    // This open is refused before the remember step. Otherwise it would add an entry to previews,
    // which is compared as a whole below.
    EXPECT_EQ(opened.error, "This project is not in the recent projects list");

    dialogs.answers.push_back((projects / "demo.zantu").string());
    ASSERT_TRUE(await([&](auto reply) { b.openProjectFile(reply); }).ok());
    EXPECT_EQ(previews, (std::vector<Json>{{{"thumbnail", "x"}}, nullptr}));

    refuseAll = true;
    dialogs.answers.push_back((projects / "demo.zantu").string());
    // With the retry refused too, the error of the remember step becomes the reply to the open,
    // although the file itself was readable.
    EXPECT_EQ(await([&](auto reply) { b.openProjectFile(reply); }).error, "Preview too large");
}

TEST_F(Bridge, PreviewStateListenersHearTheLastStateAtOnce) {
    DesktopBridge& b = install();
    std::vector<std::string> states;
    const auto unsubscribe = b.onGamePreviewState([&](const std::string& state) { states.push_back(state); });
    // The listener is called during subscription, and before any event the state is closed.
    EXPECT_EQ(states, std::vector<std::string>{"closed"});
    host->events().emitTo(kMainWindowLabel, events::kPreviewState, {{"state", "playing"}});
    // Addressed to the preview window, so the bridge must not take it up: the second state heard
    // is playing, not paused.
    host->events().emitTo(kGamePreviewWindowLabel, events::kPreviewState, {{"state", "paused"}});
    ASSERT_TRUE(test::waitUntil([&] { return states.size() == 2; }));
    EXPECT_EQ(b.lastPreviewState(), "playing");
    unsubscribe();
    // Unsubscribing a second time must do nothing.
    unsubscribe();
    host->events().emitTo(kMainWindowLabel, events::kPreviewState, {{"state", "closed"}});
    // The bridge keeps following the state without listeners, so its own record is polled; the
    // removed listener can no longer signal anything.
    ASSERT_TRUE(test::waitUntil([&] { return b.lastPreviewState() == "closed"; }));
    EXPECT_EQ(states.size(), 2u);

    std::vector<std::string> later;
    b.onGamePreviewState([&](const std::string& state) { later.push_back(state); });
    EXPECT_EQ(later, std::vector<std::string>{"closed"});
}

TEST_F(Bridge, McpChangesAndMenuCommandsReachTheirListeners) {
    DesktopBridge& b = install();
    std::vector<Json> changes;
    std::vector<std::string> menu;
    b.onMcpProjectChanged([&](const Json& payload) { changes.push_back(payload); });
    const auto stopMenu = b.onMenuCommand([&](const std::string& id) { menu.push_back(id); });
    host->events().emitToAll(events::kMcpProjectChanged, {{"path", "/mcp.zantu.json"}, {"project", test::makeProject()}});
    ASSERT_TRUE(test::waitUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(changes[0]["path"], "/mcp.zantu.json");
    // Menu commands reach their listeners before this call returns, so nothing is waited for. The
    // one sent after stopMenu goes unheard.
    b.forwardMenuCommand("file.save");
    stopMenu();
    b.forwardMenuCommand("file.open");
    EXPECT_EQ(menu, std::vector<std::string>{"file.save"});
    bridge.reset();
    stopMenu(); // after the bridge is gone: harmless
}

TEST_F(Bridge, LaterCommandsPassThroughByName) {
    DesktopBridge& b = install();
    const CommandResult live = await([&](auto reply) { b.getMcpLiveState(reply); });
    ASSERT_TRUE(live.ok()) << live.error.value_or("");
    EXPECT_EQ(live.value["active"], false);
    dialogs.answers.push_back("/builds/web");
    const CommandResult folder = await([&](auto reply) { b.selectBuildDirectory(reply); });
    // The chosen folder comes back as plain text, not wrapped in an object.
    EXPECT_EQ(folder.value, "/builds/web");
    EXPECT_EQ(dialogs.asked.back().title, "Choose build output directory");
}

} // namespace
} // namespace zantu::host
