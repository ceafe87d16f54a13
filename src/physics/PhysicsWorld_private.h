#pragma once

// Internals of PhysicsWorld shared by its source files. Box2D is reached only from src/physics.

#include "physics/PhysicsWorld.h"
#include "physics/collisionFilter.h"
#include "physics/continuousCollision.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zantu {

class LiveScene;
struct EntityData;
struct SceneData;
struct WorldTransform;

/// What a body is for the game: "kinematic" bodies are Box2D dynamic bodies without gravity.
enum class GameBodyType { Static, Dynamic, Kinematic };

/// One fixture and the collider it was made for.
struct PhysicsPart {
    b2Fixture* fixture = nullptr;
    /// Index into Impl::bodies.
    std::size_t body = 0;
    std::string entityId;
    std::string colliderId;
    /// Place among the parts of its collider (0 for the first), which names the part across rebuilds.
    std::size_t ordinal = 0;
    bool sensor = false;
    double friction = 0.1;
    double restitution = 0;
    CollisionFilter filter;
    // One-way settings copied at build time (setters on colliders always lead to a rebuild).
    bool oneWay = false;
    Vector2 oneWayDirection{0, -1};
    double oneWayTolerance = 4;
};

/// One entity's body; its origin is the entity's origin, so positions need no offset.
struct PhysicsBody {
    b2Body* body = nullptr;
    std::string entityId;
    /// For warnings about values the engine could not take.
    std::string entityName;
    GameBodyType type = GameBodyType::Static;
    /// The engine position and angle last placed by us (build or teleport) and the exact world values they
    /// stand for: while the engine's values are unchanged the exact ones are written back, so the engine's
    /// float rounding never creeps into Transforms of bodies that did not move.
    b2Vec2 placedPosition{0, 0};
    Vector2 exactPosition;
    float placedAngle = 0;
    double exactRotation = 0;
    /// The world position and rotation last written into the entity's Transform (or built from): when the
    /// Transform no longer leads there at a rebuild, it was set by hand and the body follows it.
    Vector2 syncedPosition;
    double syncedRotation = 0;
    /// The engine place and the local Transform values of the last write-back. While all of them still hold and
    /// the entity has no parent, writing back again would store the same values (most bodies in a settled scene
    /// sleep), so it is skipped. Cleared whenever we move the body ourselves.
    bool written = false;
    b2Vec2 writtenBodyPosition{0, 0};
    float writtenBodyAngle = 0;
    Vector2 writtenLocalPosition;
    double writtenLocalRotation = 0;
    /// Part indices in build order.
    std::vector<std::size_t> parts;
    /// What the body was made from (bodySignature.h); a rebuild keeps the body while it stays the same.
    std::string signature;
};

/// A contact notification captured inside the engine's step, delivered after it.
struct PendingContact {
    std::size_t partA = 0;
    std::size_t partB = 0;
    /// The engine's manifold normal, from part A toward part B (unit, y down).
    Vector2 normal;
    /// World points in world units (the first `pointCount`).
    std::array<Vector2, b2_maxManifoldPoints> points{};
    int pointCount = 0;
    /// Penetration depth in world units, positive while overlapping.
    double depth = 0;
    Vector2 velocityA;
    Vector2 velocityB;
    /// Which of the two receivers get the event (stay events skip a receiver nobody hears).
    bool toA = true;
    bool toB = true;
};

/// A touching pair carried across a rebuild, with the ids it was reported under, so its exit can still be raised
/// after the pair is gone. The part indices of `contact` are not used.
struct CarriedPair {
    std::string entityA;
    std::string colliderA;
    std::string entityB;
    std::string colliderB;
    bool trigger = false;
    PendingContact contact;
};

/// A part named by its entity, its collider and its place among that collider's parts, which stays the same
/// when the part is made again.
struct PartName {
    std::string entityId;
    std::string colliderId;
    std::size_t ordinal = 0;
};

