/*
 * Answers three questions about a collider: whether it contains a point, which of its points is
 * nearest, and what box bounds it. Each public function picks a branch by component type and works
 * in the collider's own frame; the collider's offset and the entity's transform are not applied,
 * so points must already be relative to it. Simple shapes use direct formulas, while composite
 * shapes go through an outline for distances and bounds. Tilemap colliders read the Tilemap on the
 * same entity, and their grid starts at (0, 0) instead of being centred. No state is kept between
 * calls.
 */
#include "physics/colliderGeometry.h"

#include "engine/tilemap/tilemapLayers.h"
#include "physics/tilemapCollider.h"
#include "physics/vectorMath.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/tilemap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace zantu::collider_geometry {

using namespace physics_math;

namespace {

constexpr double kHorizontalEdgeGuard = 2.220446049250313e-16; // 2^-52
// One vertex every 15 degrees. The middle of a side lies at radius * cos(7.5 degrees), so for
// radius 100 the outline runs up to about 0.86 inside the true circle.
constexpr int kCircleOutlineSides = 24;
// Per half circle, which gives the same 15 degree step as the circle outline.
constexpr int kCapsuleEndSegments = 12;

using Outline = std::vector<Vector2>;

// Counts the edges crossed by a ray from p toward +x; an odd count means inside. For the square
// (0, 0) to (10, 10) and p = (5, 5), the right edge crosses at x 10 and flips the result, the left
// one at x 0 does not. Points exactly on the border can go either way: (0, 5) is inside, (10, 5)
// is not.
bool evenOdd(const Outline& points, Vector2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vector2 a = points[i];
        const Vector2 b = points[j];
        // An end exactly at p.y counts as not above it, so where the outline passes through a
        // vertex level with p, the crossing is counted once and not for both edges. Horizontal
        // edges fail this test.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double denominator = b.y - a.y;
            const double x = (b.x - a.x) * (p.y - a.y) / (denominator == 0 ? kHorizontalEdgeGuard : denominator) + a.x;
            if (p.x < x) {
                inside = !inside;
            }
        }
    }
    return points.size() >= 3 && inside;
}

