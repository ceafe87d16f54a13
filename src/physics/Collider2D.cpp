/*
 * Gives access to one collider through ids that are resolved against the live scene on each use.
 * Getters read the record found that way, and setters write to it and then report the change
 * through the callback. The geometric queries resolve the entity's world transform, move the
 * question into the collider's local frame and leave the shape itself to the collider geometry
 * functions. The shape's offset lives in the entity's frame, so it is scaled and rotated along
 * with the entity.
 */
#include "physics/Collider2D.h"

#include "engine/live/LiveScene.h"
#include "physics/vectorMath.h"
#include "shared/types/components/colliders.h"
#include "shared/utils/text.h"
#include "shared/utils/transforms.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace zantu {

using namespace physics_math;

namespace {

/// Local point of the entity's frame → world: position + rotate(p ⊙ scale, rotation).
Vector2 localToWorld(const WorldTransform& world, Vector2 p) {
    return add(world.position, rotate(mul(p, world.scale), world.rotation * kRadiansPerDegree));
}

/// World → local point of the entity's frame; a zero scale component counts as 1.
Vector2 worldToLocal(const WorldTransform& world, Vector2 p) {
    // Undoes localToWorld in reverse order: position first, then rotation, then scale.
    const Vector2 turned = rotate(sub(p, world.position), -world.rotation * kRadiansPerDegree);
    // A zero scale flattens its axis and has no inverse, so dividing by 1 keeps the result finite.
    return {turned.x / (world.scale.x == 0 ? 1 : world.scale.x), turned.y / (world.scale.y == 0 ? 1 : world.scale.y)};
}

} // namespace

Collider2D::Collider2D(LiveScene& scene, std::string entityId, std::string colliderId, ChangeCallback onChange,
                       MaterialResolver materials)
    : m_scene(&scene), m_entityId(std::move(entityId)), m_colliderId(std::move(colliderId)),
      m_onChange(std::move(onChange)), m_materials(std::move(materials)) {}

EntityData& Collider2D::entity() const {
    EntityData* found = m_scene->find(m_entityId);
    if (!found) {
        throw std::runtime_error("Runtime entity " + m_entityId + " no longer exists");
    }
    return *found;
}

// The returned reference belongs to the live scene, so fetch it again after anything that may
// remove or replace components rather than keeping it.
Component& Collider2D::component() const {
    EntityData& owner = entity();
    for (const ComponentPtr& c : owner.components) {
        // Both the id and the collider kind must match; a component of another kind with this id
        // is passed over.
        if (c->id == m_colliderId && isCollider2DComponent(c.get())) {
            return LiveScene::mutableComponent(c);
        }
    }
    throw std::runtime_error("Collider " + m_colliderId + " no longer exists on " + owner.name);
}

// Applies the same match as component() but reports a missing entity or collider as false instead
// of throwing.
bool Collider2D::exists() const {
    const EntityData* owner = m_scene->find(m_entityId);
    return owner && std::any_of(owner->components.begin(), owner->components.end(), [&](const ComponentPtr& c) {
               return c->id == m_colliderId && isCollider2DComponent(c.get());
           });
}

Collider2DComponentBase& Collider2D::fields() const {
    // Dropping const is acceptable here because component() already hands out the record as
    // mutable. The dereference relies on that lookup accepting collider components only.
    return const_cast<Collider2DComponentBase&>(*asCollider2D(&component()));
}

void Collider2D::changed() const {
    // The callback is optional; a view built without one still changes the record but notifies
    // nobody.
    if (m_onChange) {
        m_onChange();
    }
}

std::string Collider2D::name() const {
    return fields().name;
}

void Collider2D::setName(std::string_view name) {
    std::string value = trimText(name);
    // A name made only of white space ends up here too, since trimming happens first.
    if (value.empty()) {
        value = std::string(component().type());
    }
    fields().name = std::move(value);
    changed();
}

bool Collider2D::enabled() const {
    return component().enabled;
}

void Collider2D::setEnabled(bool enabled) {
    component().enabled = enabled;
    changed();
}

bool Collider2D::isTrigger() const {
    return fields().isTrigger;
}

void Collider2D::setIsTrigger(bool isTrigger) {
    fields().isTrigger = isTrigger;
    changed();
}

