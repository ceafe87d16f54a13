/*
 * Exercises the commands that edit a project's assets: importing files, slicing images into sprite
 * frames, editing frames and import settings, and managing physics materials. Each test builds a
 * small project from JSON, runs a command on it and inspects the returned project, console message
 * and history key. A command leaves the project it was given unchanged and returns a new one, so
 * later steps must continue from the returned project. When an edit does not apply, the very same
 * project pointer comes back, which the tests check by comparing pointers.
 */
#include "engine/assets/assetCommands.h"
#include "engine/assets/assetFolders.h"

#include "assetTestSupport.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

using assettest::fixtureBytes;
using assettest::fixtureFile;
using assettest::folderJson;
using assettest::frameAssetJson;
using assettest::imageAssetJson;
using assettest::projectWith;

// Collects the matching assets in project order, which the tests rely on when they index the
// result. The pointers refer to assets owned by the project and are valid only while something
// keeps those assets alive.
std::vector<const AssetData*> assetsOfType(const ProjectData& project, std::string_view type) {
    std::vector<const AssetData*> found;
    for (const AssetPtr& asset : project.assets) {
        if (asset->type == type) {
            found.push_back(asset.get());
        }
    }
    return found;
}

std::vector<std::string> namesOf(const std::vector<const AssetData*>& assets) {
    std::vector<std::string> names;
    for (const AssetData* asset : assets) {
        names.push_back(asset->name);
    }
    return names;
}

// --- Importing ---------------------------------------------------------------------------------------------

TEST(ImportAssets, AnAtlasAttachesItsFramesToTheExistingImageItNames) {
    // Only the atlas is imported; its image is already in the project. The frames must therefore
    // be linked by looking up the image name among the existing assets.
    const ProjectPtr project =
        projectWith({{"assetFolders", Json::array({folderJson("art", "Art")})},
                     {"assets", Json::array({imageAssetJson("asset_hero", "hero.png", 64, 32)})}});
    const AssetFile files[] = {fixtureFile("texturepacker-hash.json", "application/json")};
    const AssetImportResult result = importAssets(project, files, std::string("art"));

    // One JSON asset plus the four frames cut from it.
    ASSERT_EQ(result.assets.size(), 5u);
    EXPECT_EQ(result.assets[0]->type, AssetType::Json) << "the JSON asset stays";
    const auto frames = assetsOfType(*result.project, AssetType::SpriteFrame);
    // The frames are not sorted by the number in their names: hero_walk_10 stands before
    // hero_walk_2.
    EXPECT_EQ(namesOf(frames),
              (std::vector<std::string>{"7", "hero_walk_10.png", "hero_walk_2.png", "hero_trimmed.png"}));
    for (const AssetData* frame : frames) {
        EXPECT_EQ(frame->id.rfind("sprite_frame_", 0), 0u);
        EXPECT_EQ(frame->mimeType, "application/x-zantu-sprite-frame");
        // A frame holds no image data of its own, hence the empty src and zero size. It refers to
        // its image through sourceAssetId and to a part of it through rect, from which its width
        // and height are taken.
        EXPECT_EQ(frame->src, "");
        EXPECT_EQ(frame->size, 0);
        EXPECT_EQ(frame->folderId, std::optional<std::string>("art"));
        ASSERT_TRUE(frame->spriteFrame.has_value());
        EXPECT_EQ(frame->spriteFrame->sourceAssetId, "asset_hero");
        EXPECT_EQ(frame->width, frame->spriteFrame->rect.width);
        EXPECT_EQ(frame->height, frame->spriteFrame->rect.height);
    }
    const AssetData* hero = findAsset(*result.project, "asset_hero");
    // The image started without import settings, so attaching the frames has to create them as
    // well as switch the mode to "multiple".
    ASSERT_TRUE(hero->spriteImport.has_value());
    EXPECT_EQ(hero->spriteImport->spriteMode, "multiple");
    EXPECT_EQ(hero->spriteImport->filterMode, "nearest");
    ASSERT_TRUE(result.console.has_value());
    EXPECT_EQ(result.console->message, "5 assets imported");
    EXPECT_EQ(result.historyKey, "");
    EXPECT_FALSE(findAsset(*project, "asset_hero")->spriteImport.has_value()) << "the input stays as it was";
}

