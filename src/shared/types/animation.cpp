#include "shared/types/animation.h"

#include "shared/types/record_io.h"

namespace zantu {

ZANTU_DEFINE_RECORD(AnimationClip, "AnimationClip", field("id", &AnimationClip::id))
ZANTU_DEFINE_RECORD(AnimatorController, "AnimatorController", field("id", &AnimatorController::id))

} // namespace zantu
