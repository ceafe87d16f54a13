/*
 * Starts the built executable as child processes and judges it from outside, by exit code, output,
 * the files it leaves and whether it is still running. Processes of one test share their
 * environment, which lets a second start find the first. They belong to the fixture, which kills
 * whatever still runs at the end.
 */
#include "../testSupport.h"

#include "shared/utils/file.h"
#include "shared/utils/json.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// End-to-end checks of the `zantu` program itself, on the offscreen platform with private per-user folders.
namespace zantu::host {
namespace {

namespace fs = std::filesystem;

// Changes to the environment must come before start(), because a process takes its copy there.
class Program : public ::testing::Test {
protected:
    Program() {
        fs::create_directories(runtime.path() / "rt");
        // The XDG rules require the runtime folder to be accessible to its owner alone, mode 0700.
        fs::permissions(runtime.path() / "rt", fs::perms::owner_all);
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((runtime / "rt").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((runtime / "data").string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    }

    // An editor does not end by itself. Waiting after the kill matters because the temporary
    // folders are removed once this body is done, and a live process could still be writing to
    // them.
    ~Program() override {
        for (auto& process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QProcess& start(const QStringList& arguments, const QString& program = QStringLiteral(ZANTU_PROGRAM)) {
        processes.push_back(std::make_unique<QProcess>());
        // The reference survives later starts: when the vector grows it moves the pointers, not
        // the processes they own.
        QProcess& process = *processes.back();
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        return process;
    }

    fs::path dataFolder() const { return runtime / "data/com.zantu.editor"; }

    test::TempFolder runtime;
    test::TempFolder projects;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(Program, AProjectThatCannotOpenStillStartsTheEditor) {
    // The reason goes to the launcher (consume_opened_project fails with it), not to a message and an exit.
    QProcess& zantu = start({QString::fromStdString((projects / "missing.zantu").string())});
    // Running out of time is the good outcome here, so a passing test takes the full four seconds.
    EXPECT_FALSE(zantu.waitForFinished(4000)) << zantu.readAllStandardError().toStdString();
    EXPECT_FALSE(zantu.readAllStandardError().contains("error while building Zantu"));
}

TEST_F(Program, WithoutADisplayItExplainsInsteadOfFailing) {
    // The fixture's offscreen platform has to go too, or the program would start without needing a
    // display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(name);
    }
    QProcess& zantu = start({});
    ASSERT_TRUE(zantu.waitForFinished(30000));
    EXPECT_EQ(zantu.exitCode(), 0);
    EXPECT_TRUE(zantu.readAllStandardOutput().startsWith("No display found"));
}

TEST_F(Program, SecondStartHandsItsProjectToTheRunningEditor) {
    Json project = test::makeProject();
    project["name"] = "Handed Over";
    test::writeBytes(projects / "handed.zantu", writeJson(project));

    QProcess& first = start({});
    // The instance file shows that the first editor is up. Starting the second earlier would let
    // the two race to be the first.
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(runtime / "rt/com.zantu.editor.instance"); },
                                std::chrono::seconds(30)))
        << first.readAllStandardError().toStdString();

    // The absolute path is the one that gets opened, although the relative name stands before it.
    QProcess& second = start({"relative.zantu", QString::fromStdString((projects / "handed.zantu").string())});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // The running editor opened it, ran the bridge's remember step, and so listed it as a recent project.
    const fs::path recent = dataFolder() / "recent-projects.json";
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(recent); }, std::chrono::seconds(30)));
    const Json list = parseJson(readFile(recent));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["path"], (projects / "handed.zantu").string());
    EXPECT_EQ(list[0]["name"], "Handed Over");
}

TEST_F(Program, UnderAnAddressSpaceLimitTheScriptEngineSaysWhyOrFitsInIt) {
    const fs::path project = projects / "game.zantu";
    QProcess& made = start({"new", "platformer", QString::fromStdString(project.string())});
    ASSERT_TRUE(made.waitForFinished(60000));
    ASSERT_EQ(made.exitCode(), 0) << made.readAllStandardError().toStdString();

    // The shell limits itself and then exec replaces it with the program, so the limit carries
    // over and the exit status is the program's own. After -c and the script, the next argument
    // becomes $0 (the program) and the one after it $1 (the project). The limit counts units of
    // 1024 bytes: 4500000 is about 4.6 billion bytes.
    const auto compileUnder = [&](const char* kilobytes) {
        QProcess& process = start({"-c", QStringLiteral("ulimit -v %1 && exec \"$0\" compile \"$1\"").arg(kilobytes),
                                   QStringLiteral(ZANTU_PROGRAM), QString::fromStdString(project.string())},
                                  QStringLiteral("/bin/sh"));
        EXPECT_TRUE(process.waitForFinished(60000));
        return &process;
    };
    // Too little for the engine's fixed 4 GB structure heap: a sentence, not an abort.
    QProcess* tight = compileUnder("4500000");
    // A process ended by a signal reports CrashExit, so this tells an orderly refusal from an
    // abort. The exit code is left open.
    EXPECT_EQ(tight->exitStatus(), QProcess::NormalExit) << "the program was killed by a signal";
    EXPECT_TRUE((tight->readAllStandardOutput() + tight->readAllStandardError()).contains("ulimit -v"));
    // Enough once the engine is asked to reserve less for machine code.
    QProcess* roomy = compileUnder("5600000");
    EXPECT_EQ(roomy->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(roomy->exitCode(), 0) << roomy->readAllStandardError().toStdString();
}

} // namespace
} // namespace zantu::host