TEST(ImportAssets, AnAtlasWithoutItsImageStaysPlainJson) {
    // The only image has a different name from the one in the atlas. A named image that is not
    // found does not fall back to another image; that happens only when the atlas names none, as a
    // later test shows.
    const ProjectPtr project = projectWith({{"assets", Json::array({imageAssetJson("asset_x", "other.png", 8, 8)})}});
    const AssetFile files[] = {fixtureFile("texturepacker-hash.json", "application/json")};
    const AssetImportResult result = importAssets(project, files);
    ASSERT_EQ(result.assets.size(), 1u);
    EXPECT_TRUE(assetsOfType(*result.project, AssetType::SpriteFrame).empty());
    EXPECT_EQ(result.console->message, "1 asset imported");
}

TEST(ImportAssets, AnAtlasFindsItsImageAmongTheImportedFiles) {
    // The atlas comes before its image on purpose: the image can be found only if the lookup waits
    // until the later file has been read too.
    const AssetFile files[] = {fixtureFile("aseprite-array.json", "application/json"),
                               fixtureFile("hero.png", "image/png")};
    const AssetImportResult result = importAssets(projectWith(), files);
    // The result lists the imported files in the order given, followed by the frames made from
    // them.
    ASSERT_EQ(result.assets.size(), 4u);
    EXPECT_EQ(namesOf({result.assets[0].get(), result.assets[1].get(), result.assets[2].get(),
                       result.assets[3].get()}),
              (std::vector<std::string>{"aseprite-array.json", "hero.png", "hero 0.aseprite", "hero 1.aseprite"}));
    const AssetData& image = *result.assets[1];
    EXPECT_EQ(image.spriteImport->spriteMode, "multiple");
    EXPECT_EQ(result.assets[2]->spriteFrame->sourceAssetId, image.id);
}

TEST(ImportAssets, AnAtlasNamingNoImageTakesTheFirstImage) {
    const ProjectPtr project = projectWith({{"assets", Json::array({imageAssetJson("asset_a", "a.png", 8, 8),
                                                                    imageAssetJson("asset_b", "b.png", 8, 8)})}});
    // This atlas has frames but no image name, so the first image of the project, asset_a, is
    // taken. The file also reports no MIME type: its extension is enough to have it read as an
    // atlas, while the stored type falls back to application/octet-stream.
    const AssetFile files[] = {
        {"frames.json", "", R"({"frames": {"f": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}}}})"}};
    const AssetImportResult result = importAssets(project, files);
    ASSERT_EQ(result.assets.size(), 2u);
    EXPECT_EQ(result.assets[1]->spriteFrame->sourceAssetId, "asset_a");
    EXPECT_EQ(result.assets[0]->mimeType, "application/octet-stream");
}

TEST(ImportAssets, AFailureAddsNothingAndReportsTheFirstBadFile) {
    const ProjectPtr project = projectWith();
    // The good file comes first, so a command that added files one by one would already have
    // changed the project when the second one fails.
    const AssetFile files[] = {fixtureFile("hero.png", "image/png"),
                               {"broken.png", "image/png", fixtureBytes("truncated.png")}};
    const AssetImportResult result = importAssets(project, files);
    // This compares pointers: a failed import hands back the same project, not an equal copy.
    EXPECT_EQ(result.project, project);
    EXPECT_TRUE(result.assets.empty());
    ASSERT_TRUE(result.console.has_value());
    EXPECT_EQ(result.console->level, "error");
    EXPECT_EQ(result.console->message, "Unable to decode image");
    EXPECT_EQ(result.console->source, "Assets");
}

TEST(ImportAssets, ScriptsAreCompiledAndAMissingFolderMeansTheRoot) {
    // Counts the calls to the compiler. With one script and one photo it must end at 1, because
    // images do not go through it.
    int compiled = 0;
    // The compiler takes the asset by value and returns it completed; the returned asset is the
    // one that ends up in the result.
    const ScriptAssetCompiler compile = [&](AssetData asset) {
        ++compiled;
        asset.compiledSource = "exports.default = 1;";
        asset.diagnostics = std::vector<std::string>{};
        return asset;
    };
    const AssetFile files[] = {{"player.ts", "", "export default 1;"}, fixtureFile("photo.jpg", "image/jpeg")};
    const AssetImportResult result = importAssets(projectWith(), files, std::string("no_such_folder"), compile);
    EXPECT_EQ(compiled, 1);
    ASSERT_EQ(result.assets.size(), 2u);
    EXPECT_EQ(result.assets[0]->compiledSource, "exports.default = 1;");
    // The folder id passed in does not exist in the project. It is dropped and the import still
    // succeeds, so no asset points to a missing folder.
    EXPECT_FALSE(result.assets[0]->folderId.has_value());
    EXPECT_FALSE(result.assets[1]->folderId.has_value());
    EXPECT_EQ(result.console->message, "2 assets imported");
}

