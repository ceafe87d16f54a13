#pragma once

#include "shared/types/components/component.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/vector2.h"
#include "shared/utils/transforms.h"

#include <string>
#include <vector>

namespace zantu::gfx {

/// A collider's outline in world units. Edge colliders are open paths; every other outline is closed.
struct ColliderOutline {
    std::vector<Vector2> points;
    bool closed = true;
};

/// A named handle the editor draws and lets the user drag, in world units.
struct OverlayHandle {
    std::string name;
    Vector2 position;
};

/// Places a collider-local point in the world: position + rotate((point + offset) ⊙ scale, rotation).
Vector2 colliderPointToWorld(Vector2 point, Vector2 offset, const WorldTransform& world);

/// The outlines of a collider component under its entity's world transform: box corners, 32 points around
/// a circle, polygon and edge points, a sampled capsule, one outline per enabled composite shape, and one
/// rectangle per merged block of a tilemap collider (which needs the entity's `tilemap`). Nothing for a
/// component that is not a collider.
std::vector<ColliderOutline> colliderOutlines(const Component& collider, const WorldTransform& world,
                                              const TilemapComponent* tilemap = nullptr);

/// The edit handles of a collider: "collider-left/right/top/bottom" at the side midpoints of boxes and
/// capsules (leaving out any that coincides with the collider's origin), "collider-radius" for circles,
/// "collider-point-N" for polygon and edge points, "collider-shape-N-center" at every composite shape's
/// offset; none for tilemap colliders.
std::vector<OverlayHandle> colliderHandles(const Component& collider, const WorldTransform& world);

/// A capsule's outline in its own space: 32 samples of a circle of radius min(w, h) / 2 pushed apart along
/// the long axis.
std::vector<Vector2> capsuleOutline(Vector2 size, bool vertical);

} // namespace zantu::gfx
