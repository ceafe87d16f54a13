/*
 * Registers the animator with the component system: one table ties each member to its quoted key
 * and editing options, and the factory returns an instance holding the member defaults.
 */
#include "shared/types/components/animator.h"

#include "shared/types/components/component_io.h"

namespace zantu {

constexpr ComponentOptions kAnimatorOptions{
    .title = "Animator",
    .category = "Gameplay & World",
    .keywords = "gameplay animation animator controller state machine",
};

// The quoted keys name the fields in stored data, so renaming one would orphan values already
// saved.
ZANTU_DEFINE_COMPONENT(AnimatorComponent, "Animator", kAnimatorOptions,
                       field("controllerId", &AnimatorComponent::controllerId, {.label = "Controller"}),
                       field("clipIds", &AnimatorComponent::clipIds),
                       field("defaultClipId", &AnimatorComponent::defaultClipId, {.label = "Default clip"}),
                       field("autoplay", &AnimatorComponent::autoplay, {.label = "Play on start"}),
                       field("speed", &AnimatorComponent::speed, {.step = 0.1}))

std::shared_ptr<AnimatorComponent> createAnimator() {
    return std::make_shared<AnimatorComponent>();
}

} // namespace zantu
