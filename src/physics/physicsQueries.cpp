// Ray casts, shape casts and overlap queries of PhysicsWorld.

#include "physics/PhysicsWorld_private.h"
#include "physics/physicsLimits.h"
#include "physics/vectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <utility>

namespace zantu {

using namespace physics_math;

namespace {

constexpr double kRayWidth = 0.0001;
/// Half the length of the thin probe swept by shape casts, in world units.
constexpr double kProbeHalfDepth = 0.05;

/// Collects the fixtures whose bounding boxes overlap an area.
struct AabbCollector final : b2QueryCallback {
    std::vector<b2Fixture*> fixtures;
    bool ReportFixture(b2Fixture* fixture) override {
        fixtures.push_back(fixture);
        return true;
    }
};

/// Collects every fixture a ray crosses (not only the nearest).
struct RayCollector final : b2RayCastCallback {
    struct Hit {
        b2Fixture* fixture;
        b2Vec2 point;
        b2Vec2 normal;
    };
    std::vector<Hit> hits;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float) override {
        hits.push_back({fixture, point, normal});
        return 1.0f;
    }
};

/// The world-space box holding every fixture, in metres; empty (lower > upper) without fixtures.
b2AABB boundsOfFixtures(const b2World& world) {
    b2AABB bounds;
    bounds.lowerBound = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    bounds.upperBound = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
        for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
            for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
                bounds.Combine(fixture->GetAABB(child));
            }
        }
    }
    return bounds;
}

/// How far a cast from origin can reach anything at all (world units), so that a huge cast distance does not
/// cost float precision in metres.
double reachOf(const PhysicsWorld::Impl& impl, Vector2 origin) {
    if (!impl.fixtureBounds) {
        impl.fixtureBounds = boundsOfFixtures(*impl.world);
    }
    const b2AABB& bounds = *impl.fixtureBounds;
    if (bounds.lowerBound.x > bounds.upperBound.x) {
        return 0;
    }
    const Vector2 lo = toWorld(bounds.lowerBound);
    const Vector2 hi = toWorld(bounds.upperBound);
    const double dx = std::max(std::abs(origin.x - lo.x), std::abs(origin.x - hi.x));
    const double dy = std::max(std::abs(origin.y - lo.y), std::abs(origin.y - hi.y));
    return std::hypot(dx, dy) + 1;
}

std::vector<b2Fixture*> fixturesIn(const b2World& world, const b2AABB& area) {
    AabbCollector collector;
    world.QueryAABB(&collector, area);
    return collector.fixtures;
}

/// Keeps the nearest hit per (entity, collider), nearest first.
std::vector<RawRaycastHit2D> nearestPerCollider(std::vector<RawRaycastHit2D> hits) {
    std::map<std::pair<std::string, std::string>, RawRaycastHit2D> nearest;
    for (RawRaycastHit2D& hit : hits) {
        auto key = std::make_pair(hit.entityId, hit.colliderId);
        const auto found = nearest.find(key);
        if (found == nearest.end() || hit.distance < found->second.distance) {
            nearest.insert_or_assign(std::move(key), std::move(hit));
        }
    }
    std::vector<RawRaycastHit2D> sorted;
    sorted.reserve(nearest.size());
    for (auto& [key, hit] : nearest) {
        sorted.push_back(std::move(hit));
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RawRaycastHit2D& a, const RawRaycastHit2D& b) { return a.distance < b.distance; });
    return sorted;
}

b2Transform transformOf(Vector2 centre, double radians) {
    return b2Transform(toMeters(centre), b2Rot(static_cast<float>(std::remainder(radians, 2 * std::numbers::pi))));
}

/// Every part lies inside this square around the origin (world units): centres are clamped to the coordinate
/// range and parts are no larger than the size range.
constexpr double kWorldExtent = 2 * physics_limits::kMaxCoordinate + physics_limits::kMaxSize;

/// The stretch [enter, leave] of the ray origin + unit × t, 0 ≤ t ≤ length, that lies inside the world square;
/// nullopt when it misses the square. Keeps casts from far outside the engine's range usable.
std::optional<std::pair<double, double>> clipToWorld(Vector2 origin, Vector2 unit, double length) {
    double enter = 0;
    double leave = length;
    const auto clipAxis = [&](double start, double step) {
        if (step == 0) {
            return std::abs(start) <= kWorldExtent;
        }
        double a = (-kWorldExtent - start) / step;
        double b = (kWorldExtent - start) / step;
        if (a > b) {
            std::swap(a, b);
        }
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        return enter <= leave;
    };
    if (!clipAxis(origin.x, unit.x) || !clipAxis(origin.y, unit.y) || !std::isfinite(enter) || !std::isfinite(leave)) {
        return std::nullopt;
    }
    return std::make_pair(enter, leave);
}

