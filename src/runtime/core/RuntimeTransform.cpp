/*
 * Reads and writes an entity's Transform record in world or local terms. World reads compose the
 * record with those of its ancestors on each call, with no cached result; world writes fetch the
 * parent's world transform and undo it before storing a local value. Each setter ends in
 * changed(), and translate, rotate and lookAt go through the setters, so they notify too. The
 * vectors handed out are linked ones that call back into a copy of this object.
 */
#include "runtime/core/RuntimeTransform.h"

#include "engine/live/LiveScene.h"
#include "runtime/core/RuntimeEntity.h"
#include "shared/types/components/transform.h"

#include <cmath>
#include <numbers>

namespace zantu::runtime {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// A positive angle turns the x axis towards the y axis: (1, 0) by 90 degrees gives about (0, 1).
zantu::Vector2 rotated(zantu::Vector2 p, double degrees) {
    const double angle = degrees * kRadiansPerDegree;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Used for divisors only. An axis whose scale is exactly 0 is divided by 1, so the stored numbers
// stay finite instead of becoming infinity or NaN.
double nonZero(double value) {
    return value == 0 ? 1 : value;
}

/// Deep enough for any real hierarchy; a longer walk means the parents form a cycle.
constexpr int kMaxDepth = 4096;

} // namespace

// Two checks end a parent cycle: meeting the starting entity again stops the walk at once, while a
// loop among the ancestors alone runs until kMaxDepth. A parent id that finds no entity ends the
// walk as if the last one found were a root.
WorldTransform liveWorldTransform(const LiveScene& scene, const EntityData& entity) {
    WorldTransform world = localTransform(entity);
    const EntityData* current = &entity;
    for (int depth = 0; depth < kMaxDepth && current->parentId; ++depth) {
        const EntityData* parent = scene.find(*current->parentId);
        if (parent == nullptr || parent == &entity) {
            break;
        }
        if (parent->transform() != nullptr) {
            // The ancestor goes first and the result so far second, because the walk runs from the
            // inside out.
            world = composeTransforms(localTransform(*parent), world);
        }
        current = parent;
    }
    return world;
}

RuntimeTransform::RuntimeTransform(std::shared_ptr<LiveScene> scene, std::string entityId,
                                   std::function<void()> onChange)
    : m_scene(std::move(scene)), m_id(std::move(entityId)), m_onChange(std::move(onChange)) {}

EntityData& RuntimeTransform::entity() const {
    EntityData* entity = m_scene->find(m_id);
    if (entity == nullptr) {
        throw RuntimeError("Runtime entity " + m_id + " no longer exists");
    }
    return *entity;
}

// Going through entity() first means a removed entity is reported as removed, not as lacking a
// Transform.
TransformComponent& RuntimeTransform::record() const {
    EntityData& owner = entity();
    auto* transform = LiveScene::component<TransformComponent>(owner);
    if (transform == nullptr) {
        throw RuntimeError(owner.name + " has no Transform component");
    }
    return *transform;
}

void RuntimeTransform::changed() const {
    // The callback may be empty, and calling an empty std::function would throw.
    if (m_onChange) {
        m_onChange();
    }
}

WorldTransform RuntimeTransform::world() const {
    // Called only for its exception when the entity is gone or has no Transform.
    record();
    return liveWorldTransform(*m_scene, entity());
}

std::optional<WorldTransform> RuntimeTransform::parentWorld() const {
    const EntityData& self = entity();
    if (!self.parentId) {
        return std::nullopt;
    }
    const EntityData* parent = m_scene->find(*self.parentId);
    if (parent == nullptr || parent->transform() == nullptr) {
        return std::nullopt;
    }
    return liveWorldTransform(*m_scene, *parent);
}

Vector2 RuntimeTransform::position() const {
    record();
    // The lambdas capture a copy, not this, so the vector may outlive the object it came from; the
    // copy also shares ownership of the scene.
    RuntimeTransform self = *this;
    return Vector2([self] { return self.world().position; }, [self](zantu::Vector2 v) mutable { self.setPosition(v); });
}

// Undoes the parent's translation, then its rotation, then its scale. With a parent at (10, 0),
// rotated 90 degrees and scaled by 2, world (10, 6) becomes offset (0, 6), turned back to (6, 0),
// stored as (3, 0).
void RuntimeTransform::setPosition(zantu::Vector2 world) {
    TransformComponent& transform = record();
    const auto parent = parentWorld();
    if (parent) {
        const zantu::Vector2 local =
            rotated({world.x - parent->position.x, world.y - parent->position.y}, -parent->rotation);
        transform.position = {local.x / nonZero(parent->scale.x), local.y / nonZero(parent->scale.y)};
    } else {
        transform.position = world;
    }
    changed();
}

Vector2 RuntimeTransform::localPosition() const {
    record();
    RuntimeTransform self = *this;
    return Vector2([self] { return self.record().position; },
                   [self](zantu::Vector2 v) mutable { self.setLocalPosition(v); });
}

void RuntimeTransform::setLocalPosition(zantu::Vector2 local) {
    record().position = local;
    changed();
}

double RuntimeTransform::rotation() const {
    return world().rotation;
}

void RuntimeTransform::setRotation(double degrees) {
    TransformComponent& transform = record();
    const auto parent = parentWorld();
    // The result is not wrapped to a range: world 10 under a parent at 350 stores -340.
    transform.rotation = degrees - (parent ? parent->rotation : 0.0);
    changed();
}

double RuntimeTransform::localRotation() const {
    return record().rotation;
}

void RuntimeTransform::setLocalRotation(double degrees) {
    record().rotation = degrees;
    changed();
}

Vector2 RuntimeTransform::scale() const {
    record();
    RuntimeTransform self = *this;
    return Vector2([self] { return self.world().scale; }, [self](zantu::Vector2 v) mutable { self.setScale(v); });
}

void RuntimeTransform::setScale(zantu::Vector2 world) {
    TransformComponent& transform = record();
    const auto parent = parentWorld();
    // Without a parent the divisor is 1, so the world scale is stored unchanged. Under a parent
    // scaled by 2, world 6 stores 3.
    const zantu::Vector2 divisor = parent ? parent->scale : zantu::Vector2{1, 1};
    transform.scale = {world.x / nonZero(divisor.x), world.y / nonZero(divisor.y)};
    changed();
}

Vector2 RuntimeTransform::localScale() const {
    record();
    RuntimeTransform self = *this;
    return Vector2([self] { return self.record().scale; }, [self](zantu::Vector2 v) mutable { self.setLocalScale(v); });
}

void RuntimeTransform::setLocalScale(zantu::Vector2 local) {
    record().scale = local;
    changed();
}

std::optional<RuntimeTransform> RuntimeTransform::parent() const {
    const EntityData& self = entity();
    if (!self.parentId || m_scene->find(*self.parentId) == nullptr) {
        return std::nullopt;
    }
    // Passes on the same callback, so writes made through the parent's view notify the same
    // listener.
    return RuntimeTransform(m_scene, *self.parentId, m_onChange);
}

// The local offset is added to the stored position as it is, without being turned by the entity's
// own rotation. The world path converts back through setPosition.
void RuntimeTransform::translate(zantu::Vector2 offset, bool local) {
    if (local) {
        const zantu::Vector2 p = record().position;
        setLocalPosition({p.x + offset.x, p.y + offset.y});
    } else {
        const zantu::Vector2 p = world().position;
        setPosition({p.x + offset.x, p.y + offset.y});
    }
}

void RuntimeTransform::rotate(double degrees) {
    setLocalRotation(record().rotation + degrees);
}

void RuntimeTransform::lookAt(zantu::Vector2 target) {
    const zantu::Vector2 p = world().position;
    // setRotation takes world degrees, so the parent's rotation is taken off there. A target
    // straight along positive y gives 90; a target equal to the position gives 0.
    setRotation(std::atan2(target.y - p.y, target.x - p.x) / kRadiansPerDegree);
}

// Scales, rotates, then translates. For an entity at (10, 0), rotated 90 degrees and scaled by 2,
// point (3, 0) becomes (6, 0), then (0, 6), then (10, 6).
zantu::Vector2 RuntimeTransform::localToWorld(zantu::Vector2 point) const {
    const WorldTransform w = world();
    const zantu::Vector2 r = rotated({point.x * w.scale.x, point.y * w.scale.y}, w.rotation);
    return {w.position.x + r.x, w.position.y + r.y};
}

// Runs the steps of localToWorld backwards. An axis with scale 0 was flattened there, so its
// original coordinate cannot be recovered here.
zantu::Vector2 RuntimeTransform::worldToLocal(zantu::Vector2 point) const {
    const WorldTransform w = world();
    const zantu::Vector2 r = rotated({point.x - w.position.x, point.y - w.position.y}, -w.rotation);
    return {r.x / nonZero(w.scale.x), r.y / nonZero(w.scale.y)};
}

} // namespace zantu::runtime
