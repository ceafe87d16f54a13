/*
 * Checks the folder tree that sorts a project's assets, first through functions on a list of
 * folders and then through commands on a whole project. Folders are stored flat and linked by
 * parentId, with no parent meaning the root, so walks along the links must also end in damaged
 * data that loops. The commands return an AssetEdit with the resulting project, which tests pass
 * to the next command when steps build on each other. A refused edit gives back the same project
 * pointer.
 */
#include "engine/assets/assetCommands.h"
#include "engine/assets/assetFolders.h"

#include "assetTestSupport.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

using assettest::folderJson;
using assettest::imageAssetJson;
using assettest::projectWith;

// A project without a folder list is read as one with an empty list. Several tests go on using the
// returned list after the temporary project it came from is gone.
std::vector<AssetFolderPtr> folders(const ProjectData& project) {
    return project.assetFolders.value_or(std::vector<AssetFolderPtr>{});
}

const AssetFolder& folder(const ProjectData& project, const std::string& id) {
    // The list is a temporary used for the lookup, while the record found belongs to the project.
    // The project must therefore outlive the returned reference.
    const AssetFolder* found = findAssetFolder(folders(project), id);
    if (found == nullptr) {
        throw std::runtime_error("no folder " + id);
    }
    return *found;
}

// art ─ characters ─ heroes
//     └ tiles
// audio
// (and two damaged folders, a and b, naming each other as parents)
ProjectPtr folderProject() {
    return projectWith({{"assetFolders", Json::array({folderJson("art", "Art"),
                                                      folderJson("characters", "Characters", "art"),
                                                      folderJson("heroes", "Heroes", "characters"),
                                                      folderJson("tiles", "Tiles", "art"),
                                                      folderJson("audio", "Audio"),
                                                      folderJson("a", "A", "b"),
                                                      folderJson("b", "B", "a")})},
                        {"assets", Json::array({imageAssetJson("asset_hero", "hero.png", 8, 8, "characters"),
                                                imageAssetJson("asset_sky", "sky.png", 8, 8, "art"),
                                                imageAssetJson("asset_logo", "logo.png", 8, 8)})}});
}

TEST(AssetFolderTree, DescendantsAtAnyDepth) {
    const ProjectPtr project = folderProject();
    EXPECT_EQ(assetFolderDescendants(folders(*project), "art"),
              (std::vector<std::string>{"characters", "heroes", "tiles"}));
    EXPECT_TRUE(assetFolderDescendants(folders(*project), "heroes").empty());
    // b is a child of a, and a is in turn a child of b. The walk has to stop on meeting a again,
    // and a is not reported as its own descendant.
    EXPECT_EQ(assetFolderDescendants(folders(*project), "a"), (std::vector<std::string>{"b"})) << "loops end";
}

TEST(AssetFolderTree, AFolderCannotMoveIntoItsOwnSubtree) {
    const auto list = folders(*folderProject());
    // The third argument is the new parent. A folder placed in itself or in its own subtree would
    // form a loop cut off from the root, so both are refused.
    EXPECT_FALSE(canMoveAssetFolder(list, "art", std::string("art")));
    EXPECT_FALSE(canMoveAssetFolder(list, "art", std::string("heroes")));
    EXPECT_TRUE(canMoveAssetFolder(list, "heroes", std::string("art")));
    EXPECT_TRUE(canMoveAssetFolder(list, "tiles", std::string("audio")));
    EXPECT_TRUE(canMoveAssetFolder(list, "art", std::nullopt));
}

