// Building bodies: which entities get one, the parts of each collider type, mass and filters.

#include "engine/live/LiveScene.h"
#include "physics/PhysicsWorld_private.h"
#include "physics/convexDecomposition.h"
#include "physics/physicsLimits.h"
#include "physics/tilemapCollider.h"
#include "physics/vectorMath.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/utils/transforms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace zantu {

using namespace physics_math;
using namespace physics_limits;

namespace {

// Used when a collider has neither a material nor a Rigidbody2D, and also as the replacement for a
// friction that is NaN.
constexpr double kDefaultFriction = 0.1;
constexpr double kDefaultRestitution = 0;
// In world units. An edge segment shorter than this is skipped, since two coinciding points give
// no direction to lay a rectangle along.
constexpr double kMinimumSegment = 0.001;
/// Below this area (square metres) Box2D's centroid computation asserts.
constexpr double kMinimumPolygonArea = 1e-6;

/// One convex piece of a collider, in world units and world space.
struct PartShape {
    // Decides which fields count: a rectangle reads centre, angle, width and height, a circle
    // reads centre and radius, and a polygon reads only its points. The unused numbers stay 0, so
    // bringIntoRange can check them all without asking for the kind.
    enum class Kind { Rectangle, Circle, Polygon } kind = Kind::Rectangle;
    Vector2 centre;
    /// Clockwise radians.
    double angle = 0;
    double width = 0;
    double height = 0;
    double radius = 0;
    std::vector<Vector2> points;
};

/// The entity's world frame and a collider centre in it: local point p lands on c + rotate(p ⊙ scale, a).
struct ColliderFrame {
    // For a collider this already includes its offset, scaled and rotated, so points passed to
    // toWorld must not have the offset added again.
    Vector2 centre;
    double angle = 0;
    Vector2 scale{1, 1};
    Vector2 toWorld(Vector2 local) const { return add(centre, rotate(mul(local, scale), angle)); }
};

PartShape rectangle(Vector2 centre, double width, double height, double angle) {
    PartShape part;
    part.centre = centre;
    part.width = width;
    part.height = height;
    part.angle = angle;
    return part;
}

PartShape circle(Vector2 centre, double radius) {
    PartShape part;
    part.kind = PartShape::Kind::Circle;
    part.centre = centre;
    part.radius = radius;
    return part;
}

// Builds a capsule from a rectangle and two end circles. A vertical 40 by 100 capsule at scale 1
// has d = 40 and straight = 60: a 40 by 60 rectangle, with circles of radius 20 centred 30 units
// either side of the middle, which restores the full length of 100.
void addCapsule(std::vector<PartShape>& out, Vector2 centre, Vector2 size, std::string_view direction, double angle,
                Vector2 scale) {
    const double w = std::max(1.0, size.x * std::abs(scale.x));
    const double h = std::max(1.0, size.y * std::abs(scale.y));
    const double d = std::min(w, h);
    const bool vertical = direction != "horizontal";
    const double straight = vertical ? h - d : w - d;
    // With no straight part left the capsule is one circle. This also covers a direction that runs
    // along the shorter side: a vertical capsule 100 wide and 40 high gives straight = 0 and a
    // circle of radius 20.
    if (straight <= 0.001) {
        out.push_back(circle(centre, d / 2));
        return;
    }
    out.push_back(vertical ? rectangle(centre, d, straight, angle) : rectangle(centre, straight, d, angle));
    const Vector2 half = rotate(vertical ? Vector2{0, straight / 2} : Vector2{straight / 2, 0}, angle);
    out.push_back(circle(add(centre, half), d / 2));
    out.push_back(circle(sub(centre, half), d / 2));
}

// Takes points already in world space. A mirroring scale may have reversed their winding by then,
// which decomposeConvex accepts.
void addPolygon(std::vector<PartShape>& out, const std::vector<Vector2>& worldPoints) {
    for (auto& piece : decomposeConvex(worldPoints)) {
        PartShape part;
        part.kind = PartShape::Kind::Polygon;
        part.points = std::move(piece);
        out.push_back(std::move(part));
    }
}

/// What was wrong with an entity's physics values while its body was made, for one warning.
using Problems = std::vector<std::string>;

/// How many of a collider's points are used: at most kMaxColliderPoints, noting when some are left out.
std::size_t usablePoints(std::size_t count, std::string_view what, Problems& problems) {
    if (count <= kMaxColliderPoints) {
        return count;
    }
    problems.push_back(std::string(what) + " has " + std::to_string(count) + " points; only the first " +
                       std::to_string(kMaxColliderPoints) + " are used");
    return kMaxColliderPoints;
}

// Each enabled sub-shape adds its own offset and rotation on top of the collider's frame. A type
// that matches no branch, or a polygon with fewer than 3 points, adds nothing.
void addCompositeShapes(std::vector<PartShape>& out, const CompositeCollider2DComponent& composite,
                        const ColliderFrame& frame, Problems& problems) {
    for (const CompositeColliderShape2D& shape : composite.shapes) {
        if (!shape.enabled) {
            continue;
        }
        const Vector2 centre = frame.toWorld(shape.offset);
        const double angle = frame.angle + shape.rotation * kRadiansPerDegree;
        if (shape.type == "box") {
            out.push_back(rectangle(centre, std::max(1.0, shape.size.x * std::abs(frame.scale.x)),
                                    std::max(1.0, shape.size.y * std::abs(frame.scale.y)), angle));
        } else if (shape.type == "circle") {
            // A circle part cannot become an ellipse, so an uneven scale uses its larger factor:
            // radius 10 at scale (2, 3) becomes 30.
            out.push_back(circle(
                centre, std::max(1.0, shape.radius * std::max(std::abs(frame.scale.x), std::abs(frame.scale.y)))));
        } else if (shape.type == "capsule") {
            addCapsule(out, centre, shape.size, shape.direction, angle, frame.scale);
        } else if (shape.type == "polygon" && shape.points.size() >= 3) {
            const double rotation = shape.rotation * kRadiansPerDegree;
            const std::size_t count = usablePoints(shape.points.size(), "A CompositeCollider2D polygon", problems);
            std::vector<Vector2> points;
            points.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                // The order matters: the point turns about the sub-shape's own origin, then moves
                // by the offset, and only then takes the entity's scale and rotation. An uneven
                // scale therefore acts on the already turned polygon, while boxes and capsules are
                // scaled along their own axes before turning.
                points.push_back(frame.toWorld(add(rotate(shape.points[i], rotation), shape.offset)));
            }
            addPolygon(out, points);
        }
    }
}

