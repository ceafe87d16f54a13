/*
 * Checks the commands that create animation clips: an empty property clip, a sprite clip from
 * listed assets, and clips from numbered frame names. A test builds a fixture project, runs a
 * command on it and looks up the new clip in the returned project by the id the command reports.
 * Ids are generated, so only their prefixes can be compared and the rest of the checks go through
 * the lookup helpers. The project passed in must stay as it was, since the result holds a new
 * project that shares the untouched parts with it.
 */
#include "engine/animation/animationCommands.h"

#include "animationFixture.h"
#include "engine/animation/spriteAnimation.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

using namespace animation_test;

TEST(CreateAnimationClip, AddsALoopingPropertyClipAndOpensIt) {
    const ProjectPtr before = fixtureProject();
    // The snapshot has to be taken before the command runs; a change made in place through the
    // shared pointer would otherwise show up on both sides of the comparison.
    const Json original = snapshot(before);
    const AnimationCommandResult result = createAnimationClip(before, std::string("hero"));

    EXPECT_EQ(snapshot(before), original);
    ASSERT_TRUE(result.id);
    EXPECT_TRUE(result.id->starts_with("animation_"));
    const AnimationClip* clip = clipOf(result.project, *result.id);
    ASSERT_NE(clip, nullptr);
    // The fixture already holds two animations, so the new clip is number 2 + 1 = 3.
    EXPECT_EQ(clip->name, "Clip 3");
    EXPECT_EQ(clip->duration, 1);
    EXPECT_TRUE(clip->loop);
    EXPECT_EQ(clip->speed, 1);
    EXPECT_TRUE(clip->tracks.empty());
    // With neither a type nor a playback mode stored, the clip plays by its loop flag alone, so
    // there is no second field to keep in step with it.
    EXPECT_FALSE(clip->type);
    EXPECT_FALSE(clip->playback);
    // A companion asset belongs to sprite clips; a property clip gets none.
    EXPECT_EQ(companionOf(result.project, *result.id), nullptr);
    EXPECT_EQ(result.previewClipId, result.id);
    EXPECT_EQ(result.historyKey, "");
    ASSERT_EQ(result.console.size(), 1u);
    EXPECT_EQ(result.console[0].level, "info");
    EXPECT_EQ(result.console[0].message, "Animation Clip 3 created");
    EXPECT_EQ(result.console[0].source, "Animation");
    // Assets and the other scene are shared, not copied.
    EXPECT_EQ(result.project->assets[0], before->assets[0]);
    EXPECT_EQ(result.project->scenes[1], before->scenes[1]);
}

