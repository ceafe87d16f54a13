/*
 * Exercises the project commands (new, check, normalize) and headless play on files in a temporary
 * folder. Most tests call a command function in-process and compare its status, output and error
 * text; one starts the real program, because it needs a standard output that fails. Projects
 * usually come from the new command, so the tests follow the templates as they change. Across the
 * commands, status 2 marks unusable arguments and status 1 a file or an operation that failed.
 */
#include "cli/ProjectCommands.h"
#include "cli/PlayCommand.h"

#include "../testSupport.h"
#include "cliTestSupport.h"

#include "shared/utils/file.h"
#include "shared/utils/json.h"
#include "shared/utils/jsonDepth.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace zantu::cli {
namespace {

namespace fs = std::filesystem;

class ProjectCommands : public ::testing::Test {
protected:
    // Returns the path as a string so that a call can stand directly in a command's argument list.
    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        host::test::writeBytes(path, text);
        return path.string();
    }

    /// A loadable document: the empty template as `new` writes it.
    Json emptyProject() {
        const std::string path = (folder / "template.zantu").string();
        // The template is written once per test, since the new command refuses to replace a file
        // and a second call would fail.
        if (!fs::exists(path)) {
            // A fatal ASSERT cannot be used here because it returns no value, and this function
            // must return a Json.
            EXPECT_EQ(call(runNew, {"empty", path}).status, 0);
        }
        return parseJson(readFile(path));
    }

    // GoogleTest builds a new fixture object for each test, so files from one test are not seen by
    // another.
    host::test::TempFolder folder;
};

TEST_F(ProjectCommands, NormalizeGivesALoadedTilemapWithCollisionItsCollider) {
    Json document = emptyProject();
    // The first entity of the empty template already holds a Transform and a Camera2D, which is
    // why they lead the expected list below.
    document["scenes"][0]["entities"][0]["components"].push_back(
        {{"type", "Tilemap"}, {"layers", {{{"id", "ground"}, {"collision", true}}}}});
    const Output output = call(runNormalize, {write("map.zantu", writeJson(document))});
    ASSERT_EQ(output.status, 0) << output.err;
    const Json normalized = parseJson(output.out);
    std::vector<std::string> types;
    for (const Json& component : normalized["scenes"][0]["entities"][0]["components"]) {
        types.push_back(component["type"]);
    }
    // The order counts as well: the added collider comes after the Tilemap that called for it.
    EXPECT_EQ(types, (std::vector<std::string>{"Transform", "Camera2D", "Tilemap", "TilemapCollider2D"}));
}

TEST_F(ProjectCommands, CheckRefusesADeeplyNestedDocumentWithAMessage) {
    // About 600 KB: 300,000 nested arrays under a key the program does not know.
    std::string text = writeJson(emptyProject());
    const std::size_t depth = 300'000;
    // Position 1 lies just behind the opening brace, so the new key becomes the first member and
    // the comma joins it to the rest. The text stays valid JSON; only its depth is a reason to
    // refuse it.
    text.insert(1, "\"deep\": " + std::string(depth, '[') + std::string(depth, ']') + ",");
    const Output output = call(runCheck, {write("deep.zantu", text)});
    // A parser that recursed without a limit could exhaust the stack at this depth. The command
    // has to end with an ordinary status and message instead.
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, std::string(kJsonTooDeepMessage) + "\n");
}