void addTilemapRectangles(std::vector<PartShape>& out, const TilemapCollider2DComponent& collider,
                          const EntityData& entity, const ColliderFrame& frame) {
    const auto* tilemap = entity.component<TilemapComponent>();
    // The collider has no geometry of its own, so without an enabled Tilemap on the same entity it
    // yields no parts.
    if (!tilemap || !tilemap->enabled) {
        return;
    }
    const double tileWidth = tilemap->tileSize.x;
    const double tileHeight = tilemap->tileSize.y;
    for (const TileCollisionRectangle& r : mergeTilemapCollisionRectangles(*tilemap, collider)) {
        // The middle of the merged block in local units. Column 2 spanning 3 columns of 16-unit
        // tiles gives (2 + 1.5) * 16 = 56, the centre of 32 to 80. Dividing by 2.0 keeps the half
        // tile of odd spans.
        const Vector2 local{(r.column + r.columns / 2.0) * tileWidth, (r.row + r.rows / 2.0) * tileHeight};
        out.push_back(rectangle(frame.toWorld(local), std::max(1.0, r.columns * tileWidth * std::abs(frame.scale.x)),
                                std::max(1.0, r.rows * tileHeight * std::abs(frame.scale.y)), frame.angle));
    }
}

/// The parts of one collider in world space.
std::vector<PartShape> colliderParts(const Component& component, const EntityData& entity, const ColliderFrame& frame,
                                     Problems& problems) {
    std::vector<PartShape> out;
    const Vector2 s = frame.scale;
    if (const auto* box = componentAs<BoxCollider2DComponent>(&component)) {
        // The absolute value lets a mirrored entity keep positive sizes, and the floor of 1 world
        // unit keeps a zero size or scale from producing a flat box.
        out.push_back(rectangle(frame.centre, std::max(1.0, box->size.x * std::abs(s.x)),
                                std::max(1.0, box->size.y * std::abs(s.y)), frame.angle));
    } else if (const auto* round = componentAs<CircleCollider2DComponent>(&component)) {
        out.push_back(circle(frame.centre, std::max(1.0, round->radius * std::max(std::abs(s.x), std::abs(s.y)))));
    } else if (const auto* capsule = componentAs<CapsuleCollider2DComponent>(&component)) {
        addCapsule(out, frame.centre, capsule->size, capsule->direction, frame.angle, s);
    } else if (const auto* polygon = componentAs<PolygonCollider2DComponent>(&component)) {
        const std::size_t count = usablePoints(polygon->points.size(), "Its PolygonCollider2D", problems);
        std::vector<Vector2> points;
        points.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            points.push_back(frame.toWorld(polygon->points[i]));
        }
        addPolygon(out, points);
    } else if (const auto* edge = componentAs<EdgeCollider2DComponent>(&component)) {
        // The width comes from edgeRadius alone; unlike the end points it does not follow the
        // entity's scale.
        const double thickness = std::max(1.0, 2 * edge->edgeRadius);
        const std::size_t count = usablePoints(edge->points.size(), "Its EdgeCollider2D", problems);
        // Written as i + 1 < count so that 0 points do not wrap the unsigned subtraction. The line
        // stays open: 4 points give at most 3 rectangles, and the last point is not joined to the
        // first.
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const Vector2 a = frame.toWorld(edge->points[i]);
            const Vector2 b = frame.toWorld(edge->points[i + 1]);
            const double length = distance(a, b);
            if (length >= kMinimumSegment) {
                const Vector2 ab = sub(b, a);
                // The rectangle is centred on the segment and turned along it. From (0,0) to
                // (30,40) it is 50 long, centred at (15,20), with the angle atan2(40, 30).
                out.push_back(rectangle(scale(add(a, b), 0.5), length, thickness, std::atan2(ab.y, ab.x)));
            }
        }
    } else if (const auto* composite = componentAs<CompositeCollider2DComponent>(&component)) {
        addCompositeShapes(out, *composite, frame, problems);
    } else if (const auto* tiles = componentAs<TilemapCollider2DComponent>(&component)) {
        // Tilemaps bound their own size (cell cap) and are merged into few rectangles.
        addTilemapRectangles(out, *tiles, entity, frame);
        // Returns early so that the part cap below does not apply to tilemaps.
        return out;
    }
    if (out.size() > kMaxColliderParts) {
        problems.push_back("Its " + std::string(component.componentType().name) + " makes " +
                           std::to_string(out.size()) + " parts; only the first " + std::to_string(kMaxColliderParts) +
                           " are used");
        // Keeps the parts made first, so for a composite the later sub-shapes are the ones that
        // go.
        out.resize(kMaxColliderParts);
    }
    return out;
}

