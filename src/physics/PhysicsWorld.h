#pragma once

#include "shared/types/assets.h"
#include "shared/types/project.h"
#include "shared/types/vector2.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

class LiveScene;

/// One contact point of a collision, in world units.
struct CollisionContact {
    Vector2 point;
    /// Points from the other collider toward the receiving one.
    Vector2 normal;
    /// Penetration depth, positive while the shapes overlap.
    double separation = 0;
};

/// A collision or trigger notification for one collider of a touching pair. Each pair produces two: one
/// for each collider, with the normals pointing from the other collider toward the receiving one.
struct CollisionEvent {
    std::string entityId;
    std::string colliderId;
    std::string otherEntityId;
    std::string otherColliderId;
    /// Either collider of the pair is a trigger.
    bool isTrigger = false;
    /// Empty for triggers.
    std::vector<CollisionContact> contacts;
    /// From the other collider toward the receiving one; (0, 0) for triggers.
    Vector2 normal;
    /// Receiver's velocity minus the other's, in world units per fixed step.
    Vector2 relativeVelocity;
};

/// A ray or shape cast hit on one collider.
struct RawRaycastHit2D {
    std::string entityId;
    std::string colliderId;
    Vector2 point;
    Vector2 normal;
    /// From the cast's origin to `point`.
    double distance = 0;
};

/// A collider found by an overlap query.
struct RawColliderHit2D {
    std::string entityId;
    std::string colliderId;
    friend bool operator==(const RawColliderHit2D&, const RawColliderHit2D&) = default;
};

/// What the last `PhysicsWorld::rebuild` did with bodies.
struct PhysicsRebuildStats {
    /// Bodies of unchanged entities, left as they were.
    std::size_t kept = 0;
    /// Bodies made for new or changed entities.
    std::size_t built = 0;
    /// Bodies of changed or removed entities taken out of the simulation.
    std::size_t removed = 0;
};

/// What the physics world calls while it steps. Callbacks run on the caller's thread inside `step`, after
/// the simulation itself has advanced, so they may call back into the world (set velocities, teleport,
/// query). A callback that rebuilds or destroys the world ends the delivery of that step's remaining events.
/// The event passed is only valid during the call (its storage is reused): copy what you keep.
struct PhysicsWorldCallbacks {
    std::function<void(const CollisionEvent&)> onCollisionEnter;
    std::function<void(const CollisionEvent&)> onCollisionStay;
    std::function<void(const CollisionEvent&)> onCollisionExit;
    /// A value the rigid-body engine cannot take (not finite, or far out of range) was clamped or its shape left
    /// out; called once per entity with a message naming it. The game goes on.
    std::function<void(const std::string&)> onWarning;
    /// Whether anything hears the events an entity receives. Asked on each step, before any callback of that
    /// step runs, for the entities of touching pairs: a receiver nobody hears gets no stay event, and a pair
    /// neither of whose entities is heard costs no more than the engine's own contact. Enter and exit events
    /// are not filtered, so a receiver heard from some step on gets stays from that step and the pair's exit.
    /// Unset: every entity is heard.
    std::function<bool(const std::string& entityId)> isHeard;
    /// Whether any entity may be heard at all, asked once per step before `isHeard`: false skips the gathering
    /// of stay events altogether. Unset: some may.
    std::function<bool()> anyHeard;
};

/// The game's rigid-body simulation for one live scene.
///
/// Turns the entities' `Rigidbody2D` and collider components into bodies, steps them, writes positions and
/// rotations back into the live Transform records (as local values), lets bodies through one-way colliders
/// from their open side, and reports contacts as enter, stay and exit events.
///
/// Units are the game's: world units (pixels, y down), clockwise degrees, and velocities in world units per
/// fixed step of 1/60 s (a velocity of 5 moves 300 world units per second). Gravity pulls dynamic bodies
/// down at 1000 world units/s² times their gravity scale. "kinematic" bodies take no gravity but are still
/// pushed by contacts.
///
/// Bodies are made only by `rebuild`; moving a Transform by hand does not move its body until the next
/// rebuild (except through `teleport`).
class PhysicsWorld {
public:
    /// Creates an empty world; call `rebuild` to make bodies for a scene.
    PhysicsWorld(PhysicsWorldCallbacks callbacks, const ProjectSettings& settings, std::vector<AssetPtr> assets);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Replaces the layer settings and the assets (for physics materials) used by the next rebuild.
    void configure(const ProjectSettings& settings, std::vector<AssetPtr> assets);

