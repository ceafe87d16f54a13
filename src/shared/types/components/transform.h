#pragma once

#include "shared/types/components/component.h"
#include "shared/types/vector2.h"

namespace zantu {

/// Where an entity is, relative to its parent: every entity has exactly one.
struct TransformComponent final : ComponentOf<TransformComponent> {
    /// Local position relative to the parent entity.
    Vector2 position;
    /// Local clockwise rotation in degrees.
    double rotation = 0;
    /// Local scale.
    Vector2 scale{1, 1};
};

ZANTU_DECLARE_COMPONENT(TransformComponent);

/// A default Transform at a position.
std::shared_ptr<TransformComponent> createTransform(Vector2 position = {});

} // namespace zantu
