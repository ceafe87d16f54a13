/*
 * Tests the live exchange of the open project between the editor's store and an MCP host. Local
 * edits start a quiet-period timer, and when it fires the project goes to the host; projects
 * arriving through the host's listener go into the store as an undoable step and must not travel
 * back. A fake host queues each call until the test answers it, and the timer fires only by hand,
 * so a test decides the exact order of events. Most tests call goLive() first, because edits are
 * sent only while live.
 */
#include "editor/mcp/McpLiveSync.h"

#include "mcp/mcpTestSupport.h"
#include "store/storeTestSupport.h"

#include "shared/utils/json.h"

#include <gtest/gtest.h>

#include <deque>

namespace zantu::editor {
namespace {

using testing::FakeLiveHost;
using testing::ManualTimer;

class McpLiveSyncTest : public testing::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The sync takes ownership of the timer, so the fixture keeps a plain pointer to it, valid
        // only as long as the sync exists.
        auto manual = std::make_unique<ManualTimer>(timerStarts);
        timer = manual.get();
        sync = std::make_unique<McpLiveSync>(*store, host, std::move(manual));
    }

    // Toggling only queues a call. The sync becomes live when the host's answer says it is active.
    void goLive() {
        sync->toggle();
        host.answer(HostReply::done({{"active", true}, {"projectPath", "/data/mcp/active-project.zantu.json"}}));
        ASSERT_TRUE(sync->live());
    }

    /// Lets the quiet period end.
    void quiet() {
        // The callback is taken out before it runs, so a timer started from inside it is not wiped
        // out. With nothing pending this does nothing.
        if (auto fire = std::exchange(timer->pending, nullptr)) {
            fire();
        }
    }

    std::size_t consoleCount() const { return state().consoleEntries->size(); }

    /// The open project with the entity `parent` renamed, as an assistant would send it.
    Json renamedByAssistant(const std::string& name) const {
        // Works on copies, so the store's own project stays untouched. Edits already in the store
        // are part of the result.
        Scene edited(scene());
        edited.updateEntity(parent, {.name = name});
        auto project = std::make_shared<ProjectData>(*state().project);
        project->scenes[0] = edited.serialize();
        return {{"path", "/data/mcp/active-project.zantu.json"}, {"project", writeProject(*project)}};
    }

    FakeLiveHost host;
    ManualTimer* timer = nullptr;
    int timerStarts = 0;
    // Declared last and so destroyed first, while the host and the counter that it and its timer
    // refer to still exist.
    std::unique_ptr<McpLiveSync> sync;
};

TEST_F(McpLiveSyncTest, EditsWithinTheQuietPeriodAreSentOnce) {
    goLive();
    for (int i = 0; i < 10; ++i) {
        rename(other, "Other " + std::to_string(i));
        wait(100);
    }
    // Each rename starts the timer again and replaces the callback, so ten starts leave a single
    // one to fire.
    EXPECT_EQ(timerStarts, 10);
    EXPECT_TRUE(host.calls.empty()) << "sent before the quiet period ended";
    quiet();
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls.front().name, "sync");
    // The very object now in the store is sent, with the last of the ten names.
    EXPECT_EQ(host.calls.front().project, state().project);
    host.answer(HostReply::done({{"synced", true}}));

    // Nothing new: nothing sent. Offline: changes are not even timed.
    store->setState(EditorStatePatch{.project = std::make_shared<ProjectData>(*state().project)});
    // The patch put in a new object with equal content, so a comparison of pointers alone would
    // have sent it.
    quiet();
    EXPECT_TRUE(host.calls.empty());
    sync->toggle();
    host.answer(HostReply::done({{"active", false}}));
    rename(other, "Offline");
    // Going offline must also leave no callback behind that could fire later.
    EXPECT_EQ(timer->pending, nullptr);
}

TEST_F(McpLiveSyncTest, AReceivedProjectIsOneUndoStepAndIsNotSentBack) {
    goLive();
    rename(child, "Local edit");
    // Kept as a pointer, so that undo can be shown to bring back this very object.
    const ProjectPtr beforeReceiving = state().project;
    const std::size_t console = consoleCount();

    host.listener(renamedByAssistant("Assistant's name"));
    EXPECT_EQ(entity(parent).name, "Assistant's name");
    // The local edit survives because the assistant's copy was made from a project that already
    // held it.
    EXPECT_EQ(entity(child).name, "Local edit");
    ASSERT_EQ(consoleCount(), console + 1);
    EXPECT_EQ(lastConsole().message, "MCP Live loaded external changes from /data/mcp/active-project.zantu.json");
    EXPECT_EQ(lastConsole().source, "MCP");
    quiet();
    EXPECT_TRUE(host.calls.empty()) << "the received project was sent back";

    store->undo();
    EXPECT_EQ(state().project, beforeReceiving);
    store->undo();
    EXPECT_EQ(entity(child).name, "Child") << "the history before the received project is kept";
}