bool Collider2D::oneWay() const {
    return fields().oneWay;
}

void Collider2D::setOneWay(bool oneWay) {
    fields().oneWay = oneWay;
    changed();
}

std::string Collider2D::layer() const {
    return entity().layer.value_or("Default");
}

void Collider2D::setLayer(std::string layer) {
    component(); // the collider must still exist
    // The layer belongs to the entity, so this moves all of its colliders and not just this one.
    entity().layer = std::move(layer);
    changed();
}

std::optional<PhysicsMaterial2D> Collider2D::material() const {
    const auto& id = fields().materialId;
    // An assigned material also reads as none when the view was built without a resolver.
    if (!id || !m_materials) {
        return std::nullopt;
    }
    return m_materials(*id);
}

void Collider2D::setMaterial(std::optional<std::string> assetId) {
    fields().materialId = assetId ? Nullable<std::string>(std::move(*assetId)) : Nullable<std::string>();
    changed();
}

void Collider2D::setMaterial(const PhysicsMaterial2D& material) {
    // Only the id is stored, so values changed in the caller's copy of the material have no effect
    // on the collider.
    setMaterial(std::optional<std::string>(material.id));
}

Vector2 Collider2D::oneWayDirection() const {
    return fields().oneWayDirection;
}

void Collider2D::setOneWayDirection(Vector2 direction) {
    fields().oneWayDirection = direction;
    changed();
}

Vector2 Collider2D::offset() const {
    return fields().offset;
}

void Collider2D::setOffset(Vector2 offset) {
    fields().offset = offset;
    changed();
}

double Collider2D::oneWayTolerance() const {
    return fields().oneWayTolerance;
}

void Collider2D::setOneWayTolerance(double tolerance) {
    // The argument order matters for NaN: the comparison fails and 0 is stored.
    fields().oneWayTolerance = std::max(0.0, tolerance);
    changed();
}

bool Collider2D::containsPoint(Vector2 worldPoint) const {
    const Component& collider = component();
    const EntityData& owner = entity();
    const WorldTransform world = resolveWorldTransform(owner, m_scene->data());
    // The offset is removed after the transform is undone, because it is measured in local units.
    // With scale 2, no rotation and offset (3, 0), a world point 6 to the right of the entity
    // becomes (3, 0) and then the shape's own origin.
    const Vector2 local = sub(worldToLocal(world, worldPoint), asCollider2D(&collider)->offset);
    return collider_geometry::containsPoint(collider, owner, local);
}

Vector2 Collider2D::getClosestPoint(Vector2 worldPoint) const {
    const Component& collider = component();
    const EntityData& owner = entity();
    const WorldTransform world = resolveWorldTransform(owner, m_scene->data());
    const Vector2 offset = asCollider2D(&collider)->offset;
    const Vector2 local = sub(worldToLocal(world, worldPoint), offset);
    // The geometry works relative to the shape's origin, so the offset taken off above is put back
    // before returning to world space.
    return localToWorld(world, add(collider_geometry::closestPoint(collider, owner, local), offset));
}

Bounds2D Collider2D::getBounds() const {
    const Component& collider = component();
    const EntityData& owner = entity();
    const WorldTransform world = resolveWorldTransform(owner, m_scene->data());
    const Vector2 offset = asCollider2D(&collider)->offset;
    const auto [lo, hi] = collider_geometry::localBounds(collider, owner);
    // All four corners are needed because, once rotated, any of them may be the outermost one on
    // an axis.
    const Vector2 corners[] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    Bounds2D bounds;
    for (int i = 0; i < 4; ++i) {
        const Vector2 p = localToWorld(world, add(corners[i], offset));
        // The first corner seeds both limits; starting from a default value could stretch the box
        // to a point the collider never reaches. For an unrotated entity at the origin with scale
        // (2, 1), a local box from (-1, -1) to (1, 1) with offset (2, 0) gives min (2, -1), max
        // (6, 1), centre (4, 0) and size (4, 2).
        bounds.min = i == 0 ? p : Vector2{std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y)};
        bounds.max = i == 0 ? p : Vector2{std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y)};
    }
    bounds.center = scale(add(bounds.min, bounds.max), 0.5);
    bounds.size = sub(bounds.max, bounds.min);
    return bounds;
}

} // namespace zantu
