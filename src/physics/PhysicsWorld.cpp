/*
 * Runs the game's physics on a Box2D world and turns its contacts into enter, stay and exit
 * events. While Box2D steps, the contact listener only records: it copies each contact into
 * pending lists and remembers which pairs are passing through one-way colliders. Once the engine
 * has finished, step() gathers the stays, delivers the lists to the callbacks and writes moved
 * bodies back into the Transforms. Parts and bodies refer to each other by index, and a pair is
 * keyed by its two part indices. Callbacks may empty these lists, so a generation counter is
 * compared before each further delivery and before the write-back.
 */
#include "physics/PhysicsWorld.h"

#include "engine/live/LiveScene.h"
#include "physics/PhysicsWorld_private.h"
#include "physics/physicsLimits.h"
#include "physics/vectorMath.h"
#include "shared/types/components/transform.h"
#include "shared/utils/transforms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zantu {

using namespace physics_math;

namespace {

/// Gravity in world units per second squared for a gravity scale of 1.
constexpr double kGravity = 1000.0;
// A longer frame slows the game down instead of taking one big step: after a 100 ms frame the
// simulation advances by 33.333 ms.
constexpr double kMaxStepMilliseconds = 33.333;
constexpr int kVelocityIterations = 8;
// Box2D's suggested 3 position iterations leave a pile of a thousand boxes overlapping by several pixels for
// seconds, and an island whose overlaps are not resolved never falls asleep: 8 settle it within a few seconds.
constexpr int kPositionIterations = 8;

} // namespace

// ---- Impl: world lifecycle ----

void PhysicsWorld::Impl::createWorld() {
    // At 50 world units to the metre, 1000 units/s² becomes 20 m/s². The y component is positive
    // because y points down.
    world = std::make_unique<b2World>(b2Vec2(0.0f, toMeters(kGravity)));
    // Box2D keeps these as raw pointers, so this object must stay at the same address and outlive
    // the world.
    world->SetContactListener(this);
    world->SetContactFilter(this);
}

void PhysicsWorld::Impl::clear() {
    // The world owns the Box2D bodies that the records in `bodies` point to, so the records have
    // to go with it; a record left behind would hold a dangling pointer.
    world.reset();
    bodies.clear();
    parts.clear();
    bodyByEntity.clear();
    passPairs.clear();
    carriedPairs.clear();
    lostPairs.clear();
    carriedPassPairs.clear();
    startedPairs.clear();
    entered.clear();
    stayed.clear();
    exited.clear();
    fixtureBounds.reset();
    continuity.stale = true;
    // Tells a step() or deliverBetween() that is still running further up the stack that its part
    // indices and string references no longer hold. It also invalidates the entity cache of
    // synchronise().
    ++generation;
}

// The pointer leads into the `bodies` vector, so use it at once and do not keep it across a
// rebuild or clear(). Null means the entity has no body.
PhysicsBody* PhysicsWorld::Impl::findBody(std::string_view entityId) {
    const auto found = bodyByEntity.find(std::string(entityId));
    return found == bodyByEntity.end() ? nullptr : &bodies[found->second];
}

const PhysicsPart* PhysicsWorld::Impl::partOf(const b2Fixture* fixture) const {
    // A tag is the part's index plus one, which leaves 0 for a fixture without a part: tag 3 means
    // parts[2]. A tag past the end also gives null.
    const std::uintptr_t tag = fixtureTag(fixture);
    return tag == 0 || tag > parts.size() ? nullptr : &parts[tag - 1];
}

// ---- Impl: contact filtering and notifications (called inside b2World::Step) ----

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    // Installing this filter replaces Box2D's own category and mask test. A fixture that has no
    // part collides with nothing.
    const PhysicsPart* a = partOf(fixtureA);
    const PhysicsPart* b = partOf(fixtureB);
    return a && b && a->filter.collidesWith(b->filter);
}