TEST_F(McpLiveSyncTest, AReceivedProjectIsReadiedBeforeItIsApplied) {
    goLive();
    // The preparer's callback is stored rather than called, which holds the received project
    // between arrival and use.
    std::function<void(ProjectPtr)> pending;
    ProjectPtr handedOver;
    sync->setReceivedProjectPreparer([&](ProjectPtr project, std::function<void(ProjectPtr)> done) {
        handedOver = project;
        pending = std::move(done);
    });
    const ProjectPtr before = state().project;
    host.listener(renamedByAssistant("Assistant's name"));
    ASSERT_TRUE(pending);
    EXPECT_EQ(state().project, before) << "applied before it was readied";

    // Another object with another name is handed back, to show that the preparer's result is
    // applied and not the project that arrived.
    auto readied = std::make_shared<ProjectData>(*handedOver);
    readied->name = "Readied";
    pending(readied);
    EXPECT_EQ(state().project->name, "Readied");
    quiet();
    EXPECT_TRUE(host.calls.empty()) << "the readied project was sent back";

    // A project the preparer drops never arrives.
    host.listener(renamedByAssistant("Dropped"));
    // Null stands for a dropped project: the store keeps the one it has.
    pending(nullptr);
    EXPECT_EQ(state().project->name, "Readied");
}

TEST_F(McpLiveSyncTest, AnIdenticalProjectChangesNothing) {
    goLive();
    rename(child, "Local edit");
    const ProjectPtr current = state().project;
    const std::size_t console = consoleCount();
    // The content equals the open project, so the store must keep the same object and no message
    // may appear.
    host.listener({{"path", "/p"}, {"project", writeProject(*current)}});
    EXPECT_EQ(state().project, current);
    EXPECT_EQ(consoleCount(), console);
    // The local rename is still there to undo.
    EXPECT_TRUE(state().canUndo);
}

TEST_F(McpLiveSyncTest, AnInvalidProjectIsReportedAndLeavesTheProject) {
    const ProjectPtr current = state().project;
    // One payload has an incomplete project, the other none at all. The sync is not live here, so
    // the listener is in place from construction on and reports errors even when offline.
    for (const Json& payload : {Json{{"path", "/p"}, {"project", {{"schemaVersion", 2}}}}, Json{{"path", "/p"}}}) {
        host.listener(payload);
        EXPECT_EQ(state().project, current);
        EXPECT_EQ(lastConsole().level, ConsoleLevel::Error);
        EXPECT_FALSE(lastConsole().message.empty());
    }
}

TEST_F(McpLiveSyncTest, TogglingReportsWhatTheHostSaid) {
    struct Case {
        HostReply reply;
        bool live;
        ConsoleLevel level;
        const char* message;
    };
    // The last row has an empty error text, for which a general message takes over.
    const Case cases[] = {
        {HostReply::done({{"active", true}}), true, ConsoleLevel::Info, "MCP Live started for the active project"},
        {HostReply::done({{"active", false}, {"reason", "No project can be handed over"}}), false,
         ConsoleLevel::Warning, "No project can be handed over"},
        {HostReply::failed("A project is required to start MCP Live"), false, ConsoleLevel::Error,
         "A project is required to start MCP Live"},
        {HostReply::failed(""), false, ConsoleLevel::Error, "MCP Live could not be changed"},
    };
    for (const Case& row : cases) {
        sync->toggle();
        EXPECT_TRUE(sync->busy());
        sync->toggle(); // ignored while busy
        // Two toggles led to one call, since the second came while the first was unanswered.
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_EQ(host.calls.front().name, "on");
        host.answer(row.reply);
        EXPECT_FALSE(sync->busy());
        EXPECT_EQ(sync->live(), row.live) << row.message;
        EXPECT_EQ(lastConsole().level, row.level) << row.message;
        EXPECT_EQ(lastConsole().message, row.message);
        // Switched off again, so that each row starts offline and its first toggle asks for "on".
        if (sync->live()) {
            sync->toggle();
            EXPECT_EQ(host.answer(HostReply::done({{"active", false}})).name, "off");
            EXPECT_EQ(lastConsole().message, "MCP Live stopped");
        }
    }
}

TEST_F(McpLiveSyncTest, StartsLiveWhenTheHostIsAlreadyLive) {
    // Asks the host for its state instead of changing it.
    sync->start();
    host.answer(HostReply::done({{"active", true}}));
    EXPECT_TRUE(sync->live());
    // A new object with the same content, as after an edit that changes nothing. Being live
    // already must not cause a first send.
    store->setState(EditorStatePatch{.project = std::make_shared<ProjectData>(*state().project)});
    quiet();
    EXPECT_TRUE(host.calls.empty()) << "the unchanged project was sent";
}

} // namespace
} // namespace zantu::editor
