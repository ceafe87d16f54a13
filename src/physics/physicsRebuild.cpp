// What survives a rebuild: a rebuild replaces every body, but the game should not notice it for entities that
// are still there. Bodies keep their velocities, touching pairs go on without a second enter, and bodies half-way
// through a one-way collider keep passing.

#include "physics/PhysicsWorld_private.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zantu {

namespace {

/// A stable name for each part: its entity, its collider and its place among that collider's parts. Parts of
/// one collider are made one after another, so the place is a running count.
std::vector<std::string> partNames(const std::vector<PhysicsPart>& parts) {
    std::vector<std::string> names;
    names.reserve(parts.size());
    std::size_t ordinal = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool sameCollider =
            i > 0 && parts[i - 1].entityId == parts[i].entityId && parts[i - 1].colliderId == parts[i].colliderId;
        ordinal = sameCollider ? ordinal + 1 : 0;
        std::string name = parts[i].entityId;
        name += '\n';
        name += parts[i].colliderId;
        name += '\n';
        name += std::to_string(ordinal);
        names.push_back(std::move(name));
    }
    return names;
}

std::pair<std::size_t, std::size_t> unpackPair(std::uint64_t key) {
    return {static_cast<std::size_t>(key & 0xffffffffu), static_cast<std::size_t>(key >> 32)};
}

} // namespace

RebuildCarry PhysicsWorld::Impl::takeCarry() {
    RebuildCarry carry;
    carry.lost = std::move(lostPairs);
    if (!world) {
        return carry;
    }
    for (const PhysicsBody& record : bodies) {
        if (record.type != GameBodyType::Static) {
            carry.motions[record.entityId] = {record.body->GetLinearVelocity(), record.body->GetAngularVelocity()};
        }
    }
    const std::vector<std::string> names = partNames(parts);
    const auto namesOf = [&](std::size_t a, std::size_t b) { return std::array<std::string, 2>{names[a], names[b]}; };
    for (b2Contact* contact = world->GetContactList(); contact; contact = contact->GetNext()) {
        const PhysicsPart* a = partOf(contact->GetFixtureA());
        const PhysicsPart* b = partOf(contact->GetFixtureB());
        if (!contact->IsTouching() || !a || !b || a->entityId == b->entityId) {
            continue;
        }
        const std::size_t indexA = partIndex(contact->GetFixtureA());
        const std::size_t indexB = partIndex(contact->GetFixtureB());
        if (passPairs.contains(pairKey(indexA, indexB))) {
            continue;
        }
        CarriedPair pair{a->entityId,   a->colliderId,          b->entityId,
                         b->colliderId, a->sensor || b->sensor, capture(contact)};
        carry.touching.emplace_back(namesOf(indexA, indexB), std::move(pair));
    }
    // Pairs carried by an earlier rebuild with no step since have no engine contact yet: keep carrying them.
    for (auto& [key, pair] : carriedPairs) {
        const auto [a, b] = unpackPair(key);
        carry.touching.emplace_back(namesOf(a, b), std::move(pair));
    }
    for (const std::uint64_t key : passPairs) {
        const auto [a, b] = unpackPair(key);
        carry.passing.push_back(namesOf(a, b));
    }
    return carry;
}

void PhysicsWorld::Impl::restoreCarry(RebuildCarry carry) {
    lostPairs = std::move(carry.lost);
    for (PhysicsBody& record : bodies) {
        if (record.type == GameBodyType::Static) {
            continue;
        }
        const auto found = carry.motions.find(record.entityId);
        if (found != carry.motions.end()) {
            record.body->SetLinearVelocity(found->second.linear);
            record.body->SetAngularVelocity(found->second.angular);
        }
    }
    if (carry.touching.empty() && carry.passing.empty()) {
        return;
    }
    const std::vector<std::string> names = partNames(parts);
    std::unordered_map<std::string_view, std::size_t> partByName;
    partByName.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        partByName.emplace(names[i], i);
    }
    const auto keyOf = [&](const std::array<std::string, 2>& pairNames) -> std::optional<std::uint64_t> {
        const auto a = partByName.find(pairNames[0]);
        const auto b = partByName.find(pairNames[1]);
        if (a == partByName.end() || b == partByName.end()) {
            return std::nullopt;
        }
        return pairKey(a->second, b->second);
    };
    for (auto& [pairNames, pair] : carry.touching) {
        if (const auto key = keyOf(pairNames)) {
            carriedPairs.insert_or_assign(*key, std::move(pair));
        } else {
            lostPairs.push_back(std::move(pair));
        }
    }
    for (const auto& pairNames : carry.passing) {
        if (const auto key = keyOf(pairNames)) {
            passPairs.insert(*key);
            carriedPassPairs.insert(*key);
        }
    }
}

} // namespace zantu