TEST(ImportAssets, ACompilerFailureFailsTheImport) {
    // The exception has an empty text, so the console has to show the general message instead of a
    // blank line. The return type is spelled out because a lambda that only throws would be
    // deduced to return void, which does not fit ScriptAssetCompiler.
    const ScriptAssetCompiler failing = [](AssetData) -> AssetData { throw std::runtime_error(""); };
    const AssetFile files[] = {{"player.ts", "", "x"}};
    const AssetImportResult result = importAssets(projectWith(), files, std::nullopt, failing);
    EXPECT_TRUE(result.assets.empty());
    EXPECT_EQ(result.console->message, "Asset import failed");
}

// --- Sprite sheets -----------------------------------------------------------------------------------------

// hero.png in Art with five frames in "Hero Frames"; a second image "tiles.png" at the root with no frames.
ProjectPtr sheetProject() {
    // The tiles image is added after the frames, so the last asset is not a frame until a slice
    // appends some. The root folder "tiles" already has the name that slicing tiles.png would
    // choose for its own folder.
    Json assets = Json::array({imageAssetJson("asset_hero", "hero.png", 64, 32, "art")});
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        assets.push_back(frameAssetJson("frame_" + n, "old_" + n, "asset_hero", "hero_frames"));
    }
    assets.push_back(imageAssetJson("asset_tiles", "tiles.png", 32, 32));
    return projectWith({{"assetFolders", Json::array({folderJson("art", "Art"),
                                                      folderJson("hero_frames", "Hero Frames", "art"),
                                                      folderJson("tiles_folder", "tiles")})},
                        {"assets", assets}});
}

// Makes rectangles whose x is 10 times their index, so a test can tell which input a frame came
// from. The sourceAssetId is a dummy that slicing must replace with the id of the sliced image.
std::vector<SpriteFrameData> manualFrames(int count) {
    std::vector<SpriteFrameData> frames(count);
    for (int i = 0; i < count; ++i) {
        frames[i].rect.x = i * 10;
        frames[i].rect.width = 10;
        frames[i].rect.height = 12;
        frames[i].sourceAssetId = "ignored";
    }
    return frames;
}

TEST(SliceSpriteAsset, ReslicingKeepsTheIdsAndNamesOfTheFirstFrames) {
    const ProjectPtr project = sheetProject();
    // Five existing frames meet three new rectangles. They are matched by position: the first
    // three keep id, name and folder and take the new rectangles, and frame_3 and frame_4
    // disappear. Keeping the ids means that whatever refers to a frame by id still finds it after
    // a new slice.
    const AssetEdit edit = sliceSpriteAsset(project, "asset_hero", manualFrames(3));
    const auto frames = assetsOfType(*edit.project, AssetType::SpriteFrame);
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i]->id, "frame_" + std::to_string(i));
        EXPECT_EQ(frames[i]->name, "old_" + std::to_string(i));
        EXPECT_EQ(frames[i]->folderId, std::optional<std::string>("hero_frames"));
        EXPECT_EQ(frames[i]->spriteFrame->rect.x, i * 10);
        EXPECT_EQ(frames[i]->spriteFrame->sourceAssetId, "asset_hero");
        EXPECT_EQ(frames[i]->width, 10);
        EXPECT_EQ(frames[i]->height, 12);
    }
    EXPECT_EQ(edit.project->assets.back()->id, "frame_2") << "the frames are appended at the end";
    EXPECT_EQ(findAsset(*edit.project, "asset_hero")->spriteImport->spriteMode, "multiple");
    EXPECT_EQ(edit.console->message, "3 sprite frames created");
    EXPECT_EQ(edit.console->source, "Sprites");
    EXPECT_EQ(edit.historyKey, "asset:slice:asset_hero");
    // The input project still has all five frames.
    EXPECT_EQ(assetsOfType(*project, AssetType::SpriteFrame).size(), 5u);
}

