/*
 * Runs ray, shape and overlap queries for scripts. The physics world returns raw hits that carry
 * ids, each hit is then checked against the live scene and the caller's options, and those that
 * pass are returned with a collider view. Single-result casts take the first hit left after
 * filtering. Layers and trigger flags are read from the scene at query time, not from the physics
 * world.
 */
#include "physics/Physics2DApi.h"

#include "engine/live/LiveScene.h"
#include "physics/vectorMath.h"
#include "shared/types/components/colliders.h"

#include <algorithm>
#include <cmath>

namespace zantu {

using namespace physics_math;

namespace {

/// 2^53 - 1: the reach of a cast given no distance.
constexpr double kDefaultDistance = 9007199254740991.0;
// Lower limit for cast widths, circle radii and box sides, so that zero or negative input still
// gives a shape with some extent.
constexpr double kMinimumExtent = 0.001;

} // namespace

// The world and the scene are held by pointer and not owned, so both must outlive this object. The
// scene must also outlive the views handed out.
Physics2DApi::Physics2DApi(PhysicsWorld& world, LiveScene& scene, Collider2D::ChangeCallback onChange,
                           Collider2D::MaterialResolver materials)
    : m_world(&world), m_scene(&scene), m_onChange(std::move(onChange)), m_materials(std::move(materials)) {}

// Each view gets its own copy of both callbacks, so a change made through a query result is
// reported like any other.
Collider2D Physics2DApi::view(const std::string& entityId, const std::string& colliderId) const {
    return Collider2D(*m_scene, entityId, colliderId, m_onChange, m_materials);
}

bool Physics2DApi::keeps(std::string_view entityId, std::string_view colliderId,
                         const PhysicsQueryOptions& options) const {
    const EntityData* entity = m_scene->find(entityId);
    // The world may still report an entity that has since left the scene; such a hit is dropped,
    // because members of its view would throw.
    if (!entity) {
        return false;
    }
    // No mask accepts every layer, whereas a mask that is present but empty accepts none. An
    // entity without a layer is matched as "Default", the same name the collider view reports.
    if (options.layerMask) {
        const std::string layer = entity->layer.value_or("Default");
        const auto& mask = *options.layerMask;
        if (std::find(mask.begin(), mask.end(), "*") == mask.end() &&
            std::find(mask.begin(), mask.end(), layer) == mask.end()) {
            return false;
        }
    }
    // Uses the same match as the collider view, so a hit that passes can be looked up through its
    // view at that moment.
    const auto found = std::find_if(entity->components.begin(), entity->components.end(), [&](const ComponentPtr& c) {
        return c->id == colliderId && isCollider2DComponent(c.get());
    });
    if (found == entity->components.end()) {
        return false;
    }
    return options.includeTriggers || !asCollider2D(found->get())->isTrigger;
}

std::vector<RaycastHit2D> Physics2DApi::filterHits(const std::vector<RawRaycastHit2D>& hits,
                                                   const PhysicsQueryOptions& options) const {
    std::vector<RaycastHit2D> kept;
    // The order of the world's hits is preserved, which the single-result casts depend on when
    // they take the front entry.
    for (const RawRaycastHit2D& hit : hits) {
        if (keeps(hit.entityId, hit.colliderId, options)) {
            kept.push_back({hit.entityId, view(hit.entityId, hit.colliderId), hit.point, hit.normal, hit.distance});
        }
    }
    return kept;
}

std::vector<Collider2D> Physics2DApi::filterColliders(const std::vector<RawColliderHit2D>& hits,
                                                      const PhysicsQueryOptions& options) const {
    std::vector<Collider2D> kept;
    for (const RawColliderHit2D& hit : hits) {
        if (keeps(hit.entityId, hit.colliderId, options)) {
            kept.push_back(view(hit.entityId, hit.colliderId));
        }
    }
    return kept;
}

std::vector<RaycastHit2D> Physics2DApi::raycastAll(Vector2 origin, Vector2 direction,
                                                   const RaycastOptions& options) const {
    return filterHits(m_world->raycast(origin, direction, options.distance.value_or(kDefaultDistance)), options);
}

std::optional<RaycastHit2D> Physics2DApi::raycast(Vector2 origin, Vector2 direction,
                                                  const RaycastOptions& options) const {
    // Filtering happens before the first hit is chosen, so a trigger or an excluded layer in front
    // does not hide an accepted collider behind it.
    auto hits = raycastAll(origin, direction, options);
    if (hits.empty()) {
        return std::nullopt;
    }
    return std::move(hits.front());
}

std::optional<RaycastHit2D> Physics2DApi::linecast(Vector2 start, Vector2 end,
                                                   const PhysicsQueryOptions& options) const {
    const Vector2 along = sub(end, start);
    const double span = length(along);
    // Equal end points give no direction to cast along, so the result is no hit, even if the point
    // lies inside a collider.
    if (span == 0) {
        return std::nullopt;
    }
    RaycastOptions rayOptions;
    // Copies just the shared part, which holds the layer mask and the trigger choice; the distance
    // belongs to the ray options and is set separately.
    static_cast<PhysicsQueryOptions&>(rayOptions) = options;
    // Limits the ray to the segment: from (0, 0) to (3, 4) the direction is (3, 4) and the
    // distance 5, so colliders past the end point are not reached.
    rayOptions.distance = span;
    return raycast(start, along, rayOptions);
}

// Common path of the circle, box and capsule casts. The world receives a single width, so each
// caller first reduces its shape to one number.
std::optional<RaycastHit2D> Physics2DApi::nearestCast(Vector2 origin, Vector2 direction, double width,
                                                      const ShapeCastOptions& options) const {
    auto hits = filterHits(m_world->shapeCast(origin, direction, options.distance.value_or(kDefaultDistance),
                                              std::max(kMinimumExtent, width)),
                           options);
    if (hits.empty()) {
        return std::nullopt;
    }
    return std::move(hits.front());
}

std::optional<RaycastHit2D> Physics2DApi::circleCast(Vector2 origin, double radius, Vector2 direction,
                                                     const ShapeCastOptions& options) const {
    // The width is the diameter: a radius of 0.5 casts a width of 1.
    return nearestCast(origin, direction, 2 * radius, options);
}

std::optional<RaycastHit2D> Physics2DApi::boxCast(Vector2 origin, Vector2 size, Vector2 direction,
                                                  const ShapeCastOptions& options) const {
    // The longer side sets the width, whatever the direction: a 2 by 1 box casts a width of 2.
    return nearestCast(origin, direction, std::max(size.x, size.y), options);
}

std::optional<RaycastHit2D> Physics2DApi::capsuleCast(Vector2 origin, Vector2 size, Vector2 direction,
                                                      const ShapeCastOptions& options) const {
    // The shorter side sets the width here, so a capsule of 1 by 2 casts a width of 1.
    return nearestCast(origin, direction, std::min(size.x, size.y), options);
}

std::vector<Collider2D> Physics2DApi::overlapPoint(Vector2 point, const PhysicsQueryOptions& options) const {
    return filterColliders(m_world->overlapPoint(point), options);
}

std::vector<Collider2D> Physics2DApi::overlapCircle(Vector2 centre, double radius,
                                                    const PhysicsQueryOptions& options) const {
    return filterColliders(m_world->overlapCircle(centre, std::max(kMinimumExtent, radius)), options);
}

std::vector<Collider2D> Physics2DApi::overlapBox(Vector2 centre, Vector2 size, const BoxQueryOptions& options) const {
    // Each side is limited on its own, so a box with zero height keeps its full width and becomes
    // a thin strip.
    const Vector2 sides{std::max(kMinimumExtent, size.x), std::max(kMinimumExtent, size.y)};
    return filterColliders(m_world->overlapBox(centre, sides, options.rotation.value_or(0)), options);
}

std::vector<Collider2D> Physics2DApi::overlapCapsule(Vector2 centre, Vector2 size,
                                                     const CapsuleQueryOptions& options) const {
    // Without options the capsule is unrotated and vertical.
    return filterColliders(
        m_world->overlapCapsule(centre, size, options.rotation.value_or(0), options.direction.value_or("vertical")),
        options);
}

} // namespace zantu
