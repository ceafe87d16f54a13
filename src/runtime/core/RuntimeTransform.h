#pragma once

#include "runtime/core/RuntimeVector2.h"
#include "shared/utils/transforms.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zantu {
class LiveScene;
struct EntityData;
struct TransformComponent;
} // namespace zantu

namespace zantu::runtime {

/// A script's view of one entity's Transform, in world and local terms.
///
/// Holds only the scene, the entity id and a change callback, and reads the live record again on every
/// access, so it never goes stale. Reading from an entity without a Transform throws
/// "{name} has no Transform component"; any use after the entity was removed throws
/// "Runtime entity {id} no longer exists".
class RuntimeTransform {
public:
    /// `onChange` runs after every write (the runtime uses it to move physics bodies).
    RuntimeTransform(std::shared_ptr<LiveScene> scene, std::string entityId, std::function<void()> onChange);

    const std::string& entityId() const { return m_id; }

    /// Linked to the world position; writing converts to the parent-relative position.
    Vector2 position() const;
    void setPosition(zantu::Vector2 world);
    /// Linked to the record's position.
    Vector2 localPosition() const;
    void setLocalPosition(zantu::Vector2 local);
    /// World rotation in degrees; writing stores the value minus the parent's world rotation.
    double rotation() const;
    void setRotation(double degrees);
    double localRotation() const;
    void setLocalRotation(double degrees);
    /// Linked to the world scale; writing divides by the parent's world scale (a zero component counts as 1).
    Vector2 scale() const;
    void setScale(zantu::Vector2 world);
    /// Linked to the record's scale.
    Vector2 localScale() const;
    void setLocalScale(zantu::Vector2 local);

    /// The parent's transform, or none for a scene root.
    std::optional<RuntimeTransform> parent() const;

    /// Adds an offset to the local position when `local`, else to the world position.
    void translate(zantu::Vector2 offset, bool local = false);
    /// Adds degrees to the local rotation.
    void rotate(double degrees);
    /// Turns the entity so its x axis points at a world point.
    void lookAt(zantu::Vector2 target);
    /// A point of the entity's own space in world space.
    zantu::Vector2 localToWorld(zantu::Vector2 point) const;
    /// A world point in the entity's own space.
    zantu::Vector2 worldToLocal(zantu::Vector2 point) const;

    /// The entity's world transform.
    WorldTransform world() const;

private:
    EntityData& entity() const;
    TransformComponent& record() const;
    /// The parent's world transform, or none when there is no parent with a Transform.
    std::optional<WorldTransform> parentWorld() const;
    void changed() const;

    std::shared_ptr<LiveScene> m_scene;
    std::string m_id;
    std::function<void()> m_onChange;
};

/// The world transform of a live entity, found by walking its parents: the cost grows with the depth of
/// the entity, not with the size of the scene. A parent without a Transform counts as no parent.
WorldTransform liveWorldTransform(const LiveScene& scene, const EntityData& entity);

} // namespace zantu::runtime
