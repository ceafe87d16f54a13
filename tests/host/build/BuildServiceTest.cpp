/*
 * Sends build_project requests through the command layer and inspects the folders, archives and
 * error texts that result. Linux builds run completely inside temporary folders, macOS and Windows
 * targets are refused, and web and android go to an external builder, played here by small shell
 * scripts. Tests that change the builder's set-up register the command again before building. Many
 * checks look at the disk after a refusal or failure: the previous build must still be there, and
 * nothing half-made beside it.
 */
#include "lib/build/BuildService.h"

#include "lib/app/Host.h"

#include "lib/build/linuxBundle.h"
#include "lib/commands/HostCommands.h"
#include "lib/portable/portableGame.h"

#include "../testSupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;

/// The build_project command over temporary folders. The program copied into Linux builds is a small system
/// tool, so a build runs every step (copy, library scan, run path, archive) in a moment.
class BuildProject : public ::testing::Test {
protected:
    BuildProject() {
        paths.localData = data.path();
        paths.resources = data / "resources";
        environment.program = QStandardPaths::findExecutable("true").toStdString();
        // Lookups through this function see the fixture's map, not the machine's real variables.
        // It captures the fixture itself, so entries added later are found as well.
        environment.variable = [this](const std::string& name) -> std::optional<std::string> {
            const auto found = variables.find(name);
            return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        reinstall();
    }

    /// Installs the command again after the environment changed.
    void reinstall() { BuildService(paths, checkProjectShape, environment).registerCommands(commands); }

    // Builds a complete, valid request, which a test then spoils or adjusts through extra. An
    // empty appName leaves the naming to the project.
    Json request(const std::string& target, Json project = test::makeProject(), Json extra = Json::object()) {
        Json options{{"target", target},      {"outputDirectory", out.string()},
                     {"width", 640},          {"height", 360},
                     {"fullscreen", false},   {"resizable", true},
                     {"appName", ""},         {"orientation", "auto"},
                     {"iconAssetId", nullptr}};
        // update replaces keys that already exist, so the values in extra win over the defaults
        // above.
        options.update(extra);
        return Json{{"request", {{"project", std::move(project)}, {"options", std::move(options)}}}};
    }

    CommandResult build(const Json& arguments) { return commands.invoke("build_project", arguments); }

    // Expects the build to fail and returns the reason. If it succeeds after all, the test is
    // marked as failed and the text is empty, so the caller's comparison can still run.
    std::string error(const Json& arguments) {
        const CommandResult result = build(arguments);
        EXPECT_FALSE(result.ok()) << result.value.dump();
        return result.error.value_or("");
    }

    Json ok(const Json& arguments) {
        const CommandResult result = build(arguments);
        EXPECT_TRUE(result.ok()) << result.error.value_or("");
        return result.value;
    }

    /// A fake script runtime: a shell script started as {runtime} {script} {request} {result} {template}.
    void installFakeRuntime(const std::string& body) {
        // The builder script has to exist, or the build stops before it starts any runtime. Its
        // content does not matter, because the fake runtime merely receives its path.
        test::writeBytes(data / "resources/scripts/run-builder-sidecar.mjs", "// builder\n");
        const fs::path runtime = data / "fake-runtime.sh";
        test::writeBytes(runtime, "#!/bin/sh\n" + body);
        fs::permissions(runtime, fs::perms::owner_all);
        // This variable is the first place searched for a runtime, so the fake wins over one
        // installed on the machine.
        variables["ZANTU_BUN_PATH"] = runtime.string();
    }

    std::vector<fs::path> builderFiles() const {
        std::vector<fs::path> files;
        std::error_code error;
        // With an error_code, a folder that does not exist gives an empty list instead of an
        // exception. Tests use this to see that request and result files were cleaned up.
        for (const auto& entry : fs::directory_iterator(data / "builder", error)) {
            files.push_back(entry.path());
        }
        return files;
    }

    test::TempFolder data;
    test::TempFolder outRoot;
    // Not created here, so that a test can tell whether a build made it. It is initialised from
    // outRoot and must therefore be declared after it.
    fs::path out = outRoot / "builds";
    HostPaths paths;
    BuildEnvironment environment;
    std::map<std::string, std::string> variables;
    HostCommands commands;
};

Json imageAsset(const std::string& id, const std::string& name, const std::string& bytes) {
    return {{"id", id},
            {"type", "image"},
            {"name", name},
            {"mimeType", "image/png"},
            {"src", test::base64Url("image/png", bytes)}};
}

// Passes the build checks as it stands, with compiled code and no diagnostics. A test overrides
// the one field that should make it fail.
Json scriptAsset(Json fields = Json::object()) {
    Json script{{"id", "script_1"},
                {"type", "script"},
                {"name", "Player.ts"},
                {"src", "data:text/plain,x"},
                {"sourceText", "export default class {}"},
                {"compiledSource", "exports.default = class {};"},
                {"diagnostics", Json::array()},
                {"sourceMap", "{}"}};
    script.update(fields);
    return script;
}

TEST_F(BuildProject, OtherDesktopTargetsAreRefusedBeforeAnyFolderExists) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"macos", "Portable macOS builds must be created on macOS"},
        {"windows", "Portable Windows builds must be created on Windows"},
    };
    for (const auto& [target, message] : cases) {
        EXPECT_EQ(error(request(target)), message);
        // The folder did not exist before, so its absence shows that the target is checked ahead
        // of the output folder's creation.
        EXPECT_FALSE(fs::exists(out)) << target;
    }
}

