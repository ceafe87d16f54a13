/*
 * Runs project saving, opening, reimporting and hand-over through the host's commands, against
 * real files in a temporary folder. A project has two forms: on disk an asset names its file and
 * holds no content, while the open form carries the bytes inline plus the flags missing and
 * sourceChanged. Save takes the open form, writes the asset files and the project file, and
 * returns the open form again; open rebuilds that form from disk. Both set the current project
 * path, which reimport relies on. Most refusals are checked twice, by their message and by the
 * files they must leave alone.
 */
#include "hostFixture.h"

#include "lib/files/assetFiles.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;
using test::HostFixture;

/// The bytes an open-form asset carries in its data URL.
std::string inlineBytes(const Json& asset) {
    return contentForWriting(Json{{"type", "image"}, {"src", asset.at("src")}}).value_or("<none>");
}

// The reference points into the given project. A call on a temporary, such as the result of open,
// is good only until the end of that statement; keep the project in a variable to hold the asset
// longer. An unknown id throws, so a lost asset cannot pass as a null value.
const Json& assetById(const Json& project, const std::string& id) {
    for (const Json& asset : project.at("assets")) {
        if (asset.value("id", "") == id) {
            return asset;
        }
    }
    throw std::runtime_error("no asset " + id);
}

class ProjectFiles : public HostFixture {
protected:
    const std::string binary = test::allByteValues();
    const std::string music = musicBytes();

    // Counted lengths keep the three zero bytes, where a copy that treats the data as a C string
    // would stop after "OggS". The result is 4 + 3 + 5000 = 5007 bytes. It is static because it
    // runs while the fixture's members are still being initialised.
    static std::string musicBytes() {
        std::string bytes("OggS", 4);
        bytes.append(3, '\0');
        bytes.append(5000, '\x7f');
        return bytes;
    }

    // The assets cover the different ways content is stored. The image and the sound carry base64,
    // the script has an empty data URL and keeps its text in sourceText, and the sprite-frame
    // never gets a file of its own.
    Json sampleAssets() const {
        return Json::array({
            {{"id", "img_1"},
             {"name", "Hero Idle.png"},
             {"type", "image"},
             {"mimeType", "image/png"},
             {"src", test::base64Url("image/png", binary)}},
            {{"id", "snd_1"},
             {"name", "theme.ogg"},
             {"type", "audio"},
             {"mimeType", "audio/ogg"},
             {"src", test::base64Url("audio/ogg", music)}},
            {{"id", "scr_1"},
             {"name", "player.ts"},
             {"type", "script"},
             {"mimeType", "text/typescript"},
             {"src", "data:text/typescript;base64,"},
             {"sourceText", "export default class Player {}\n// é\n"}},
            {{"id", "frm_1"},
             {"name", "frame"},
             {"type", "sprite-frame"},
             {"custom", {{"kept", true}}},
             {"src", "data:application/x-zantu-sprite-frame,{}"}},
        });
    }
};

