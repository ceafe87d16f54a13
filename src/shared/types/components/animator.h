#pragma once

#include "shared/types/components/component.h"

#include <string>
#include <vector>

namespace zantu {

/// Plays animation clips directly or through an animator controller.
struct AnimatorComponent final : ComponentOf<AnimatorComponent> {
    /// An optional AnimatorController; direct clip playback works without one.
    Nullable<std::string> controllerId;
    /// The clips this animator may play.
    std::vector<std::string> clipIds;
    /// Played first when there is no controller.
    Nullable<std::string> defaultClipId;
    /// Shown as "Play on start".
    bool autoplay = true;
    double speed = 1;
};

ZANTU_DECLARE_COMPONENT(AnimatorComponent);

/// A default animator: no controller, no clips, playing on start.
std::shared_ptr<AnimatorComponent> createAnimator();

} // namespace zantu
