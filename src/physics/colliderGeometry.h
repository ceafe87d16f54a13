#pragma once

#include "shared/types/components/component.h"
#include "shared/types/scene.h"
#include "shared/types/vector2.h"

namespace zantu {

/// An axis-aligned box.
struct Bounds2D {
    Vector2 min;
    Vector2 max;
    Vector2 center;
    Vector2 size;
};

/// Exact shape questions about one collider in its own local space: the entity's local frame (unscaled,
/// unrotated) with the collider's `offset` already subtracted. `entity` supplies the Tilemap of a tilemap
/// collider. Components that are not colliders contain nothing and have zero bounds.
namespace collider_geometry {

/// Whether the local point lies inside or on the collider.
bool containsPoint(const Component& collider, const EntityData& entity, Vector2 local);
/// The nearest local point on or inside the collider (the point itself when inside).
Vector2 closestPoint(const Component& collider, const EntityData& entity, Vector2 local);
/// The collider's local bounds, as {min, max}.
std::pair<Vector2, Vector2> localBounds(const Component& collider, const EntityData& entity);

} // namespace collider_geometry

} // namespace zantu
