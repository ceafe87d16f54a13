#pragma once

#include "shared/types/components/component.h"

#include <string>

namespace zantu {

/// One physics body for the entity's colliders.
struct Rigidbody2DComponent final : ComponentOf<Rigidbody2DComponent> {
    /// "static", "dynamic" or "kinematic".
    std::string bodyType = "dynamic";
    double gravityScale = 1;
    double mass = 1;
    double friction = 0.1;
    /// Shown as "Bounce".
    double restitution = 0;
    /// Shown as "Freeze rotation".
    bool fixedRotation = true;
};

ZANTU_DECLARE_COMPONENT(Rigidbody2DComponent);

/// A default body of a type ("static", "dynamic" or "kinematic").
std::shared_ptr<Rigidbody2DComponent> createRigidbody2D(std::string bodyType = "dynamic");

} // namespace zantu