/// A query's centre and extents brought into the engine's range.
Vector2 queryPoint(Vector2 p) {
    bool clamped = false;
    return physics_limits::clampMagnitude(p, kWorldExtent, clamped);
}
double querySize(double size) {
    return std::min(size, 2 * kWorldExtent);
}

} // namespace

std::vector<RawRaycastHit2D> PhysicsWorld::raycast(Vector2 origin, Vector2 direction, double distance) const {
    return shapeCast(origin, direction, distance, kRayWidth);
}

std::vector<RawRaycastHit2D> PhysicsWorld::shapeCast(Vector2 origin, Vector2 direction, double distance,
                                                     double width) const {
    const Impl& impl = *m_impl;
    const Vector2 unit = normalized(direction);
    if (!impl.world || unit == Vector2{} || !(distance > 0) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(unit.x) || !std::isfinite(unit.y)) {
        return {};
    }
    const auto inside = clipToWorld(origin, unit, distance);
    if (!inside) {
        return {};
    }
    // The cast runs over the part of the ray inside the world; distances still count from the given origin.
    // (Far out, the entry point is only as precise as the origin's coordinates, so it is kept inside the square.)
    const double skipped = inside->first;
    const Vector2 from = queryPoint(add(origin, scale(unit, skipped)));
    const double reach = std::min(distance - skipped, reachOf(impl, from));
    if (!(reach > 0)) {
        return {};
    }
    width = std::isfinite(width) ? std::clamp(width, kRayWidth, physics_limits::kMaxSize) : kRayWidth;
    const Vector2 end = add(from, scale(unit, reach));
    std::vector<RawRaycastHit2D> hits;
    const auto addHit = [&](const b2Fixture* fixture, Vector2 point, Vector2 normal, double at) {
        if (const PhysicsPart* part = impl.partOf(fixture)) {
            hits.push_back({part->entityId, part->colliderId, point, normal, at});
        }
    };

    // The probe: a thin box across the direction, as wide as the cast.
    const double angle = std::atan2(unit.y, unit.x);
    b2PolygonShape probe;
    probe.SetAsBox(toMeters(kProbeHalfDepth), toMeters(width / 2));
    const b2Transform start = transformOf(from, angle);
    b2AABB swept;
    probe.ComputeAABB(&swept, start, 0);
    b2AABB endBox;
    probe.ComputeAABB(&endBox, transformOf(end, angle), 0);
    swept.Combine(endBox);

    const bool thin = width <= kRayWidth;
    if (thin) {
        RayCollector collector;
        impl.world->RayCast(&collector, toMeters(from), toMeters(end));
        for (const auto& hit : collector.hits) {
            const Vector2 point = toWorld(hit.point);
            addHit(hit.fixture, point, {hit.normal.x, hit.normal.y}, physics_math::distance(origin, point));
        }
    }
    for (b2Fixture* fixture : fixturesIn(*impl.world, swept)) {
        const b2Transform& bodyTransform = fixture->GetBody()->GetTransform();
        for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
            // Casts that start inside a collider hit it at once, where the cast begins.
            const bool startsInside = thin ? fixture->TestPoint(toMeters(from))
                                           : b2TestOverlap(fixture->GetShape(), child, &probe, 0, bodyTransform, start);
            if (startsInside) {
                addHit(fixture, from, neg(unit), skipped);
                continue;
            }
            if (thin) {
                continue;
            }
            b2ShapeCastInput input;
            input.proxyA.Set(fixture->GetShape(), child);
            input.proxyB.Set(&probe, 0);
            // Without Box2D's polygon skins the hit lies on the collider's own outline, as for a ray.
            input.proxyA.m_radius = fixture->GetShape()->GetType() == b2Shape::e_circle ? input.proxyA.m_radius : 0.0f;
            input.proxyB.m_radius = 0.0f;
            input.transformA = bodyTransform;
            input.transformB = start;
            input.translationB = b2Vec2(toMeters(end.x - from.x), toMeters(end.y - from.y));
            b2ShapeCastOutput output;
            if (b2ShapeCast(&output, &input) && output.lambda <= 1.0f) {
                addHit(fixture, toWorld(output.point), {output.normal.x, output.normal.y},
                       skipped + output.lambda * reach);
            }
        }
    }
    return nearestPerCollider(std::move(hits));
}

std::vector<RawColliderHit2D> PhysicsWorld::overlapPoint(Vector2 point) const {
    const Impl& impl = *m_impl;
    std::vector<RawColliderHit2D> result;
    if (!impl.world || !std::isfinite(point.x) || !std::isfinite(point.y)) {
        return result;
    }
    if (std::abs(point.x) > kWorldExtent || std::abs(point.y) > kWorldExtent) {
        return result;
    }
    const b2Vec2 p = toMeters(point);
    b2AABB area;
    area.lowerBound = p;
    area.upperBound = p;
    std::set<std::size_t> containing;
    for (const b2Fixture* fixture : fixturesIn(*impl.world, area)) {
        if (const PhysicsPart* part = impl.partOf(fixture); part && fixture->TestPoint(p)) {
            containing.insert(part->body);
        }
    }
    std::set<std::pair<std::string, std::string>> seen;
    for (std::size_t index : containing) {
        for (std::size_t partIndex : impl.bodies[index].parts) {
            const PhysicsPart& part = impl.parts[partIndex];
            if (seen.emplace(part.entityId, part.colliderId).second) {
                result.push_back({part.entityId, part.colliderId});
            }
        }
    }
    return result;
}