/// Brings a part's coordinates and sizes into the engine's range; false when a value is not a number at all.
bool bringIntoRange(PartShape& part, bool& clamped) {
    const auto finiteValue = [](double v) { return std::isfinite(v); };
    // Infinity is refused here as well as NaN, before any clamping. This differs from engineValue,
    // which pulls an infinite setting to the end of its range.
    if (!finiteValue(part.centre.x) || !finiteValue(part.centre.y) || !finiteValue(part.angle) ||
        !finiteValue(part.width) || !finiteValue(part.height) || !finiteValue(part.radius)) {
        return false;
    }
    part.centre = clampMagnitude(part.centre, kMaxCoordinate, clamped);
    // Whole turns do not change the shape, so the angle is folded into -pi to pi without being
    // reported as clamped. Small angles keep more precision in the later conversion to float.
    part.angle = std::remainder(part.angle, 2 * std::numbers::pi);
    part.width = clampMagnitude(part.width, kMaxSize, clamped);
    part.height = clampMagnitude(part.height, kMaxSize, clamped);
    part.radius = clampMagnitude(part.radius, kMaxSize, clamped);
    for (Vector2& p : part.points) {
        if (!finiteValue(p.x) || !finiteValue(p.y)) {
            return false;
        }
        p = clampMagnitude(p, kMaxCoordinate, clamped);
    }
    return true;
}

