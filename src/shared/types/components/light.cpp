/*
 * Describes the 2D light to the component system and builds default lights. The table ties a key
 * to each light setting together with its editing limits, and the factory leaves the header's
 * values untouched.
 */
#include "shared/types/components/light.h"

#include "shared/types/components/component_io.h"

namespace zantu {

constexpr ComponentOptions kLight2DOptions{
    .title = "Light 2D",
    .category = "Rendering",
    .keywords = "rendering light 2d point glow lamp lighting ambient torch",
};

// Intensity has a floor of 0 but no ceiling, which leaves room for the values above 1 that
// overexpose, while falloff ends at 1, the full fade.
ZANTU_DEFINE_COMPONENT(Light2DComponent, "Light2D", kLight2DOptions,
                       field("color", &Light2DComponent::color, {.color = true}),
                       field("intensity", &Light2DComponent::intensity, {.min = 0, .step = 0.1}),
                       field("shape", &Light2DComponent::shape, {.options = {"circle", "box"}}),
                       field("radius", &Light2DComponent::radius, {.min = 0}),
                       field("size", &Light2DComponent::size, {.min = 0}),
                       field("source", &Light2DComponent::source, {.min = -1, .max = 1, .step = 0.05}),
                       field("falloff", &Light2DComponent::falloff, {.min = 0, .max = 1, .step = 0.05}),
                       field("sortingLayer", &Light2DComponent::sortingLayer, {.label = "Sort layer"}))

std::shared_ptr<Light2DComponent> createLight2D() {
    return std::make_shared<Light2DComponent>();
}

} // namespace zantu