TEST_F(BuildProject, LinuxBuildWritesAPortableGameThatTheGameLoaderReads) {
    Json project =
        test::makeProject(Json::array({imageAsset("sprite_1", "Hero Idle.png", test::allByteValues()), scriptAsset(),
                                       Json{{"id", "font_1"}, {"type", "font"}, {"name", "Empty"}, {"src", ""}}}));
    // Three fields about the source file on the editing machine, expected to be gone from the
    // written project below.
    project["assets"][0]["sourcePath"] = "assets/sprite_1-Hero-Idle.png";
    project["assets"][0]["sourceModifiedAt"] = 5;
    project["assets"][0]["sourceChanged"] = false;
    const Json result = ok(request("linux", project, {{"appName", "Hero Quest"}}));

    // The app name is used in two forms: reduced to hero-quest for the folder and the archive, and
    // unchanged for the program file.
    const fs::path folder = out / "hero-quest-linux";
    EXPECT_EQ(result["target"], "linux");
    EXPECT_EQ(result["outputPath"], folder.string());
    // The font counts as included even though its src is empty.
    EXPECT_EQ(result["includedAssetCount"], 3);
    EXPECT_EQ(result["artifactPaths"],
              Json::array({(folder / "Hero Quest").string(), (out / "hero-quest-linux.tar.gz").string()}));

    EXPECT_EQ(test::readBytes(folder / ".zantu-build"), "Generated by Zantu.\n");
    EXPECT_TRUE((fs::status(folder / "Hero Quest").permissions() & fs::perms::owner_exec) != fs::perms::none);
    // The file name is the asset's id followed by its name with the space turned into a dash. The
    // id keeps two assets with equal names apart.
    EXPECT_EQ(test::readBytes(folder / "game/assets/game/sprite_1-Hero-Idle.png"), test::allByteValues());

    const Json config = parseJson(test::readBytes(folder / "game/build-config.json"));
    // The folder chosen for the build is a path on the building machine and is left out of the
    // game's settings.
    EXPECT_FALSE(config.contains("outputDirectory"));
    EXPECT_EQ(config["portable"], true);
    EXPECT_EQ(config["appName"], "Hero Quest");

    const Json written = parseJson(test::readBytes(folder / "game/project.json"));
    const Json& image = written["assets"][0];
    EXPECT_EQ(image["src"], "./assets/game/sprite_1-Hero-Idle.png");
    for (const char* key : {"sourcePath", "sourceModifiedAt", "sourceChanged"}) {
        EXPECT_FALSE(image.contains(key)) << key;
    }
    const Json& script = written["assets"][1];
    // A built script carries just its compiled form: src is emptied, and the source text, source
    // map and diagnostics are removed.
    EXPECT_EQ(script["src"], "");
    EXPECT_EQ(script["compiledSource"], "exports.default = class {};");
    for (const char* key : {"sourceText", "sourceMap", "diagnostics"}) {
        EXPECT_FALSE(script.contains(key)) << key;
    }
    EXPECT_EQ(written["assets"][2]["src"], "");

    // The game the portable player loads carries the exact bytes again.
    const Json game = loadPortableGame(folder / "game");
    // In the build src is a relative file path; loading turns it back into a data URL, so equality
    // here shows that the bytes survived the round trip.
    EXPECT_EQ(game["project"]["assets"][0]["src"], test::base64Url("image/png", test::allByteValues()));
    EXPECT_EQ(game["buildOptions"]["width"], 640);

    // The archive holds the folder under its own name.
    QProcess tar;
    tar.start("tar", {"-tzf", QString::fromStdString((out / "hero-quest-linux.tar.gz").string())});
    ASSERT_TRUE(tar.waitForFinished(30000));
    const QString listing = QString::fromUtf8(tar.readAllStandardOutput());
    EXPECT_TRUE(listing.contains("hero-quest-linux/game/project.json")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("hero-quest-linux/.zantu-build")) << listing.toStdString();
}