// Lets `other` through when its centre lies behind the platform by more than the tolerance, or
// when it moves along the open direction faster than 5% of the tolerance. Take direction (0, -1),
// tolerance 4 and a platform at y 300. A body at y 340 gives along = -40 and passes. One at y 270
// falling at 5 gives along = 30 and moving = -5, so it lands; rising at 1 it passes, as 1 > 0.2.
bool PhysicsWorld::Impl::passesOneWay(const PhysicsPart& platform, const PhysicsPart& other) const {
    if (!platform.oneWay) {
        return false;
    }
    const b2Body* platformBody = bodies[platform.body].body;
    const b2Body* otherBody = bodies[other.body].body;
    Vector2 direction = normalized(platform.oneWayDirection);
    // A direction that normalises to zero is used as it is. If it is (0, 0), both projections
    // below are 0, and with a tolerance of 0 or more the collider stays solid from both sides.
    if (direction == Vector2{}) {
        direction = platform.oneWayDirection;
    }
    // The direction is stored relative to the platform, so a platform that turns takes its open
    // side with it.
    direction = rotate(direction, platformBody->GetAngle());
    const double along =
        dot(sub(toWorld(otherBody->GetWorldCenter()), toWorld(platformBody->GetWorldCenter())), direction);
    const double moving =
        dot(sub(toStepVelocity(otherBody->GetLinearVelocity()), toStepVelocity(platformBody->GetLinearVelocity())),
            direction);
    return along < -platform.oneWayTolerance || moving > 0.05 * platform.oneWayTolerance;
}

// Copies what an event needs out of the contact, because Box2D reuses or frees contacts before the
// callbacks run. A manifold without points, as sensors have, leaves the normal, points and depth
// at their defaults.
PendingContact PhysicsWorld::Impl::capture(b2Contact* contact) const {
    PendingContact pending;
    pending.partA = partIndex(contact->GetFixtureA());
    pending.partB = partIndex(contact->GetFixtureB());
    const b2Manifold* manifold = contact->GetManifold();
    if (manifold->pointCount > 0) {
        b2WorldManifold worldManifold;
        contact->GetWorldManifold(&worldManifold);
        pending.normal = {worldManifold.normal.x, worldManifold.normal.y};
        pending.pointCount = manifold->pointCount;
        for (int i = 0; i < manifold->pointCount; ++i) {
            pending.points[static_cast<std::size_t>(i)] = toWorld(worldManifold.points[i]);
            // Box2D's separation is negative while shapes overlap, so the sign is flipped and the
            // deepest point wins: -0.02 m gives a depth of 1 world unit. The pair has one depth,
            // shared by all its contact points.
            pending.depth = std::max(pending.depth, -static_cast<double>(worldManifold.separations[i]) *
                                                        PhysicsWorld::kPixelsPerMeter);
        }
    }
    // Read at the moment of capture. An enter recorded in Box2D's collision pass has the
    // velocities from before the solver acted, so it shows the impact; stays are captured after
    // the step and show the result.
    pending.velocityA = toStepVelocity(contact->GetFixtureA()->GetBody()->GetLinearVelocity());
    pending.velocityB = toStepVelocity(contact->GetFixtureB()->GetBody()->GetLinearVelocity());
    return pending;
}

// Sorts a new touch into one of four cases, in this order: a one-way pass carried over a rebuild,
// a new one-way pass, a touch carried over a rebuild, or a real start. Only the last raises an
// enter event.
void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
    const PhysicsPart* a = partOf(contact->GetFixtureA());
    const PhysicsPart* b = partOf(contact->GetFixtureB());
    // One body per entity: parts of one body belong to one entity (compared by index, not by id).
    if (!a || !b || a->body == b->body) {
        return;
    }
    // Contacts take the lower friction and the higher restitution of the two parts.
    contact->SetFriction(static_cast<float>(std::min(a->friction, b->friction)));
    // Box2D keeps these mixed values on the contact, so setting them once when the touch begins is
    // enough.
    contact->SetRestitution(static_cast<float>(std::max(a->restitution, b->restitution)));
    const std::uint64_t key = pairKey(partIndex(contact->GetFixtureA()), partIndex(contact->GetFixtureB()));
    if (passPairs.contains(key)) {
        // Half-way through a one-way collider when the world was rebuilt: keep letting it through.
        carriedPassPairs.erase(key);
        // Having met again, the pair was taken off carriedPassPairs above; step() drops the pass
        // state of those still on that list.
        contact->SetEnabled(false);
        return;
    }
    // Either part can be the one-way one, so both orders are tried. Sensors are left out because
    // they block nothing and should still report events. The decision is made once and holds until
    // EndContact, so a body that slows or turns back half-way is not suddenly stopped inside the
    // collider.
    if (!a->sensor && !b->sensor && (passesOneWay(*a, *b) || passesOneWay(*b, *a))) {
        passPairs.insert(key);
        contact->SetEnabled(false);
        return;
    }
    if (carriedPairs.erase(key) > 0) {
        // Already touching before the rebuild: the pair goes on with stay events.
        return;
    }
    // Recorded even without an enter callback, since step() uses this set to withhold the stay
    // event in the step where the touch began.
    startedPairs.insert(key);
    if (callbacks.onCollisionEnter) {
        entered.push_back(capture(contact));
    }
}

