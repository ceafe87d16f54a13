#pragma once

#include "shared/types/record.h"

#include <memory>
#include <string>

namespace zantu {

/// A sprite or property animation clip.
struct AnimationClip : RecordBase {
    std::string id;
};
ZANTU_DECLARE_RECORD(AnimationClip);
using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

/// A state machine that chooses which clip an animator plays.
struct AnimatorController : RecordBase {
    std::string id;
};
ZANTU_DECLARE_RECORD(AnimatorController);
using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

} // namespace zantu