TEST(AssetFolderTree, BreadcrumbsRunFromTheRoot) {
    const auto list = folders(*folderProject());
    std::vector<std::string> names;
    for (const AssetFolder* crumb : assetFolderBreadcrumbs(list, "heroes")) {
        names.push_back(crumb->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Art", "Characters", "Heroes"}));
    EXPECT_TRUE(assetFolderBreadcrumbs(list, "missing").empty());
    // From a the walk goes to b, whose parent is a again, so it ends with two entries.
    EXPECT_EQ(assetFolderBreadcrumbs(list, "a").size(), 2u) << "a loop stops the walk";
}

TEST(AssetFolderNames, NamesAreUniqueAmongSiblingsIgnoringCase) {
    const auto list = folders(*folderProject());
    const std::optional<std::string> art = "art";
    // A parent of nullopt means the root. except is the id of a folder whose own name is ignored,
    // as a rename needs.
    struct Case {
        std::optional<std::string> parent;
        std::string desired;
        std::optional<std::string_view> except;
        std::string expected;
    };
    // A clash keeps the wanted spelling and gains a number: art meets Art at the root and becomes
    // art 2. Outer blanks are trimmed, and a blank name becomes New Folder. In the last row the
    // excepted folder is characters, so tiles still counts and the result is Tiles 2.
    const Case cases[] = {
        {std::nullopt, "art", std::nullopt, "art 2"},
        {std::nullopt, "  Music  ", std::nullopt, "Music"},
        {std::nullopt, " \t ", std::nullopt, "New Folder"},
        {art, "TILES", std::nullopt, "TILES 2"},
        {art, "Art", std::nullopt, "Art"},                 // another parent's name does not count
        {art, "Tiles", std::string_view("tiles"), "Tiles"}, // renaming to its own name keeps it
        {art, "Tiles", std::string_view("characters"), "Tiles 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uniqueAssetFolderName(list, c.parent, c.desired, c.except), c.expected) << c.desired;
    }
}

TEST(AssetFolderNames, CaseIsIgnoredBeyondAscii) {
    // Folding only A to Z would miss these pairs, since they differ in accented, Greek or Cyrillic
    // letters. An accent still makes a different name, as a and á show below.
    EXPECT_TRUE(sameFolderName("Ärger", "äRGER"));
    EXPECT_TRUE(sameFolderName("ŁÓDŹ", "łódź"));
    EXPECT_TRUE(sameFolderName("ΣΠΡΑΙΤ", "σπραιτ"));
    EXPECT_TRUE(sameFolderName("Спрайты", "спрайты"));
    EXPECT_FALSE(sameFolderName("Art", "Arts"));
    EXPECT_FALSE(sameFolderName("a", "á"));
    // The plain space after \xA0 also ends the hex escape; without it the A of Art would be read
    // as another hex digit.
    EXPECT_EQ(trimText("\xC2\xA0 Art\xE3\x80\x80"), "Art") << "no-break and ideographic spaces trim too";
}

TEST(AssetFolderCommands, CreatingTwoFoldersNamedArtAndArt) {
    const ProjectPtr empty = projectWith();
    const AssetEdit first = createAssetFolder(empty, "Art");
    const AssetEdit second = createAssetFolder(first.project, "art");
    ASSERT_TRUE(first.id && second.id);
    EXPECT_EQ(folder(*second.project, *first.id).name, "Art");
    EXPECT_EQ(folder(*second.project, *second.id).name, "art 2");
    // The id is generated, so only its prefix is checked; rfind from position 0 tests whether the
    // text starts with it.
    EXPECT_EQ(second.id->rfind("asset_folder_", 0), 0u);
    EXPECT_EQ(second.historyKey, "asset-folder:create:" + *second.id);
    ASSERT_TRUE(second.console.has_value());
    EXPECT_EQ(second.console->message, "art 2 created");
    EXPECT_EQ(second.console->level, "info");
    EXPECT_EQ(second.console->source, "Assets");
    EXPECT_FALSE(empty->assetFolders.has_value()) << "the input project is never changed";
}

TEST(AssetFolderCommands, AMissingParentMeansTheRoot) {
    // An unknown parent does not stop a creation, whereas a move to an unknown folder changes
    // nothing.
    const AssetEdit edit = createAssetFolder(folderProject(), "New Folder", std::string("nowhere"));
    EXPECT_FALSE(folder(*edit.project, *edit.id).parentId.has_value());
    const AssetEdit nested = createAssetFolder(folderProject(), "", std::string("art"));
    EXPECT_EQ(folder(*nested.project, *nested.id).parentId, std::optional<std::string>("art"));
    EXPECT_EQ(folder(*nested.project, *nested.id).name, "New Folder");
}

TEST(AssetFolderCommands, Renaming) {
    const ProjectPtr project = folderProject();
    const AssetEdit same = renameAssetFolder(project, "tiles", "Tiles");
    EXPECT_EQ(same.project, project) << "renaming a folder to its own name changes nothing";
    // The history key is filled in even though the project comes back unchanged.
    EXPECT_EQ(same.historyKey, "asset-folder:rename:tiles");
    const AssetEdit clash = renameAssetFolder(project, "tiles", "characters");
    EXPECT_EQ(folder(*clash.project, "tiles").name, "characters 2");
    EXPECT_EQ(folder(*project, "tiles").name, "Tiles");
    EXPECT_EQ(renameAssetFolder(project, "missing", "X").project, project);
}

TEST(AssetFolderCommands, MovingRefusesLoopsAndMissingFolders) {
    const ProjectPtr project = folderProject();
    // Three refusals: a target inside the moved folder, an unknown target and an unknown folder to
    // move.
    EXPECT_EQ(moveAssetFolder(project, "art", std::string("heroes")).project, project);
    EXPECT_EQ(moveAssetFolder(project, "art", std::string("missing")).project, project);
    EXPECT_EQ(moveAssetFolder(project, "missing", std::nullopt).project, project);

    const AssetEdit moved = moveAssetFolder(project, "heroes", std::nullopt);
    EXPECT_FALSE(folder(*moved.project, "heroes").parentId.has_value());
    EXPECT_EQ(moved.historyKey, "asset-folder:move:heroes");
    // Names are not made unique by a move.
    const AssetEdit first = createAssetFolder(project, "Tiles");
    // art already holds a folder named Tiles, so two siblings now share that name. Code that looks
    // folders up must go by id.
    const AssetEdit second = moveAssetFolder(first.project, *first.id, std::string("art"));
    EXPECT_EQ(folder(*second.project, *first.id).name, "Tiles");
}

TEST(AssetFolderCommands, DeletingAFolderMovesItsContentsUp) {
    const ProjectPtr project = folderProject();
    const AssetEdit edit = deleteAssetFolder(project, "characters");
    EXPECT_EQ(findAssetFolder(folders(*edit.project), "characters"), nullptr);
    // Contents go to the parent of the deleted folder, so heroes and asset_hero both pass from
    // characters to art. Deleting art afterwards puts them at the root.
    EXPECT_EQ(folder(*edit.project, "heroes").parentId, std::optional<std::string>("art"));
    EXPECT_EQ(findAsset(*edit.project, "asset_hero")->folderId, std::optional<std::string>("art"));
    EXPECT_EQ(edit.project->assets.size(), 3u) << "no asset is deleted";
    ASSERT_TRUE(edit.console.has_value());
    EXPECT_EQ(edit.console->message, "Characters removed; its contents were moved up");
    EXPECT_EQ(edit.historyKey, "asset-folder:delete:characters");

    const AssetEdit top = deleteAssetFolder(edit.project, "art");
    EXPECT_FALSE(findAsset(*top.project, "asset_hero")->folderId.has_value());
    EXPECT_FALSE(folder(*top.project, "heroes").parentId.has_value());
    EXPECT_EQ(findAsset(*project, "asset_hero")->folderId, std::optional<std::string>("characters"));
}

TEST(AssetFolderCommands, MovingAssetsIntoFolders) {
    const ProjectPtr project = folderProject();
    // asset_missing matches no record and is skipped, but the history key still lists it.
    const std::vector<std::string> ids = {"asset_logo", "asset_sky", "asset_missing"};
    const AssetEdit edit = moveAssetsToFolder(project, ids, std::string("audio"));
    EXPECT_EQ(findAsset(*edit.project, "asset_logo")->folderId, std::optional<std::string>("audio"));
    EXPECT_EQ(findAsset(*edit.project, "asset_sky")->folderId, std::optional<std::string>("audio"));
    EXPECT_EQ(findAsset(*edit.project, "asset_hero")->folderId, std::optional<std::string>("characters"));
    EXPECT_EQ(edit.historyKey, "asset:move:asset_logo:asset_sky:asset_missing");
    EXPECT_EQ(edit.project->assets[0], project->assets[0]) << "untouched records stay shared";
    // The record had to be copied to change its folder. Its src can hold a whole encoded file, so
    // that content must be shared, not duplicated.
    EXPECT_TRUE(findAsset(*edit.project, "asset_sky")->src.sharesWith(findAsset(*project, "asset_sky")->src))
        << "a changed record shares its content with the old one";

    const AssetEdit toRoot = moveAssetsToFolder(edit.project, ids, std::nullopt);
    EXPECT_FALSE(findAsset(*toRoot.project, "asset_logo")->folderId.has_value());
    // An unknown folder and an empty id list both leave the project as it was.
    EXPECT_EQ(moveAssetsToFolder(project, ids, std::string("missing")).project, project);
    EXPECT_EQ(moveAssetsToFolder(project, {}, std::string("audio")).project, project);
}

} // namespace
} // namespace zantu