// Box2D calls this after BeginContact within the same contact update, so a pair that has just been
// let through is already disabled for its first solve.
void PhysicsWorld::Impl::PreSolve(b2Contact* contact, const b2Manifold*) {
    // Box2D re-enables every contact on each update, so a pass decision has to be re-applied every time.
    if (!passPairs.empty() &&
        passPairs.contains(pairKey(partIndex(contact->GetFixtureA()), partIndex(contact->GetFixtureB())))) {
        contact->SetEnabled(false);
    }
}

void PhysicsWorld::Impl::EndContact(b2Contact* contact) {
    if (destroyingBodies) {
        // A rebuild is taking out a body; its pairs were carried by name and end or go on after it.
        return;
    }
    const PhysicsPart* a = partOf(contact->GetFixtureA());
    const PhysicsPart* b = partOf(contact->GetFixtureB());
    // One body per entity: parts of one body belong to one entity (compared by index, not by id).
    if (!a || !b || a->body == b->body) {
        return;
    }
    // A pair that was let through had no enter event, so it gets no exit either. Forgetting it
    // here makes the next touch decide afresh which side it comes from.
    if (passPairs.erase(pairKey(partIndex(contact->GetFixtureA()), partIndex(contact->GetFixtureB()))) > 0) {
        return;
    }
    if (callbacks.onCollisionExit) {
        exited.push_back(capture(contact));
    }
}

// ---- Impl: event delivery and write-back ----

void PhysicsWorld::Impl::deliver(const PendingContact& contact,
                                 const std::function<void(const CollisionEvent&)>& callback) {
    if (!callback) {
        return;
    }
    // The indices are valid only as long as the parts are those of the step that captured the
    // contact; step() checks the generation before each call.
    const PhysicsPart& a = parts[contact.partA];
    const PhysicsPart& b = parts[contact.partB];
    deliverBetween(a.entityId, a.colliderId, b.entityId, b.colliderId, a.sensor || b.sensor, contact, callback);
}

// A carried pair holds ids instead of part indices, because the rebuild that lost the pair may
// have renumbered or removed its parts.
void PhysicsWorld::Impl::deliver(const CarriedPair& pair, const std::function<void(const CollisionEvent&)>& callback) {
    if (callback) {
        deliverBetween(pair.entityA, pair.colliderA, pair.entityB, pair.colliderB, pair.trigger, pair.contact,
                       callback);
    }
}

void PhysicsWorld::Impl::deliverBetween(const std::string& entityA, const std::string& colliderA,
                                        const std::string& entityB, const std::string& colliderB, bool trigger,
                                        const PendingContact& contact,
                                        const std::function<void(const CollisionEvent&)>& callback) {
    // The engine's normal points from A toward B; each receiver gets it pointing from the other toward itself.
    const auto fill = [&](const std::string& selfEntity, const std::string& selfCollider,
                          const std::string& otherEntity, const std::string& otherCollider, Vector2 normal,
                          Vector2 selfVelocity, Vector2 otherVelocity) -> const CollisionEvent& {
        // One event object serves both receivers and keeps its string and vector storage between
        // calls. This is why the second receiver's event is filled only after the first callback
        // has returned.
        CollisionEvent& event = scratch;
        event.entityId.assign(selfEntity);
        event.colliderId.assign(selfCollider);
        event.otherEntityId.assign(otherEntity);
        event.otherColliderId.assign(otherCollider);
        event.isTrigger = trigger;
        event.contacts.clear();
        event.normal = trigger ? Vector2{} : normal;
        if (!trigger) {
            for (int i = 0; i < contact.pointCount; ++i) {
                event.contacts.push_back({contact.points[static_cast<std::size_t>(i)], normal, contact.depth});
            }
        }
        // Each side sees the other's motion relative to its own: with A at (5, 0) and B at (2, 0),
        // A receives (3, 0) and B receives (-3, 0).
        event.relativeVelocity = sub(selfVelocity, otherVelocity);
        return event;
    };
    // The first callback may clear the world. The id references can point into `parts`, so the
    // second event must not be built once the generation has changed.
    const std::uint64_t startGeneration = generation;
    if (contact.toA) {
        callback(
            fill(entityA, colliderA, entityB, colliderB, neg(contact.normal), contact.velocityA, contact.velocityB));
    }
    if (contact.toB && generation == startGeneration) {
        callback(fill(entityB, colliderB, entityA, colliderA, contact.normal, contact.velocityB, contact.velocityA));
    }
}