/// What a rebuild keeps of the bodies it replaces or removes, keyed by entity and part names rather than
/// indices. Pairs between two bodies the rebuild keeps are not in it: their engine contacts live on.
struct RebuildCarry {
    struct Motion {
        b2Vec2 linear{0, 0};
        float angular = 0;
    };
    std::unordered_map<std::string, Motion> motions;
    /// Touching pairs by the names of their two parts.
    std::vector<std::pair<std::array<PartName, 2>, CarriedPair>> touching;
    /// One-way pass states by the names of their two parts.
    std::vector<std::array<PartName, 2>> passing;
    std::vector<CarriedPair> lost;
};

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
    PhysicsWorldCallbacks callbacks;
    ProjectSettings settings;
    std::vector<AssetPtr> assets;
    std::unique_ptr<b2World> world;
    std::vector<PhysicsBody> bodies;
    std::vector<PhysicsPart> parts;
    /// Emptied storage of the tables before the last rebuild, reused by the next one.
    std::vector<PhysicsBody> spareBodies;
    std::vector<PhysicsPart> spareParts;
    std::unordered_map<std::string, std::size_t> bodyByEntity;
    /// Pairs let through by a one-way collider until they separate.
    std::unordered_set<std::uint64_t> passPairs;
    /// Pairs touching before the last rebuild whose new fixtures have not met yet: when they do on the next
    /// step they raise no enter; those that do not are moved to `lostPairs`.
    std::unordered_map<std::uint64_t, CarriedPair> carriedPairs;
    /// Pairs that stopped existing in a rebuild; their exits are raised by the next step.
    std::vector<CarriedPair> lostPairs;
    /// Pass states carried across the last rebuild; dropped after the next step unless the pair met again.
    std::unordered_set<std::uint64_t> carriedPassPairs;
    /// Pairs that started during the current step (they get no stay event on it).
    std::unordered_set<std::uint64_t> startedPairs;
    // Notifications of the current step; kept between steps so their storage is reused.
    std::vector<PendingContact> entered;
    std::vector<PendingContact> stayed;
    std::vector<PendingContact> exited;
    /// Per body, whether its entity is heard (`PhysicsWorldCallbacks::isHeard`) on the current step: 0 not
    /// asked yet, 1 heard, 2 not heard.
    std::vector<std::uint8_t> heardBodies;
    /// The box holding every fixture (metres), computed by the first cast after anything moved.
    mutable std::optional<b2AABB> fixtureBounds;
    /// The event handed to callbacks, refilled for each call so delivery does not allocate per event.
    CollisionEvent scratch;
    /// Grows on every rebuild and destroy, so event delivery notices a world replaced under it.
    std::uint64_t generation = 0;
    /// Set while a rebuild destroys bodies: the engine's end-of-contact calls then are not game events.
    bool destroyingBodies = false;
    /// The settings or assets changed since the last rebuild, so no body can be kept.
    bool settingsChanged = false;
    PhysicsRebuildStats lastRebuild;
    /// The scene entity of each body (null when it has none), looked up once per scene structure and rebuild
    /// rather than by id on every step.
    struct EntityCache {
        const LiveScene* scene = nullptr;
        std::uint64_t structureVersion = 0;
        std::uint64_t generation = 0;
        std::vector<EntityData*> entities;
    } entityCache;
    /// Body sizes for deciding, per step, whether Box2D's continuous collision has to run.
    ContinuityCache continuity;
    /// Entities already warned about values out of the engine's range: one warning each per world.
    std::unordered_set<std::string> warnedEntities;

    /// Reports what was wrong with an entity's physics values, the first time only.
    void warnOnce(const std::string& entityId, const std::string& entityName, const std::vector<std::string>& problems);

    void createWorld();
    void clear();

    // b2ContactFilter
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    // b2ContactListener
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    /// The part index of a fixture, or nullptr for a fixture that is not ours (query probes).
    const PhysicsPart* partOf(const b2Fixture* fixture) const;
    std::size_t partIndex(const b2Fixture* fixture) const { return fixtureTag(fixture) - 1; }
    /// Our tag of a fixture: its part index + 1, or 0 (Box2D has no const accessor for user data).
    static std::uintptr_t fixtureTag(const b2Fixture* fixture) {
        return const_cast<b2Fixture*>(fixture)->GetUserData().pointer;
    }
    /// Whether one of the two orderings of a new pair is let through by a one-way collider.
    bool passesOneWay(const PhysicsPart& a, const PhysicsPart& b) const;
    PendingContact capture(b2Contact* contact) const;
    /// Whether the body's entity is heard on this step (asked once per body and step).
    bool bodyHeard(std::size_t body);
    void deliver(const PendingContact& contact, const std::function<void(const CollisionEvent&)>& callback);
    void deliver(const CarriedPair& pair, const std::function<void(const CollisionEvent&)>& callback);
    void deliverBetween(const std::string& entityA, const std::string& colliderA, const std::string& entityB,
                        const std::string& colliderB, bool trigger, const PendingContact& contact,
                        const std::function<void(const CollisionEvent&)>& callback);
    void synchronise(LiveScene& scene);
    /// Whether some body is fast enough this step to need continuous collision against static colliders.
    bool stepNeedsContinuous(float seconds);
    PhysicsBody* findBody(std::string_view entityId);

    /// Makes the bodies of a scene, keeping those whose entities did not change (physicsRebuild.cpp).
    void rebuild(LiveScene& scene);
    /// Marks the bodies whose entities' signatures did not change: `keptBodyOf` per scene entity, `bodyKept`
    /// per current body.
    void chooseKeptBodies(const SceneData& data, const std::vector<WorldTransform>& transforms,
                          std::vector<std::size_t>& keptBodyOf, std::vector<bool>& bodyKept) const;
    /// Appends a kept body and its parts (taken from `oldParts`) to the tables, re-tagging its fixtures and
    /// noting each part's new index in `newPartIndex`.
    void adoptKeptBody(PhysicsBody record, std::vector<PhysicsPart>& oldParts, std::vector<std::size_t>& newPartIndex);
    /// Moves the pair keys between kept parts to the parts' new indices and drops the others.
    void rekeyPairs(const std::vector<std::size_t>& newPartIndex);
    /// Takes the velocities, touching pairs and pass states of the bodies that a rebuild does not keep.
    RebuildCarry takeCarry(const std::vector<bool>& bodyKept);
    /// Applies what `takeCarry` kept to the freshly built bodies.
    void restoreCarry(RebuildCarry carry);
    /// Moves a kept moving body to its entity's world placement when its Transform was set by hand.
    void placeIfMoved(PhysicsBody& record, const WorldTransform& placement);
    /// The part of the current tables with this name, if any.
    std::optional<std::size_t> findPart(const PartName& name) const;

    /// Makes the body of one entity (nothing when it has no usable collider part).
    void buildEntity(const EntityData& entity, const WorldTransform& world, const LiveScene& scene);
};

