/*
 * Tests the host's command table, the dispatcher that checks arguments and runs handlers, and the
 * event bus that reaches windows by label. Handlers are registered by command name; invoke returns
 * the result directly, while call answers later through a callback. Dispatcher answers and bus
 * events are both expected on the main thread, even when the work or the emit happened on another
 * one. Tests of delayed delivery therefore first check that nothing has arrived, then use
 * waitUntil until the expected number has.
 */
#include "lib/commands/HostCommands.h"
#include "lib/commands/HostEvents.h"

#include "../testSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace zantu::host {
namespace {

TEST(CommandTable, ListsEveryHostCommandOnce) {
    std::set<std::string_view> names;
    for (const CommandSpec& command : hostCommandTable()) {
        // insert reports false for a name already in the set, so a duplicate fails here under its
        // own name.
        EXPECT_TRUE(names.insert(command.name).second) << command.name;
    }
    // An exact count: adding or removing a command means changing this number too.
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(findCommand("open_game_preview")->mode, CommandMode::AsyncTask);
    EXPECT_EQ(findCommand("build_project")->mode, CommandMode::BlockingWork);
    EXPECT_EQ(findCommand("save_project_file")->mode, CommandMode::MainThread);
    EXPECT_EQ(findCommand("no_such_command"), nullptr);
}

TEST(CommandDispatcher, RefusesBadArgumentsBeforeTheCommandRuns) {
    HostCommands commands;
    int runs = 0;
    for (const CommandSpec& command : hostCommandTable()) {
        // Every command gets a counting handler, so no case can fail merely for lack of one, and a
        // handler that is reached despite bad arguments shows up in `runs`.
        commands.setHandler(command.name, [&runs](Json) {
            ++runs;
            return Json("ran");
        });
    }
    struct Case {
        const char* command;
        Json arguments;
        const char* error;
    };
    // The cases cover a missing argument, a wrong type, null where it is not allowed, an object
    // lacking a required member, a list in place of named arguments and an unknown command.
    // Messages are compared in full, so rewording one means changing it here as well.
    const Case cases[] = {
        {"open_project_file", Json::object(),
         "The host command open_project_file needs the argument projectPath (a text)."},
        {"open_project_file", {{"projectPath", 42}},
         "The argument projectPath of the host command open_project_file must be a text, not a number."},
        {"open_project_file", {{"projectPath", nullptr}},
         "The argument projectPath of the host command open_project_file must be a text, not null."},
        {"save_project_file", {{"projectPath", "/a.zantu"}},
         "The host command save_project_file needs the argument project (a value)."},
        {"set_mcp_live", {{"enabled", "yes"}},
         "The argument enabled of the host command set_mcp_live must be true or false, not a text."},
        {"set_game_preview_paused", Json::object(),
         "The host command set_game_preview_paused needs the argument paused (true or false)."},
        {"build_project", {{"request", {{"project", Json::object()}}}},
         "The argument request of the host command build_project must be a build request object with project and "
         "options, not an object."},
        {"current_project_path", Json::array({1}),
         "The host command current_project_path takes an object of named arguments, not a list."},
        {"delete_everything", Json::object(), "Unknown host command: delete_everything."},
    };
    for (const Case& c : cases) {
        const CommandResult result = commands.invoke(c.command, c.arguments);
        // An unexpected success shows up as "<ok>" in the comparison, so the check never reads an
        // empty optional.
        EXPECT_EQ(result.error.value_or("<ok>"), c.error) << c.command;
    }
    EXPECT_EQ(runs, 0);
}

TEST(CommandDispatcher, FillsLeftOutNullableArgumentsAndIgnoresExtras) {
    HostCommands commands;
    Json seen;
    commands.setHandler("set_mcp_live", [&seen](Json arguments) {
        seen = arguments;
        return Json{{"active", false}};
    });
    const CommandResult result = commands.invoke("set_mcp_live", {{"enabled", false}, {"extra", 1}});
    ASSERT_TRUE(result.ok()) << *result.error;
    // The handler sees the left-out `project` as an explicit null and does not see `extra`, so it
    // can read its named arguments without testing for their presence.
    EXPECT_EQ(seen, (Json{{"enabled", false}, {"project", nullptr}}));
    EXPECT_TRUE(commands.invoke("current_project_path", nullptr).error.has_value()) << "no handler yet";
}

TEST(CommandDispatcher, ErrorsAreTheHandlersTextAndMissingHandlersSaySo) {
    HostCommands commands;
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void.
    commands.setHandler("open_project_file", [](Json) -> Json { throw std::runtime_error("Disk on fire"); });
    EXPECT_EQ(commands.invoke("open_project_file", {{"projectPath", "/x.zantu"}}).error, "Disk on fire");
    EXPECT_EQ(commands.invoke("get_mcp_config", Json::object()).error,
              "The host command get_mcp_config is not available in this version of Zantu yet.");
    // Registering an unknown name throws, whereas invoking one returns an error result.
    EXPECT_THROW(commands.setHandler("not_a_command", [](Json) { return Json(); }), std::logic_error);
}

TEST(CommandDispatcher, UiCallsAnswerLaterOnTheMainThread) {
    HostCommands commands;
    // Atomic because the build_project handler writes its flag from another thread. Both flags
    // start at the opposite of the expected value, so a handler that never ran fails the test.
    std::atomic<bool> ranOnMainThread = false;
    std::atomic<bool> asyncRanOnMainThread = true;
    commands.setHandler("current_project_path", [&](Json) {
        ranOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return Json("/p.zantu");
    });
    commands.setHandler("build_project", [&](Json arguments) {
        asyncRanOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return Json{{"ok", arguments["request"]["options"]["target"]}};
    });

    // A plain vector without a lock, which relies on both callbacks running on the main thread.
    std::vector<std::string> order;
    bool answeredOnMainThread = true;
    commands.call("current_project_path", Json::object(), nullptr, [&](const CommandResult& result) {
        order.push_back("sync:" + result.value.get<std::string>());
        // The result is combined with the earlier one, so a single answer on the wrong thread
        // keeps the flag false.
        answeredOnMainThread = answeredOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    commands.call("build_project", {{"request", {{"project", Json::object()}, {"options", {{"target", "web"}}}}}},
                  nullptr, [&](const CommandResult& result) {
                      order.push_back("async:" + result.value["ok"].get<std::string>());
                      answeredOnMainThread = answeredOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
                  });
    // Even the command that runs on the main thread must not answer before call returns, so
    // callers can finish their own setup first.
    EXPECT_TRUE(order.empty()) << "answers never arrive inside the call";
    ASSERT_TRUE(test::waitUntil([&] { return order.size() == 2; }));
    EXPECT_TRUE(ranOnMainThread);
    EXPECT_FALSE(asyncRanOnMainThread);
    EXPECT_TRUE(answeredOnMainThread);
    EXPECT_EQ(order.front(), "sync:/p.zantu");
}

TEST(CommandDispatcher, RepliesToAReceiverThatIsGoneAreDropped) {
    HostCommands commands;
    commands.setHandler("desktop_platform", [](Json) { return Json("linux"); });
    bool answered = false;
    auto receiver = std::make_unique<QObject>();
    commands.call("desktop_platform", Json::object(), receiver.get(), [&](const CommandResult&) { answered = true; });
    // Destroyed while its answer is still pending, which is the situation under test.
    receiver.reset();
    bool other = false;
    // Waiting for an absence needs a marker: this later call has no receiver to lose, and once its
    // answer is in, the earlier one has had its turn.
    commands.call("desktop_platform", Json::object(), nullptr, [&](const CommandResult&) { other = true; });
    ASSERT_TRUE(test::waitUntil([&] { return other; }));
    EXPECT_FALSE(answered);
}

TEST(HostEventBus, DeliversToListeningWindowsInOrderOnTheMainThread) {
    HostEvents events;
    std::vector<std::string> received;
    const auto mainListener = events.listen("main", "zantu:preview-state", [&](const Json& payload) {
        received.push_back("main:" + payload["state"].get<std::string>());
    });
    events.listen("game-preview", "zantu:preview-state", [&](const Json& payload) {
        received.push_back("preview:" + payload["state"].get<std::string>());
    });
    events.listen("main", "zantu:preview-control", [&](const Json&) { received.push_back("main:control"); });

    events.emitTo("main", "zantu:preview-state", {{"state", "playing"}});
    // Emits from a second thread and joins it before the check below, so the empty list shows that
    // delivery was put off and not merely slow to start.
    std::thread worker([&] { events.emitToAll("zantu:preview-state", {{"state", "paused"}}); });
    worker.join();
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 3; }));
    // "playing" was sent to main alone and "paused" to both windows, which makes three deliveries.
    // The preview-control listener stays silent because its event was not emitted.
    EXPECT_EQ(received, (std::vector<std::string>{"main:playing", "main:paused", "preview:paused"}));

    events.unlisten(mainListener);
    events.emitToAll("zantu:preview-state", {{"state", "closed"}});
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 4; }));
    // Had main still been listening, its "closed" would be expected first, as "paused" was above,
    // and the fourth entry would be "main:closed".
    EXPECT_EQ(received.back(), "preview:closed");
}

} // namespace
} // namespace zantu::host
