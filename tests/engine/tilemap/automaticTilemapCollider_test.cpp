/*
 * Checks when a list of components needs a tilemap collider added, and that completing the list
 * adds exactly one in that case and none otherwise.
 */
#include "engine/tilemap/automaticTilemapCollider.h"

#include "shared/types/components/colliders.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

TEST(AutomaticTilemapCollider, OnlyACollisionLayerWithoutAColliderNeedsOne) {
    // A tilemap as created has no layer that collides, so the second one gets an extra layer with
    // collision switched on. Its first layer stays without, which shows that one colliding layer
    // anywhere is enough.
    auto plain = createTilemap();
    auto solid = createTilemap();
    solid->layers.push_back(createTilemapLayer("Walls", 20, 12));
    solid->layers.back().collision = true;
    struct Case {
        const char* name;
        std::vector<ComponentPtr> components;
        bool needed;
    };
    const std::vector<Case> cases = {
        {"no tilemap", {createTransform()}, false},
        {"no collision layer", {createTransform(), plain}, false},
        {"second layer collides", {createTransform(), solid}, true},
        {"already has one", {createTransform(), solid, createTilemapCollider2D({"x"})}, false},
        {"collider before the tilemap", {createTilemapCollider2D(), solid}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(needsAutomaticTilemapCollider(c.components), c.needed);
        const auto completed = withAutomaticTilemapCollider(c.components);
        // The size grows by one exactly when the question above was answered yes, so the two
        // functions cannot drift apart.
        EXPECT_EQ(completed.size(), c.components.size() + (c.needed ? 1 : 0));
    }
}

} // namespace
} // namespace zantu
