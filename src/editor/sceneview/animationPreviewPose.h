#pragma once

#include "editor/store/EditorState.h"

namespace zantu::editor {

/// The scene the view draws while the animation timeline previews a clip: with exactly one entity selected and
/// a preview set, a copy of the scene in which that entity is posed by the clip at the preview time (its
/// sprite frame and track values, as playback would set them). Otherwise, or when the clip or entity is
/// missing, the scene itself. The store's scene is never changed; the copy shares every other entity.
ScenePtr animationPreviewScene(const EditorState& state, const ScenePtr& scene);

} // namespace zantu::editor