TEST(CreateAnimationClip, AttachesToTheTargetEntityOfTheActiveScene) {
    struct Case {
        std::optional<std::string> target;
        const char* entity;
        std::vector<std::string> clipIdsBefore; // "new" stands for the created clip
        std::vector<std::string> clipIdsAfter;
        std::optional<std::string> defaultAfter;
    };
    const std::vector<Case> cases = {
        // No Animator: a default one with the clip as its only and default clip.
        {"hero", "hero", {}, {"new"}, "new"},
        // An Animator with a default clip keeps it and lists the new clip after its others.
        {"animated",
         "animated",
         {"animation_idle", "animation_blink"},
         {"animation_idle", "animation_blink", "new"},
         "animation_idle"},
        // An Animator without a default clip takes the new one.
        {"bare", "bare", {"animation_gone"}, {"animation_gone", "new"}, "new"},
        // A target that is missing, or not in the active scene, gets nothing.
        {"nobody", "hero", {}, {}, std::nullopt},
        {"elsewhere", "hero", {}, {}, std::nullopt},
        {std::nullopt, "hero", {}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const ProjectPtr before = fixtureProject();
        const AnimationCommandResult result = createAnimationClip(before, c.target);
        std::vector<std::string> expected;
        for (const auto& id : c.clipIdsAfter) {
            // The generated id is known only after the command has run, so the placeholder is
            // swapped for it here. For the row "bare" the expected list becomes animation_gone
            // followed by the new id.
            expected.push_back(id == "new" ? *result.id : id);
        }
        const AnimatorComponent* animator = animatorOf(result.project, "scene_main", c.entity);
        // Two empty lists mark a row whose target must be ignored, and hero must then still have
        // no Animator. The first row also starts empty, but it expects the new clip afterwards, so
        // it goes on to the checks below.
        if (expected.empty() && c.clipIdsBefore.empty()) {
            EXPECT_EQ(animator, nullptr) << c.entity;
            continue;
        }
        ASSERT_NE(animator, nullptr) << c.entity;
        EXPECT_EQ(animator->clipIds, expected) << c.entity;
        // An empty optional never equals "new", so a row without an expected default passes
        // through this choice unchanged.
        const std::optional<std::string> expectedDefault = c.defaultAfter == "new" ? result.id : c.defaultAfter;
        EXPECT_EQ(static_cast<const std::optional<std::string>&>(animator->defaultClipId), expectedDefault);
    }
    // Other Animator fields survive the attachment.
    const AnimationCommandResult result = createAnimationClip(fixtureProject(), std::string("animated"));
    const AnimatorComponent* animator = animatorOf(result.project, "scene_main", "animated");
    EXPECT_FALSE(animator->autoplay);
    EXPECT_EQ(animator->speed, 2);
    EXPECT_EQ(animatorOf(result.project, "scene_other", "elsewhere"), nullptr);
}

TEST(CreateSpriteAnimationClip, MakesAFrameSequenceWithItsCompanionAsset) {
    const ProjectPtr before = fixtureProject();
    // Of the five ids, asset_song_1 and ghost are not usable as frames and are dropped. The
    // repeated asset_walk_1 is kept both times, so three frames remain in the order given.
    const AnimationCommandResult result = createSpriteAnimationClip(
        before, {"asset_walk_1", "asset_song_1", "asset_sheet", "ghost", "asset_walk_1"}, std::string("hero"));
    ASSERT_TRUE(result.id);
    const AnimationClip* clip = clipOf(result.project, *result.id);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(frameAssets(*clip), (std::vector<std::string>{"asset_walk_1", "asset_sheet", "asset_walk_1"}));
    EXPECT_EQ(clip->name, "player_walk");
    EXPECT_EQ(clip->type, std::optional<std::string>("sprite"));
    EXPECT_EQ(clip->fps, std::optional<double>(12));
    EXPECT_EQ(clip->playback, std::optional<std::string>("loop"));
    EXPECT_TRUE(clip->loop);
    // Three frames at 12 frames per second last 3 / 12 = 0.25 seconds.
    EXPECT_DOUBLE_EQ(clip->duration, 0.25);
    EXPECT_TRUE(clip->events && clip->events->empty());
    EXPECT_TRUE((*clip->frames)[0].id.starts_with("animation_frame_"));
    // A frame without its own duration follows the clip's rate, so a later change of fps reaches
    // it.
    EXPECT_FALSE((*clip->frames)[0].duration);

    const AssetData* asset = companionOf(result.project, *result.id);
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(asset->id.starts_with("asset_"));
    EXPECT_EQ(asset->name, "player_walk.anim");
    EXPECT_EQ(asset->type, "animation");
    EXPECT_EQ(asset->mimeType, "application/x-zantu-animation");
    EXPECT_EQ(asset->folderId, std::optional<std::string>("folder_art"));
    EXPECT_EQ(asset->src, "");
    EXPECT_EQ(asset->size, 0);

    EXPECT_EQ(result.historyKey, "animation:create:" + *result.id);
    EXPECT_EQ(result.previewClipId, result.id);
    ASSERT_EQ(result.console.size(), 1u);
    // The count is that of the accepted frames, three, not of the five ids passed in.
    EXPECT_EQ(result.console[0].message, "Sprite animation player_walk created with 3 frames");
    EXPECT_EQ(animatorOf(result.project, "scene_main", "hero")->clipIds, std::vector<std::string>{*result.id});
    // The old project must still have its original counts; the new clip and its companion belong
    // to the returned project alone.
    EXPECT_EQ(before->animations.size(), 2u);
    EXPECT_EQ(before->assets.size(), 9u);
}

TEST(CreateSpriteAnimationClip, NamesAndCountsFollowTheAcceptedFrames) {
    struct Case {
        std::vector<std::string> assets;
        const char* name;
        const char* message;
        std::optional<std::string> folder;
    };
    const std::vector<Case> cases = {
        {{"asset_run_1"}, "run", "Sprite animation run created with 1 frame", std::nullopt},
        {{"asset_run_2"}, "run_2.png", "Sprite animation run_2.png created with 1 frame", std::nullopt},
        // Nothing usable: an empty clip named after the sprite clip count (one exists already).
        {{"asset_song_1"}, "Sprite Clip 2", "Sprite animation Sprite Clip 2 created with 0 frames", std::nullopt},
        {{}, "Sprite Clip 2", "Sprite animation Sprite Clip 2 created with 0 frames", std::nullopt},
    };
    for (const auto& c : cases) {
        // No target is passed here, so these rows check naming and the companion without attaching
        // the clip to an entity.
        const AnimationCommandResult result = createSpriteAnimationClip(fixtureProject(), c.assets);
        const AnimationClip* clip = clipOf(result.project, *result.id);
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(result.console.at(0).message, c.message);
        EXPECT_EQ(companionOf(result.project, clip->id)->folderId, c.folder) << c.name;
        // The suffix is added to the whole clip name, even when that name still has a file
        // extension: run_2.png gives run_2.png.anim.
        EXPECT_EQ(companionOf(result.project, clip->id)->name, std::string(c.name) + ".anim");
    }
    const AnimationCommandResult empty = createSpriteAnimationClip(fixtureProject(), {});
    // With no frames to sum, the duration function falls back to the stored length, which is 0 for
    // a clip created empty.
    EXPECT_EQ(getAnimationClipDuration(*clipOf(empty.project, *empty.id)), 0);
}

TEST(CreateAnimationsFromNamingPattern, MakesOneClipPerNumberedGroup) {
    const ProjectPtr before = fixtureProject();
    // The single asset_jump_1 is numbered but has no partner, so it forms no group, and
    // asset_song_1 is no frame. That leaves the two run frames, listed here in reverse.
    const AnimationCommandResult result = createAnimationsFromNamingPattern(
        before, {"asset_jump_1", "asset_run_2", "asset_run_1", "asset_song_1"}, std::string("hero"));
    ASSERT_EQ(result.createdIds.size(), 1u);
    const AnimationClip* clip = clipOf(result.project, result.createdIds[0]);
    EXPECT_EQ(clip->name, "Run");
    // Frames in natural name order, whatever the order of the listed ids.
    EXPECT_EQ(frameAssets(*clip), (std::vector<std::string>{"asset_run_1", "asset_run_2"}));
    EXPECT_EQ(companionOf(result.project, clip->id)->name, "Run.anim");
    EXPECT_EQ(animatorOf(result.project, "scene_main", "hero")->clipIds, result.createdIds);
    EXPECT_EQ(result.previewClipId, std::optional<std::string>(clip->id));
    // One line for the created clip and one for the summary make two.
    ASSERT_EQ(result.console.size(), 2u);
    // This line has the group name as it stands in the frame names, while the clip itself is
    // called "Run" with a capital.
    EXPECT_EQ(result.console[0].message, "Sprite animation run created with 2 frames");
    EXPECT_EQ(result.console[1].level, "info");
    EXPECT_EQ(result.console[1].message, "1 animation created from frame names");
}

TEST(CreateAnimationsFromNamingPattern, CountsSeveralGroupsAndWarnsWhenThereIsNone) {
    const AnimationCommandResult both = createAnimationsFromNamingPattern(
        fixtureProject(), {"asset_walk_0", "asset_walk_1", "asset_run_1", "asset_run_2"});
    ASSERT_EQ(both.createdIds.size(), 2u);
    // The walk frames are listed first, yet the run clip comes first: groups are created in order
    // of name, not of listing.
    EXPECT_EQ(clipOf(both.project, both.createdIds[0])->name, "Run");
    EXPECT_EQ(clipOf(both.project, both.createdIds[1])->name, "Walk");
    // The summary comes after the lines of the single clips, so it is read from the back whatever
    // the number of groups.
    EXPECT_EQ(both.console.back().message, "2 animations created from frame names");

    const ProjectPtr before = fixtureProject();
    const AnimationCommandResult none = createAnimationsFromNamingPattern(before, {"asset_jump_1", "asset_song_1"});
    // Comparing the pointers shows that no new project was made at all, which is stricter than
    // finding equal content.
    EXPECT_EQ(none.project, before);
    EXPECT_TRUE(none.createdIds.empty());
    ASSERT_EQ(none.console.size(), 1u);
    EXPECT_EQ(none.console[0].level, "warning");
    EXPECT_EQ(none.console[0].message,
              "No numbered frame groups found. Use names such as player_walk_0, player_walk_1.");
}

TEST(AnimationCommands, RefuseAMissingProject) {
    // An unknown clip can be answered by handing the same project back, but a null project leaves
    // nothing to return, so the command has to throw.
    EXPECT_THROW(createAnimationClip(nullptr), AnimationError);
    EXPECT_THROW(updateAnimationClip(nullptr, "x", Json::object()), AnimationError);
}

} // namespace
} // namespace zantu