// Asks isHeard at most once per body and step, however many contacts the body has. In heardBodies
// 0 means not asked yet, 1 heard and 2 not heard. step() must have sized and zeroed the list, and
// isHeard must be set.
bool PhysicsWorld::Impl::bodyHeard(std::size_t body) {
    std::uint8_t& known = heardBodies[body];
    if (known == 0) {
        known = callbacks.isHeard(bodies[body].entityId) ? 1 : 2;
    }
    return known == 1;
}

void PhysicsWorld::Impl::synchronise(LiveScene& scene) {
    // Entity pointers are kept between steps to avoid a lookup by id for every body. They are
    // looked up again when the scene, its structure or the set of bodies changes, as the old
    // pointers may then be invalid.
    if (entityCache.scene != &scene || entityCache.structureVersion != scene.structureVersion() ||
        entityCache.generation != generation || entityCache.entities.size() != bodies.size()) {
        entityCache.scene = &scene;
        entityCache.structureVersion = scene.structureVersion();
        entityCache.generation = generation;
        entityCache.entities.clear();
        // One entry per body, in the same order, so that index i fits both lists. Static bodies
        // get null and are skipped below.
        for (const PhysicsBody& record : bodies) {
            entityCache.entities.push_back(record.type == GameBodyType::Static ? nullptr : scene.find(record.entityId));
        }
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        PhysicsBody& record = bodies[i];
        EntityData* entity = entityCache.entities[i];
        if (!entity) {
            continue;
        }
        auto* transform = LiveScene::component<TransformComponent>(*entity);
        if (!transform) {
            continue;
        }
        const b2Vec2 position = record.body->GetPosition();
        const float angle = record.body->GetAngle();
        // Skips a root entity when neither its body nor its Transform has changed since the last
        // write. An entity with a parent is worked out every time, since its local values also
        // depend on where the parent is.
        if (record.written && !entity->parentId && position == record.writtenBodyPosition &&
            angle == record.writtenBodyAngle && transform->position == record.writtenLocalPosition &&
            transform->rotation == record.writtenLocalRotation) {
            continue;
        }
        // Box2D stores float metres, so converting back would shift a resting entity slightly.
        // While the body is still exactly where it was placed, the original double position is
        // written instead.
        const Vector2 world = position == record.placedPosition ? record.exactPosition : toWorld(position);
        double parentRotation = 0;
        if (entity->parentId) {
            if (const EntityData* parent = scene.find(*entity->parentId)) {
                parentRotation = resolveWorldTransform(*parent, scene.data()).rotation;
            }
        }
        // Transforms hold local values, so the parent's share is taken out: a world rotation of 90
        // under a parent at 30 is stored as 60. Without a parent, or if it is not found, 0 is
        // subtracted.
        transform->position = worldToLocalPosition(*entity, scene.data(), world);
        const double rotation = angle == record.placedAngle ? record.exactRotation : angle / kRadiansPerDegree;
        transform->rotation = rotation - parentRotation;
        record.syncedPosition = world;
        record.syncedRotation = rotation;
        record.written = true;
        record.writtenBodyPosition = position;
        record.writtenBodyAngle = angle;
        record.writtenLocalPosition = transform->position;
        record.writtenLocalRotation = transform->rotation;
    }
}

// Decides whether this step needs Box2D's continuous collision, which costs extra time. It has to
// run before Step, because it judges the velocities the bodies start with.
bool PhysicsWorld::Impl::stepNeedsContinuous(float seconds) {
    // Body extents and the thinnest static thickness are measured once and reused until something
    // marks them stale. The list runs parallel to `bodies`.
    if (continuity.stale) {
        continuity.bodies.clear();
        continuity.bodies.reserve(bodies.size());
        continuity.thinnestStatic = std::numeric_limits<float>::infinity();
        for (const PhysicsBody& record : bodies) {
            continuity.bodies.push_back(bodyExtent(*record.body));
            if (record.type == GameBodyType::Static) {
                continuity.thinnestStatic = std::min(continuity.thinnestStatic, continuity.bodies.back().thickness);
            }
        }
        continuity.stale = false;
    }
    if (!std::isfinite(continuity.thinnestStatic)) {
        // Box2D only sweeps bodies against static ones.
        return false;
    }
    const b2Vec2 gravity = world->GetGravity();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // The setting applies to the whole world, so the first body that needs it settles the
        // answer.
        if (needsContinuous(*bodies[i].body, continuity.bodies[i], continuity.thinnestStatic, gravity, seconds)) {
            return true;
        }
    }
    return false;
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(PhysicsWorldCallbacks callbacks, const ProjectSettings& settings,
                           std::vector<AssetPtr> assets)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->callbacks = std::move(callbacks);
    m_impl->settings = settings;
    m_impl->assets = std::move(assets);
    m_impl->createWorld();
}