TEST_F(BuildProject, RebuildReplacesAMarkedFolderAndRefusesAnUnmarkedOne) {
    ok(request("linux"));
    // A file that no build writes shows whether the folder is replaced or merely written over.
    test::writeBytes(out / "demo-linux/stale.txt", "old");
    ok(request("linux"));
    EXPECT_FALSE(fs::exists(out / "demo-linux/stale.txt"));
    EXPECT_TRUE(fs::exists(out / "demo-linux/Demo"));

    // A build that fails, early or half-way, leaves the last good build as it was and nothing half-made.
    for (const Json& asset : {scriptAsset({{"compiledSource", ""}}),
                              Json{{"id", "a"}, {"type", "image"}, {"src", "data:image/png;base64,@@@@"}}}) {
        // The attempts use the default name, so they aim at the demo-linux folder built above. The
        // helper itself checks that they fail.
        error(request("linux", test::makeProject(Json::array({asset}))));
        EXPECT_TRUE(fs::exists(out / "demo-linux/Demo"));
        EXPECT_TRUE(fs::exists(out / "demo-linux/game/project.json"));
        EXPECT_FALSE(fs::exists(out / ".demo-linux.partial"));
    }

    // The folder has no .zantu-build marker, so it counts as the user's own. The app name Mine
    // leads to exactly this folder.
    test::writeBytes(out / "mine-linux/notes.txt", "keep me");
    const std::string refused = error(request("linux", test::makeProject(), {{"appName", "Mine"}}));
    EXPECT_EQ(refused, "Refusing to overwrite an unmanaged directory: " + (out / "mine-linux").string());
    EXPECT_EQ(test::readBytes(out / "mine-linux/notes.txt"), "keep me");
    // The refusal must come before the archive is written, or a new archive would lie beside the
    // untouched folder.
    EXPECT_FALSE(fs::exists(out / "mine-linux.tar.gz"));
}