TEST_F(ProjectCommands, CheckReadsOnlyRegularFilesOfBoundedSizeAndTheWholeText) {
    const std::string project = writeJson(emptyProject());
    Json withAsset = emptyProject();
    withAsset["assets"].push_back({{"id", "asset_pipe"},
                                   {"name", "pipe.png"},
                                   {"type", "image"},
                                   {"mimeType", "image/png"},
                                   {"src", ""},
                                   {"sourcePath", "art/pipe.png"}});
    fs::create_directories(folder / "art");
    // Opening a pipe for reading blocks until a writer appears, so the command must look at the
    // file type before it opens the asset, or this test would hang.
    ASSERT_EQ(::mkfifo((folder / "art/pipe.png").c_str(), 0600), 0);
    const std::string pipeProject = write("pipe.zantu", writeJson(withAsset));
    // The pipe project is already on disk, so the same document can be pointed at another file.
    // Index 0 is the asset added above only as long as the empty template has none.
    withAsset["assets"][0]["sourcePath"] = "art/huge.png";
    const std::string hugeAssetProject = write("hugeasset.zantu", writeJson(withAsset));
    std::ofstream(folder / "art/huge.png").put('x');
    fs::resize_file(folder / "art/huge.png", kMaxReadBytes + 1); // sparse
    const std::string hugeProject = write("huge.zantu", project);
    // The file still begins with a valid project, and growing it appends zero bytes. The expected
    // error names the size, not a NUL byte, so the size has to be tested before the text is.
    fs::resize_file(hugeProject, kMaxReadBytes + 1);
    fs::create_directories(folder / "folder.zantu");

    // /dev/zero never ends, so it must be refused by type and not by reading it. In the last row
    // the explicit length 12 keeps the leading NUL, where a plain literal would stop at once. The
    // project text ends with a line feed, so that NUL is column 1 of the line after it, which
    // gives the count of line feeds plus one.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"/dev/zero", "Could not read /dev/zero: it is not a regular file\n"},
        {(folder / "folder.zantu").string(), "Could not read " + (folder / "folder.zantu").string() +
                                                 ": it is a folder, not a file\n"},
        {pipeProject, "Could not read " + (folder / "art/pipe.png").string() + ": it is not a regular file\n"},
        {hugeAssetProject, "huge.png exceeds the 64 MB asset limit\n"},
        {hugeProject, "huge.zantu exceeds the 64 MB asset limit\n"},
        {write("nul.zantu", project + std::string("\0{\"more\": 1}", 12)),
         "Invalid JSON at line " + std::to_string(std::count(project.begin(), project.end(), '\n') + 1) +
             ", column 1: the text holds a NUL byte\n"},
    };
    for (const auto& c : cases) {
        const Output output = call(runCheck, {c.path});
        EXPECT_EQ(output.status, 1) << c.path;
        EXPECT_EQ(output.err, c.error);
    }
}

TEST_F(ProjectCommands, NewRefusesPathsThatAreNotNewFiles) {
    fs::create_directories(folder / "games");
    const std::string kControlCharacters = "A project path cannot contain line breaks or other control characters.\n";
    // Text that cannot be a path gives status 2. A well-formed path that already names a device or
    // a folder gives 1, with advice on what to give instead.
    const struct {
        std::string path;
        int status;
        std::string error;
    } cases[] = {
        {(folder / "line\nbreak").string(), 2, kControlCharacters},
        {(folder / "bell\x07").string(), 2, kControlCharacters},
        {"", 2, "Give the path of the new project file.\n"},
        {"/dev/null", 1,
         "/dev/null is not a regular file (a device, pipe or socket); give the path of a new project file.\n"},
        {(folder / "games").string(), 1,
         (folder / "games").string() + " is a folder; give the path of a new project file, such as " +
             (folder / "games/game.zantu").string() + ".\n"},
    };
    for (const auto& c : cases) {
        const Output output = call(runNew, {"empty", c.path});
        EXPECT_EQ(output.status, c.status) << c.path;
        EXPECT_EQ(output.err, c.error);
    }
    // The new command adds .zantu to a path without it. If it did so before looking at the path,
    // /dev/null would turn into this new file name and pass.
    EXPECT_FALSE(fs::exists("/dev/null.zantu"));
    // The path suggested in the message is only advice; nothing may be created there.
    EXPECT_TRUE(fs::is_empty(folder / "games"));
}