// Defaulted here and not in the header, because unique_ptr needs the complete Impl type to delete
// it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::configure(const ProjectSettings& settings, std::vector<AssetPtr> assets) {
    m_impl->settings = settings;
    m_impl->assets = std::move(assets);
    // The bodies in use are not touched; the flag makes the next rebuild replace them all.
    m_impl->settingsChanged = true;
}

void PhysicsWorld::rebuild(LiveScene& scene) {
    m_impl->rebuild(scene);
}

const PhysicsRebuildStats& PhysicsWorld::lastRebuildStats() const {
    return m_impl->lastRebuild;
}

void PhysicsWorld::step(LiveScene& scene, double milliseconds) {
    Impl& impl = *m_impl;
    // There is no world after destroy(), so stepping is then a no-op.
    if (!impl.world) {
        return;
    }
    // NaN and infinity count as 0, and negative times are raised to 0. A step of 0 still updates
    // contacts and can deliver events, but moves nothing.
    const double clamped = std::clamp(std::isfinite(milliseconds) ? milliseconds : 0.0, 0.0, kMaxStepMilliseconds);
    // Emptied before Step, because the listener fills the started, entered and exited lists during
    // it.
    impl.startedPairs.clear();
    impl.entered.clear();
    impl.stayed.clear();
    impl.exited.clear();
    const auto seconds = static_cast<float>(clamped / 1000.0);
    impl.world->SetContinuousPhysics(impl.stepNeedsContinuous(seconds));
    impl.world->Step(seconds, kVelocityIterations, kPositionIterations);
    // Bounds cached before the step describe the old positions, and callbacks may run queries.
    impl.fixtureBounds.reset();
    // New fixtures meet on the first step after a rebuild: carried pairs that did not meet again are over.
    for (auto& [key, pair] : impl.carriedPairs) {
        // BeginContact removed the pairs that met again, so what is left here gets an exit event
        // below.
        impl.lostPairs.push_back(std::move(pair));
    }
    impl.carriedPairs.clear();
    for (const std::uint64_t key : impl.carriedPassPairs) {
        impl.passPairs.erase(key);
    }
    impl.carriedPassPairs.clear();
    std::vector<CarriedPair> lost;
    // Moved into a local list, so a callback that causes a rebuild cannot change the list being
    // delivered.
    lost.swap(impl.lostPairs);

    // Stay events are gathered before any callback runs, so callbacks cannot change which pairs get one, nor
    // which receivers are heard. Without a stay callback there is nothing to gather (a settled scene has
    // thousands of resting pairs), and a pair whose entities nobody hears is skipped before anything is built.
    const bool gather = impl.callbacks.onCollisionStay && (!impl.callbacks.anyHeard || impl.callbacks.anyHeard());
    const bool filtered = gather && impl.callbacks.isHeard;
    if (filtered) {
        impl.heardBodies.assign(impl.bodies.size(), 0);
    }
    for (b2Contact* contact = gather ? impl.world->GetContactList() : nullptr; contact; contact = contact->GetNext()) {
        const PhysicsPart* a = impl.partOf(contact->GetFixtureA());
        const PhysicsPart* b = impl.partOf(contact->GetFixtureB());
        // Box2D's list also holds pairs whose bounding boxes overlap without the shapes touching.
        if (!contact->IsTouching() || !a || !b || a->body == b->body) {
            continue;
        }
        const bool toA = !filtered || impl.bodyHeard(a->body);
        const bool toB = !filtered || impl.bodyHeard(b->body);
        if (!toA && !toB) {
            continue;
        }
        // A pair that began in this step already has its enter, so its stays start with the next
        // step. Pairs passing through a one-way collider get none.
        const std::uint64_t key =
            pairKey(impl.partIndex(contact->GetFixtureA()), impl.partIndex(contact->GetFixtureB()));
        // Most steps start no pair and pass none: skip hashing the key then.
        if ((impl.startedPairs.empty() || !impl.startedPairs.contains(key)) &&
            (impl.passPairs.empty() || !impl.passPairs.contains(key))) {
            PendingContact& pending = impl.stayed.emplace_back(impl.capture(contact));
            pending.toA = toA;
            pending.toB = toB;
        }
    }

    // A callback may rebuild or destroy the world (which clears these lists): delivery stops there.
    const std::uint64_t generation = impl.generation;
    const auto deliverAll = [&](const std::vector<PendingContact>& list,
                                const std::function<void(const CollisionEvent&)>& callback) {
        for (std::size_t i = 0; i < list.size() && impl.generation == generation; ++i) {
            impl.deliver(list[i], callback);
        }
    };
    deliverAll(impl.entered, impl.callbacks.onCollisionEnter);
    deliverAll(impl.stayed, impl.callbacks.onCollisionStay);
    deliverAll(impl.exited, impl.callbacks.onCollisionExit);
    for (std::size_t i = 0; i < lost.size() && impl.generation == generation; ++i) {
        impl.deliver(lost[i], impl.callbacks.onCollisionExit);
    }
    // Runs after the callbacks, so a teleport made in one of them reaches the Transform in this
    // same step.
    if (impl.generation == generation && impl.world) {
        impl.synchronise(scene);
    }
}