TEST(SliceSpriteAsset, NewFramesOfAnImageWithoutFramesGetAFolderNamedAfterIt) {
    const AssetEdit edit = sliceSpriteAsset(sheetProject(), "asset_tiles", manualFrames(2));
    const auto frames = assetsOfType(*edit.project, AssetType::SpriteFrame);
    // The five hero frames stay, and the two new ones follow at indexes 5 and 6.
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames[5]->name, "tiles_0");
    EXPECT_EQ(frames[6]->name, "tiles_1");
    EXPECT_EQ(frames[5]->id.rfind("sprite_frame_", 0), 0u);
    ASSERT_TRUE(frames[5]->folderId.has_value());
    const AssetFolder* folder = findAssetFolder(*edit.project->assetFolders, *frames[5]->folderId);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->name, "tiles 2") << "unique among the image's sibling folders";
    EXPECT_FALSE(folder->parentId.has_value());
    EXPECT_EQ(frames[6]->folderId, frames[5]->folderId);

    // With a single frame the folder count stays at the three of the fixture, and the frame lies
    // at the root, where its image is.
    const AssetEdit single = sliceSpriteAsset(sheetProject(), "asset_tiles", manualFrames(1));
    EXPECT_EQ(single.project->assetFolders->size(), 3u) << "one frame makes no folder";
    EXPECT_FALSE(single.project->assets.back()->folderId.has_value());
    EXPECT_EQ(single.console->message, "1 sprite frame created");
}

TEST(SliceSpriteAsset, OnlyImagesAreSliced) {
    const ProjectPtr project = sheetProject();
    // One id belongs to a sprite frame and the other to nothing; both leave the project as it was.
    EXPECT_EQ(sliceSpriteAsset(project, "frame_0", manualFrames(2)).project, project);
    EXPECT_EQ(sliceSpriteAsset(project, "missing", manualFrames(2)).project, project);
}

TEST(SpriteFrames, UpdatingAFrameMovesItsSizeWithItsRectangle) {
    const ProjectPtr project = sheetProject();
    // The update mixes usable and unusable fields. The id is ignored, and so is the width "wide",
    // since the size follows the rectangle: width 20, and height 0 raised to 1. The pivot is
    // limited to 1, so y changes from 1.5 to 1.
    const Json partial = {{"id", "hijacked"},
                          {"name", "hero_idle"},
                          {"width", "wide"},
                          {"spriteFrame",
                           {{"sourceAssetId", "asset_hero"},
                            {"rect", {{"x", 4}, {"y", 2}, {"width", 20}, {"height", 0}}},
                            {"pivot", {{"x", 0.5}, {"y", 1.5}}}}}};
    const AssetEdit edit = updateSpriteFrame(project, "frame_1", partial);
    const AssetData* frame = findAsset(*edit.project, "frame_1");
    ASSERT_NE(frame, nullptr) << "the id never changes";
    EXPECT_EQ(frame->name, "hero_idle");
    EXPECT_EQ(frame->spriteFrame->rect.x, 4);
    EXPECT_EQ(frame->width, 20);
    EXPECT_EQ(frame->height, 1) << "a rectangle is at least one pixel high";
    EXPECT_EQ(frame->spriteFrame->pivot, (Vector2{0.5, 1}));
    EXPECT_EQ(edit.historyKey, "asset:sprite-frame:frame_1");
    EXPECT_EQ(updateSpriteFrame(project, "asset_hero", partial).project, project) << "images are not frames";
}

TEST(SpriteFrames, DuplicatingAFrame) {
    const ProjectPtr project = sheetProject();
    const AssetEdit edit = duplicateSpriteFrame(project, "frame_2");
    // The id of the copy is returned with the edit, as the caller has no other way to know a
    // generated id. It is empty when nothing was copied, as for the image at the end of this test.
    ASSERT_TRUE(edit.id.has_value());
    EXPECT_EQ(edit.id->rfind("sprite_frame_", 0), 0u);
    const AssetData* copy = findAsset(*edit.project, *edit.id);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "old_2 Copy");
    EXPECT_EQ(copy->spriteFrame->sourceAssetId, "asset_hero");
    EXPECT_EQ(copy->folderId, std::optional<std::string>("hero_frames"));
    EXPECT_EQ(edit.project->assets.back()->id, *edit.id);
    EXPECT_FALSE(duplicateSpriteFrame(project, "asset_hero").id.has_value());
}

TEST(SpriteFrames, ImportSettingsAreCopiedIntoRange) {
    const ProjectPtr project = sheetProject();
    SpriteImportSettings settings;
    settings.spriteMode = "multiple";
    // A negative scale is raised to 1, while the valid fields beside it are taken over as they
    // are.
    settings.pixelsPerUnit = -4;
    settings.slice.mode = "cell-count";
    const AssetEdit edit = updateSpriteImport(project, "asset_hero", settings);
    const AssetData* hero = findAsset(*edit.project, "asset_hero");
    EXPECT_EQ(hero->spriteImport->spriteMode, "multiple");
    EXPECT_EQ(hero->spriteImport->slice.mode, "cell-count");
    EXPECT_EQ(hero->spriteImport->pixelsPerUnit, 1);
    EXPECT_EQ(edit.historyKey, "asset:sprite-import:asset_hero");
    EXPECT_EQ(updateSpriteImport(project, "frame_0", settings).project, project);
}

