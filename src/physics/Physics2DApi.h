#pragma once

#include "physics/Collider2D.h"
#include "physics/PhysicsWorld.h"

#include <optional>
#include <string>
#include <vector>

namespace zantu {

class LiveScene;

/// Filters shared by every scene query.
struct PhysicsQueryOptions {
    /// Layer names a hit's entity must be on ("Default" for an entity without a layer); "*" matches every
    /// layer. No mask keeps every layer; an empty mask keeps none.
    std::optional<std::vector<std::string>> layerMask;
    /// Trigger colliders are left out unless this is set.
    bool includeTriggers = false;
};

struct RaycastOptions : PhysicsQueryOptions {
    /// How far the cast reaches; 2^53 - 1 when absent.
    std::optional<double> distance;
};

/// Shape casts sweep a ray as wide as the shape; the shape's rotation and capsule direction are accepted
/// for the scripting API's sake and not used.
struct ShapeCastOptions : RaycastOptions {
    std::optional<double> rotation;
    std::optional<std::string> capsuleDirection;
};

struct BoxQueryOptions : PhysicsQueryOptions {
    /// Clockwise degrees; 0 when absent.
    std::optional<double> rotation;
};

struct CapsuleQueryOptions : PhysicsQueryOptions {
    /// Clockwise degrees; 0 when absent.
    std::optional<double> rotation;
    /// "vertical" (the default) or "horizontal".
    std::optional<std::string> direction;
};

/// A filtered cast hit: the entity's id (the script layer wraps it in an entity view) and the collider view.
struct RaycastHit2D {
    std::string entityId;
    Collider2D collider;
    Vector2 point;
    Vector2 normal;
    double distance = 0;
};

/// Scene queries for one script: casts and overlaps over the physics world, filtered by what still exists in
/// the live scene, by layer and by trigger flag, with the hits turned into collider views.
class Physics2DApi {
public:
    /// The views it returns use `onChange` and `materials` (see Collider2D).
    Physics2DApi(PhysicsWorld& world, LiveScene& scene, Collider2D::ChangeCallback onChange = {},
                 Collider2D::MaterialResolver materials = {});

    /// The nearest hit of `raycastAll`, or none.
    std::optional<RaycastHit2D> raycast(Vector2 origin, Vector2 direction, const RaycastOptions& options = {}) const;
    /// Hits along the direction up to the options' distance, filtered, nearest first.
    std::vector<RaycastHit2D> raycastAll(Vector2 origin, Vector2 direction, const RaycastOptions& options = {}) const;
    /// A ray from start to end; none for a zero-length segment.
    std::optional<RaycastHit2D> linecast(Vector2 start, Vector2 end, const PhysicsQueryOptions& options = {}) const;
    /// The nearest filtered hit of a cast max(0.001, 2 x radius) wide.
    std::optional<RaycastHit2D> circleCast(Vector2 origin, double radius, Vector2 direction,
                                           const ShapeCastOptions& options = {}) const;
    /// The nearest filtered hit of a cast max(0.001, the larger side) wide.
    std::optional<RaycastHit2D> boxCast(Vector2 origin, Vector2 size, Vector2 direction,
                                        const ShapeCastOptions& options = {}) const;
    /// The nearest filtered hit of a cast max(0.001, the smaller side) wide.
    std::optional<RaycastHit2D> capsuleCast(Vector2 origin, Vector2 size, Vector2 direction,
                                            const ShapeCastOptions& options = {}) const;

    /// Filtered colliders containing the point.
    std::vector<Collider2D> overlapPoint(Vector2 point, const PhysicsQueryOptions& options = {}) const;
    /// Filtered colliders overlapping a circle of radius max(0.001, radius).
    std::vector<Collider2D> overlapCircle(Vector2 centre, double radius, const PhysicsQueryOptions& options = {}) const;
    /// Filtered colliders overlapping a box (each side at least 0.001) turned by the options' rotation.
    std::vector<Collider2D> overlapBox(Vector2 centre, Vector2 size, const BoxQueryOptions& options = {}) const;
    /// Filtered colliders overlapping a capsule of that size, direction and rotation.
    std::vector<Collider2D> overlapCapsule(Vector2 centre, Vector2 size, const CapsuleQueryOptions& options = {}) const;

private:
    /// Whether a hit survives the filters: entity and collider still exist, layer in mask, trigger wanted.
    bool keeps(std::string_view entityId, std::string_view colliderId, const PhysicsQueryOptions& options) const;
    std::vector<RaycastHit2D> filterHits(const std::vector<RawRaycastHit2D>& hits,
                                         const PhysicsQueryOptions& options) const;
    std::vector<Collider2D> filterColliders(const std::vector<RawColliderHit2D>& hits,
                                            const PhysicsQueryOptions& options) const;
    std::optional<RaycastHit2D> nearestCast(Vector2 origin, Vector2 direction, double width,
                                            const ShapeCastOptions& options) const;
    Collider2D view(const std::string& entityId, const std::string& colliderId) const;

    PhysicsWorld* m_world;
    LiveScene* m_scene;
    Collider2D::ChangeCallback m_onChange;
    Collider2D::MaterialResolver m_materials;
};

} // namespace zantu