/// An unordered pair of part indices as one key.
inline std::uint64_t pairKey(std::size_t a, std::size_t b) {
    const auto lo = static_cast<std::uint64_t>(a < b ? a : b);
    const auto hi = static_cast<std::uint64_t>(a < b ? b : a);
    return (hi << 32) | lo;
}

// Unit conversions between the game (world units, per-step velocities, clockwise degrees) and Box2D.
inline constexpr double kStepsPerSecond = 60.0;
/// Air drag takes 1 % of the velocity every 1/60 s step; Box2D damps by 1 / (1 + h c) per step of length h.
inline constexpr float kAirDampingPerSecond = static_cast<float>((1.0 / 0.99 - 1.0) * kStepsPerSecond);
inline b2Vec2 toMeters(Vector2 p) {
    return {static_cast<float>(p.x / PhysicsWorld::kPixelsPerMeter),
            static_cast<float>(p.y / PhysicsWorld::kPixelsPerMeter)};
}
inline float toMeters(double length) {
    return static_cast<float>(length / PhysicsWorld::kPixelsPerMeter);
}
inline Vector2 toWorld(b2Vec2 p) {
    return {p.x * PhysicsWorld::kPixelsPerMeter, p.y * PhysicsWorld::kPixelsPerMeter};
}
/// Game velocity (world units per 1/60 s step) from metres per second.
inline Vector2 toStepVelocity(b2Vec2 v) {
    return {v.x * PhysicsWorld::kPixelsPerMeter / kStepsPerSecond,
            v.y * PhysicsWorld::kPixelsPerMeter / kStepsPerSecond};
}
inline b2Vec2 fromStepVelocity(Vector2 v) {
    return {static_cast<float>(v.x * kStepsPerSecond / PhysicsWorld::kPixelsPerMeter),
            static_cast<float>(v.y * kStepsPerSecond / PhysicsWorld::kPixelsPerMeter)};
}

/// Makes a Box2D polygon from world-unit points relative to a body, or returns false when the engine would
/// reject it (fewer than 3 distinct points, more than 8 on the hull, or no area).
bool makeBox2DPolygon(const std::vector<b2Vec2>& points, b2PolygonShape& shape);

} // namespace zantu
