/*
 * Describes the parallax component to the component system through a one-entry table, the two-axis
 * scroll factor, and builds layers that start at 0.5 on both axes.
 */
#include "shared/types/components/parallax.h"

#include "shared/types/components/component_io.h"

namespace zantu {

constexpr ComponentOptions kParallaxLayerOptions{
    .title = "Parallax Layer",
    .category = "Rendering",
    .keywords = "rendering parallax layer background scroll motion",
};

ZANTU_DEFINE_COMPONENT(ParallaxLayerComponent, "ParallaxLayer", kParallaxLayerOptions,
                       field("scrollFactor", &ParallaxLayerComponent::scrollFactor, {.step = 0.05}))

std::shared_ptr<ParallaxLayerComponent> createParallaxLayer() {
    return std::make_shared<ParallaxLayerComponent>();
}

} // namespace zantu