TEST_F(ProjectFiles, SaveWritesAssetsBesideTheProjectAndOpenRestoresEveryByte) {
    const Json project = test::makeProject(sampleAssets());
    const Json saved = save(projects / "demo.zantu", project);
    EXPECT_EQ(saved["path"], (projects / "demo.zantu").string());

    // On disk: asset files under assets/, the project file names them and holds no content.
    EXPECT_EQ(test::readBytes(projects / "assets/img_1-Hero-Idle.png"), binary);
    // File names are built from the asset's id, a dash and its cleaned name, so two assets with
    // the same name but different ids do not collide.
    EXPECT_EQ(test::readBytes(projects / "assets/snd_1-theme.ogg"), music);
    EXPECT_EQ(test::readBytes(projects / "assets/scr_1-player.ts"), "export default class Player {}\n// é\n");
    const std::string fileText = test::readBytes(projects / "demo.zantu");
    // Parsing the file and writing it again must give the same text. This pins the writer's form
    // without spelling out its layout here.
    EXPECT_EQ(fileText, writeJson(parseJson(fileText))) << "the host's JSON writer form";
    const Json onDisk = parseJson(fileText);
    const Json& image = assetById(onDisk, "img_1");
    EXPECT_EQ(image["src"], "");
    EXPECT_EQ(image["sourcePath"], "assets/img_1-Hero-Idle.png");
    EXPECT_EQ(image["size"], binary.size());
    EXPECT_TRUE(image["sourceModifiedAt"].is_number_integer());
    // Both flags compare the project with the disk at the moment of opening, so a stored copy
    // would go stale.
    EXPECT_FALSE(image.contains("sourceChanged"));
    EXPECT_FALSE(image.contains("missing"));
    // The script's text now lives in its own file; a second copy here could disagree with it.
    EXPECT_FALSE(assetById(onDisk, "scr_1").contains("sourceText"));
    EXPECT_EQ(assetById(onDisk, "frm_1"), assetById(project, "frm_1")) << "inline types stay in the project file";
    EXPECT_EQ(onDisk["settings"], project["settings"]);

    // The returned document is the open form, with the same bytes inline.
    EXPECT_EQ(inlineBytes(assetById(saved["project"], "img_1")), binary);
    EXPECT_EQ(assetById(saved["project"], "img_1")["sourceChanged"], false);
    EXPECT_EQ(assetById(saved["project"], "img_1")["missing"], false);

    const Json opened = open(projects / "demo.zantu");
    EXPECT_EQ(opened["path"], saved["path"]);
    EXPECT_EQ(inlineBytes(assetById(opened["project"], "img_1")), binary);
    EXPECT_EQ(inlineBytes(assetById(opened["project"], "snd_1")), music);
    EXPECT_EQ(assetById(opened["project"], "scr_1")["sourceText"], "export default class Player {}\n// é\n");
    EXPECT_EQ(assetById(opened["project"], "img_1")["sourceChanged"], false);
    // Comparing whole documents also covers sourceModifiedAt, so the times save returns must be
    // the ones open reads back from the asset files.
    EXPECT_EQ(opened["project"], saved["project"]) << "open gives back what save returned";
    EXPECT_EQ(ok("current_project_path"), saved["path"]);
}

TEST_F(ProjectFiles, SavingTwiceWithoutChangesWritesAgainAndStaysFresh) {
    const Json first = save(projects / "demo.zantu", test::makeProject(sampleAssets()));
    // The project still holds the sound's bytes and does not mark it as missing, so save has to
    // bring the file back from them.
    fs::remove(projects / "assets/snd_1-theme.ogg");
    // Integer division drops the milliseconds: 1700000123456 becomes 1700000123000. The file time
    // then differs from the recorded one but stays in the same second, which must still count as
    // unchanged.
    test::setModifiedMillis(projects / "assets/img_1-Hero-Idle.png",
                            assetById(first["project"], "img_1")["sourceModifiedAt"].get<std::int64_t>() / 1000 * 1000);
    const Json second = save(projects / "demo.zantu", first["project"]);
    EXPECT_EQ(test::readBytes(projects / "assets/snd_1-theme.ogg"), music) << "asset files are written again";
    for (const Json& asset : second["project"]["assets"]) {
        // The default covers assets without the key, such as the sprite-frame, which has no file
        // that could change.
        EXPECT_EQ(asset.value("sourceChanged", false), false) << asset["id"];
    }
}

TEST_F(ProjectFiles, SaveAddsTheExtensionAndNeedsAnAbsolutePath) {
    const Json saved = save(projects / "plain", test::makeProject());
    EXPECT_EQ(saved["path"], (projects / "plain.zantu").string());
    EXPECT_TRUE(fs::exists(projects / "plain.zantu"));
    // The path is refused before anything is written; a relative one would depend on the process's
    // working directory.
    EXPECT_EQ(error("save_project_file", {{"projectPath", "relative/demo.zantu"}, {"project", test::makeProject()}}),
              "The project path must be absolute");
    EXPECT_EQ(error("save_project_file", {{"projectPath", (projects / "x.zantu").string()}, {"project", 5}}),
              "The selected file is not a valid Zantu project");
    // The schema version and scenes are still valid, so this gets past the shape check and reaches
    // the separate message for assets.
    Json noAssets = test::makeProject();
    noAssets.erase("assets");
    EXPECT_EQ(error("save_project_file", {{"projectPath", (projects / "x.zantu").string()}, {"project", noAssets}}),
              "Project assets are missing");
}

