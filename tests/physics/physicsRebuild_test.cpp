// Rebuilding the world after a structural change must not disturb the entities that are still there.

#include "physicsTestScene.h"
#include "physicsTestWorld.h"

#include "shared/types/components/tilemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_set>

namespace zantu {
namespace {

using namespace test;

/// Removes entities from the live scene and rebuilds the world, as the runtime does after a destroy.
void removeAndRebuild(World& w, const std::unordered_set<std::string>& ids) {
    w.live.remove(ids);
    w.physics.rebuild(w.live);
}

std::size_t countEvents(const World& w, std::string_view entityId, std::string_view kind) {
    return w.eventsFor(entityId, kind).size();
}

TEST(PhysicsRebuild, AFallingBodyKeepsItsSpeedWhenAnUnrelatedEntityIsRemoved) {
    World w(scene({entity("ball", {0, 0}, {body(), box({10, 10})}), entity("coin", {500, 0}, {trigger({8, 8})})}));
    w.physics.setVelocity("ball", {3, 0});
    w.steps(30);
    const Vector2 before = w.physics.getVelocity("ball");
    ASSERT_GT(before.y, 5);
    removeAndRebuild(w, {"coin"});
    EXPECT_NEAR(w.physics.getVelocity("ball").x, before.x, 1e-4);
    EXPECT_NEAR(w.physics.getVelocity("ball").y, before.y, 1e-4);
    w.steps(1);
    // Still accelerating from where it was, not from rest.
    EXPECT_GT(w.physics.getVelocity("ball").y, before.y);
}

TEST(PhysicsRebuild, ATouchingPairGoesOnOrEndsAcrossARebuild) {
    struct Case {
        const char* name;
        const char* removed;
        bool stillTouching;
    };
    const Case cases[] = {
        {"an unrelated coin is removed", "coin", true},
        {"the floor under the box is removed", "floor", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(scene({entity("box", {0, -15}, {body(), box({20, 20}, {}, "boxCollider")}),
                       entity("floor", {0, 0}, {box({400, 10}, {}, "floorCollider")}),
                       entity("coin", {300, -100}, {trigger({8, 8})})}));
        w.steps(30);
        ASSERT_EQ(countEvents(w, "box", "enter"), 1u);
        w.log.clear();
        removeAndRebuild(w, {c.removed});
        w.steps(5);
        EXPECT_EQ(countEvents(w, "box", "enter"), 0u);
        if (c.stillTouching) {
            EXPECT_EQ(countEvents(w, "box", "exit"), 0u);
            EXPECT_EQ(countEvents(w, "box", "stay"), 5u);
            EXPECT_EQ(countEvents(w, "floor", "stay"), 5u);
        } else {
            // The pair is gone: one exit, reported with the ids it had.
            const auto exits = w.eventsFor("box", "exit");
            ASSERT_EQ(exits.size(), 1u);
            EXPECT_EQ(exits[0].event.colliderId, "boxCollider");
            EXPECT_EQ(exits[0].event.otherEntityId, "floor");
            EXPECT_EQ(exits[0].event.otherColliderId, "floorCollider");
            EXPECT_EQ(countEvents(w, "box", "stay"), 0u);
            EXPECT_EQ(countEvents(w, "floor", "exit"), 1u);
        }
    }
}

TEST(PhysicsRebuild, TwoRebuildsBeforeAStepStillCarryTheTouchingPair) {
    World w(scene({entity("box", {0, -15}, {body(), box({20, 20})}), entity("floor", {0, 0}, {box({400, 10})}),
                   entity("a", {300, -100}, {trigger({8, 8})}), entity("b", {-300, -100}, {trigger({8, 8})})}));
    w.steps(30);
    w.log.clear();
    removeAndRebuild(w, {"a"});
    removeAndRebuild(w, {"b"});
    w.steps(2);
    EXPECT_EQ(countEvents(w, "box", "enter"), 0u);
    EXPECT_EQ(countEvents(w, "box", "exit"), 0u);
    EXPECT_EQ(countEvents(w, "box", "stay"), 2u);
}

TEST(PhysicsRebuild, ABodyHalfWayThroughAOneWayPlatformKeepsPassing) {
    struct Case {
        const char* name;
        /// Changes the scene before the rebuild: only the coin goes, or the player's body is made anew too.
        bool changePlayer;
    };
    for (const Case& c : {Case{"an unrelated coin is removed", false}, Case{"the player is remade", true}}) {
        SCOPED_TRACE(c.name);
        auto platform = box({200, 10});
        platform->oneWay = true;
        World w(scene({entity("player", {0, 100}, {body(), box({20, 20})}), entity("platform", {0, 0}, {platform}),
                       entity("coin", {500, 0}, {trigger({8, 8})})}));
        w.physics.setVelocity("player", {0, -12});
        for (int i = 0; i < 60 && w.position("player").y > 5; ++i) {
            w.steps(1);
        }
        ASSERT_LE(w.position("player").y, 5);
        // Stopped with its centre on the platform's: from here only the pass it already had lets it through.
        w.physics.teleport("player", {0, 0});
        w.physics.setVelocity("player", {0, 0});
        w.steps(1);
        if (c.changePlayer) {
            LiveScene::component<Rigidbody2DComponent>(*w.live.find("player"))->mass = 2;
        }
        removeAndRebuild(w, {"coin"});
        ASSERT_EQ(w.physics.lastRebuildStats().built, c.changePlayer ? 1u : 0u);
        w.steps(60);
        // It falls back down through the platform without ever touching it.
        EXPECT_GT(w.position("player").y, 20);
        EXPECT_TRUE(w.log.empty());
    }
}

TEST(PhysicsResting, ASettledBodyOnAFlatFloorStaysStill) {
    struct Case {
        const char* name;
        ComponentPtr collider;
        bool fixedRotation;
    };
    const Case cases[] = {
        {"square", box({20, 20}), true},
        {"wide box free to rotate", box({60, 10}), false},
        {"circle", createCircleCollider2D(10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(scene({entity("thing", {0, -40}, {body("dynamic", 1, c.fixedRotation), c.collider}),
                       entity("floor", {0, 0}, {box({400, 10})})}));
        w.steps(120);
        Vector2 last = w.position("thing");
        for (int i = 0; i < 120; ++i) {
            w.steps(1);
            const Vector2 now = w.position("thing");
            ASSERT_LT(std::hypot(now.x - last.x, now.y - last.y), 0.1) << "step " << i;
            last = now;
        }
        EXPECT_LT(last.y, -5);
    }
}

/// Flat floors 200 wide with their top at y = -20, made of several pieces side by side.
std::vector<EntityData> seamedFloor(const std::string& kind) {
    std::vector<EntityData> entities;
    if (kind == "box colliders") {
        // Five 40-wide tiles side by side, each its own body, with their tops level.
        for (int i = 0; i < 5; ++i) {
            entities.push_back(entity("tile" + std::to_string(i), {i * 40.0, 0}, {box({40, 40})}));
        }
        return entities;
    }
    const auto tiles = [&](std::string id, double x, int columns, bool merge) {
        auto tilemap = createTilemap(columns, 1, {20, 20});
        tilemap->layers.front().collision = true;
        tilemap->layers.front().tiles.assign(static_cast<std::size_t>(columns), 0);
        auto collider = createTilemapCollider2D();
        collider->mergeAdjacent = merge;
        entities.push_back(entity(std::move(id), {x, -20}, {tilemap, collider}));
    };
    if (kind == "tilemap, one rectangle per cell") {
        tiles("tiles", -20, 10, false);
    } else {
        // Merged maps make one rectangle each: the seam lies between the two maps.
        tiles("left", -20, 4, true);
        tiles("right", 60, 6, true);
    }
    return entities;
}

const char* const kSeamedFloors[] = {"box colliders", "tilemap, one rectangle per cell",
                                     "two merged tilemaps side by side"};

TEST(PhysicsResting, ABoxSlidesOverTheSeamsOfATiledFloor) {
    for (const char* kind : kSeamedFloors) {
        SCOPED_TRACE(kind);
        std::vector<EntityData> entities = seamedFloor(kind);
        entities.push_back(entity("box", {0, -30}, {body(), box({16, 16})}));
        World w(scene(std::move(entities)));
        w.steps(30);
        w.physics.setVelocity("box", {4, 0});
        double lastSpeed = 4;
        for (int i = 0; i < 30 && w.position("box").x < 150; ++i) {
            w.steps(1);
            const Vector2 velocity = w.physics.getVelocity("box");
            // Friction and drag slow it a little each step; a snag on a seam would stop it at once.
            EXPECT_GT(velocity.x, lastSpeed * 0.9) << "step " << i << " at x " << w.position("box").x;
            EXPECT_LT(std::abs(velocity.y), 0.5) << "step " << i;
            lastSpeed = velocity.x;
        }
        EXPECT_GT(w.position("box").x, 80);
    }
}

TEST(PhysicsResting, ABoxSettledAcrossASeamStaysStill) {
    for (const char* kind : kSeamedFloors) {
        SCOPED_TRACE(kind);
        std::vector<EntityData> entities = seamedFloor(kind);
        // Straddling the seam at x = 60 (between two box tiles, two cells, or the two maps).
        entities.push_back(entity("box", {60, -40}, {body("dynamic", 1, false), box({16, 16})}));
        World w(scene(std::move(entities)));
        w.steps(120);
        Vector2 last = w.position("box");
        for (int i = 0; i < 120; ++i) {
            w.steps(1);
            const Vector2 now = w.position("box");
            ASSERT_LT(std::hypot(now.x - last.x, now.y - last.y), 0.1) << "step " << i;
            last = now;
        }
        EXPECT_NEAR(last.y, -28, 1);
        EXPECT_NEAR(w.rotation("box"), 0, 0.5);
    }
}

} // namespace
} // namespace zantu
