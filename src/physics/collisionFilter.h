#pragma once

#include "shared/types/project.h"

#include <cstdint>
#include <string_view>

namespace zantu {

/// Which layers an entity's bodies belong to and collide with, as bit sets over the project's layer list.
struct CollisionFilter {
    std::uint32_t category = 1;
    std::uint32_t mask = 0xFFFFFFFFu;
    /// Two filters make a pair only when each one's mask holds the other's category.
    bool collidesWith(const CollisionFilter& other) const {
        return (mask & other.category) != 0 && (other.mask & category) != 0;
    }
};

/// The filter of an entity on `layer`. The layer list is the settings' `layers`, or ["Default"] when missing
/// or empty. The category is bit i for the layer's index i in the list (0 for a layer not in it), clamped to
/// 0..30; the mask holds bit i for each of the first 31 layers that `layersCanCollide` with this layer.
/// Layers beyond the 31st never collide.
CollisionFilter collisionFilterFor(const ProjectSettings& settings, std::string_view layer);

} // namespace zantu