TEST_F(ProjectFiles, ChangedAssetFileBlocksSavingUntilReimport) {
    const Json saved = save(projects / "demo.zantu", test::makeProject(sampleAssets()));
    const fs::path imageFile = projects / "assets/img_1-Hero-Idle.png";
    const std::int64_t savedTime = assetById(saved["project"], "img_1")["sourceModifiedAt"].get<std::int64_t>();

    // A rewrite within the same whole second is not noticed.
    test::setModifiedMillis(imageFile, savedTime / 1000 * 1000 + 999);
    EXPECT_EQ(assetById(open(projects / "demo.zantu")["project"], "img_1")["sourceChanged"], false);

    // The bytes go first because writing sets a new file time, which the next call replaces. Five
    // seconds later is certain to be a different whole second.
    test::writeBytes(imageFile, "edited outside");
    test::setModifiedMillis(imageFile, savedTime + 5000);
    const Json opened = open(projects / "demo.zantu");
    // Open reports the change and still hands out the new bytes; the flag is a notice, not an
    // error.
    EXPECT_EQ(assetById(opened["project"], "img_1")["sourceChanged"], true);
    EXPECT_EQ(inlineBytes(assetById(opened["project"], "img_1")), "edited outside");

    // A save that would overwrite the outside change with the bytes the editor held is refused.
    const std::string before = test::readBytes(projects / "demo.zantu");
    // The project from the first save still holds the old bytes and the old time, which differ
    // from the file in both respects.
    EXPECT_EQ(error("save_project_file", {{"projectPath", saved["path"]}, {"project", saved["project"]}}),
              "Asset source changed on disk: assets/img_1-Hero-Idle.png. Reimport external assets before saving.");
    EXPECT_EQ(test::readBytes(projects / "demo.zantu"), before) << "a refused save leaves the project file alone";
    EXPECT_EQ(test::readBytes(imageFile), "edited outside");
    // The content decides, not the time: a project holding exactly what is on disk adopts the change.
    ok("save_project_file", {{"projectPath", saved["path"]}, {"project", opened["project"]}});
    EXPECT_EQ(test::readBytes(imageFile), "edited outside");

    // No path is passed: the command uses the host's current project path and takes from the
    // argument only the project to refresh. The stale project carries the old time, so its image
    // is flagged.
    const Json reimported = ok("reimport_project_assets", {{"project", saved["project"]}});
    EXPECT_EQ(reimported["path"], saved["path"]);
    EXPECT_EQ(assetById(reimported["project"], "img_1")["sourceChanged"], true)
        << "the reimported time differs from the one the editor held";
    // This project was opened after the outside edit and already carries the later time, so the
    // same file counts as unchanged.
    const Json fresh = ok("reimport_project_assets", {{"project", opened["project"]}});
    EXPECT_EQ(assetById(fresh["project"], "img_1")["sourceChanged"], false);
    EXPECT_EQ(inlineBytes(assetById(fresh["project"], "img_1")), "edited outside");
    save(projects / "demo.zantu", fresh["project"]);
    EXPECT_EQ(test::readBytes(imageFile), "edited outside");
}

