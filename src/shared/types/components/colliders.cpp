/*
 * Registers the collider types, repairs stored data that plain field reading cannot settle, and
 * builds new colliders. Each type lists its own fields followed by a shared block of base fields,
 * so a field added to that block reaches every collider. Capsules and composites also supply a
 * completion function, which works on the stored JSON together with the record read from it. The
 * factories obtain a registered default instance first and then overwrite the members given by the
 * caller.
 */
#include "shared/types/components/colliders.h"

#include "shared/types/components/component_io.h"

namespace zantu {

namespace {

constexpr const char* kColliderKeywords = "physics 2d collider";

// Colliders are listed under one category and made with "collider" ids.
constexpr ComponentOptions colliderOptions(const char* title, const char* keywords,
                                           void (*complete)(const Json&, Component&) = nullptr,
                                           const char* requiredType = "") {
    // The last two parameters default to no completion step and no required type, so a collider
    // passes them only when it needs them.
    return {.idPrefix = "collider",
            .title = title,
            .category = "Physics 2D",
            .keywords = keywords,
            .requiredType = requiredType,
            .complete = complete};
}

// A stored capsule without a direction takes the one its stored size gives.
void completeCapsule(const Json& stored, Component& record) {
    // The cast is unchecked. It holds because this function is given only to the capsule's
    // options; registering it for another type would be undefined behaviour.
    auto& capsule = static_cast<CapsuleCollider2DComponent&>(record);
    // The stored JSON is tested, not the record, because the member default "vertical" makes a
    // missing direction look like a stored one. A stored size of 100 by 40 without a direction
    // becomes horizontal, while a stored direction is kept even if it disagrees with the size.
    if (storedString(stored, "direction") == nullptr) {
        capsule.direction = capsuleDirectionFor(capsule.size);
    }
}

// Stored shapes are kept as they are (one damaged entry does not cost the others); a collider without a
// shape list gets the default box shape.
void completeComposite(const Json& stored, Component& record) {
    // Unchecked for the same reason as in completeCapsule: only the composite's options use this
    // function.
    auto& composite = static_cast<CompositeCollider2DComponent&>(record);
    if (const Json* shapes = storedArray(stored, "shapes")) {
        // A list made up entirely of objects keeps the result of the normal field reading.
        // Otherwise the list is read again entry by entry, replacing whatever the record held.
        if (!allObjects(*shapes)) {
            composite.shapes = readEachObject<CompositeColliderShape2D>(*shapes);
        }
    } else {
        // Reached only when there is no stored list. A stored empty list takes the other branch,
        // so a composite saved without shapes does not gain a box on loading.
        composite.shapes = {createCompositeBoxShape()};
    }
}

} // namespace

// The fields every collider shares, in the order the inspector shows them after the type's own fields.
#define ZANTU_COLLIDER_BASE_FIELDS                                                                                     \
    field("name", &Collider2DComponentBase::name),                                                                     \
        field("offset", &Collider2DComponentBase::offset, {.step = 1}),                                                \
        field("isTrigger", &Collider2DComponentBase::isTrigger, {.label = "Is trigger"}),                              \
        field("materialId", &Collider2DComponentBase::materialId, {.label = "Material"}),                              \
        field("oneWay", &Collider2DComponentBase::oneWay, {.label = "One way"}),                                       \
        field("oneWayDirection", &Collider2DComponentBase::oneWayDirection,                                            \
              {.label = "Solid direction", .step = 0.1}),                                                              \
        field("oneWayTolerance", &Collider2DComponentBase::oneWayTolerance,                                            \
              {.label = "Tolerance", .min = 0, .step = 0.5})

constexpr ComponentOptions kBoxOptions =
    colliderOptions("Box Collider 2D", "physics 2d collider box collision");
ZANTU_DEFINE_COMPONENT(BoxCollider2DComponent, "BoxCollider2D", kBoxOptions,
                       field("size", &BoxCollider2DComponent::size, {.step = 1}), ZANTU_COLLIDER_BASE_FIELDS)

constexpr ComponentOptions kCircleOptions =
    colliderOptions("Circle Collider 2D", "physics 2d collider circle collision");
ZANTU_DEFINE_COMPONENT(CircleCollider2DComponent, "CircleCollider2D", kCircleOptions,
                       field("radius", &CircleCollider2DComponent::radius), ZANTU_COLLIDER_BASE_FIELDS)

constexpr ComponentOptions kCapsuleOptions =
    colliderOptions("Capsule Collider 2D", "physics 2d collider capsule collision", &completeCapsule);
// The option strings must match the values capsuleDirectionFor produces and the member default,
// since direction is stored as text.
ZANTU_DEFINE_COMPONENT(CapsuleCollider2DComponent, "CapsuleCollider2D", kCapsuleOptions,
                       field("size", &CapsuleCollider2DComponent::size, {.step = 1}),
                       field("direction", &CapsuleCollider2DComponent::direction,
                             {.options = {"vertical", "horizontal"}}),
                       ZANTU_COLLIDER_BASE_FIELDS)

constexpr ComponentOptions kPolygonOptions =
    colliderOptions("Polygon Collider 2D", "physics 2d collider polygon collision");
ZANTU_DEFINE_COMPONENT(PolygonCollider2DComponent, "PolygonCollider2D", kPolygonOptions,
                       field("points", &PolygonCollider2DComponent::points), ZANTU_COLLIDER_BASE_FIELDS)

constexpr ComponentOptions kEdgeOptions = colliderOptions("Edge Collider 2D", "physics 2d collider edge collision");
ZANTU_DEFINE_COMPONENT(EdgeCollider2DComponent, "EdgeCollider2D", kEdgeOptions,
                       field("edgeRadius", &EdgeCollider2DComponent::edgeRadius,
                             {.label = "Radius", .min = 0.5, .step = 0.5}),
                       field("points", &EdgeCollider2DComponent::points), ZANTU_COLLIDER_BASE_FIELDS)

constexpr ComponentOptions kCompositeOptions = colliderOptions(
    "Composite Collider 2D", "physics 2d collider composite advanced collision", &completeComposite);
ZANTU_DEFINE_COMPONENT(CompositeCollider2DComponent, "CompositeCollider2D", kCompositeOptions,
                       field("shapes", &CompositeCollider2DComponent::shapes), ZANTU_COLLIDER_BASE_FIELDS)

constexpr ComponentOptions kTilemapColliderOptions =
    colliderOptions("Tilemap Collider 2D", "physics 2d collider tilemap grid collision", nullptr, "Tilemap");
// The type names "Tilemap" as its required type because its collision comes from that component's
// cells; the null before it in the options fills the unused completion slot.
ZANTU_DEFINE_COMPONENT(TilemapCollider2DComponent, "TilemapCollider2D", kTilemapColliderOptions,
                       field("mergeAdjacent", &TilemapCollider2DComponent::mergeAdjacent,
                             {.label = "Merge adjacent tiles"}),
                       field("collisionLayerIds", &TilemapCollider2DComponent::collisionLayerIds,
                             {.label = "Collision layers"}),
                       ZANTU_COLLIDER_BASE_FIELDS)

#undef ZANTU_COLLIDER_BASE_FIELDS

const Collider2DComponentBase* asCollider2D(const Component* component) {
    // Collider2DComponentBase does not derive from Component; the two meet only in the concrete
    // collider types. Crossing between them therefore needs a dynamic_cast, which also yields null
    // for a null pointer or a component of another kind. The result points into the same object
    // and does not extend its lifetime.
    return dynamic_cast<const Collider2DComponentBase*>(component);
}

bool isCollider2DComponent(const Component* component) {
    return asCollider2D(component) != nullptr;
}

namespace {

template <class T>
std::shared_ptr<T> newCollider() {
    // Creation goes through the registered type instead of make_shared, so the collider gets what
    // registration adds, such as its id. The static cast relies on the type registered for T
    // creating exactly a T.
    return std::static_pointer_cast<T>(componentTypeOf<T>().create());
}

} // namespace

std::shared_ptr<BoxCollider2DComponent> createBoxCollider2D(Vector2 size) {
    auto collider = newCollider<BoxCollider2DComponent>();
    collider->size = size;
    return collider;
}

std::shared_ptr<CircleCollider2DComponent> createCircleCollider2D(double radius) {
    auto collider = newCollider<CircleCollider2DComponent>();
    collider->radius = radius;
    return collider;
}

std::shared_ptr<CapsuleCollider2DComponent> createCapsuleCollider2D(Vector2 size) {
    auto collider = newCollider<CapsuleCollider2DComponent>();
    collider->size = size;
    // The new instance has the direction of its default size, so it must be derived again from the
    // requested one: 48 by 96 gives vertical, 96 by 48 horizontal, and a square vertical.
    collider->direction = capsuleDirectionFor(size);
    return collider;
}

std::shared_ptr<PolygonCollider2DComponent> createPolygonCollider2D(std::vector<Vector2> points) {
    auto collider = newCollider<PolygonCollider2DComponent>();
    // The parameter is already the function's own copy, so moving it leaves a caller's named
    // vector untouched. The points are taken as given, with no check on their number.
    collider->points = std::move(points);
    return collider;
}

std::shared_ptr<EdgeCollider2DComponent> createEdgeCollider2D(std::vector<Vector2> points) {
    auto collider = newCollider<EdgeCollider2DComponent>();
    collider->points = std::move(points);
    return collider;
}

std::shared_ptr<CompositeCollider2DComponent> createCompositeCollider2D(
    std::optional<std::vector<CompositeColliderShape2D>> shapes) {
    auto collider = newCollider<CompositeCollider2DComponent>();
    // No argument and an empty list differ: the first keeps the shapes the new instance came with,
    // the second leaves the composite with none.
    if (shapes) {
        collider->shapes = std::move(*shapes);
    }
    return collider;
}

std::shared_ptr<TilemapCollider2DComponent> createTilemapCollider2D(std::vector<std::string> collisionLayerIds) {
    auto collider = newCollider<TilemapCollider2DComponent>();
    collider->collisionLayerIds = std::move(collisionLayerIds);
    return collider;
}

} // namespace zantu