    /// Brings the bodies in line with the scene. The body of an entity whose physics data (Rigidbody2D,
    /// colliders, layer, enabled flags, world scale, and the world placement of a static body) did not change
    /// is left untouched, only moved when its Transform was set by hand; changed entities get new bodies, and
    /// removed ones lose theirs. New bodies of entities that were already there keep their velocities and
    /// one-way pass states, and pairs that touch again on the next step go on with stay events (no second
    /// enter); pairs that are gone raise their exit on the next step. A `configure` since the last rebuild
    /// makes every body anew.
    void rebuild(LiveScene& scene);
    /// What the last rebuild kept, made and removed.
    const PhysicsRebuildStats& lastRebuildStats() const;

    /// Advances the simulation by `milliseconds` (capped at 33.333), delivers the collision callbacks
    /// (enter, then stay, then exit) and writes moved bodies back into the scene's Transform records.
    void step(LiveScene& scene, double milliseconds);

    /// Sets a body's velocity (world units per fixed step); ignored for static bodies and entities without one.
    void setVelocity(std::string_view entityId, Vector2 velocity);
    /// A body's velocity in world units per fixed step; (0, 0) without a body.
    Vector2 getVelocity(std::string_view entityId) const;
    /// Moves a non-static body so the entity's origin lands on a world position, keeping its velocity.
    /// Returns false (and does nothing) for a static body or an entity without a body.
    bool teleport(std::string_view entityId, Vector2 worldPosition);

    /// Whether the entity has a body (of any type) since the last rebuild.
    bool hasBody(std::string_view entityId) const;

    /// Colliders crossed by a ray from origin along direction up to distance, nearest first, one hit per
    /// collider. No hits for a zero direction or a non-positive distance.
    std::vector<RawRaycastHit2D> raycast(Vector2 origin, Vector2 direction, double distance) const;
    /// Like `raycast` with a ray `width` world units wide.
    std::vector<RawRaycastHit2D> shapeCast(Vector2 origin, Vector2 direction, double distance, double width) const;

    /// Every collider of every body containing the point (all colliders of such a body), unique.
    std::vector<RawColliderHit2D> overlapPoint(Vector2 point) const;
    /// Per body, the first collider overlapping a circle (radius at least 0.001).
    std::vector<RawColliderHit2D> overlapCircle(Vector2 centre, double radius) const;
    /// Per body, the first collider overlapping a box (sides at least 0.001) rotated clockwise by degrees.
    std::vector<RawColliderHit2D> overlapBox(Vector2 centre, Vector2 size, double rotationDegrees) const;
    /// Per body, the first collider overlapping a capsule of that size whose round ends lie along
    /// `direction` ("vertical" or "horizontal"), rotated clockwise by degrees.
    std::vector<RawColliderHit2D> overlapCapsule(Vector2 centre, Vector2 size, double rotationDegrees,
                                                 std::string_view direction) const;

    /// Drops every body and the engine; the world is empty afterwards and callbacks are no longer called.
    void destroy();

    /// How many world units make one metre inside the rigid-body engine. Box2D is tuned for objects of 0.1 to
    /// 10 m and moves a body at most 2 m per step: at 50, sprites of 5 to 500 world units are in its range and
    /// bodies may reach 6000 world units per second (100 per step). Only the adapter sees metres.
    static constexpr double kPixelsPerMeter = 50.0;

    /// The adapter's internal state, defined inside the physics sources only.
    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zantu