TEST_F(ProjectCommands, OutputThatCannotBeWrittenFailsTheCommand) {
    const std::string path = (folder / "game.zantu").string();
    ASSERT_EQ(call(runNew, {"empty", path}).status, 0);
    for (const QStringList& arguments : {QStringList{"normalize", QString::fromStdString(path)},
                                         QStringList{"check", QString::fromStdString(path)}, QStringList{"--help"}}) {
        QProcess zantu;
        // Linux lets /dev/full be opened, but each write to it fails with "no space left". Short
        // output can wait in a buffer until it is flushed, so the program has to check the flush
        // as well before it reports success.
        zantu.setStandardOutputFile(QStringLiteral("/dev/full"));
        zantu.start(QStringLiteral(ZANTU_PROGRAM), arguments);
        // False here means the program did not start or did not end within 30 seconds, and its
        // exit code would say nothing.
        ASSERT_TRUE(zantu.waitForFinished(30000));
        EXPECT_EQ(zantu.exitCode(), 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(zantu.readAllStandardError().toStdString(),
                  "Could not write to standard output: No space left on device\n");
    }
}

TEST_F(ProjectCommands, PlayNeverDumpsOverItsInputs) {
    const std::string path = (folder / "game.zantu").string();
    ASSERT_EQ(call(runNew, {"empty", path}).status, 0);
    const std::string before = readFile(path);
    const std::string events = write("events.json", "[]");
    // The second path reaches the project through an extra "." folder, so comparing the path texts
    // is not enough to see that it is the same file. The third is the input events file, which
    // needs the same protection.
    for (const std::string& dump : {path, (folder / "." / "game.zantu").string(), events}) {
        const Output played =
            call(runPlayCommand, {"--headless", path, "--frames", "1", "--dump", dump, "--input", events});
        EXPECT_EQ(played.status, 1) << dump;
        EXPECT_NE(played.err.find("writing it would replace the input"), std::string::npos) << played.err;
    }
    // The message alone does not prove that nothing was written, so both inputs are read back.
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(readFile(events), "[]");
}

TEST_F(ProjectCommands, NewProjectsFromEveryTemplatePassCheck) {
    for (const auto& [id, name] :
         {std::pair{"empty", "Untitled Game"}, {"platformer", "Platformer Game"}, {"topdown", "Top-Down Game"}}) {
        // Neither the folder for the template nor its parent is made beforehand, so the new
        // command has to create them. The path also lacks the extension on purpose.
        const std::string path = (folder / "games" / id / "game").string();
        const Output created = call(runNew, {id, path});
        ASSERT_EQ(created.status, 0) << created.err;
        EXPECT_TRUE(fs::exists(path + ".zantu")) << "the extension is added";

        const Output checked = call(runCheck, {path + ".zantu"});
        EXPECT_EQ(checked.status, 0) << checked.err;
        EXPECT_EQ(checked.out.substr(0, 3), "ok\n");
        EXPECT_NE(checked.out.find(name), std::string::npos) << checked.out;
    }
    // Reads the platformer project that the loop above left on disk.
    const Output summary = call(runCheck, {(folder / "games/platformer/game.zantu").string()});
    // The template chooser's project: the starter scripts join the template's assets.
    EXPECT_EQ(summary.out, "ok\nPlatformer Game: 1 scene, 6 entities, 3 assets\n");
}

TEST_F(ProjectCommands, NewNeverReplacesAFileOrAcceptsAnUnknownTemplate) {
    const std::string existing = write("mine.zantu", "precious");
    // The unchanged text matters as much as the status: the refusal must come before the file is
    // opened for writing, which would empty it.
    EXPECT_EQ(call(runNew, {"empty", existing}).status, 1);
    EXPECT_EQ(readFile(existing), "precious");
    const Output unknown = call(runNew, {"racing", (folder / "x.zantu").string()});
    // An unknown template is a wrong argument, hence 2, and the message lists the names that would
    // work.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("empty, platformer, topdown"), std::string::npos);
}

TEST_F(ProjectCommands, CheckPrintsTheFirstErrorOnly) {
    // This document has two faults, a blank name and a resolution of 100 by 100, so it shows which
    // one is reported first.
    Json project = parseJson(R"({
        "schemaVersion": 1, "id": "p", "name": "  ", "activeSceneId": "s",
        "settings": {"width": 100, "height": 100},
        "scenes": [{"id": "s", "name": "Main", "entities": [], "rootEntityIds": []}], "assets": []})");
    // Braced lists are evaluated from left to right, so blank.zantu is written before the second
    // row sets the name to "Game". With the name repaired, the resolution becomes the first error.
    // Swapping these rows would change what both files hold.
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
    // A missing file fails with 1, while leaving out the argument altogether gives 2.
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
    // Parsing the output and writing it again must give the same bytes, so the command prints
    // exactly the form that writeJson produces.
    EXPECT_EQ(writeJson(document), output.out);

    // Normalising the printed document again gives the same text.
    const std::string again = write("again.zantu", output.out);
    // Loading may complete a document, but doing so a second time must add or move nothing;
    // otherwise files would change each time they pass through the command.
    EXPECT_EQ(call(runNormalize, {again}).out, output.out);
}

TEST_F(ProjectCommands, HeadlessPlayOfTheStarterLandsThePlayerOnTheGroundTheSameWayTwice) {
    const std::string path = (folder / "game.zantu").string();
    ASSERT_EQ(call(runNew, {"platformer", path}).status, 0);
    std::vector<std::string> dumps;
    // Both runs start from the same project file and differ only in the dump's name, so a
    // difference between the dumps comes from the play itself.
    for (const char* name : {"first.json", "second.json"}) {
        const std::string dump = (folder / name).string();
        const Output played = call(runPlayCommand, {"--headless", path, "--frames", "120", "--dump", dump});
        ASSERT_EQ(played.status, 0) << played.err;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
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
