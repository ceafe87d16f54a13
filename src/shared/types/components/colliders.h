#pragma once

#include "shared/types/components/component.h"
#include "shared/types/components/composite_shapes.h"
#include "shared/types/vector2.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zantu {

/// The fields every collider shares. An entity may hold several colliders, told apart by their `id`.
struct Collider2DComponentBase {
    /// Gameplay-facing name such as "MainBody" or "Feet".
    std::string name;
    /// Local offset of the shape.
    Vector2 offset;
    /// Reports overlaps without colliding.
    bool isTrigger = false;
    /// A `physics-material` asset; none uses the default material.
    Nullable<std::string> materialId;
    /// Solid only from one side (not offered for triggers).
    bool oneWay = false;
    /// Local direction of the solid side.
    Vector2 oneWayDirection{0, -1};
    /// Positional tolerance in world units near a one-way surface.
    double oneWayTolerance = 4;

protected:
    explicit Collider2DComponentBase(std::string defaultName) : name(std::move(defaultName)) {}
};

/// A rectangle collider.
struct BoxCollider2DComponent final : ComponentOf<BoxCollider2DComponent>, Collider2DComponentBase {
    BoxCollider2DComponent() : Collider2DComponentBase("Box Collider") {}
    Vector2 size{64, 64};
};
ZANTU_DECLARE_COMPONENT(BoxCollider2DComponent);

/// A circle collider.
struct CircleCollider2DComponent final : ComponentOf<CircleCollider2DComponent>, Collider2DComponentBase {
    CircleCollider2DComponent() : Collider2DComponentBase("Circle Collider") {}
    double radius = 32;
};
ZANTU_DECLARE_COMPONENT(CircleCollider2DComponent);

/// A capsule collider: a rectangle with round ends along `direction`.
struct CapsuleCollider2DComponent final : ComponentOf<CapsuleCollider2DComponent>, Collider2DComponentBase {
    CapsuleCollider2DComponent() : Collider2DComponentBase("Capsule Collider") {}
    Vector2 size{48, 96};
    /// "vertical" or "horizontal"; at creation it follows the size (vertical when y >= x).
    std::string direction = "vertical";
};
ZANTU_DECLARE_COMPONENT(CapsuleCollider2DComponent);

/// A closed polygon collider; concave outlines are decomposed by the physics layer.
struct PolygonCollider2DComponent final : ComponentOf<PolygonCollider2DComponent>, Collider2DComponentBase {
    PolygonCollider2DComponent() : Collider2DComponentBase("Polygon Collider") {}
    std::vector<Vector2> points = defaultPolygonPoints();
};
ZANTU_DECLARE_COMPONENT(PolygonCollider2DComponent);

/// An open path collider with a thickness.
struct EdgeCollider2DComponent final : ComponentOf<EdgeCollider2DComponent>, Collider2DComponentBase {
    EdgeCollider2DComponent() : Collider2DComponentBase("Edge Collider") {}
    std::vector<Vector2> points{{-48, 0}, {48, 0}};
    double edgeRadius = 1;
};
ZANTU_DECLARE_COMPONENT(EdgeCollider2DComponent);

/// Several shapes combined into one logical collider with one event identity.
struct CompositeCollider2DComponent final : ComponentOf<CompositeCollider2DComponent>, Collider2DComponentBase {
    CompositeCollider2DComponent() : Collider2DComponentBase("Composite Collider") {}
    std::vector<CompositeColliderShape2D> shapes;
};
ZANTU_DECLARE_COMPONENT(CompositeCollider2DComponent);

/// Collision built from the solid cells of the entity's Tilemap.
struct TilemapCollider2DComponent final : ComponentOf<TilemapCollider2DComponent>, Collider2DComponentBase {
    TilemapCollider2DComponent() : Collider2DComponentBase("Tilemap Collider") {}
    /// Tilemap layer ids; empty means every enabled layer whose `collision` flag is set.
    std::vector<std::string> collisionLayerIds;
    /// Greedily merge adjacent solid cells into larger rectangles.
    bool mergeAdjacent = true;
};
ZANTU_DECLARE_COMPONENT(TilemapCollider2DComponent);

/// Whether the component is one of the seven collider types.
bool isCollider2DComponent(const Component* component);
/// The shared collider fields of a component, or null when it is not a collider.
const Collider2DComponentBase* asCollider2D(const Component* component);

// Factories: each makes a fresh `id` and copies its arguments.
std::shared_ptr<BoxCollider2DComponent> createBoxCollider2D(Vector2 size = {64, 64});
std::shared_ptr<CircleCollider2DComponent> createCircleCollider2D(double radius = 32);
/// The direction follows the size: vertical when size.y >= size.x.
std::shared_ptr<CapsuleCollider2DComponent> createCapsuleCollider2D(Vector2 size = {48, 96});
std::shared_ptr<PolygonCollider2DComponent> createPolygonCollider2D(std::vector<Vector2> points = defaultPolygonPoints());
std::shared_ptr<EdgeCollider2DComponent> createEdgeCollider2D(std::vector<Vector2> points = {{-48, 0}, {48, 0}});
/// With no shapes given, one default box shape.
std::shared_ptr<CompositeCollider2DComponent> createCompositeCollider2D(
    std::optional<std::vector<CompositeColliderShape2D>> shapes = std::nullopt);
std::shared_ptr<TilemapCollider2DComponent> createTilemapCollider2D(std::vector<std::string> collisionLayerIds = {});

} // namespace zantu
