// Rebuilds after a structural change. The game should not notice a rebuild: the bodies of entities whose physics
// data did not change are kept as they are (with their contacts, sleep state and solver history), so their
// motion is exactly what it would have been. Only changed, added and removed entities' bodies are made or
// taken out; a changed entity's new body keeps its velocity, its touching pairs go on without a second enter,
// and a body half-way through a one-way collider keeps passing.

#include "engine/live/LiveScene.h"
#include "physics/PhysicsWorld_private.h"
#include "physics/bodySignature.h"
#include "physics/physicsLimits.h"
#include "physics/vectorMath.h"
#include "shared/utils/transforms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace zantu {

using namespace physics_math;

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
/// Transforms written back by `synchronise` come back from the scene within rounding of the body's place;
/// a larger difference means the Transform was set by hand.
constexpr double kPlacementTolerance = 1e-6;

std::pair<std::size_t, std::size_t> unpackPair(std::uint64_t key) {
    return {static_cast<std::size_t>(key & 0xffffffffu), static_cast<std::size_t>(key >> 32)};
}

PartName nameOf(const PhysicsPart& part) {
    return {part.entityId, part.colliderId, part.ordinal};
}

bool finitePlacement(const WorldTransform& placement) {
    return std::isfinite(placement.position.x) && std::isfinite(placement.position.y) &&
           std::isfinite(placement.rotation);
}

/// The keys of `keys` whose two parts both moved to new indices, re-keyed; the others are dropped (their
/// pairs were carried by name).
template <class Set> Set rekeyed(const Set& keys, const std::vector<std::size_t>& newIndex) {
    Set out;
    for (const std::uint64_t key : keys) {
        const auto [a, b] = unpackPair(key);
        if (newIndex[a] != kNone && newIndex[b] != kNone) {
            out.insert(pairKey(newIndex[a], newIndex[b]));
        }
    }
    return out;
}

/// Wakes every body with a fixture near one of a new body's: the engine leaves a sleeping body asleep when a
/// body appears over it, where a body made from scratch would have been pushed out.
void wakeNeighbours(b2World& world, b2Body& body) {
    struct Waker final : b2QueryCallback {
        bool ReportFixture(b2Fixture* fixture) override {
            fixture->GetBody()->SetAwake(true);
            return true;
        }
    } waker;
    for (b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
            world.QueryAABB(&waker, fixture->GetAABB(child));
        }
    }
}

} // namespace

RebuildCarry PhysicsWorld::Impl::takeCarry(const std::vector<bool>& bodyKept) {
    RebuildCarry carry;
    carry.lost = std::move(lostPairs);
    if (!world) {
        return carry;
    }
    const auto partKept = [&](std::size_t part) { return bodyKept[parts[part].body]; };
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const PhysicsBody& record = bodies[i];
        if (!bodyKept[i] && record.type != GameBodyType::Static) {
            carry.motions[record.entityId] = {record.body->GetLinearVelocity(), record.body->GetAngularVelocity()};
        }
    }
    const auto namesOf = [&](std::size_t a, std::size_t b) {
        return std::array<PartName, 2>{nameOf(parts[a]), nameOf(parts[b])};
    };
    for (b2Contact* contact = world->GetContactList(); contact; contact = contact->GetNext()) {
        const PhysicsPart* a = partOf(contact->GetFixtureA());
        const PhysicsPart* b = partOf(contact->GetFixtureB());
        if (!contact->IsTouching() || !a || !b || a->entityId == b->entityId) {
            continue;
        }
        const std::size_t indexA = partIndex(contact->GetFixtureA());
        const std::size_t indexB = partIndex(contact->GetFixtureB());
        if ((partKept(indexA) && partKept(indexB)) || passPairs.contains(pairKey(indexA, indexB))) {
            continue;
        }
        CarriedPair pair{a->entityId,   a->colliderId,          b->entityId,
                         b->colliderId, a->sensor || b->sensor, capture(contact)};
        carry.touching.emplace_back(namesOf(indexA, indexB), std::move(pair));
    }
    // Pairs carried by an earlier rebuild with no step since have no engine contact yet.
    for (auto& [key, pair] : carriedPairs) {
        const auto [a, b] = unpackPair(key);
        if (!partKept(a) || !partKept(b)) {
            carry.touching.emplace_back(namesOf(a, b), std::move(pair));
        }
    }
    for (const std::uint64_t key : passPairs) {
        const auto [a, b] = unpackPair(key);
        if (!partKept(a) || !partKept(b)) {
            carry.passing.push_back(namesOf(a, b));
        }
    }
    return carry;
}

