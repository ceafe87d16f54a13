/*
 * Turns collider components into world-space outlines and named drag handles. colliderOutlines and
 * colliderHandles each choose a branch by the component's type, build points in the collider's own
 * frame and send them through colliderPointToWorld, so outlines and handles agree under the same
 * transform. Composite shapes first get their own rotation and offset. The functions keep no state
 * between calls and leave the component unchanged.
 */
#include "renderer/overlay/colliderOutlines.h"

#include "physics/tilemapCollider.h"
#include "shared/types/components/colliders.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zantu::gfx {
namespace {

constexpr int kRoundSamples = 32;

// Turns +x towards +y: (1, 0) by 90 degrees gives (0, 1). The top handle has a negative y, so y
// grows downward and this is clockwise on screen.
Vector2 rotateDegrees(Vector2 p, double degrees) {
    const double angle = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

std::vector<Vector2> circleOutline(double radius) {
    std::vector<Vector2> points;
    points.reserve(kRoundSamples);
    for (int k = 0; k < kRoundSamples; ++k) {
        // Dividing by the full count stops the last sample at 31/32 of a turn, so the first point
        // is not repeated and the closed path joins the two.
        const double theta = 2 * std::numbers::pi * k / kRoundSamples;
        points.push_back({radius * std::cos(theta), radius * std::sin(theta)});
    }
    return points;
}

std::vector<Vector2> boxOutline(Vector2 size) {
    const double w = size.x / 2, h = size.y / 2;
    return {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
}

// Yields a shape in the composite's frame; toWorld adds the composite's own offset later. A type
// other than circle, polygon or capsule is treated as a box.
std::vector<Vector2> compositeShapeOutline(const CompositeColliderShape2D& shape) {
    std::vector<Vector2> points;
    if (shape.type == "circle") {
        points = circleOutline(shape.radius);
    } else if (shape.type == "polygon") {
        points = shape.points;
    } else if (shape.type == "capsule") {
        points = capsuleOutline(shape.size, shape.direction != "horizontal");
    } else {
        points = boxOutline(shape.size);
    }
    for (Vector2& p : points) {
        // Turning before shifting spins the shape about its own centre: (2, 0) with rotation 90
        // and offset (10, 0) ends at (10, 2), while the reverse order would swing it to (0, 12).
        const Vector2 turned = rotateDegrees(p, shape.rotation);
        p = {turned.x + shape.offset.x, turned.y + shape.offset.y};
    }
    return points;
}

ColliderOutline toWorld(std::vector<Vector2> local, Vector2 offset, const WorldTransform& world, bool closed = true) {
    for (Vector2& p : local)
        p = colliderPointToWorld(p, offset, world);
    return {std::move(local), closed};
}

void addSideHandles(std::vector<OverlayHandle>& handles, Vector2 size, Vector2 offset, const WorldTransform& world) {
    const struct {
        const char* name;
        Vector2 point;
    } sides[] = {{"collider-left", {-size.x / 2, 0}},
                 {"collider-right", {size.x / 2, 0}},
                 {"collider-top", {0, -size.y / 2}},
                 {"collider-bottom", {0, size.y / 2}}};
    for (const auto& side : sides) {
        // A size of (0, 20) drops left and right and keeps top and bottom; -0.0 compares equal to
        // 0, so the negated side is caught too.
        if (side.point.x == 0 && side.point.y == 0)
            continue; // coincides with the collider's origin
        handles.push_back({side.name, colliderPointToWorld(side.point, offset, world)});
    }
}

} // namespace

// Point (1, 0), offset (1, 0), scale (2, 2), rotation 90 and position (10, 0) give (4, 0), then
// (0, 4), then (10, 4). The offset is scaled and turned along with the point.
Vector2 colliderPointToWorld(Vector2 point, Vector2 offset, const WorldTransform& world) {
    const Vector2 scaled{(point.x + offset.x) * world.scale.x, (point.y + offset.y) * world.scale.y};
    const Vector2 turned = rotateDegrees(scaled, world.rotation);
    return {world.position.x + turned.x, world.position.y + turned.y};
}

std::vector<Vector2> capsuleOutline(Vector2 size, bool vertical) {
    const double r = std::min(size.x, size.y) / 2;
    // Half the straight part along the chosen axis. A vertical (10, 30) gives r = 5 and a = 10, so
    // the outline spans 30; a horizontal one of that size gives a = 0 and comes out as a circle of
    // radius 5.
    const double a = std::max(0.0, (vertical ? size.y : size.x) / 2 - r);
    std::vector<Vector2> points;
    points.reserve(kRoundSamples);
    for (int k = 0; k < kRoundSamples; ++k) {
        const double theta = 2 * std::numbers::pi * k / kRoundSamples;
        const double c = std::cos(theta), s = std::sin(theta);
        if (vertical) {
            points.push_back({r * c, r * s + (s >= 0 ? a : -a)});
        } else {
            points.push_back({r * c + (c >= 0 ? a : -a), r * s});
        }
    }
    return points;
}

std::vector<ColliderOutline> colliderOutlines(const Component& collider, const WorldTransform& world,
                                              const TilemapComponent* tilemap) {
    std::vector<ColliderOutline> outlines;
    if (const auto* box = componentAs<BoxCollider2DComponent>(&collider)) {
        outlines.push_back(toWorld(boxOutline(box->size), box->offset, world));
    } else if (const auto* circle = componentAs<CircleCollider2DComponent>(&collider)) {
        outlines.push_back(toWorld(circleOutline(circle->radius), circle->offset, world));
    } else if (const auto* polygon = componentAs<PolygonCollider2DComponent>(&collider)) {
        outlines.push_back(toWorld(polygon->points, polygon->offset, world));
    } else if (const auto* edge = componentAs<EdgeCollider2DComponent>(&collider)) {
        outlines.push_back(toWorld(edge->points, edge->offset, world, false));
    } else if (const auto* capsule = componentAs<CapsuleCollider2DComponent>(&collider)) {
        outlines.push_back(
            toWorld(capsuleOutline(capsule->size, capsule->direction != "horizontal"), capsule->offset, world));
    } else if (const auto* composite = componentAs<CompositeCollider2DComponent>(&collider)) {
        for (const CompositeColliderShape2D& shape : composite->shapes) {
            if (shape.enabled)
                outlines.push_back(toWorld(compositeShapeOutline(shape), composite->offset, world));
        }
    } else if (const auto* tiles = componentAs<TilemapCollider2DComponent>(&collider); tiles && tilemap) {
        const double tw = tilemap->tileSize.x, th = tilemap->tileSize.y;
        for (const TileCollisionRectangle& block : mergeTilemapCollisionRectangles(*tilemap, *tiles)) {
            // Cells become local units: a block at column 2, row 1, 3 columns by 2 rows, with
            // 16-unit tiles spans (32, 16) to (80, 48).
            const double left = block.column * tw, top = block.row * th;
            const double right = (block.column + block.columns) * tw, bottom = (block.row + block.rows) * th;
            outlines.push_back(
                toWorld({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, tiles->offset, world));
        }
    }
    return outlines;
}

// pickGizmo returns these names as its result and takes the first handle within reach, so both the
// spelling and the order of the handles matter to it.
std::vector<OverlayHandle> colliderHandles(const Component& collider, const WorldTransform& world) {
    std::vector<OverlayHandle> handles;
    if (const auto* box = componentAs<BoxCollider2DComponent>(&collider)) {
        addSideHandles(handles, box->size, box->offset, world);
    } else if (const auto* capsule = componentAs<CapsuleCollider2DComponent>(&collider)) {
        addSideHandles(handles, capsule->size, capsule->offset, world);
    } else if (const auto* circle = componentAs<CircleCollider2DComponent>(&collider)) {
        // Lies on local +x, so it turns with the entity and follows scale.x: radius 8 at scale 2
        // sits 16 units from the centre.
        handles.push_back({"collider-radius", colliderPointToWorld({circle->radius, 0}, circle->offset, world)});
    } else if (const auto* polygon = componentAs<PolygonCollider2DComponent>(&collider)) {
        for (std::size_t i = 0; i < polygon->points.size(); ++i) {
            handles.push_back({"collider-point-" + std::to_string(i),
                               colliderPointToWorld(polygon->points[i], polygon->offset, world)});
        }
    } else if (const auto* edge = componentAs<EdgeCollider2DComponent>(&collider)) {
        for (std::size_t i = 0; i < edge->points.size(); ++i) {
            handles.push_back(
                {"collider-point-" + std::to_string(i), colliderPointToWorld(edge->points[i], edge->offset, world)});
        }
    } else if (const auto* composite = componentAs<CompositeCollider2DComponent>(&collider)) {
        // Disabled shapes are counted too, so the number in the name is the shape's index in the
        // composite's list.
        for (std::size_t i = 0; i < composite->shapes.size(); ++i) {
            handles.push_back({"collider-shape-" + std::to_string(i) + "-center",
                               colliderPointToWorld(composite->shapes[i].offset, composite->offset, world)});
        }
    }
    return handles;
}

} // namespace zantu::gfx
