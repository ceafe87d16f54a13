#pragma once

#include "shared/types/components/component.h"
#include "shared/types/vector2.h"

#include <memory>

namespace zantu {

/// Scrolls the entity and its subtree slower or faster than the world as the camera pans during play.
struct ParallaxLayerComponent final : ComponentOf<ParallaxLayerComponent> {
    /// 0 stays fixed on screen, 1 moves at normal world speed.
    Vector2 scrollFactor{0.5, 0.5};
};

ZANTU_DECLARE_COMPONENT(ParallaxLayerComponent);

/// A default parallax layer scrolling at half speed.
std::shared_ptr<ParallaxLayerComponent> createParallaxLayer();

} // namespace zantu