TEST_F(ProjectFiles, FailedSaveLeavesThePreviousProjectFileIntact) {
    const Json saved = save(projects / "demo.zantu", test::makeProject(sampleAssets()));
    const std::string before = test::readBytes(projects / "demo.zantu");
    Json broken = saved["project"];
    // The new name would show up in the project file if the save got that far before failing.
    broken["name"] = "Changed";
    // The bad asset comes after the four good ones, so its failure must stop the save even though
    // earlier assets are in order. The character "@" is not in the base64 alphabet.
    broken["assets"].push_back(
        {{"id", "bad"}, {"name", "bad.png"}, {"type", "image"}, {"src", "data:image/png;base64,@@@@"}});
    EXPECT_TRUE(error("save_project_file", {{"projectPath", saved["path"]}, {"project", broken}})
                    .starts_with("Invalid base64 data"));
    EXPECT_EQ(test::readBytes(projects / "demo.zantu"), before);
    EXPECT_EQ(open(projects / "demo.zantu")["project"]["name"], "Demo");

    // A save into a folder that cannot be written fails with the system's message; current path unchanged.
    fs::create_directories(projects / "locked");
    // Without the write bit no file can be created in the folder, though it can still be listed
    // and entered.
    fs::permissions(projects / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const bool canStillWrite = ::access((projects / "locked").c_str(), W_OK) == 0; // root ignores permissions
    if (!canStillWrite) {
        // The text comes from the system, so only its presence is checked.
        EXPECT_NE(error("save_project_file",
                        {{"projectPath", (projects / "locked/demo.zantu").string()}, {"project", test::makeProject()}}),
                  "");
        EXPECT_EQ(ok("current_project_path"), saved["path"]);
    }
    fs::permissions(projects / "locked", fs::perms::owner_all);
}

TEST_F(ProjectFiles, MissingAssetFilesAreMarkedNotFatal) {
    const Json saved = save(projects / "demo.zantu", test::makeProject(sampleAssets()));
    // One binary asset and one text asset go missing, because the two can be restored in different
    // ways below.
    fs::remove(projects / "assets/img_1-Hero-Idle.png");
    fs::remove(projects / "assets/scr_1-player.ts");
    const Json opened = open(projects / "demo.zantu");
    const Json& image = assetById(opened["project"], "img_1");
    EXPECT_EQ(image["missing"], true);
    EXPECT_EQ(image["src"], "");
    // A missing file is not reported as changed as well; the two flags stay apart.
    EXPECT_EQ(image["sourceChanged"], false);

    // Saving writes nothing for a missing file it has no content for...
    const Json again = save(projects / "demo.zantu", opened["project"]);
    EXPECT_FALSE(fs::exists(projects / "assets/img_1-Hero-Idle.png"));
    // The mark survives the round trip, so a project with lost assets does not look complete after
    // being saved.
    EXPECT_EQ(assetById(again["project"], "img_1")["missing"], true);
    EXPECT_FALSE(fs::exists(projects / "assets/scr_1-player.ts"));

    // ...but a text asset that still carries its text brings its file back.
    Json edited = again["project"];
    for (Json& asset : edited["assets"]) {
        if (asset["id"] == "scr_1") {
            // For a script the text in sourceText is what gets written, so src can stay as it is.
            // The changed flag set next does not block the save, as there is no file on disk to
            // overwrite.
            asset["sourceText"] = "// rewritten\n";
            asset["sourceChanged"] = true;
        }
    }
    const Json restored = save(projects / "demo.zantu", edited);
    EXPECT_EQ(test::readBytes(projects / "assets/scr_1-player.ts"), "// rewritten\n");
    // The project passed in still said missing was true, so save must work the flag out again
    // after writing the file.
    EXPECT_EQ(assetById(restored["project"], "scr_1")["missing"], false);
}

TEST_F(ProjectFiles, OpenRefusesWhatIsNotAProjectFile) {
    // The error field is searched for inside the reported text and need not be all of it.
    struct Case {
        const char* fileName;
        std::string content;
        std::string error;
    };
    // Each row breaks one thing. The content of demo.ZANTU is valid, so only the upper-case
    // extension can be the cause, and 1.0 in schema.zantu equals one but is not an integer. The
    // two path rows must fail on the path itself, before the file it names is read.
    const Case cases[] = {
        {"demo.ZANTU", test::makeProject().dump(), "Unsupported Zantu project file"},
        {"schema.zantu", R"({"schemaVersion": 1.0, "scenes": [], "assets": []})",
         "The selected file is not a valid Zantu project"},
        {"broken.zantu", "{\n  \"schemaVersion\": 1,\n  oops\n}", "line 3"},
        {"noassets.zantu", R"({"schemaVersion": 1, "scenes": []})", "Project assets are missing"},
        {"escape.zantu",
         R"({"schemaVersion": 1, "scenes": [], "assets": [{"id": "a", "type": "image", "sourcePath": "../shared/tiles.png"}]})",
         "Invalid project-relative asset path: ../shared/tiles.png"},
        {"absolute.zantu",
         R"({"schemaVersion": 1, "scenes": [], "assets": [{"id": "a", "type": "image", "sourcePath": "/etc/hostname"}]})",
         "Invalid project-relative asset path: /etc/hostname"},
        {"folder.zantu",
         R"({"schemaVersion": 1, "scenes": [], "assets": [{"id": "f", "type": "image", "sourcePath": "art"}]})",
         "Is a directory"},
        {"text.zantu",
         R"({"schemaVersion": 1, "scenes": [], "assets": [{"id": "s", "type": "script", "sourcePath": "bad.ts"}]})",
         "invalid UTF-8 sequence at byte index 3"},
    };
    // Three ASCII bytes come first, so the bad byte sits at index 3, the number expected for
    // text.zantu. This file and the art folder must exist before the loop, or those rows would
    // fail as missing files.
    test::writeBytes(projects / "bad.ts", "abc\xff");
    fs::create_directories(projects / "art");
    for (const Case& c : cases) {
        test::writeBytes(projects / c.fileName, c.content);
        const std::string text = error("open_project_file", {{"projectPath", (projects / c.fileName).string()}});
        EXPECT_NE(text.find(c.error), std::string::npos) << c.fileName << " gave " << text;
    }
    EXPECT_NE(error("open_project_file", {{"projectPath", (projects / "absent.zantu").string()}})
                  .find("No such file or directory"),
              std::string::npos);
    // No open has succeeded in this test yet, so the path must still be null; a path set before
    // validation would show here.
    EXPECT_TRUE(ok("current_project_path").is_null()) << "failed opens leave the current path alone";

    // The double extension .zantu.json is accepted as well.
    test::writeBytes(projects / "demo.zantu.json", test::makeProject().dump());
    EXPECT_EQ(open(projects / "demo.zantu.json")["project"]["name"], "Demo");
}

TEST_F(ProjectFiles, ExistingSourcePathsStayWhereTheyAre) {
    // The image sits outside assets/ from the start, and its project names it through sourcePath.
    test::writeBytes(projects / "art/tiles.png", binary);
    Json project = test::makeProject(Json::array(
        {{{"id", "t"}, {"name", "tiles"}, {"type", "image"}, {"sourcePath", "art/./tiles.png"}, {"src", ""}}}));
    test::writeBytes(projects / "demo.zantu", project.dump());
    const Json opened = open(projects / "demo.zantu");
    EXPECT_EQ(inlineBytes(assetById(opened["project"], "t")), binary);
    EXPECT_FALSE(assetById(opened["project"], "t").contains("mimeType")) << "no key is invented";
    // With no mimeType to go by, the data URL falls back to the general binary type, while the
    // asset itself stays without the key.
    EXPECT_TRUE(assetById(opened["project"], "t")["src"].get<std::string>().starts_with(
        "data:application/octet-stream;base64,"));
    save(projects / "demo.zantu", opened["project"]);
    EXPECT_EQ(test::readBytes(projects / "art/tiles.png"), binary);
    // An asset that already has a sourcePath is written back there, so the default folder is not
    // even created.
    EXPECT_FALSE(fs::exists(projects / "assets"));
}

TEST_F(ProjectFiles, SaveRefusesAssetPathsLeavingTheProject) {
    test::TempFolder outside;
    // The path escape/x.png contains no "..", so its text looks harmless; only following the link
    // shows that it leaves the project folder.
    fs::create_directory_symlink(outside.path(), projects / "escape");
    const Json project = test::makeProject(Json::array({{{"id", "x"},
                                                         {"type", "image"},
                                                         {"sourcePath", "escape/x.png"},
                                                         {"src", test::base64Url("image/png", "payload")}}}));
    EXPECT_EQ(error("save_project_file", {{"projectPath", (projects / "demo.zantu").string()}, {"project", project}}),
              "Invalid project-relative asset path: escape/x.png");
    // The refusal must come before the write, not after it.
    EXPECT_FALSE(fs::exists(outside / "x.png"));
}

TEST_F(ProjectFiles, LinksToFilesOutsideAreRefusedAndLinksInsideAreWrittenAtTheirTarget) {
    test::TempFolder outside;
    test::writeBytes(outside / "secret.png", "untouched");
    fs::create_directories(projects / "art");
    // One link leads to an existing file and the next to a name that does not exist yet. Writing
    // through the second would create a file outside, so testing only for existing targets would
    // miss it.
    fs::create_symlink(outside / "secret.png", projects / "art/out.png");
    fs::create_symlink(outside / "nowhere.png", projects / "art/dangling.png");
    test::writeBytes(projects / "art/real.png", "old");
    fs::create_symlink(projects / "art/real.png", projects / "art/alias.png");

    for (const char* relative : {"art/out.png", "art/dangling.png"}) {
        const Json project = test::makeProject(Json::array({{{"id", "x"},
                                                             {"type", "image"},
                                                             {"sourcePath", relative},
                                                             {"src", test::base64Url("image/png", "new")}}}));
        EXPECT_EQ(
            error("save_project_file", {{"projectPath", (projects / "demo.zantu").string()}, {"project", project}}),
            std::string("Invalid project-relative asset path: ") + relative);
    }
    EXPECT_EQ(test::readBytes(outside / "secret.png"), "untouched");
    EXPECT_FALSE(fs::exists(outside / "nowhere.png"));

    const Json project = test::makeProject(Json::array({{{"id", "y"},
                                                         {"type", "image"},
                                                         {"sourcePath", "art/alias.png"},
                                                         {"src", test::base64Url("image/png", "new")}}}));
    save(projects / "demo.zantu", project);
    // The bytes must arrive in the linked file. Renaming a finished file over alias.png would
    // replace the link and leave real.png with "old".
    EXPECT_EQ(test::readBytes(projects / "art/real.png"), "new");
    EXPECT_TRUE(fs::is_symlink(projects / "art/alias.png")) << "the link itself stays";
}

// A fresh host has no current project path, and the command has no path argument to use in its
// place.
TEST_F(ProjectFiles, ReimportNeedsASavedProject) {
    EXPECT_EQ(error("reimport_project_assets", {{"project", test::makeProject()}}),
              "Save the project file before reimporting external assets");
}

TEST_F(ProjectFiles, ConsumeOpenedProjectHandsItOutOnce) {
    test::writeBytes(projects / "cli.zantu", test::makeProject().dump());
    Json announced;
    // The listener fills a local variable by reference, and the event may arrive after
    // openFromPath has returned, hence the wait further down.
    host->events().listen(kMainWindowLabel, events::kProjectFileOpened,
                          [&](const Json& payload) { announced = payload; });
    // Opening this way keeps the project for one later consume call and also announces it as an
    // event.
    host->projectFiles().openFromPath(projects / "cli.zantu");
    const Json first = ok("consume_opened_project");
    EXPECT_EQ(first["path"], (projects / "cli.zantu").string());
    EXPECT_EQ(first["project"]["name"], "Demo");
    EXPECT_TRUE(ok("consume_opened_project").is_null());
    // Consuming clears only the waiting project; the path stays current.
    EXPECT_EQ(ok("current_project_path"), first["path"]);
    // ASSERT ends the test here if the event never comes, so the comparison below does not run on
    // a null value.
    ASSERT_TRUE(test::waitUntil([&] { return !announced.is_null(); }));
    EXPECT_EQ(announced, first);

    // Not a supported project path: nothing happens, and that is no error.
    host->projectFiles().openFromPath("relative.zantu");
    // The file name differs only in case from the one opened above, and the check is on the path,
    // so it is ignored just as the relative path is.
    host->projectFiles().openFromPath(projects / "cli.ZANTU");
    EXPECT_TRUE(ok("consume_opened_project").is_null());
}

} // namespace
} // namespace zantu::host
