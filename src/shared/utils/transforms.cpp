/*
 * Turns transforms relative to a parent into world transforms, and world points back into local
 * positions. Both resolvers collect the chain of parents upwards, then compose it from the top
 * down. resolveWorldTransform does this for one entity without a cache, while
 * resolveWorldTransforms shares one cache between its calls to resolveInto, so common ancestors
 * are composed once. worldToLocalPosition resolves the parent and undoes its transform.
 */
#include "shared/utils/transforms.h"

#include "shared/types/components/transform.h"
#include "shared/types/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_set>

namespace zantu {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

const EntityData* parentOf(const EntityData& entity, const SceneData& scene) {
    return entity.parentId ? scene.findEntity(*entity.parentId) : nullptr;
}

/// Resolves one entity, reading and filling `cache` (indexed like scene.entities). The walk goes up
/// the parents until it meets a resolved entity, the top of the tree, or an entity already on the walk
/// (a cycle, which counts with its local transform); then it composes back down.
WorldTransform resolveInto(std::size_t start, const SceneData& scene,
                           std::vector<std::optional<WorldTransform>>& cache) {
    std::vector<std::size_t> chain;
    std::unordered_set<std::size_t> onChain;
    std::optional<WorldTransform> base;
    std::size_t current = start;
    while (true) {
        // A resolved ancestor ends the walk, so the chain holds only entities that still need a
        // result.
        if (cache[current]) {
            base = cache[current];
            break;
        }
        if (onChain.contains(current)) {
            base = localTransform(*scene.entities[current]);
            break;
        }
        chain.push_back(current);
        onChain.insert(current);
        const EntityData& entity = *scene.entities[current];
        // A parent id that is not in the scene counts as no parent, which makes this entity the
        // top of its chain.
        const auto parent = entity.parentId ? scene.indexOf(*entity.parentId) : std::nullopt;
        if (!parent) {
            break;
        }
        current = *parent;
    }
    // The chain was gathered from child to parent, so it is read backwards. Storing each result
    // lets later calls stop at these entities. If `start` was cached already, the chain is empty
    // and its cached value is returned.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const WorldTransform local = localTransform(*scene.entities[*it]);
        const WorldTransform world = base ? composeTransforms(*base, local) : local;
        cache[*it] = world;
        base = world;
    }
    return *cache[start];
}

} // namespace

WorldTransform localTransform(const EntityData& entity) {
    WorldTransform local;
    if (const auto* transform = entity.transform()) {
        local.position = transform->position;
        local.rotation = transform->rotation;
        local.scale = transform->scale;
    }
    return local;
}

WorldTransform composeTransforms(const WorldTransform& parent, const WorldTransform& local) {
    const double angle = parent.rotation * kRadiansPerDegree;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Scale comes before rotation. With a parent at (10, 0), turned 90 degrees and scaled by 2,
    // the local point (3, 0) becomes (6, 0), then (0, 6) and finally (10, 6).
    const double x = local.position.x * parent.scale.x;
    const double y = local.position.y * parent.scale.y;
    WorldTransform world;
    world.position = {parent.position.x + x * c - y * s, parent.position.y + x * s + y * c};
    world.rotation = parent.rotation + local.rotation;
    world.scale = {parent.scale.x * local.scale.x, parent.scale.y * local.scale.y};
    return world;
}

WorldTransform resolveWorldTransform(const EntityData& entity, const SceneData& scene) {
    // Walks the parent chain only, so reading one entity costs its depth, not the size of the scene. The
    // chain is composed from the top down; in a broken document whose parents form a cycle, the entity met
    // again counts with its local transform, as in resolveWorldTransforms.
    std::vector<const EntityData*> chain{&entity};
    std::unordered_set<const EntityData*> deepChain;
    // Up to 32 entries a plain search of the chain is enough. Beyond that the set is filled once
    // from the whole chain, and the loop below must add each new parent to it, or a cycle would go
    // unnoticed.
    const auto seen = [&](const EntityData* candidate) {
        if (chain.size() <= 32) {
            return std::find(chain.begin(), chain.end(), candidate) != chain.end();
        }
        if (deepChain.empty()) {
            deepChain.insert(chain.begin(), chain.end());
        }
        return deepChain.count(candidate) != 0;
    };
    std::optional<WorldTransform> world;
    for (const EntityData* parent = parentOf(entity, scene); parent != nullptr; parent = parentOf(*parent, scene)) {
        if (seen(parent)) {
            world = localTransform(*parent);
            break;
        }
        chain.push_back(parent);
        if (!deepChain.empty()) {
            deepChain.insert(parent);
        }
    }
    // The last entry is the topmost entity reached; `world` is set only when the walk met a cycle.
    WorldTransform result =
        world ? composeTransforms(*world, localTransform(*chain.back())) : localTransform(*chain.back());
    // The test comes before the decrement, so the unsigned index stays valid in the body: a chain
    // of three composes entries 1 and 0, a chain of one composes nothing.
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        result = composeTransforms(result, localTransform(*chain[i]));
    }
    return result;
}

std::vector<WorldTransform> resolveWorldTransforms(const SceneData& scene) {
    std::vector<std::optional<WorldTransform>> cache(scene.entities.size());
    std::vector<WorldTransform> result;
    result.reserve(scene.entities.size());
    for (std::size_t i = 0; i < scene.entities.size(); ++i) {
        result.push_back(resolveInto(i, scene, cache));
    }
    return result;
}

Vector2 worldToLocalPosition(const EntityData& entity, const SceneData& scene, Vector2 worldPoint) {
    const EntityData* parent = parentOf(entity, scene);
    if (parent == nullptr) {
        return worldPoint;
    }
    const WorldTransform world = resolveWorldTransform(*parent, scene);
    // The steps of composeTransforms are undone in reverse order: subtract the position, rotate
    // back, divide by the scale. For the parent at (10, 0), 90 degrees and scale 2, the point (10,
    // 6) gives (0, 6), then (6, 0) and (3, 0).
    const double dx = worldPoint.x - world.position.x;
    const double dy = worldPoint.y - world.position.y;
    const double angle = -world.rotation * kRadiansPerDegree;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double sx = world.scale.x == 0 ? 1 : world.scale.x;
    const double sy = world.scale.y == 0 ? 1 : world.scale.y;
    return {(dx * c - dy * s) / sx, (dx * s + dy * c) / sy};
}

Vector2 worldDragToLocalPosition(const EntityData& entity, const SceneData& scene, Vector2 worldStart,
                                 Vector2 worldDelta) {
    return worldToLocalPosition(entity, scene, {worldStart.x + worldDelta.x, worldStart.y + worldDelta.y});
}

} // namespace zantu