/// The nearest point on a polyline (closed or open); p itself when there are no points.
Vector2 nearestOnPolyline(const Outline& points, Vector2 p, bool closed) {
    if (points.empty()) {
        return p;
    }
    if (points.size() == 1) {
        return points.front();
    }
    Vector2 best = points.front();
    double bestDistance = std::numeric_limits<double>::infinity();
    // A closed outline has one more segment, from the last point back to the first, which the
    // modulo below reaches. Three points give 3 segments closed and 2 open.
    const std::size_t segments = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vector2 candidate = closestOnSegment(p, points[i], points[(i + 1) % points.size()]);
        const double d = distance(candidate, p);
        // On a tie the earlier segment wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

// ---- Capsules: r = min side / 2, the straight part along the direction's axis. ----

struct Capsule {
    bool vertical = true;
    double radius = 0;
    // Distance from the capsule's centre to the centre of either half circle.
    double halfSegment = 0;
};

// Any direction other than "horizontal" is taken as vertical. Size 20 x 60 gives radius 10 and
// halfSegment 30 - 10 = 20; size 60 x 20, still vertical, gives radius 10 and halfSegment 0, which
// is a circle.
Capsule capsuleOf(Vector2 size, std::string_view direction) {
    Capsule c;
    c.vertical = direction != "horizontal";
    c.radius = std::min(size.x, size.y) / 2;
    c.halfSegment = std::max(0.0, (c.vertical ? size.y : size.x) / 2 - c.radius);
    return c;
}

Vector2 capsuleClosest(const Capsule& c, Vector2 p) {
    // The nearest point on the inner segment; the capsule is everything within `radius` of that
    // segment. With radius 10 and halfSegment 20, p = (0, 50) gives the axis point (0, 20) and the
    // result (0, 30).
    const Vector2 axis = c.vertical ? Vector2{0, std::clamp(p.y, -c.halfSegment, c.halfSegment)}
                                    : Vector2{std::clamp(p.x, -c.halfSegment, c.halfSegment), 0};
    const Vector2 away = sub(p, axis);
    // Returning here also keeps a point on the axis itself, whose `away` is zero, from being
    // normalized.
    if (length(away) <= c.radius) {
        return p;
    }
    return add(axis, scale(normalized(away), c.radius));
}

Outline capsuleOutline(const Capsule& c) {
    Outline points;
    // Two half circles joined by the straight sides; built for the vertical case and turned when horizontal.
    for (int end = 0; end < 2; ++end) {
        const double centreY = end == 0 ? c.halfSegment : -c.halfSegment;
        // Both ends of the arc are included, so each half has 13 points. The straight sides need
        // no points of their own: they appear when the outline is joined up and closed.
        for (int i = 0; i <= kCapsuleEndSegments; ++i) {
            const double t = std::numbers::pi * (end + static_cast<double>(i) / kCapsuleEndSegments);
            Vector2 p{c.radius * std::cos(t), centreY + c.radius * std::sin(t)};
            // Swapping x and y also reverses the winding, which nearestOnPolyline and extremes do
            // not depend on.
            points.push_back(c.vertical ? p : Vector2{p.y, p.x});
        }
    }
    return points;
}

Outline boxOutline(Vector2 size) {
    const double hx = size.x / 2;
    const double hy = size.y / 2;
    return {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
}

Outline circleOutline(double radius) {
    Outline points;
    for (int i = 0; i < kCircleOutlineSides; ++i) {
        const double t = 2 * std::numbers::pi * i / kCircleOutlineSides;
        points.push_back({radius * std::cos(t), radius * std::sin(t)});
    }
    return points;
}

// ---- Composite shapes, each in the collider's frame through its offset and rotation. ----

Vector2 intoShape(const CompositeColliderShape2D& shape, Vector2 p) {
    // Undoes shapeOutline in reverse order: first the offset, then the rotation. With offset (10,
    // 0) and 180 degrees, the shape point (5, 0) lies at (5, 0) in the collider, and going back
    // gives (-5, 0), then (5, 0).
    return rotate(sub(p, shape.offset), -shape.rotation * kRadiansPerDegree);
}

Outline shapeOutline(const CompositeColliderShape2D& shape) {
    // Stays empty for an unknown type, and closestPoint skips such a shape.
    Outline local;
    if (shape.type == "box") {
        local = boxOutline(shape.size);
    } else if (shape.type == "circle") {
        local = circleOutline(shape.radius);
    } else if (shape.type == "capsule") {
        local = capsuleOutline(capsuleOf(shape.size, shape.direction));
    } else if (shape.type == "polygon") {
        local = shape.points;
    }
    for (Vector2& p : local) {
        p = add(rotate(p, shape.rotation * kRadiansPerDegree), shape.offset);
    }
    return local;
}

bool shapeContains(const CompositeColliderShape2D& shape, Vector2 p) {
    // Moving the point into the shape's frame lets the unrotated formulas below serve a rotated
    // shape.
    const Vector2 q = intoShape(shape, p);
    if (shape.type == "box") {
        return std::abs(q.x) <= shape.size.x / 2 && std::abs(q.y) <= shape.size.y / 2;
    }
    if (shape.type == "circle") {
        return q.x * q.x + q.y * q.y <= shape.radius * shape.radius;
    }
    if (shape.type == "capsule") {
        // capsuleClosest hands back an inside point unchanged, so its distance is 0; the tolerance
        // also accepts points up to 0.0001 beyond the surface.
        return distance(capsuleClosest(capsuleOf(shape.size, shape.direction), q), q) <= 0.0001;
    }
    if (shape.type == "polygon") {
        return evenOdd(shape.points, q);
    }
    return false;
}

// ---- Tilemaps ----

struct TileGrid {
    // Borrowed from the entity, so the grid must not outlive that component.
    const TilemapComponent* tilemap = nullptr;
    // Row by row: the cell at (column, row) is row * columns + column.
    std::vector<bool> solid;
};

std::optional<TileGrid> tileGridOf(const TilemapCollider2DComponent& collider, const EntityData& entity) {
    const auto* tilemap = entity.component<TilemapComponent>();
    if (!tilemap) {
        return std::nullopt;
    }
    return TileGrid{tilemap, tilemapSolidCells(*tilemap, collider)};
}

std::pair<Vector2, Vector2> extremes(const Outline& points) {
    if (points.empty()) {
        return {};
    }
    Vector2 lo = points.front();
    Vector2 hi = points.front();
    for (const Vector2& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo, hi};
}

} // namespace

// Points on the border of a box or circle count as inside. The collider's own enabled flag is not
// looked at, unlike those of composite shapes.
bool containsPoint(const Component& component, const EntityData& entity, Vector2 p) {
    if (const auto* box = componentAs<BoxCollider2DComponent>(&component)) {
        return std::abs(p.x) <= box->size.x / 2 && std::abs(p.y) <= box->size.y / 2;
    }
    if (const auto* round = componentAs<CircleCollider2DComponent>(&component)) {
        return p.x * p.x + p.y * p.y <= round->radius * round->radius;
    }
    if (const auto* capsule = componentAs<CapsuleCollider2DComponent>(&component)) {
        return distance(capsuleClosest(capsuleOf(capsule->size, capsule->direction), p), p) <= 0.0001;
    }
    if (const auto* edge = componentAs<EdgeCollider2DComponent>(&component)) {
        // The empty check has to come first: nearestOnPolyline returns p itself when there are no
        // points, and the distance of 0 would pass as contained.
        return !edge->points.empty() && distance(nearestOnPolyline(edge->points, p, false), p) <= edge->edgeRadius;
    }
    if (const auto* polygon = componentAs<PolygonCollider2DComponent>(&component)) {
        return evenOdd(polygon->points, p);
    }
    if (const auto* composite = componentAs<CompositeCollider2DComponent>(&component)) {
        return std::any_of(composite->shapes.begin(), composite->shapes.end(),
                           [&](const CompositeColliderShape2D& s) { return s.enabled && shapeContains(s, p); });
    }
    if (const auto* tiles = componentAs<TilemapCollider2DComponent>(&component)) {
        const auto* tilemap = entity.component<TilemapComponent>();
        if (!tilemap || tilemap->tileSize.x <= 0 || tilemap->tileSize.y <= 0) {
            return false;
        }
        // floor sends positions left of or above the grid to -1, where a cast to int would round
        // them into cell 0: with 32-unit tiles, x = -5 gives -1 and x = 70 gives 2. The values
        // stay doubles until the range check, so the casts below cannot overflow.
        const double column = std::floor(p.x / tilemap->tileSize.x);
        const double row = std::floor(p.y / tilemap->tileSize.y);
        if (column < 0 || row < 0 || column >= tilemap->columns || row >= tilemap->rows) {
            return false;
        }
        const auto layers = tilemapCollisionLayers(*tilemap, *tiles);
        return std::any_of(layers.begin(), layers.end(), [&](const TilemapLayer* layer) {
            // Tile value 0 counts as filled; negative values are empty.
            return tileAt(*tilemap, *layer, static_cast<int>(column), static_cast<int>(row)) >= 0;
        });
    }
    return false;
}

// Returns p for a point inside a filled shape, but also when there is nothing to measure against,
// such as a composite with no enabled shape or a tilemap without solid cells. The result alone
// does not tell these cases apart.
Vector2 closestPoint(const Component& component, const EntityData& entity, Vector2 p) {
    if (const auto* box = componentAs<BoxCollider2DComponent>(&component)) {
        // std::clamp requires its lower bound not to exceed the upper one, so a negative size is
        // made positive.
        const double hx = std::abs(box->size.x) / 2;
        const double hy = std::abs(box->size.y) / 2;
        return {std::clamp(p.x, -hx, hx), std::clamp(p.y, -hy, hy)};
    }
    if (const auto* round = componentAs<CircleCollider2DComponent>(&component)) {
        // Also keeps the centre, which has no direction, from being normalized. For radius 10, p =
        // (30, 40) has length 50 and gives (6, 8).
        if (p.x * p.x + p.y * p.y <= round->radius * round->radius) {
            return p;
        }
        return scale(normalized(p), round->radius);
    }
    if (const auto* capsule = componentAs<CapsuleCollider2DComponent>(&component)) {
        return capsuleClosest(capsuleOf(capsule->size, capsule->direction), p);
    }
    if (const auto* edge = componentAs<EdgeCollider2DComponent>(&component)) {
        // The result lies on the line itself; edgeRadius is not taken into account, even for a
        // point within it.
        return nearestOnPolyline(edge->points, p, false);
    }
    if (const auto* polygon = componentAs<PolygonCollider2DComponent>(&component)) {
        return evenOdd(polygon->points, p) ? p : nearestOnPolyline(polygon->points, p, true);
    }
    if (const auto* composite = componentAs<CompositeCollider2DComponent>(&component)) {
        Vector2 best = p;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const CompositeColliderShape2D& shape : composite->shapes) {
            if (!shape.enabled) {
                continue;
            }
            // No other shape can be nearer than one that holds the point, so the search ends.
            if (shapeContains(shape, p)) {
                return p;
            }
            const Outline outline = shapeOutline(shape);
            if (outline.empty()) {
                continue;
            }
            // For circles and capsules this measures to the straight sides of the outline, so the
            // result can lie slightly inside the true curve.
            const Vector2 candidate = nearestOnPolyline(outline, p, true);
            if (distance(candidate, p) < bestDistance) {
                bestDistance = distance(candidate, p);
                best = candidate;
            }
        }
        return best;
    }
    if (const auto* tiles = componentAs<TilemapCollider2DComponent>(&component)) {
        const auto grid = tileGridOf(*tiles, entity);
        if (!grid) {
            return p;
        }
        const double w = grid->tilemap->tileSize.x;
        const double h = grid->tilemap->tileSize.y;
        Vector2 best = p;
        double bestDistance = std::numeric_limits<double>::infinity();
        // Visits the whole grid, so the cost of a call grows with rows times columns.
        for (int row = 0; row < grid->tilemap->rows; ++row) {
            for (int column = 0; column < grid->tilemap->columns; ++column) {
                if (!grid->solid[static_cast<std::size_t>(row) * grid->tilemap->columns + column]) {
                    continue;
                }
                // Clamping to the cell's rectangle gives its nearest point: with 32-unit tiles,
                // column 2 covers 64 to 96, so x = 10 becomes 64 and x = 70 stays. A point within
                // a solid cell comes back unchanged at distance 0.
                const Vector2 candidate{std::clamp(p.x, column * w, (column + 1) * w),
                                        std::clamp(p.y, row * h, (row + 1) * h)};
                const double d = distance(candidate, p);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = candidate;
                }
            }
        }
        return best;
    }
    return p;
}