TEST_F(BuildProject, AFailedRebuildKeepsThePreviousFolderAndArchiveTogether) {
    ok(request("linux"));
    // Added by hand after the build, so it survives only as long as this very folder stays in
    // place.
    test::writeBytes(out / "demo-linux/first.txt", "first build");
    const std::string firstArchive = test::readBytes(out / "demo-linux.tar.gz");

    // A tar that fails the way a full disk makes it fail, found before the real one.
    const fs::path tools = data / "tools";
    test::writeBytes(tools / "tar", "#!/bin/sh\necho 'tar: game.tar.gz: Cannot write: No space left on device' >&2\n"
                                    "exit 2\n");
    fs::permissions(tools / "tar", fs::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // The change applies to the whole test process, so PATH is put back right after the one build
    // that should fail. The later build and the listing below need the real tar.
    qputenv("PATH", QByteArray::fromStdString(tools.string()) + ":" + path);
    const std::string message = error(request("linux"));
    qputenv("PATH", path);
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    EXPECT_EQ(test::readBytes(out / "demo-linux/first.txt"), "first build") << "the previous build was replaced";
    // Compared byte for byte: folder and archive must come from the same build, so neither may be
    // renewed when the other is not.
    EXPECT_EQ(test::readBytes(out / "demo-linux.tar.gz"), firstArchive);
    for (const char* leftover : {".demo-linux.partial", ".demo-linux.previous", ".demo-linux.tar.gz.new"}) {
        EXPECT_FALSE(fs::exists(out / leftover)) << leftover;
    }

    // What an interrupted build leaves under its own hidden names (always marked) is cleared by the next one.
    for (const char* leftover : {".demo-linux.partial", ".demo-linux.previous"}) {
        test::writeBytes(out / leftover / ".zantu-build", "Generated by Zantu.\n");
        test::writeBytes(out / leftover / "lib/libold.so", "old");
    }
    test::writeBytes(out / ".demo-linux.tar.gz.new", "half an archive");
    ok(request("linux"));
    EXPECT_FALSE(fs::exists(out / "demo-linux/first.txt"));
    for (const char* leftover : {".demo-linux.partial", ".demo-linux.previous", ".demo-linux.tar.gz.new"}) {
        EXPECT_FALSE(fs::exists(out / leftover)) << leftover;
    }
    // The archive holds the new build under the folder's own name.
    QProcess tar;
    tar.start("tar", {"-tzf", QString::fromStdString((out / "demo-linux.tar.gz").string())});
    ASSERT_TRUE(tar.waitForFinished());
    const QString listing = QString::fromUtf8(tar.readAllStandardOutput());
    EXPECT_TRUE(listing.contains("demo-linux/game/project.json")) << listing.toStdString();
    // The hidden working name used during a build must not show up inside the archive.
    EXPECT_FALSE(listing.contains("partial")) << listing.toStdString();
    EXPECT_FALSE(listing.contains("first.txt")) << listing.toStdString();
}

TEST_F(BuildProject, SizesAndNamesNoGameCanHaveAreRefusedBeforeAnythingIsMade) {
    // A folder of its own that no test step creates, so finding it afterwards would mean that a
    // refused request had already started work.
    const fs::path fresh = outRoot / "fresh";
    const auto freshRequest = [&](Json extra) {
        extra["outputDirectory"] = fresh.string();
        return request("linux", test::makeProject(), std::move(extra));
    };
    // Each case changes a valid 640 x 360 request and gives a part of the expected message. The
    // limit is 16384 on either side; zero, negative, fractional and non-numeric sizes are refused.
    // The message names both sides even when one is wrong: a height of -5 gives "640 × -5".
    const std::vector<std::pair<Json, std::string>> cases = {
        {{{"width", 1'000'000'000}, {"height", 1'000'000'000}}, "16384 × 16384, not 1000000000 × 1000000000"},
        {{{"width", 0}}, "not 0 × 360"},
        {{{"height", -5}}, "not 640 × -5"},
        {{{"width", 640.5}}, "not 640.5 × 360"},
        {{{"height", "tall"}}, "must be whole pixels"},
        {{{"appName", std::string(10'000, 'a')}}, "The game name is too long"},
    };
    for (const auto& [extra, says] : cases) {
        const std::string message = error(freshRequest(extra));
        EXPECT_NE(message.find(says), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(fresh)) << extra.dump();
    }
    // The sidecar targets are held to the same sizes.
    EXPECT_NE(error(request("web", test::makeProject(), {{"width", 100'000}})).find("16384"), std::string::npos);

    // A name that reduces to one starting with "-" gives a program a command line cannot mistake for an option.
    const Json dashed = ok(request("linux", test::makeProject(), {{"appName", "|rf"}}));
    // The bar is turned into a dash, giving "-rf", and the leading dash is then dropped: the
    // program is rf and its folder rf-linux.
    EXPECT_EQ(dashed["artifactPaths"][0], (out / "rf-linux/rf").string());
}

TEST_F(BuildProject, NamesComeFromTheAppNameOrTheProjectName) {
    Json project = test::makeProject();
    project["name"] = "Untitled: Part 2?";
    // A name made of spaces counts as none, so the project's name is used.
    const Json spaces = ok(request("linux", project, {{"appName", "   "}}));
    EXPECT_EQ(spaces["outputPath"], (out / "untitled-part-2-linux").string());
    // The folder gets the reduced form, untitled-part-2, while the program keeps capitals and
    // spaces and has just the colon and the question mark replaced by dashes.
    EXPECT_TRUE(fs::is_regular_file(out / "untitled-part-2-linux/Untitled- Part 2-"));

    // A program named like one of the build's own entries would collide with it.
    const Json game = ok(request("linux", project, {{"appName", "game"}}));
    EXPECT_TRUE(fs::is_directory(out / "game-linux/game"));
    // The folder game holds the project's data, so the program gets the doubled name game-game.
    EXPECT_TRUE(fs::is_regular_file(out / "game-linux/game-game"));
    EXPECT_EQ(game["artifactPaths"][0], (out / "game-linux/game-game").string());
}

TEST_F(BuildProject, AssetsThatCannotBeBuiltBlockTheBuild) {
    // An empty message means that failing with some text is enough. A script is blocked by
    // diagnostics that are filled or not a list, by missing compiled code, and by a change outside
    // the editor. An asset without a name is called "asset" in the message.
    const std::vector<std::pair<Json, std::string>> cases = {
        {scriptAsset({{"diagnostics", Json::array({"warning"})}}), "Cannot build while script has errors: Player.ts"},
        {scriptAsset({{"compiledSource", ""}}), "Cannot build while script has errors: Player.ts"},
        {scriptAsset({{"diagnostics", "none"}}), "Cannot build while script has errors: Player.ts"},
        {scriptAsset({{"sourceChanged", true}}),
         "Cannot build script changed outside the editor: Player.ts. Reimport and save the project first."},
        {Json{{"id", "a"}, {"type", "audio"}, {"name", "Jump.wav"}, {"sourcePath", "assets/a.wav"}, {"missing", true}},
         "Cannot build while asset source files are missing: Jump.wav"},
        {Json{{"id", "a"}, {"type", "audio"}, {"missing", true}},
         "Cannot build while asset source files are missing: asset"},
        {Json{{"id", "a"}, {"type", "image"}, {"src", "data:image/png;base64,@@@@"}}, ""},
        // The portable game refuses any file outside its folder, so such an asset would stop it from starting.
        {Json{{"id", "a"}, {"type", "font"}, {"name", "Web"}, {"src", "https://example.invalid/f.woff"}},
         "Cannot build while asset content is not in the project: Web (https://example.invalid/f.woff)"},
    };
    for (const auto& [asset, message] : cases) {
        const std::string text = error(request("linux", test::makeProject(Json::array({asset}))));
        if (!message.empty()) {
            EXPECT_EQ(text, message) << asset.dump();
        } else {
            EXPECT_FALSE(text.empty());
        }
    }
}

TEST_F(BuildProject, BadRequestsAreRefusedWithTheirReason) {
    // A blank path and one that is not text are answered alike, as if no folder had been chosen.
    EXPECT_EQ(error(request("linux", test::makeProject(), {{"outputDirectory", "  "}})),
              "Choose a build output directory");
    EXPECT_EQ(error(request("linux", test::makeProject(), {{"outputDirectory", 3}})),
              "Choose a build output directory");
    // A plain file standing where the folder should be must be refused rather than replaced.
    test::writeBytes(outRoot / "file", "x");
    EXPECT_EQ(error(request("linux", test::makeProject(), {{"outputDirectory", (outRoot / "file").string()}})),
              "Build output path is not a directory: " + (outRoot / "file").string());
    EXPECT_EQ(error(request("linux", Json{{"schemaVersion", 2}})), "The selected file is not a valid Zantu project");
    // The command's argument check already asks for a project; the service says so itself when called directly.
    try {
        // Called directly, the service reports by exception, where the command would return a
        // failed result.
        BuildService(paths, checkProjectShape, environment).build({{"options", {{"target", "linux"}}}});
        ADD_FAILURE() << "a request without a project was built";
    } catch (const std::exception& failure) {
        EXPECT_STREQ(failure.what(), "Build project is missing");
    }
}

TEST_F(BuildProject, OtherTargetsGoToTheBuilderScript) {
    // The fake builder records its arguments and the request, then answers with a result.
    installFakeRuntime("echo \"$1|$2|$3|$4\" > \"" + (data / "args.txt").string() +
                       "\"\n"
                       "cp \"$2\" \"" +
                       (data / "request.json").string() +
                       "\"\n"
                       "printf '{\"target\":\"web\",\"outputPath\":\"/x\",\"includedAssetCount\":0,"
                       "\"artifactPaths\":[]}' > \"$3\"\n");
    reinstall();
    // The reply is what the fake wrote to its third argument, so the caller sees the builder's own
    // output path.
    const Json result = ok(request("web"));
    EXPECT_EQ(result["outputPath"], "/x");
    // The output folder is the builder's business: it is neither checked nor created.
    EXPECT_FALSE(fs::exists(out));

    const Json sent = parseJson(test::readBytes(data / "request.json"));
    // The file sent to the builder has project and options at the top level, without the outer
    // request object of the command.
    EXPECT_EQ(sent["options"]["target"], "web");
    EXPECT_EQ(sent["project"]["name"], "Demo");
    const std::string args = test::readBytes(data / "args.txt");
    // Only the beginning of the request file's name is checked. The separators were written by the
    // fake, in the order script, request, result, template.
    EXPECT_TRUE(args.starts_with((data / "resources/scripts/run-builder-sidecar.mjs").string() + "|" +
                                 (data / "builder/request-").string()))
        << args;
    // The line break comes from the fake's echo.
    EXPECT_TRUE(args.ends_with("|" + (data / "resources/dist-runtime").string() + "\n")) << args;
    EXPECT_TRUE(builderFiles().empty());
}

TEST_F(BuildProject, BuilderFailuresReportTheirErrorOutput) {
    // The fake leaves a readable result file and still exits with 1: the exit status must win. The
    // reported text is the error output without its line break.
    installFakeRuntime("echo 'Android SDK not found' >&2\nprintf '{}' > \"$3\"\nexit 1\n");
    reinstall();
    EXPECT_EQ(error(request("android")), "Android SDK not found");
    EXPECT_TRUE(builderFiles().empty());

    // This one exits with 0 but writes no valid JSON, which must fail as well and still leave no
    // files behind.
    installFakeRuntime("printf 'not json' > \"$3\"\n");
    reinstall();
    EXPECT_FALSE(error(request("web")).empty());
    EXPECT_TRUE(builderFiles().empty());
}

TEST_F(BuildProject, WithoutARuntimeTheBareBunCommandIsTriedAndExplained) {
    // The bare name is looked up on the machine's real PATH, not in the fixture's map, so an
    // installed bun would really start and the message would not appear.
    if (!QStandardPaths::findExecutable("bun").isEmpty()) {
        GTEST_SKIP() << "bun is installed on this machine";
    }
    test::writeBytes(data / "resources/scripts/run-builder-sidecar.mjs", "// builder\n");
    const std::string text = error(request("web"));
    // The system's own reason follows the colon and can differ, so only the fixed beginning is
    // compared.
    EXPECT_TRUE(text.starts_with("Could not start the Zantu build service. Install Bun (https://bun.sh) or Node.js, "
                                 "or set ZANTU_BUN_PATH / ZANTU_NODE_PATH to your runtime executable: "))
        << text;
    // The request was written before the start was tried, so it has to be removed even though no
    // process ever ran.
    EXPECT_TRUE(builderFiles().empty());
}

TEST_F(BuildProject, WithoutABuilderScriptTheMessageNamesIt) {
    const std::string text = error(request("android"));
    EXPECT_TRUE(text.starts_with("No builder script is installed for android builds: " +
                                 (data / "resources/scripts/run-builder-sidecar.mjs").string() + " is missing."))
        << text;
    // The script is looked for first, so without it not even the folder for request files is
    // created.
    EXPECT_FALSE(fs::exists(data / "builder"));
}

TEST(ScriptRuntimeSearch, TakesTheFirstCandidateInOrder) {
    test::TempFolder root;
    // The candidates are empty files: being there is enough to be chosen.
    test::writeBytes(root / "home/.bun/bin/bun", "");
    test::writeBytes(root / "path2/bun", "");
    test::writeBytes(root / "path1/node", "");
    const std::string path =
        (root / "empty").string() + ":" + (root / "path1").string() + ":" + (root / "path2").string();
    struct Case {
        std::map<std::string, std::string> variables;
        std::string expected;
    };
    // The order is ZANTU_BUN_PATH, .bun/bin/bun under HOME, bun on PATH, ZANTU_NODE_PATH, node on
    // PATH, and finally the bare name bun. In the third case path2/bun therefore beats the node
    // setting. The two variables are taken as given, since neither /custom file is created here,
    // but a value that is not valid UTF-8 counts as unset.
    const std::vector<Case> cases = {
        {{{"ZANTU_BUN_PATH", "/custom/bun"}, {"HOME", (root / "home").string()}}, "/custom/bun"},
        {{{"HOME", (root / "home").string()}, {"PATH", path}}, (root / "home/.bun/bin/bun").string()},
        {{{"PATH", path}, {"ZANTU_NODE_PATH", "/custom/node"}}, (root / "path2/bun").string()},
        {{{"PATH", (root / "path1").string()}, {"ZANTU_NODE_PATH", "/custom/node"}}, "/custom/node"},
        {{{"PATH", (root / "path1").string()}}, (root / "path1/node").string()},
        {{{"ZANTU_BUN_PATH", "\xff"}}, "bun"},
        {{}, "bun"},
    };
    for (const Case& c : cases) {
        const auto lookup = [&c](const std::string& name) -> std::optional<std::string> {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        EXPECT_EQ(findScriptRuntime(lookup), c.expected);
    }
}

} // namespace
} // namespace zantu::host

namespace zantu::host {
namespace {

// Goes through a complete host to show that the command is registered there. A macOS target is
// refused before any work, so the options can leave out size and name and no program needs to be
// set up.
TEST(HostBuildCommand, TheHostAnswersBuildProject) {
    test::TempFolder folder;
    HostOptions options;
    options.paths.localData = folder.path();
    Host host(std::move(options));
    const CommandResult result = host.commands().invoke(
        "build_project", {{"request",
                           {{"project", test::makeProject()},
                            {"options", {{"target", "macos"}, {"outputDirectory", (folder / "out").string()}}}}}});
    EXPECT_EQ(result.error.value_or(""), "Portable macOS builds must be created on macOS");
}

} // namespace
} // namespace zantu::host
