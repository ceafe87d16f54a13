/*
 * Checks how a second start passes its launch request to the instance already running, over a
 * local socket. The first SingleInstance stays on the test thread, where waitUntil keeps the event
 * loop turning, and startSecond runs the other one on a worker thread and returns its role. A test
 * therefore calls startSecond and then waits for the effect of the request on the first instance.
 * Other tests cover a stale socket file and the default server name.
 */
#include "lib/instance/SingleInstance.h"

#include "../files/hostFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;

/// Starts a second instance on a worker thread (its hand-over blocks) while the test's event loop serves the first.
SingleInstance::Role startSecond(const QString& name, const LaunchRequest& request) {
    // Written on the worker and read only after join, so it needs no lock. It starts as Primary so
    // that a role that was never set fails the tests expecting HandedOver.
    SingleInstance::Role role = SingleInstance::Role::Primary;
    std::atomic<bool> finished = false;
    std::thread second([&] {
        SingleInstance instance(name);
        role = instance.start(request, {});
        finished = true;
    });
    // This wait must come before join: joining at once would block the event loop that the
    // hand-over depends on.
    EXPECT_TRUE(test::waitUntil([&] { return finished.load(); }));
    second.join();
    return role;
}

class SingleInstanceHandOver : public test::HostFixture {
protected:
    // The socket lies in the test's own folder, so tests do not meet each other's instances.
    // appData belongs to the base class and is already constructed here.
    QString serverName = QString::fromStdString((appData / "instance.sock").string());
};

TEST_F(SingleInstanceHandOver, SecondStartHandsItsArgumentsToTheFirst) {
    std::vector<LaunchRequest> received;
    SingleInstance first(serverName);
    ASSERT_EQ(first.start({{"zantu"}, "/"}, [&](const LaunchRequest& request) { received.push_back(request); }),
              SingleInstance::Role::Primary);

    const LaunchRequest request{{"/opt/zantu/zantu", "relative.zantu", "/home/u/My Game/é.zantu", "--flag"}, "/home/u"};
    EXPECT_EQ(startSecond(serverName, request), SingleInstance::Role::HandedOver);
    // The role can be known before the callback has run on this thread, so the request is waited
    // for.
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].arguments, request.arguments);
    EXPECT_EQ(received[0].workingDirectory, "/home/u");
}

TEST_F(SingleInstanceHandOver, RunningEditorOpensTheProjectAndAnnouncesIt) {
    test::writeBytes(projects / "first.zantu", test::makeProject().dump());
    Json second = test::makeProject();
    second["name"] = "Second";
    test::writeBytes(projects / "second.zantu", second.dump());

    SingleInstance running(serverName);
    running.start({{"zantu"}, "/"}, [this](const LaunchRequest& request) { host->handleSecondLaunch(request); });
    std::vector<Json> announced;
    host->events().listen(kMainWindowLabel, events::kProjectFileOpened,
                          [&](const Json& payload) { announced.push_back(payload); });

    // Skipped: a relative path (the working directory is never used) and an upper-case extension.
    const LaunchRequest request{{"/usr/bin/zantu", "first.zantu", (projects / "first.ZANTU").string(),
                                 (projects / "second.zantu").string(), (projects / "first.zantu").string()},
                                projects.path().string()};
    EXPECT_EQ(startSecond(serverName, request), SingleInstance::Role::HandedOver);
    // Only one project is opened per launch: second.zantu is the first acceptable argument, and
    // the valid first.zantu after it is ignored.
    ASSERT_TRUE(test::waitUntil([&] { return announced.size() == 1; }));
    EXPECT_EQ(announced[0]["path"], (projects / "second.zantu").string());
    EXPECT_EQ(announced[0]["project"]["name"], "Second");
    // Consuming hands out the announced payload once; the next call answers null.
    EXPECT_EQ(ok("consume_opened_project"), announced[0]);
    EXPECT_TRUE(ok("consume_opened_project").is_null());

    // A project that cannot be opened changes nothing and is not reported.
    test::writeBytes(projects / "broken.zantu", "{");
    EXPECT_EQ(startSecond(serverName, {{"zantu", (projects / "broken.zantu").string()}, "/"}),
              SingleInstance::Role::HandedOver);
    // The condition is never true, so this simply runs the event loop for 200 ms, giving an
    // unwanted announcement time to arrive.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(ok("current_project_path"), (projects / "second.zantu").string());
}

TEST_F(SingleInstanceHandOver, LeftOverSocketFileDoesNotBlockANewStart) {
    const std::string path = serverName.toStdString();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path that does not fit sun_path; the socket would then lie elsewhere and the
    // exists check below would fail.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd); // the file stays, as after a crash
    ASSERT_TRUE(fs::exists(path));

    SingleInstance instance(serverName);
    EXPECT_EQ(instance.start({{"zantu"}, "/"}, {}), SingleInstance::Role::Primary);
    // A hand-over to the new instance shows that it really listens at the reused path.
    EXPECT_EQ(startSecond(serverName, {{"zantu"}, "/"}), SingleInstance::Role::HandedOver);
}

TEST(SingleInstanceName, IsPerUser) {
    const QString name = SingleInstance::defaultServerName();
    EXPECT_TRUE(name.contains(QStringLiteral("com.zantu.editor")));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder, which is per user by itself, the name has to end with the user id
    // to keep users apart.
    if (runtime.isEmpty()) {
        EXPECT_TRUE(name.endsWith(QString::number(::getuid())));
    }
}

} // namespace
} // namespace zantu::host
