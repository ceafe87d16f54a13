// The asset and animation commands are the engine's; these tests check what the store adds: recording
// under the command's key, console lines, the preview and controller state, and the target entity.

#include "shared/types/components/animator.h"
#include "storeTestSupport.h"

namespace zantu::editor::testing {
namespace {

using AssetCommandsTest = StoreTest;

TEST_F(AssetCommandsTest, FolderCommandsAreRecordedAndAnnounced) {
    const std::string folder = store->createAssetFolder("Art");
    EXPECT_TRUE(folder.starts_with("asset_folder_"));
    EXPECT_EQ(lastConsole().message, "Art created");
    EXPECT_EQ(lastConsole().source, "Assets");
    store->renameAssetFolder(folder, "Sprites");
    // A pause of 100 is still short enough for the second rename to join the first, as both are
    // recorded under the same key.
    wait(100);
    store->renameAssetFolder(folder, "Sprites2");
    store->undo(); // both renames are one step
    // The undo goes past "Sprites" back to "Art". Creating the folder was a separate step, so the
    // folder itself remains.
    EXPECT_EQ((*state().project->assetFolders)[0]->name, "Art");
}

TEST_F(AssetCommandsTest, AFailedImportAddsNothingAndSaysWhy) {
    const std::vector<AssetFile> files{{"notes.txt", "text/plain", "hello"}};
    EXPECT_TRUE(store->importAssets(files).empty());
    // A refused file leaves one error naming it, no ids and a project that is not marked as
    // changed.
    EXPECT_EQ(lastConsole().level, ConsoleLevel::Error);
    EXPECT_EQ(lastConsole().message, "notes.txt is not a supported asset type");
    EXPECT_FALSE(state().isDirty);

    // The empty MIME type shows that an import does not depend on that field being filled in.
    const std::vector<AssetFile> good{{"level.json", "", "{\"a\":1}"}};
    ASSERT_EQ(store->importAssets(good).size(), 1u);
    EXPECT_EQ(lastConsole().message, "1 asset imported");
    EXPECT_EQ(state().project->assets.size(), 1u);
}

TEST_F(AssetCommandsTest, PhysicsMaterialsAreCreatedAndMerged) {
    const std::string id = store->createPhysicsMaterial();
    // The patch changes just the fields it names. The name gains its ".physics" ending, and a
    // friction of 3 is brought down to 1.
    store->updatePhysicsMaterial(id, Json{{"name", "Ice"}, {"friction", 3}});
    // The reference points into the current project, so no store call may come between it and the
    // checks.
    const AssetData& asset = *state().project->assets.at(0);
    EXPECT_EQ(asset.name, "Ice.physics");
    EXPECT_EQ(asset.physicsMaterial->friction, 1);
}

using AnimationCommandsTest = StoreTest;

TEST_F(AnimationCommandsTest, ANewClipGoesToTheSelectedEntityAndOpensInThePreview) {
    // The clip command takes no entity, so the selection made here decides which one receives the
    // animator.
    store->selectEntity(child);
    const std::string clip = store->createAnimationClip();
    ASSERT_FALSE(clip.empty());
    // Looked up after the command, because the edit puts a new entity value in the scene.
    const auto* animator = entity(child).component<AnimatorComponent>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->clipIds, std::vector<std::string>{clip});
    EXPECT_EQ(state().animationPreview, (AnimationPreview{clip, 0, false}));
    EXPECT_EQ(lastConsole().message, "Animation Clip 1 created");
    EXPECT_EQ(lastConsole().source, "Animation");
}

TEST_F(AnimationCommandsTest, ControllerCommandsOpenTheControllerAndReturnIds) {
    // Here the target is passed in, so nothing needs to be selected.
    const std::optional<std::string> controller = store->createAnimatorController(other);
    ASSERT_TRUE(controller);
    EXPECT_EQ(state().activeAnimatorControllerId, controller);
    EXPECT_EQ(entity(other).component<AnimatorComponent>()->controllerId, *controller);
    // An unknown controller gives an empty result instead of an id, so callers must check before
    // using it.
    EXPECT_EQ(store->addAnimatorState("controller_missing", std::nullopt), std::nullopt);
    const std::optional<std::string> parameter = store->addAnimatorParameter(*controller);
    ASSERT_TRUE(parameter);
    store->updateAnimatorParameter(*controller, *parameter, Json{{"name", "speed"}});
    wait(100);
    store->updateAnimatorParameter(*controller, *parameter, Json{{"name", "speedy"}});
    // Both renames form one step, and adding the parameter is another. One undo therefore restores
    // "Parameter 1" and keeps the parameter.
    store->undo();
    EXPECT_EQ(state().project->animatorControllers[0]->parameters.size(), 1u);
    EXPECT_EQ(state().project->animatorControllers[0]->parameters[0].name, "Parameter 1");
}

} // namespace
} // namespace zantu::editor::testing