/// A value from the document for the engine: its own default when it is not a number, else clamped to the range.
double engineValue(double value, double low, double high, double fallback, bool& clamped) {
    // NaN must be caught first: both comparisons below are false for it, so it would otherwise be
    // returned unchanged. Infinity does compare, and ends up at low or high.
    if (std::isnan(value)) {
        clamped = true;
        return fallback;
    }
    if (value < low || value > high) {
        clamped = true;
        return std::clamp(value, low, high);
    }
    return value;
}

bool finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

/// The Box2D shape of a part relative to a body at `origin` with angle `bodyAngle`; false when unusable.
bool makeShape(const PartShape& part, Vector2 origin, double bodyAngle, b2PolygonShape& polygon, b2CircleShape& round,
               const b2Shape*& shape) {
    // Undoes the body's placement: subtract the origin, turn back by the body's angle, then
    // convert to metres. Turning before subtracting would swing the part around the world origin
    // instead of the body.
    const auto toBody = [&](Vector2 world) { return toMeters(rotate(sub(world, origin), -bodyAngle)); };
    switch (part.kind) {
    case PartShape::Kind::Rectangle: {
        if (!finite(part.centre) || !std::isfinite(part.width) || !std::isfinite(part.height) ||
            !std::isfinite(part.angle)) {
            return false;
        }
        // SetAsBox takes half sizes, hence the divisions. The angle is made relative because Box2D
        // adds the body's own angle again.
        polygon.SetAsBox(toMeters(part.width / 2), toMeters(part.height / 2), toBody(part.centre),
                         static_cast<float>(part.angle - bodyAngle));
        // The result points into storage owned by the caller, so polygon and round must stay alive
        // until the fixture has been created.
        shape = &polygon;
        return true;
    }
    case PartShape::Kind::Circle: {
        if (!finite(part.centre) || !std::isfinite(part.radius)) {
            return false;
        }
        round.m_radius = toMeters(part.radius);
        round.m_p = toBody(part.centre);
        shape = &round;
        return true;
    }
    case PartShape::Kind::Polygon: {
        std::vector<b2Vec2> points;
        points.reserve(part.points.size());
        for (const Vector2& p : part.points) {
            if (!finite(p)) {
                return false;
            }
            points.push_back(toBody(p));
        }
        if (!makeBox2DPolygon(points, polygon)) {
            return false;
        }
        shape = &polygon;
        return true;
    }
    }
    return false;
}

// An entity without a Rigidbody2D is static, and an unrecognised type string counts as dynamic. A
// result other than Static therefore guarantees that the pointer is not null, which buildEntity
// relies on when it reads the rigidbody.
GameBodyType bodyTypeOf(const Rigidbody2DComponent* body) {
    if (!body || body->bodyType == "static") {
        return GameBodyType::Static;
    }
    return body->bodyType == "kinematic" ? GameBodyType::Kinematic : GameBodyType::Dynamic;
}

// Returns a pointer into the asset, not a copy, so use it only while the asset list keeps that
// asset alive. An id that matches no asset with a physics material is treated like having no
// material.
const PhysicsMaterial2D* materialOf(const std::vector<AssetPtr>& assets, const Collider2DComponentBase& collider) {
    if (!collider.materialId) {
        return nullptr;
    }
    for (const AssetPtr& asset : assets) {
        if (asset && asset->id == *collider.materialId && asset->physicsMaterial) {
            return &*asset->physicsMaterial;
        }
    }
    return nullptr;
}

} // namespace

