/*
 * Describes the physics body to the component system and builds bodies of a requested type. The
 * table's keys differ from some labels, as with restitution and "Bounce", so a label can change
 * while the key stays the same.
 */
#include "shared/types/components/rigidbody.h"

#include "shared/types/components/component_io.h"

namespace zantu {

constexpr ComponentOptions kRigidbody2DOptions{
    .title = "Rigidbody 2D",
    .category = "Physics 2D",
    .keywords = "physics 2d rigidbody body",
};

ZANTU_DEFINE_COMPONENT(Rigidbody2DComponent, "Rigidbody2D", kRigidbody2DOptions,
                       field("bodyType", &Rigidbody2DComponent::bodyType,
                             {.label = "Body type", .options = {"dynamic", "static", "kinematic"}}),
                       field("gravityScale", &Rigidbody2DComponent::gravityScale, {.label = "Gravity", .step = 0.1}),
                       field("mass", &Rigidbody2DComponent::mass, {.step = 0.1}),
                       field("friction", &Rigidbody2DComponent::friction, {.step = 0.05}),
                       field("restitution", &Rigidbody2DComponent::restitution, {.label = "Bounce", .step = 0.05}),
                       field("fixedRotation", &Rigidbody2DComponent::fixedRotation, {.label = "Freeze rotation"}))

std::shared_ptr<Rigidbody2DComponent> createRigidbody2D(std::string bodyType) {
    auto body = std::make_shared<Rigidbody2DComponent>();
    // The text is stored as given, without a check against the table's three choices, so callers
    // must pass "dynamic", "static" or "kinematic" exactly. The other settings keep their
    // defaults.
    body->bodyType = std::move(bodyType);
    return body;
}

} // namespace zantu