namespace {

/// Per body (in build order), the owner of its first part that overlaps any of the probe shapes.
std::vector<RawColliderHit2D> overlapShapes(const PhysicsWorld::Impl& impl, const std::vector<const b2Shape*>& probes,
                                            const b2Transform& transform) {
    std::vector<RawColliderHit2D> result;
    if (!impl.world) {
        return result;
    }
    b2AABB area;
    bool first = true;
    for (const b2Shape* probe : probes) {
        b2AABB box;
        probe->ComputeAABB(&box, transform, 0);
        if (first) {
            area = box;
            first = false;
        } else {
            area.Combine(box);
        }
    }
    std::set<std::size_t> candidates;
    for (const b2Fixture* fixture : fixturesIn(*impl.world, area)) {
        if (const PhysicsPart* part = impl.partOf(fixture)) {
            candidates.insert(part->body);
        }
    }
    std::set<std::pair<std::string, std::string>> seen;
    for (std::size_t index : candidates) {
        const PhysicsBody& body = impl.bodies[index];
        for (std::size_t partIndex : body.parts) {
            const PhysicsPart& part = impl.parts[partIndex];
            const b2Shape* shape = part.fixture->GetShape();
            const bool overlaps = std::any_of(probes.begin(), probes.end(), [&](const b2Shape* probe) {
                return b2TestOverlap(shape, 0, probe, 0, body.body->GetTransform(), transform);
            });
            if (overlaps) {
                if (seen.emplace(part.entityId, part.colliderId).second) {
                    result.push_back({part.entityId, part.colliderId});
                }
                break;
            }
        }
    }
    return result;
}

bool finitePoint(Vector2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

std::vector<RawColliderHit2D> PhysicsWorld::overlapCircle(Vector2 centre, double radius) const {
    if (!finitePoint(centre) || !std::isfinite(radius)) {
        return {};
    }
    b2CircleShape probe;
    probe.m_radius = toMeters(querySize(std::max(0.001, radius)));
    return overlapShapes(*m_impl, {&probe}, transformOf(queryPoint(centre), 0));
}

std::vector<RawColliderHit2D> PhysicsWorld::overlapBox(Vector2 centre, Vector2 size, double rotationDegrees) const {
    if (!finitePoint(centre) || !finitePoint(size) || !std::isfinite(rotationDegrees)) {
        return {};
    }
    b2PolygonShape probe;
    probe.SetAsBox(toMeters(querySize(std::max(0.001, size.x)) / 2), toMeters(querySize(std::max(0.001, size.y)) / 2));
    return overlapShapes(
        *m_impl, {&probe},
        transformOf(queryPoint(centre), physics_limits::reducedDegrees(rotationDegrees) * kRadiansPerDegree));
}

std::vector<RawColliderHit2D> PhysicsWorld::overlapCapsule(Vector2 centre, Vector2 size, double rotationDegrees,
                                                           std::string_view direction) const {
    if (!finitePoint(centre) || !finitePoint(size) || !std::isfinite(rotationDegrees)) {
        return {};
    }
    // Built like a capsule collider at scale (1, 1), in the probe's own frame.
    const double w = querySize(std::max(1.0, size.x));
    const double h = querySize(std::max(1.0, size.y));
    const double d = std::min(w, h);
    const bool vertical = direction != "horizontal";
    const double straight = vertical ? h - d : w - d;
    b2PolygonShape middle;
    b2CircleShape endA;
    b2CircleShape endB;
    std::vector<const b2Shape*> probes;
    endA.m_radius = toMeters(d / 2);
    if (straight <= 0.001) {
        probes.push_back(&endA);
    } else {
        middle.SetAsBox(toMeters((vertical ? d : straight) / 2), toMeters((vertical ? straight : d) / 2));
        endB.m_radius = endA.m_radius;
        const Vector2 half = vertical ? Vector2{0, straight / 2} : Vector2{straight / 2, 0};
        endA.m_p = toMeters(half);
        endB.m_p = toMeters(neg(half));
        probes = {&middle, &endA, &endB};
    }
    return overlapShapes(
        *m_impl, probes,
        transformOf(queryPoint(centre), physics_limits::reducedDegrees(rotationDegrees) * kRadiansPerDegree));
}

} // namespace zantu