// Accepts points in any order and writes to shape only on success; on false the caller must not
// use it. A concave input comes out as its hull, with the notch filled in.
bool makeBox2DPolygon(const std::vector<b2Vec2>& input, b2PolygonShape& shape) {
    // Box2D asserts on what it cannot use, so check the same conditions first: weld near points, take the
    // convex hull, and require 3 to 8 hull points with some area.
    const float weld = 0.5f * b2_linearSlop;
    std::vector<b2Vec2> points;
    for (const b2Vec2& p : input) {
        // Compares with the points already kept, so the first of a close group survives. Squared
        // distances avoid a square root.
        const bool unique = std::none_of(points.begin(), points.end(),
                                         [&](const b2Vec2& q) { return b2DistanceSquared(p, q) < weld * weld; });
        if (unique) {
            points.push_back(p);
        }
    }
    if (points.size() < 3) {
        return false;
    }
    // The chain passes below need the points from left to right, with ties in x ordered by y.
    std::sort(points.begin(), points.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Monotone chain hull.
    std::vector<b2Vec2> hull(2 * points.size());
    std::size_t k = 0;
    // Positive for a left turn from o through a to b. The loops pop while it is 0 or less, which
    // also drops points lying along a straight side. The products are taken in double to lose less
    // to rounding.
    const auto turn = [](b2Vec2 o, b2Vec2 a, b2Vec2 b) {
        return static_cast<double>(a.x - o.x) * (b.y - o.y) - static_cast<double>(a.y - o.y) * (b.x - o.x);
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    // The second pass walks back from right to left to close the other side. It starts from the
    // next-to-last point because the rightmost one is already on the hull, and the lower limit of
    // k + 1 stops it from popping points of the finished first chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) {
            --k;
        }
        hull[k++] = points[i - 1];
    }
    // The second pass ends on the starting point again, so the duplicate is dropped. A square
    // gives k = 5 and keeps 4 corners.
    hull.resize(k > 0 ? k - 1 : 0);
    if (hull.size() < 3 || hull.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) {
        return false;
    }
    double area = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const b2Vec2& a = hull[i];
        const b2Vec2& b = hull[(i + 1) % hull.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    }
    // The sum is twice the area, hence the halving. The hull runs counter-clockwise, so the sum is
    // not negative apart from rounding, and no absolute value is needed.
    if (area / 2 < kMinimumPolygonArea) {
        return false;
    }
    shape.Set(hull.data(), static_cast<int32>(hull.size()));
    return true;
}

// Reports an entity id once; later problems of the same id are dropped while it stays in
// warnedEntities. The callback is tested first, so an entity is not marked as warned while nobody
// is listening. Several problems are joined with semicolons into one message.
void PhysicsWorld::Impl::warnOnce(const std::string& entityId, const std::string& entityName,
                                  const std::vector<std::string>& problems) {
    if (!callbacks.onWarning || !warnedEntities.insert(entityId).second) {
        return;
    }
    std::string message = "Physics: entity \"" + entityName + "\": ";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        message += (i == 0 ? "" : "; ") + problems[i];
    }
    callbacks.onWarning(message + ". The game goes on.");
}

