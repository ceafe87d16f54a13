// The pose the scene view shows while the animation timeline previews a clip.
#include "editor/sceneview/animationPreviewPose.h"

#include "engine/core/Scene.h"
#include "shared/types/components/transform.h"
#include "shared/types/project.h"

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

class AnimationPreviewPose : public ::testing::Test {
protected:
    // Fills an EditorState by hand, with no store: two entities, a clip of one second that takes x
    // from 0 to 100, Hero selected, and the preview standing at 0.5 seconds.
    AnimationPreviewPose() {
        Scene scene(Scene::create("Main"));
        hero = scene.createEntity("Hero")->id;
        scene.updateComponent(hero, createTransform({10, 20}));
        other = scene.createEntity("Other")->id;
        auto clip = std::make_shared<AnimationClip>();
        clip->id = "clip_walk";
        clip->name = "Walk";
        clip->duration = 1;
        AnimationTrack track;
        track.property = "transform.position.x";
        AnimationKeyframe start;
        start.time = 0;
        start.value = 0.0;
        // Copied from start so that the two keyframes differ in nothing but time and value.
        AnimationKeyframe end = start;
        end.time = 1;
        end.value = 100.0;
        track.keyframes = {start, end};
        clip->tracks = {track};
        auto project = std::make_shared<ProjectData>();
        project->scenes.push_back(scene.serialize());
        // activeScene finds the scene by this id, so it has to match the one just added.
        project->activeSceneId = project->scenes[0]->id;
        project->animations.push_back(clip);
        state.project = project;
        state.selectedIds = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{hero});
        state.animationPreview = AnimationPreview{"clip_walk", 0.5, false};
    }

    static double x(const ScenePtr& scene, const std::string& id) {
        return scene->findEntity(id)->component<TransformComponent>()->position.x;
    }

    EditorState state;
    std::string hero;
    std::string other;
};

TEST_F(AnimationPreviewPose, TheSelectedEntityIsPosedOnACopy) {
    const ScenePtr scene = state.activeScene();
    const ScenePtr shown = animationPreviewScene(state, scene);
    // A different pointer shows that a copy was made, which has to hold before the two scenes are
    // compared.
    ASSERT_NE(shown, scene);
    // Halfway between 0 and 100 the track gives 50. It replaces the entity's own x of 10 and is
    // not added to it, which would give 60.
    EXPECT_DOUBLE_EQ(x(shown, hero), 50);
    EXPECT_DOUBLE_EQ(x(scene, hero), 10) << "the store's scene is untouched";
    // Other was created second and so has index 1. Equal pointers show that its data was not
    // copied for the preview.
    EXPECT_EQ(shown->entities[1], scene->entities[1]) << "the other entities are shared";
}

TEST_F(AnimationPreviewPose, WithoutOneSelectedEntityAndAKnownClipTheSceneIsShownAsItIs) {
    const ScenePtr scene = state.activeScene();
    // Each variant is its own copy of the good state with a single thing changed, so each
    // condition is tested alone.
    EditorState two = state;
    two.selectedIds = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{hero, other});
    EditorState none = state;
    none.animationPreview.reset();
    EditorState unknown = state;
    unknown.animationPreview->clipId = "gone";
    for (const EditorState* variant : {&two, &none, &unknown}) {
        // Pointer equality: without a pose to apply, the function hands back the scene it was
        // given and makes no copy.
        EXPECT_EQ(animationPreviewScene(*variant, scene), scene);
    }
}

} // namespace
} // namespace zantu::editor