std::optional<std::size_t> PhysicsWorld::Impl::findPart(const PartName& name) const {
    const auto found = bodyByEntity.find(name.entityId);
    if (found == bodyByEntity.end()) {
        return std::nullopt;
    }
    // A collider's parts are made one after another, so its first part is followed by the others in order.
    const std::vector<std::size_t>& bodyParts = bodies[found->second].parts;
    for (std::size_t i = 0; i < bodyParts.size(); ++i) {
        if (parts[bodyParts[i]].colliderId == name.colliderId) {
            const std::size_t at = i + name.ordinal;
            if (at < bodyParts.size() && parts[bodyParts[at]].colliderId == name.colliderId &&
                parts[bodyParts[at]].ordinal == name.ordinal) {
                return bodyParts[at];
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void PhysicsWorld::Impl::restoreCarry(RebuildCarry carry) {
    lostPairs = std::move(carry.lost);
    for (auto& [entityId, motion] : carry.motions) {
        PhysicsBody* record = findBody(entityId);
        if (record && record->type != GameBodyType::Static) {
            record->body->SetLinearVelocity(motion.linear);
            record->body->SetAngularVelocity(motion.angular);
        }
    }
    const auto keyOf = [&](const std::array<PartName, 2>& names) -> std::optional<std::uint64_t> {
        const auto a = findPart(names[0]);
        const auto b = a ? findPart(names[1]) : std::nullopt;
        if (!a || !b) {
            return std::nullopt;
        }
        return pairKey(*a, *b);
    };
    for (auto& [names, pair] : carry.touching) {
        if (const auto key = keyOf(names)) {
            carriedPairs.insert_or_assign(*key, std::move(pair));
        } else {
            lostPairs.push_back(std::move(pair));
        }
    }
    for (const auto& names : carry.passing) {
        if (const auto key = keyOf(names)) {
            passPairs.insert(*key);
            carriedPassPairs.insert(*key);
        }
    }
}

void PhysicsWorld::Impl::chooseKeptBodies(const SceneData& data, const std::vector<WorldTransform>& transforms,
                                          std::vector<std::size_t>& keptBodyOf, std::vector<bool>& bodyKept) const {
    std::string signature;
    for (std::size_t i = 0; i < data.entities.size(); ++i) {
        const EntityData& entity = *data.entities[i];
        const auto found = bodyByEntity.find(entity.id);
        if (found == bodyByEntity.end() || bodyKept[found->second] || !finitePlacement(transforms[i])) {
            continue;
        }
        signature.clear();
        appendBodySignature(signature, entity, transforms[i]);
        if (signature == bodies[found->second].signature) {
            keptBodyOf[i] = found->second;
            bodyKept[found->second] = true;
        }
    }
}

void PhysicsWorld::Impl::rekeyPairs(const std::vector<std::size_t>& newPartIndex) {
    passPairs = rekeyed(passPairs, newPartIndex);
    carriedPassPairs = rekeyed(carriedPassPairs, newPartIndex);
    std::unordered_map<std::uint64_t, CarriedPair> carried;
    for (auto& [key, pair] : carriedPairs) {
        const auto [a, b] = unpackPair(key);
        if (newPartIndex[a] != kNone && newPartIndex[b] != kNone) {
            carried.emplace(pairKey(newPartIndex[a], newPartIndex[b]), std::move(pair));
        }
    }
    carriedPairs = std::move(carried);
}

void PhysicsWorld::Impl::adoptKeptBody(PhysicsBody record, std::vector<PhysicsPart>& oldParts,
                                       std::vector<std::size_t>& newPartIndex) {
    const std::size_t bodyIndex = bodies.size();
    record.body->GetUserData().pointer = bodyIndex + 1;
    for (std::size_t& partIndex : record.parts) {
        PhysicsPart part = std::move(oldParts[partIndex]);
        part.body = bodyIndex;
        part.fixture->GetUserData().pointer = parts.size() + 1;
        newPartIndex[partIndex] = parts.size();
        partIndex = parts.size();
        parts.push_back(std::move(part));
    }
    bodyByEntity[record.entityId] = bodyIndex;
    bodies.push_back(std::move(record));
}

void PhysicsWorld::Impl::rebuild(LiveScene& scene) {
    if (!world) {
        createWorld();
    }
    const SceneData& data = scene.data();
    const std::vector<WorldTransform> transforms = resolveWorldTransforms(data);

    // Which bodies stay: those whose entity is still there with the same signature.
    std::vector<std::size_t> keptBodyOf(data.entities.size(), kNone);
    std::vector<bool> bodyKept(bodies.size(), false);
    if (!settingsChanged) {
        chooseKeptBodies(data, transforms, keptBodyOf, bodyKept);
    }
    settingsChanged = false;

    const bool anyKept = std::find(bodyKept.begin(), bodyKept.end(), true) != bodyKept.end();
    RebuildCarry carry = takeCarry(bodyKept);
    PhysicsRebuildStats stats;
    destroyingBodies = true;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (!bodyKept[i]) {
            world->DestroyBody(bodies[i].body);
            ++stats.removed;
        }
    }
    destroyingBodies = false;

    // The tables are laid out anew in scene order: kept bodies move in with their fixtures re-tagged.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const auto found = bodyByEntity.find(bodies[i].entityId);
        if (!bodyKept[i] && found != bodyByEntity.end() && found->second == i) {
            bodyByEntity.erase(found);
        }
    }
    std::vector<PhysicsBody> oldBodies = std::exchange(bodies, std::move(spareBodies));
    std::vector<PhysicsPart> oldParts = std::exchange(parts, std::move(spareParts));
    bodies.clear();
    parts.clear();
    bodies.reserve(oldBodies.size());
    parts.reserve(oldParts.size());
    std::vector<std::size_t> newPartIndex(oldParts.size(), kNone);
    for (std::size_t i = 0; i < data.entities.size(); ++i) {
        const EntityData& entity = *data.entities[i];
        if (keptBodyOf[i] == kNone) {
            const std::size_t before = bodies.size();
            buildEntity(entity, transforms[i], scene);
            if (bodies.size() > before) {
                appendBodySignature(bodies.back().signature, entity, transforms[i]);
                if (anyKept) {
                    wakeNeighbours(*world, *bodies.back().body);
                }
                ++stats.built;
            }
            continue;
        }
        adoptKeptBody(std::move(oldBodies[keptBodyOf[i]]), oldParts, newPartIndex);
        if (bodies.back().type != GameBodyType::Static) {
            placeIfMoved(bodies.back(), transforms[i]);
        }
        ++stats.kept;
    }

    oldBodies.clear();
    oldParts.clear();
    spareBodies = std::move(oldBodies);
    spareParts = std::move(oldParts);

    rekeyPairs(newPartIndex);
    startedPairs.clear();
    entered.clear();
    stayed.clear();
    exited.clear();
    fixtureBounds.reset();
    continuity.stale = true;
    ++generation;
    restoreCarry(std::move(carry));
    lastRebuild = stats;
}

void PhysicsWorld::Impl::placeIfMoved(PhysicsBody& record, const WorldTransform& placement) {
    // Compared with what was last written rather than with the body, so a teleport since the last step stays.
    if (std::abs(record.syncedPosition.x - placement.position.x) <= kPlacementTolerance &&
        std::abs(record.syncedPosition.y - placement.position.y) <= kPlacementTolerance &&
        std::abs(record.syncedRotation - placement.rotation) <= kPlacementTolerance) {
        return;
    }
    // Kept bodies only: their Transforms were in range when built, but the hand-set place may not be.
    bool clamped = false;
    const Vector2 position =
        physics_limits::clampMagnitude(placement.position, physics_limits::kMaxCoordinate, clamped);
    if (clamped) {
        warnOnce(record.entityId, record.entityName, {"A position beyond what physics can handle was clamped"});
    }
    record.body->SetTransform(
        toMeters(position), static_cast<float>(physics_limits::reducedDegrees(placement.rotation) * kRadiansPerDegree));
    record.body->SetAwake(true);
    record.placedPosition = record.body->GetPosition();
    record.exactPosition = position;
    record.placedAngle = record.body->GetAngle();
    record.exactRotation = placement.rotation;
    record.syncedPosition = placement.position;
    record.syncedRotation = placement.rotation;
    record.written = false;
}

} // namespace zantu
