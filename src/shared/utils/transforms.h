#pragma once

#include "shared/types/vector2.h"

#include <vector>

namespace zantu {

struct EntityData;
struct SceneData;

/// A position, clockwise rotation in degrees and scale, local to a parent or in the world.
struct WorldTransform {
    Vector2 position;
    double rotation = 0;
    Vector2 scale{1, 1};
    friend bool operator==(const WorldTransform&, const WorldTransform&) = default;
};

/// An entity's own Transform (the identity when a malformed entity has none).
WorldTransform localTransform(const EntityData& entity);

/// Places a local transform under a parent's world transform: the local position is scaled by the
/// parent's scale and rotated by its rotation; rotations add and scales multiply.
WorldTransform composeTransforms(const WorldTransform& parent, const WorldTransform& local);

/// The world transform of one entity. An entity without a parent, or whose parent is missing, has its
/// local transform as world transform. In a broken document whose parents form a cycle, the entity met
/// again on the walk counts with its local transform, so the answer is always finite.
WorldTransform resolveWorldTransform(const EntityData& entity, const SceneData& scene);

/// The world transforms of every entity at once, in the order of `scene.entities`; each chain of parents
/// is resolved once (linear in the number of entities).
std::vector<WorldTransform> resolveWorldTransforms(const SceneData& scene);

/// The local position that puts an entity at a world point: the inverse of its parent's world transform
/// (a parent scale component of 0 counts as 1). Without a parent the point is returned unchanged.
Vector2 worldToLocalPosition(const EntityData& entity, const SceneData& scene, Vector2 worldPoint);

/// The local position after dragging an entity by worldDelta from worldStart.
Vector2 worldDragToLocalPosition(const EntityData& entity, const SceneData& scene, Vector2 worldStart,
                                 Vector2 worldDelta);

} // namespace zantu
