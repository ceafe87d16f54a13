// Fast bodies must never pass through static colliders, whether or not the steps before were slow enough to
// run without continuous collision.

#include "physics/PhysicsWorld.h"

#include "physicsTestScene.h"
#include "physicsTestWorld.h"
#include "shared/types/components/tilemap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

namespace zantu {
namespace {

using namespace test;

/// A one-row tilemap floor of 16 px tiles whose top is at y = 400, from x = 0 to 640.
EntityData tileFloor() {
    auto tilemap = createTilemap(40, 1, {16, 16});
    TilemapLayer& layer = tilemap->layers.front();
    layer.collision = true;
    std::fill(layer.tiles.begin(), layer.tiles.end(), 0);
    return entity("floor", {0, 400}, {tilemap, createTilemapCollider2D()});
}

ComponentPtr circle(double radius) {
    auto c = createCircleCollider2D();
    c->radius = radius;
    return c;
}

struct FastBodyCase {
    const char* name;
    ComponentPtr collider;
    /// Half the body's height, so its resting centre is at 400 - halfHeight.
    double halfHeight;
    /// Steps at rest on the floor before the body is thrown down (0: thrown at once from high above).
    int restingSteps;
    /// Downward speed in world units per step.
    double speed;
};

void PrintTo(const FastBodyCase& c, std::ostream* out) {
    *out << c.name;
}

class FastBodyOnTileFloor : public testing::TestWithParam<FastBodyCase> {};

TEST_P(FastBodyOnTileFloor, StopsOnTheFloorInsteadOfPassingThrough) {
    const FastBodyCase& c = GetParam();
    const double startY = c.restingSteps > 0 ? 400 - c.halfHeight : 100;
    World w(scene({tileFloor(), entity("body", {320, startY}, {body(), c.collider})}));
    // At rest, nothing is fast: the steps run without continuous collision until the throw.
    w.steps(c.restingSteps);
    if (c.restingSteps > 0) {
        w.physics.teleport("body", {320, 400 - c.halfHeight - c.speed * 0.5});
    }
    w.physics.setVelocity("body", {0, c.speed});
    for (int i = 0; i < 30; ++i) {
        w.steps(1);
        ASSERT_LT(w.position("body").y, 400) << "step " << i;
    }
    EXPECT_NEAR(w.position("body").y, 400 - c.halfHeight, 2);
    EXPECT_FALSE(w.eventsFor("body", "enter").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FastBodyOnTileFloor,
    testing::Values(FastBodyCase{"SmallBoxFromAbove", box({4, 4}), 2, 0, 60},
                    FastBodyCase{"BoxFromAbove", box({12, 12}), 6, 0, 90},
                    FastBodyCase{"CircleFromAbove", circle(3), 3, 0, 45},
                    // Asleep on the floor, then thrown down: the first fast step must already be continuous.
                    FastBodyCase{"SmallBoxThrownAfterResting", box({4, 4}), 2, 120, 60},
                    FastBodyCase{"BoxThrownAfterResting", box({12, 12}), 6, 120, 90}),
    [](const testing::TestParamInfo<FastBodyCase>& info) { return std::string(info.param.name); });

TEST(ContinuousCollision, FastBodyStopsAtAThinEdgeWall) {
    // An edge collider is a 1 unit thin rectangle: a 10 unit box at 40 units per step from x = 7 would be at
    // 167 and then 207, on either side of it.
    auto edge = createEdgeCollider2D({{0, -100}, {0, 100}});
    edge->edgeRadius = 0.5;
    World w(scene({entity("wall", {200, 0}, {edge}), entity("box", {7, 0}, {body("dynamic", 0), box({10, 10})})}));
    w.steps(10);
    w.physics.setVelocity("box", {40, 0});
    w.steps(30);
    EXPECT_LT(w.position("box").x, 200);
    EXPECT_FALSE(w.eventsFor("box", "enter").empty());
}

TEST(ContinuousCollision, SlowBodiesRestOnTheFloorAndFastOnesBetweenThemStillStop) {
    // A resting row of boxes keeps stepping without continuous collision; a fast box dropped among them later
    // must still land on the floor, not under it.
    std::vector<EntityData> entities{tileFloor()};
    for (int i = 0; i < 10; ++i) {
        entities.push_back(entity("rest" + std::to_string(i), {100 + i * 20.0, 394}, {body(), box({12, 12})}));
    }
    entities.push_back(entity("fast", {500, 250}, {body("dynamic", 0), box({12, 12})}));
    World w(scene(std::move(entities)));
    w.steps(60);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(w.position("rest" + std::to_string(i)).y, 394, 1) << i;
    }
    // From 250 at 95 units per step: 345, then 440, beyond the floor's bottom at 416.
    w.physics.setVelocity("fast", {0, 95});
    w.steps(20);
    EXPECT_NEAR(w.position("fast").y, 394, 2);
}

} // namespace
} // namespace zantu