// --- Physics materials -------------------------------------------------------------------------------------

TEST(PhysicsMaterials, CreatingNumbersTheNewMaterials) {
    const AssetEdit first = createPhysicsMaterial(projectWith());
    // The second call must start from the project returned by the first, because the number 2
    // comes from the name already in use there.
    const AssetEdit second = createPhysicsMaterial(first.project);
    const AssetData* asset = findAsset(*second.project, *second.id);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(second.id->rfind("physics_material_", 0), 0u);
    EXPECT_EQ(asset->name, "New Material 2.physics");
    EXPECT_EQ(asset->type, "physics-material");
    EXPECT_EQ(asset->mimeType, "application/x-zantu-physics-material");
    EXPECT_EQ(asset->src, "");
    EXPECT_EQ(asset->size, 0);
    ASSERT_TRUE(asset->physicsMaterial.has_value());
    // The material record repeats the id of its asset. The names differ only by the ".physics"
    // suffix, which the asset has and the record lacks.
    EXPECT_EQ(asset->physicsMaterial->id, asset->id);
    EXPECT_EQ(asset->physicsMaterial->name, "New Material 2");
    EXPECT_EQ(asset->physicsMaterial->friction, 0.5);
    EXPECT_EQ(asset->physicsMaterial->bounciness, 0);
    EXPECT_EQ(asset->physicsMaterial->density, 1);
    EXPECT_EQ(second.historyKey, "asset:create:" + *second.id);
}

TEST(PhysicsMaterials, UpdatesAreClampedAndRenameTheAsset) {
    const AssetEdit created = createPhysicsMaterial(projectWith());
    const std::string id = *created.id;
    // Each number lies outside its range and moves to the nearest bound: friction -1 to 0,
    // bounciness 3 to 1, density 0 to kMinPhysicsMaterialDensity. The id in the update is ignored,
    // and the new name is passed on to the asset with its suffix.
    const AssetEdit edit = updatePhysicsMaterial(
        created.project, id, {{"name", "Ice"}, {"friction", -1}, {"bounciness", 3}, {"density", 0}, {"id", "x"}});
    const AssetData* asset = findAsset(*edit.project, id);
    EXPECT_EQ(asset->name, "Ice.physics");
    EXPECT_EQ(asset->physicsMaterial->id, id);
    EXPECT_EQ(asset->physicsMaterial->friction, 0);
    EXPECT_EQ(asset->physicsMaterial->bounciness, 1);
    EXPECT_EQ(asset->physicsMaterial->density, kMinPhysicsMaterialDensity);
    EXPECT_EQ(edit.historyKey, "asset:material:" + id);

    // This continues from the edited project, so the friction of 0 is the clamped value from the
    // step before, not the default of 0.5. A name of only spaces becomes "Material".
    const AssetEdit blank = updatePhysicsMaterial(edit.project, id, {{"name", "  "}, {"friction", "slippery"}});
    EXPECT_EQ(findAsset(*blank.project, id)->name, "Material.physics");
    EXPECT_EQ(findAsset(*blank.project, id)->physicsMaterial->friction, 0) << "a value of the wrong type is ignored";
}

TEST(PhysicsMaterials, AMaterialAssetWithoutItsRecordGetsOne) {
    // The asset has the material type but no physicsMaterial record. The update creates one: its
    // name is the asset name without the suffix, matched in any case, and fields not given take
    // the defaults, such as friction 0.5. The asset name is then rebuilt with the suffix in lower
    // case.
    const Json material = {{"id", "asset_mat"},
                           {"name", "Rubber.PHYSICS"},
                           {"type", "physics-material"},
                           {"mimeType", "application/x-zantu-physics-material"},
                           {"src", ""},
                           {"size", 0}};
    const ProjectPtr project = projectWith({{"assets", Json::array({material})}});
    const AssetEdit edit = updatePhysicsMaterial(project, "asset_mat", {{"bounciness", 0.8}});
    const AssetData* asset = findAsset(*edit.project, "asset_mat");
    EXPECT_EQ(asset->physicsMaterial->name, "Rubber");
    EXPECT_EQ(asset->physicsMaterial->bounciness, 0.8);
    EXPECT_EQ(asset->physicsMaterial->friction, 0.5);
    EXPECT_EQ(asset->name, "Rubber.physics");
    EXPECT_EQ(updatePhysicsMaterial(edit.project, "missing", {{"density", 2}}).project, edit.project);
}

} // namespace
} // namespace zantu
