#pragma once

#include "shared/types/components/component.h"
#include "shared/types/vector2.h"

#include <memory>
#include <string>

namespace zantu {

/// A 2D light that adds its glow over the scene's ambient darkening.
struct Light2DComponent final : ComponentOf<Light2DComponent> {
    /// "circle" or "box".
    std::string shape = "circle";
    /// Normalised local position of the source: 0 is the centre, -1 and 1 approach opposite edges.
    Vector2 source;
    std::string color = "#ffcf8a";
    /// Brightness multiplier: 1 neutral, above 1 overexposes.
    double intensity = 1;
    /// World radius in pixels where a circle light reaches zero.
    double radius = 300;
    /// World size of a box light.
    Vector2 size{600, 600};
    /// 0 hard edge, 1 smooth fade from the centre.
    double falloff = 0.6;
    double sortingLayer = 0;
};

ZANTU_DECLARE_COMPONENT(Light2DComponent);

/// A default warm circle light.
std::shared_ptr<Light2DComponent> createLight2D();

} // namespace zantu