std::pair<Vector2, Vector2> localBounds(const Component& component, const EntityData& entity) {
    if (const auto* box = componentAs<BoxCollider2DComponent>(&component)) {
        return {scale(box->size, -0.5), scale(box->size, 0.5)};
    }
    if (const auto* round = componentAs<CircleCollider2DComponent>(&component)) {
        return {{-round->radius, -round->radius}, {round->radius, round->radius}};
    }
    if (const auto* capsule = componentAs<CapsuleCollider2DComponent>(&component)) {
        return {scale(capsule->size, -0.5), scale(capsule->size, 0.5)};
    }
    if (const auto* edge = componentAs<EdgeCollider2DComponent>(&component)) {
        auto [lo, hi] = extremes(edge->points);
        // Without this, an edge with no points would get a box of edgeRadius around nothing.
        if (edge->points.empty()) {
            return {};
        }
        // Grown by the radius to match containsPoint: (0, 0) to (100, 0) with radius 5 gives (-5,
        // -5) to (105, 5).
        return {sub(lo, {edge->edgeRadius, edge->edgeRadius}), add(hi, {edge->edgeRadius, edge->edgeRadius})};
    }
    if (const auto* polygon = componentAs<PolygonCollider2DComponent>(&component)) {
        return extremes(polygon->points);
    }
    if (const auto* composite = componentAs<CompositeCollider2DComponent>(&component)) {
        Outline all;
        for (const CompositeColliderShape2D& shape : composite->shapes) {
            if (shape.enabled) {
                // The outline is already rotated and offset, so a 20 x 10 box turned by 90 degrees
                // adds a 10 x 20 area.
                const Outline outline = shapeOutline(shape);
                all.insert(all.end(), outline.begin(), outline.end());
            }
        }
        return extremes(all);
    }
    if (componentAs<TilemapCollider2DComponent>(&component)) {
        const auto* tilemap = entity.component<TilemapComponent>();
        if (!tilemap) {
            return {};
        }
        // Covers the full grid whether or not its cells are solid: 10 x 5 tiles of 32 units give
        // (0, 0) to (320, 160).
        return {{0, 0}, {tilemap->columns * tilemap->tileSize.x, tilemap->rows * tilemap->tileSize.y}};
    }
    return {};
}

} // namespace zantu::collider_geometry
