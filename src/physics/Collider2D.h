#pragma once

#include "physics/colliderGeometry.h"
#include "shared/types/assets.h"
#include "shared/types/vector2.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zantu {

class LiveScene;
struct Collider2DComponentBase;

/// A view of one collider of a live entity, as scripts see it.
///
/// The view holds only the scene, the entity id and the collider id and looks the live record up on every
/// access, so two views of one collider are interchangeable and a view never dangles: once the entity or the
/// collider is gone, every member throws `std::runtime_error`. Every setter changes the live record and then
/// calls the change callback (the runtime uses it to rebuild bodies at the start of the next frame).
class Collider2D {
public:
    using ChangeCallback = std::function<void()>;
    /// The material of a `physics-material` asset id, or none.
    using MaterialResolver = std::function<std::optional<PhysicsMaterial2D>(std::string_view assetId)>;

    Collider2D(LiveScene& scene, std::string entityId, std::string colliderId, ChangeCallback onChange = {},
               MaterialResolver materials = {});

    const std::string& entityId() const { return m_entityId; }
    /// Whether the entity and the collider still exist.
    bool exists() const;
    /// The live component record.
    Component& component() const;

    const std::string& id() const { return m_colliderId; }
    std::string name() const;
    /// Trims the name; an empty result stores the component's type name instead.
    void setName(std::string_view name);
    bool enabled() const;
    void setEnabled(bool enabled);
    bool isTrigger() const;
    void setIsTrigger(bool isTrigger);
    bool oneWay() const;
    void setOneWay(bool oneWay);
    /// The owning entity's layer ("Default" when it has none); setting it sets the entity's layer.
    std::string layer() const;
    void setLayer(std::string layer);
    /// The material named by `materialId`, or none.
    std::optional<PhysicsMaterial2D> material() const;
    /// Stores the asset id (none clears it).
    void setMaterial(std::optional<std::string> assetId);
    void setMaterial(const PhysicsMaterial2D& material);
    Vector2 oneWayDirection() const;
    void setOneWayDirection(Vector2 direction);
    Vector2 offset() const;
    void setOffset(Vector2 offset);
    double oneWayTolerance() const;
    /// Stores max(0, value).
    void setOneWayTolerance(double tolerance);

    /// Whether a world point lies inside or on the collider's exact shape.
    bool containsPoint(Vector2 worldPoint) const;
    /// The world-space axis-aligned bounds of the collider's local bounds.
    Bounds2D getBounds() const;
    /// The nearest world point on or inside the collider.
    Vector2 getClosestPoint(Vector2 worldPoint) const;

private:
    EntityData& entity() const;
    Collider2DComponentBase& fields() const;
    void changed() const;

    LiveScene* m_scene;
    std::string m_entityId;
    std::string m_colliderId;
    ChangeCallback m_onChange;
    MaterialResolver m_materials;
};

} // namespace zantu
