/*
 * Builds the scene to draw during an animation preview. It finds the clip and the single selected
 * entity, poses a private copy of that entity at the preview time, and puts it into a copy of the
 * scene.
 */
#include "editor/sceneview/animationPreviewPose.h"

#include "runtime/animation/animationPlayback.h"
#include "shared/types/project.h"

namespace zantu::editor {

ScenePtr animationPreviewScene(const EditorState& state, const ScenePtr& scene) {
    if (!scene || !state.project || !state.animationPreview || !state.selectedIds || state.selectedIds->size() != 1) {
        return scene;
    }
    const AnimationClip* clip = nullptr;
    for (const AnimationClipPtr& candidate : state.project->animations) {
        if (candidate && candidate->id == state.animationPreview->clipId) {
            clip = candidate.get();
            break;
        }
    }
    const std::optional<std::size_t> index = scene->indexOf(state.selectedIds->front());
    if (!clip || !index) {
        return scene;
    }
    // The posed entity gets components of its own: playback writes into them.
    auto posed = std::make_shared<EntityData>(*scene->entities[*index]);
    // Copying the entity copies just its component pointers, so without the clones the pose would
    // be written into the store's own components.
    for (ComponentPtr& component : posed->components) {
        component = component->clone();
    }
    applyAnimationClip(*posed, *clip, state.animationPreview->time);
    auto shown = std::make_shared<SceneData>(*scene);
    shown->entities.set(*index, std::move(posed));
    return shown;
}

} // namespace zantu::editor