// Creates at most one body per entity, with one fixture per usable part of its enabled colliders,
// then sets the mass and records the body. Everything is appended to bodies and parts, whose
// indices tie the Box2D objects back to these records. The body is created only when the first
// usable part turns up, so an entity without one leaves no trace in either table.
void PhysicsWorld::Impl::buildEntity(const EntityData& entity, const WorldTransform& placement, const LiveScene&) {
    if (!entity.enabled) {
        return;
    }
    const auto* transform = entity.transform();
    if (!transform || !transform->enabled) {
        return;
    }
    const auto* rigidbody = entity.component<Rigidbody2DComponent>();
    // A disabled Rigidbody2D removes the body altogether, while a missing one still allows a
    // static body.
    if (rigidbody && !rigidbody->enabled) {
        return;
    }
    Problems problems;
    bool clamped = false;
    if (!finite(placement.position) || !std::isfinite(placement.rotation) || !finite(placement.scale)) {
        // An entity without an enabled collider would get no body anyway, so its bad Transform is
        // not worth a warning.
        const bool hasCollider =
            std::any_of(entity.components.begin(), entity.components.end(),
                        [](const ComponentPtr& c) { return c && c->enabled && asCollider2D(c.get()); });
        if (hasCollider) {
            warnOnce(entity.id, entity.name, {"Its Transform is not a finite number; it gets no body"});
        }
        return;
    }
    // The body stands where the Transform puts it, within the range the engine can take.
    const Vector2 origin = clampMagnitude(placement.position, kMaxCoordinate, clamped);
    const Vector2 scale = clampMagnitude(placement.scale, kMaxSize, clamped);
    const GameBodyType type = bodyTypeOf(rigidbody);
    const double angle = physics_limits::reducedDegrees(placement.rotation) * kRadiansPerDegree;
    const std::string layer = entity.layer.value_or("Default");
    // One filter serves all parts, since the layer belongs to the entity and not to its colliders.
    const CollisionFilter filter = collisionFilterFor(settings, layer);

    b2Body* body = nullptr;
    // The slot this body will take once it is recorded at the end. The parts store it in advance,
    // so nothing else may be added to bodies in between.
    const std::size_t bodyIndex = bodies.size();
    std::vector<std::size_t> bodyParts;
    double densitySum = 0;
    int materialCount = 0;

    for (const ComponentPtr& component : entity.components) {
        const Collider2DComponentBase* collider = asCollider2D(component.get());
        if (!collider || !component->enabled) {
            continue;
        }
        const PhysicsMaterial2D* material = materialOf(assets, *collider);
        // Only colliders with a material enter the average: densities 2 and 4 beside a collider
        // without one give a factor of 3. They count per collider, whatever the number or size of
        // its parts.
        if (material) {
            densitySum += material->density;
            ++materialCount;
        }
        ColliderFrame frame;
        frame.angle = angle;
        frame.scale = scale;
        // The offset is scaled and then turned with the entity. An offset of (10, 0) at scale 2
        // puts the centre 20 units from the origin along the entity's turned x axis.
        frame.centre = add(origin, rotate(mul(collider->offset, scale), angle));
        std::vector<PartShape> shapes = colliderParts(*component, entity, frame, problems);
        // Rises only for parts that become fixtures, so the numbers of one collider run 0, 1, 2
        // without gaps even when a part is left out.
        std::size_t ordinal = 0;
        for (PartShape& part : shapes) {
            if (!bringIntoRange(part, clamped)) {
                problems.push_back("A part of its " + std::string(component->componentType().name) +
                                   " is not a finite number and was left out");
                continue;
            }
            b2PolygonShape polygon;
            b2CircleShape round;
            const b2Shape* shape = nullptr;
            // A part that Box2D cannot use, such as a sliver triangle from the decomposition, is
            // passed over without a warning.
            if (!makeShape(part, origin, angle, polygon, round, shape)) {
                continue;
            }
            if (!body) {
                b2BodyDef def;
                // Kinematic bodies are also dynamic to Box2D, with gravity switched off below; the
                // recorded type is what tells them apart. Box2D makes contacts only when at least
                // one body of a pair is dynamic, so this lets them touch static colliders too.
                def.type = type == GameBodyType::Static ? b2_staticBody : b2_dynamicBody;
                def.position = toMeters(origin);
                def.angle = static_cast<float>(angle);
                def.gravityScale = type == GameBodyType::Dynamic
                                       ? static_cast<float>(engineValue(rigidbody->gravityScale, -kMaxGravityScale,
                                                                        kMaxGravityScale, 1.0, clamped))
                                       : 0.0f;
                def.linearDamping = kAirDampingPerSecond;
                def.angularDamping = kAirDampingPerSecond;
                def.fixedRotation = type != GameBodyType::Static && rigidbody->fixedRotation;
                // Stored one higher than the index, so that 0 can mean no record: body 0 stores 1.
                // Readers must subtract 1, and the same holds for the fixture's pointer to its
                // part.
                def.userData.pointer = bodyIndex + 1;
                body = world->CreateBody(&def);
            }
            PhysicsPart record;
            record.body = bodyIndex;
            record.entityId = entity.id;
            record.colliderId = component->id;
            record.ordinal = ordinal++;
            record.sensor = collider->isTrigger;
            // The collider's material wins, then the Rigidbody2D, then the default.
            record.friction =
                engineValue(material ? material->friction : (rigidbody ? rigidbody->friction : kDefaultFriction), 0,
                            kMaxMaterialValue, kDefaultFriction, clamped);
            record.restitution = engineValue(material ? material->bounciness
                                                      : (rigidbody ? rigidbody->restitution : kDefaultRestitution),
                                             0, kMaxMaterialValue, kDefaultRestitution, clamped);
            record.filter = filter;
            record.oneWay = collider->oneWay;
            record.oneWayDirection = collider->oneWayDirection;
            record.oneWayTolerance = collider->oneWayTolerance;

            b2FixtureDef fixtureDef;
            fixtureDef.shape = shape;
            fixtureDef.isSensor = record.sensor;
            fixtureDef.friction = static_cast<float>(record.friction);
            fixtureDef.restitution = static_cast<float>(record.restitution);
            // An equal density makes the mass Box2D computes proportional to area, which places
            // the centre of mass. The real mass is set after the last fixture.
            fixtureDef.density = 1.0f;
            fixtureDef.userData.pointer = parts.size() + 1;
            // Box2D clones the shape here, so the local polygon and round may go out of scope
            // afterwards.
            record.fixture = body->CreateFixture(&fixtureDef);
            bodyParts.push_back(parts.size());
            parts.push_back(std::move(record));
        }
    }
    if (clamped) {
        // Put in front so that the warning opens with the general remark before the details.
        problems.insert(problems.begin(), "Values beyond what physics can handle were clamped");
    }
    if (!problems.empty()) {
        warnOnce(entity.id, entity.name, problems);
    }
    // Comes after the warning, so an entity that lost all its parts is still reported.
    if (!body) {
        return;
    }
    if (type != GameBodyType::Static) {
        // The mass is the body's own, scaled by the average material density; the shapes only give the
        // centre of mass and the distribution of inertia.
        const double densityFactor = materialCount > 0 ? densitySum / materialCount : 1.0;
        const double mass = std::max(0.001, rigidbody->mass * densityFactor);
        b2MassData computed;
        body->GetMassData(&computed);
        b2MassData data = computed;
        // The floor of 0.001 keeps zero and negative masses positive, and an infinite product
        // falls back to 1.
        data.mass = std::isfinite(mass) ? static_cast<float>(std::min(mass, kMaxMass)) : 1.0f;
        if (computed.mass > 0) {
            // This is the squared distance from the body's origin to its centre of mass. Box2D
            // gives the inertia about the origin, so the offset's share is removed, the rest is
            // scaled by the mass ratio, and the share is added back for the new mass. With mass 2,
            // squared distance 1 and inertia 3, a new mass of 4 gives 1 * 2 + 4 * 1 = 6.
            const float centreDistance = b2Dot(computed.center, computed.center);
            const float centralInertia = computed.I - computed.mass * centreDistance;
            data.I = centralInertia * (data.mass / computed.mass) + data.mass * centreDistance;
        }
        // Must follow the last CreateFixture, because adding a fixture with density makes Box2D
        // recompute the mass and would discard this one.
        body->SetMassData(&data);
    }
    PhysicsBody record;
    record.body = body;
    record.entityId = entity.id;
    record.type = type;
    record.entityName = entity.name;
    // The placed values are read back from Box2D, in metres and radians at float precision. The
    // exact position is the clamped origin in world units, while the synced position and both
    // stored rotations keep what the Transform gave, before clamping or reduction.
    record.placedPosition = body->GetPosition();
    record.exactPosition = origin;
    record.placedAngle = body->GetAngle();
    record.exactRotation = placement.rotation;
    record.syncedPosition = placement.position;
    record.syncedRotation = placement.rotation;
    record.parts = std::move(bodyParts);
    // Taken before the push, so it equals bodyIndex and matches the index held by the parts and
    // the Box2D body.
    bodyByEntity[entity.id] = bodies.size();
    bodies.push_back(std::move(record));
}

} // namespace zantu
