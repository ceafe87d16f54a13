#pragma once

#include "runtime/core/RuntimeSystems.h"

#include <memory>

namespace zantu::runtime {

// The runtime's own systems behind the small interfaces the frame loop talks to. GameRuntime uses these
// when its options name no other maker.

/// The Box2D physics world of a scene.
std::unique_ptr<RuntimePhysics> makePhysicsWorld(const PhysicsSetup& setup);

/// The input manager (keyboard, pointers, touch controls, gamepads) over an input map.
std::unique_ptr<RuntimeInput> makeInputManager(const InputConfiguration& configuration);

/// Animator playback over the live scene and the project's clips and controllers.
std::unique_ptr<RuntimeAnimations> makeAnimationSystem(const SceneSystemSetup& setup);

} // namespace zantu::runtime
