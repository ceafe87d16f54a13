#include "shared/types/components/transform.h"

#include "shared/types/components/component_io.h"

namespace zantu {

// Every entity has exactly one Transform, so it has no Add Component entry.
ZANTU_DEFINE_COMPONENT(TransformComponent, "Transform", {.title = "Transform"},
                       field("position", &TransformComponent::position, {.step = 1}),
                       field("rotation", &TransformComponent::rotation, {.step = 0.5}),
                       field("scale", &TransformComponent::scale, {.step = 0.1}))

std::shared_ptr<TransformComponent> createTransform(Vector2 position) {
    auto transform = std::make_shared<TransformComponent>();
    transform->position = position;
    return transform;
}

} // namespace zantu
