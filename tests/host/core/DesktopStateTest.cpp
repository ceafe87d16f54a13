/*
 * Drives the lock around the host's shared desktop fields, first alone and then through host
 * commands. A callback passed to withLock gets the fields by reference, and its result is handed
 * back to the caller. Once a callback throws, the state stays poisoned: later calls throw
 * PoisonedLockError, which commands report as their error text.
 */
#include "lib/core/DesktopState.h"

#include "../files/hostFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zantu::host {
namespace {

TEST(DesktopStateLock, FailureInsideDamagesItForEveryone) {
    DesktopState state;
    state.withLock([](DesktopStateFields& fields) { fields.mcpLive = true; });
    // The int return type takes the value-returning form of withLock; the fixture test below
    // throws from a void callback.
    EXPECT_THROW(state.withLock([](DesktopStateFields&) -> int { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_TRUE(state.isPoisoned());
    try {
        state.withLock([](DesktopStateFields& fields) { return fields.mcpLive; });
        FAIL() << "a damaged lock must refuse";
    } catch (const PoisonedLockError& error) {
        EXPECT_STREQ(error.what(), "poisoned lock: another task failed inside");
    }
}

TEST(DesktopStateLock, SerialisesConcurrentUpdates) {
    DesktopState state;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&state] {
            for (int i = 0; i < 1000; ++i) {
                state.withLock([](DesktopStateFields& fields) {
                    // Read, append and write back are separate steps, so two overlapping callbacks
                    // would lose an "x". With 4 threads of 1000 rounds, a lost update leaves the
                    // text shorter than 4000.
                    const std::string text = fields.mcpLastText.value_or("");
                    fields.mcpLastText = text + "x";
                });
            }
        });
    }
    // The threads hold a reference to state, so they must end before it is read or destroyed.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(state.withLock([](DesktopStateFields& fields) { return fields.mcpLastText->size(); }), 4000u);
}

class PoisonedHost : public test::HostFixture {};

TEST_F(PoisonedHost, CommandsThatNeedTheStateReportTheDamage) {
    test::writeBytes(projects / "demo.zantu", test::makeProject().dump());
    open(projects / "demo.zantu");
    EXPECT_THROW(host->state().withLock([](DesktopStateFields&) { throw std::runtime_error("crash in a task"); }),
                 std::runtime_error);
    for (const char* command : {"current_project_path", "consume_opened_project", "get_portable_game"}) {
        EXPECT_EQ(error(command), "poisoned lock: another task failed inside") << command;
    }
    EXPECT_EQ(error("open_project_file", {{"projectPath", (projects / "demo.zantu").string()}}),
              "poisoned lock: another task failed inside");
    EXPECT_EQ(ok("desktop_platform"), "linux") << "commands that do not touch the state still work";
}

} // namespace
} // namespace zantu::host
