/*
 * Flattens the entity data that decides a body's shape and behaviour into bytes that are compared
 * for equality, not read back. Entity flags and world scale go first, then the rigidbody, a static
 * body's placement, and finally the colliders, each of which writes its common fields before those
 * of its own type. Nothing separates the fields, so presence flags, lengths and a fixed write
 * order keep two different entities from giving the same bytes. A new field that affects the body
 * has to be written here too, or a rebuild would keep an outdated body.
 */
#include "physics/bodySignature.h"

#include "shared/types/components/colliders.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/types/scene.h"
#include "shared/utils/transforms.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace zantu {

namespace {

/// Appends values as raw bytes; strings and lists carry their length so neighbouring values cannot run
/// into each other.
class SignatureWriter {
public:
    explicit SignatureWriter(std::string& out) : m_out(out) {}

    void add(bool value) { m_out.push_back(value ? '\1' : '\0'); }
    // Compares bits, not values: 0.0 and -0.0 are equal as numbers but differ here, which costs a
    // needless rebuild and not a wrongly kept body.
    void add(double value) { raw(&value, sizeof value); }
    void add(int value) { raw(&value, sizeof value); }
    void add(std::size_t value) { raw(&value, sizeof value); }
    void add(Vector2 value) {
        add(value.x);
        add(value.y);
    }
    // With the length in front, "ab" then "c" differs from "a" then "bc". A plain std::string
    // would fit this overload and the optional one equally well, so callers build the view
    // themselves.
    void add(std::string_view value) {
        add(value.size());
        m_out.append(value);
    }
    void add(const std::optional<std::string>& value) {
        add(value.has_value());
        if (value) {
            add(std::string_view(*value));
        }
    }
    void add(const std::vector<Vector2>& points) {
        add(points.size());
        for (const Vector2& p : points) {
            add(p);
        }
    }
    void add(const std::vector<int>& values) {
        add(values.size());
        raw(values.data(), values.size() * sizeof(int));
    }

private:
    void raw(const void* data, std::size_t size) { m_out.append(static_cast<const char*>(data), size); }

    std::string& m_out;
};

void addColliderBase(SignatureWriter& w, const Collider2DComponentBase& c) {
    w.add(std::string_view(c.name));
    w.add(c.offset);
    w.add(c.isTrigger);
    // Just the id is written, so an edit to the material itself leaves the signature equal;
    // Impl::settingsChanged covers changed assets by keeping no body.
    w.add(static_cast<const std::optional<std::string>&>(c.materialId));
    w.add(c.oneWay);
    w.add(c.oneWayDirection);
    w.add(c.oneWayTolerance);
}

void addCompositeShapes(SignatureWriter& w, const CompositeCollider2DComponent& composite) {
    w.add(composite.shapes.size());
    // All fields are written whatever the shape's type, so changing the radius of a box shape also
    // changes the signature.
    for (const CompositeColliderShape2D& shape : composite.shapes) {
        w.add(std::string_view(shape.type));
        w.add(std::string_view(shape.id));
        w.add(shape.enabled);
        w.add(shape.offset);
        w.add(shape.rotation);
        w.add(shape.size);
        w.add(shape.radius);
        w.add(std::string_view(shape.direction));
        w.add(shape.points);
    }
}

void addTilemap(SignatureWriter& w, const EntityData& entity) {
    const auto* tilemap = entity.component<TilemapComponent>();
    w.add(tilemap != nullptr);
    if (!tilemap) {
        return;
    }
    w.add(tilemap->enabled);
    w.add(tilemap->tileSize);
    w.add(tilemap->columns);
    w.add(tilemap->rows);
    w.add(tilemap->layers.size());
    // Disabled and non-colliding layers are written as well, which avoids repeating the choice of
    // collision layers here.
    for (const TilemapLayer& layer : tilemap->layers) {
        w.add(std::string_view(layer.id));
        w.add(layer.enabled);
        w.add(layer.collision);
        w.add(layer.tiles);
    }
}

void addCollider(SignatureWriter& w, const Component& component, const EntityData& entity) {
    // The type goes first because the fields after the common ones depend on it. The component
    // must be a collider, since the asCollider2D result is dereferenced unchecked.
    w.add(component.type());
    w.add(std::string_view(component.id));
    w.add(component.enabled);
    addColliderBase(w, *asCollider2D(&component));
    if (const auto* box = componentAs<BoxCollider2DComponent>(&component)) {
        w.add(box->size);
    } else if (const auto* round = componentAs<CircleCollider2DComponent>(&component)) {
        w.add(round->radius);
    } else if (const auto* capsule = componentAs<CapsuleCollider2DComponent>(&component)) {
        w.add(capsule->size);
        w.add(std::string_view(capsule->direction));
    } else if (const auto* polygon = componentAs<PolygonCollider2DComponent>(&component)) {
        w.add(polygon->points);
    } else if (const auto* edge = componentAs<EdgeCollider2DComponent>(&component)) {
        w.add(edge->points);
        w.add(edge->edgeRadius);
    } else if (const auto* composite = componentAs<CompositeCollider2DComponent>(&component)) {
        addCompositeShapes(w, *composite);
    } else if (const auto* tiles = componentAs<TilemapCollider2DComponent>(&component)) {
        w.add(tiles->collisionLayerIds.size());
        for (const std::string& id : tiles->collisionLayerIds) {
            w.add(std::string_view(id));
        }
        w.add(tiles->mergeAdjacent);
        addTilemap(w, entity);
    }
}

} // namespace

// Appends without clearing, so the caller decides what `out` holds beforehand.
void appendBodySignature(std::string& out, const EntityData& entity, const WorldTransform& placement) {
    SignatureWriter w(out);
    w.add(entity.enabled);
    w.add(entity.layer);
    const auto* transform = entity.transform();
    w.add(transform != nullptr && transform->enabled);
    w.add(placement.scale);

    const auto* rigidbody = entity.component<Rigidbody2DComponent>();
    w.add(rigidbody != nullptr);
    if (rigidbody) {
        w.add(rigidbody->enabled);
        w.add(std::string_view(rigidbody->bodyType));
        w.add(rigidbody->gravityScale);
        w.add(rigidbody->mass);
        w.add(rigidbody->friction);
        w.add(rigidbody->restitution);
        w.add(rigidbody->fixedRotation);
    }
    // An entity without a rigidbody counts as static. Moving a static body from x 100 to 120
    // therefore changes its signature, while a kept moving body is left to Impl::placeIfMoved.
    if (!rigidbody || rigidbody->bodyType == "static") {
        w.add(placement.position);
        w.add(placement.rotation);
    }
    // Other component types leave no trace, so editing them keeps the body. Swapping two colliders
    // does change the bytes.
    for (const ComponentPtr& component : entity.components) {
        if (component && asCollider2D(component.get())) {
            addCollider(w, *component, entity);
        }
    }
}

} // namespace zantu