void PhysicsWorld::setVelocity(std::string_view entityId, Vector2 velocity) {
    const PhysicsBody* record = m_impl->findBody(entityId);
    if (!record || record->type == GameBodyType::Static) {
        return;
    }
    // A single NaN in a body would spread through the solver to whatever it touches.
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) {
        m_impl->warnOnce(record->entityId, record->entityName, {"A velocity that is not a finite number was ignored"});
        return;
    }
    bool clamped = false;
    velocity = physics_limits::clampMagnitude(velocity, physics_limits::kMaxSpeed, clamped);
    if (clamped) {
        m_impl->warnOnce(record->entityId, record->entityName,
                         {"A velocity beyond what physics can handle was clamped"});
    }
    // From units per 1/60 s to metres per second: 5 is 300 units/s, or 6 m/s.
    record->body->SetLinearVelocity(fromStepVelocity(velocity));
    // Box2D wakes a body by itself only for a non-zero velocity; this covers zero too.
    record->body->SetAwake(true);
}

Vector2 PhysicsWorld::getVelocity(std::string_view entityId) const {
    const PhysicsBody* record = m_impl->findBody(entityId);
    return record ? toStepVelocity(record->body->GetLinearVelocity()) : Vector2{};
}

bool PhysicsWorld::teleport(std::string_view entityId, Vector2 worldPosition) {
    PhysicsBody* record = m_impl->findBody(entityId);
    if (!record || record->type == GameBodyType::Static) {
        return false;
    }
    if (!std::isfinite(worldPosition.x) || !std::isfinite(worldPosition.y)) {
        m_impl->warnOnce(record->entityId, record->entityName, {"A position that is not a finite number was ignored"});
        return false;
    }
    bool clamped = false;
    worldPosition = physics_limits::clampMagnitude(worldPosition, physics_limits::kMaxCoordinate, clamped);
    if (clamped) {
        m_impl->warnOnce(record->entityId, record->entityName,
                         {"A position beyond what physics can handle was clamped"});
    }
    // Changes the position only; the angle and velocity stay. SetTransform does not wake a
    // sleeping body, hence the next line.
    record->body->SetTransform(toMeters(worldPosition), record->body->GetAngle());
    record->body->SetAwake(true);
    m_impl->fixtureBounds.reset();
    // Read back from Box2D, so that synchronise() compares equal floats and writes the exact
    // position until the body moves.
    record->placedPosition = record->body->GetPosition();
    record->exactPosition = worldPosition;
    // Forces the next synchronise() to write the Transform, which is not updated here.
    record->written = false;
    return true;
}

bool PhysicsWorld::hasBody(std::string_view entityId) const {
    return m_impl->findBody(entityId) != nullptr;
}

// With the body index empty, hasBody() is false and velocity or teleport calls do nothing. If a
// step is delivering events, the new generation ends it.
void PhysicsWorld::destroy() {
    m_impl->clear();
    m_impl->callbacks = {};
}

} // namespace zantu
