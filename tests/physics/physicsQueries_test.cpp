/*
 * Checks PhysicsWorld through its public calls: casts, overlap probes, collider shapes, layer
 * filtering, teleporting, teardown and repeatability. A test describes a scene with the shared
 * helpers and hands it to Built, which makes the live scene and builds the bodies from it. Query
 * tests then ask about the world at once, while motion tests step it first and read the result
 * from the live transforms, where stepping writes it. Y grows downwards, so a falling body gains
 * y, and boxes are placed by their centre, which is where the expected numbers come from.
 */
#include "physics/PhysicsWorld.h"

#include "engine/live/LiveScene.h"
#include "physicsTestScene.h"
#include "shared/types/components/tilemap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zantu {
namespace {

using namespace test;

/// A live scene with a physics world built from it (no callbacks).
struct Built {
    // The rebuild is what creates the bodies, so queries give answers before the first step.
    explicit Built(SceneData authored, ProjectSettings settings = {}) : live(authored), physics({}, settings, {}) {
        physics.rebuild(live);
    }
    // Advances n frames of 1000/60 milliseconds, so 60 steps make one second of game time.
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            physics.step(live, 1000.0 / 60.0);
        }
    }
    // Declared before the physics world, so it is constructed first and destroyed last.
    LiveScene live;
    PhysicsWorld physics;
};

// Sorts the ids so that overlap tests don't depend on the order of the hits. Duplicates stay in:
// an entity reported twice fails the comparison.
std::vector<std::string> entitiesOf(const std::vector<RawColliderHit2D>& hits) {
    std::vector<std::string> ids;
    for (const auto& h : hits) {
        ids.push_back(h.entityId);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// ---- Casts ----

/// Three 20-wide static boxes on the x axis, centred at 100, 200 and 300.
SceneData row() {
    // Listed out of order on purpose: a raycast that returned hits in creation order would start
    // with "far" and fail the nearest-first check.
    return scene({entity("far", {300, 0}, {box({20, 20}, {}, "c3")}),
                  entity("near", {100, 0}, {box({20, 20}, {}, "c1")}),
                  entity("middle", {200, 0}, {box({20, 20}, {}, "c2")})});
}

TEST(PhysicsWorldRaycast, HitsNearestFirstWithSurfacePointsAndNormals) {
    Built w(row());
    // The direction has length 2, yet distances are expected in world units: the first face is at
    // 100 - 10 = 90, not at 45 multiples of the direction.
    const auto hits = w.physics.raycast({0, 0}, {2, 0}, 1000);
    ASSERT_EQ(hits.size(), 3u);
    const char* order[] = {"near", "middle", "far"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(hits[i].entityId, order[i]);
        EXPECT_NEAR(hits[i].distance, 90.0 + 100.0 * i, 0.6);
        EXPECT_NEAR(hits[i].point.x, 90.0 + 100.0 * i, 0.6);
        EXPECT_NEAR(hits[i].normal.x, -1, 1e-5);
    }
    EXPECT_EQ(hits[0].colliderId, "c1");
}

TEST(PhysicsWorldRaycast, ReachAndDegenerateRays) {
    Built w(row());
    // A reach of 150 passes the first face at 90 but stops short of the second at 190.
    EXPECT_EQ(w.physics.raycast({0, 0}, {1, 0}, 150).size(), 1u);
    EXPECT_TRUE(w.physics.raycast({0, 0}, {0, 0}, 1000).empty());
    EXPECT_TRUE(w.physics.raycast({0, 0}, {1, 0}, 0).empty());
    EXPECT_TRUE(w.physics.raycast({0, 0}, {1, 0}, -5).empty());
    // A huge reach (the scripting default) still finds everything along the ray.
    EXPECT_EQ(w.physics.raycast({0, 0}, {1, 0}, 9007199254740991.0).size(), 3u);
    // A ray passing beside the boxes hits nothing.
    EXPECT_TRUE(w.physics.raycast({0, 30}, {1, 0}, 1000).empty());
}

TEST(PhysicsWorldRaycast, RayStartingInsideAColliderHitsItAtOnce) {
    Built w(row());
    // The origin is the centre of "near". The collider around it counts as a hit at distance 0,
    // and the ray still goes on to the other two.
    const auto hits = w.physics.raycast({100, 0}, {1, 0}, 1000);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].entityId, "near");
    EXPECT_DOUBLE_EQ(hits[0].distance, 0);
}

TEST(PhysicsWorldShapeCast, AWideCastHitsWhatAThinRayMisses) {
    Built w(row());
    // 30 below the row: a ray misses, a cast 80 wide reaches the boxes' lower edges.
    EXPECT_TRUE(w.physics.raycast({0, 30}, {1, 0}, 1000).empty());
    // The cast spans y from -10 to 70, the full height of the boxes. A distance of 90 requires a
    // flat front: a circle of radius 40 would already touch the corner (90, 10) after about 55.
    const auto hits = w.physics.shapeCast({0, 30}, {1, 0}, 1000, 80);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].entityId, "near");
    EXPECT_NEAR(hits[0].distance, 90, 1.0);
    EXPECT_NEAR(hits[0].normal.x, -1, 1e-3);
    EXPECT_LT(hits[0].distance, hits[1].distance);
}

// ---- Overlaps ----

TEST(PhysicsWorldOverlap, ProbesFindWhatTheyTouch) {
    Built w(row());
    EXPECT_EQ(entitiesOf(w.physics.overlapPoint({105, 5})), (std::vector<std::string>{"near"}));
    EXPECT_TRUE(w.physics.overlapPoint({150, 0}).empty());
    // The gap between the boxes runs from x = 110 to 190, 40 to each side of the probe. Radius 45
    // therefore reaches both and radius 30 neither.
    EXPECT_EQ(entitiesOf(w.physics.overlapCircle({150, 0}, 45)), (std::vector<std::string>{"middle", "near"}));
    EXPECT_TRUE(w.physics.overlapCircle({150, 0}, 30).empty());
    // A box 10 x 150 misses both neighbours upright and reaches them turned a quarter.
    EXPECT_TRUE(w.physics.overlapBox({150, 0}, {10, 150}, 0).empty());
    // Angles are in degrees. After the quarter turn the long side spans x from 75 to 225, which
    // takes in the faces at 110 and 190.
    EXPECT_EQ(entitiesOf(w.physics.overlapBox({150, 0}, {10, 150}, 90)), (std::vector<std::string>{"middle", "near"}));
    EXPECT_EQ(entitiesOf(w.physics.overlapCapsule({150, 0}, {200, 20}, 0, "horizontal")),
              (std::vector<std::string>{"middle", "near"}));
    // Along its short side a capsule is a single circle as wide as the short side.
    EXPECT_TRUE(w.physics.overlapCapsule({150, 0}, {200, 20}, 0, "vertical").empty());
    // Turning a vertical capsule by 90 lays it along x from 50 to 250, so it finds the same boxes
    // as the horizontal one above.
    EXPECT_EQ(entitiesOf(w.physics.overlapCapsule({150, 0}, {20, 200}, 90, "vertical")),
              (std::vector<std::string>{"middle", "near"}));
}

// ---- Collider shapes ----

struct ShapeCase {
    const char* name;
    ComponentPtr collider;
    Vector2 scale;
    // World positions, since the entity sits at the origin; they already include the scale.
    std::vector<Vector2> inside;
    std::vector<Vector2> outside;
};

std::shared_ptr<Component> edge() {
    auto c = createEdgeCollider2D({{-48, 0}, {48, 0}});
    // Gives the line a thickness of 1 to each side, so (0, 0.9) is inside and (0, 1.5) outside.
    c->edgeRadius = 1;
    return c;
}

std::shared_ptr<Component> composite() {
    // Once turned, the 40 x 10 box covers x from 95 to 105 and y from -20 to 20. The point (118,
    // 0) would be inside if the rotation were ignored, and (0, 0) checks that the disabled circle
    // adds nothing.
    auto turned = createCompositeBoxShape({40, 10});
    turned.offset = {100, 0};
    turned.rotation = 90;
    auto off = createCompositeCircleShape(10);
    off.enabled = false;
    return createCompositeCollider2D(std::vector<CompositeColliderShape2D>{turned, off});
}

class ColliderShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(ColliderShapes, PartsCoverExactlyTheShape) {
    const ShapeCase& c = GetParam();
    auto e = entity("shape", {0, 0}, {c.collider});
    // Set before the scene is made, so the first build already uses the scale.
    const_cast<TransformComponent*>(e.transform())->scale = c.scale;
    Built w(scene({e}));
    for (const Vector2& p : c.inside) {
        // Exactly one hit, even where parts of a collider overlap: in the vertical capsule, (4.5,
        // 14) lies in both the box and an end circle but must be reported once.
        EXPECT_EQ(w.physics.overlapPoint(p).size(), 1u) << "(" << p.x << ", " << p.y << ") should be inside";
    }
    for (const Vector2& p : c.outside) {
        EXPECT_TRUE(w.physics.overlapPoint(p).empty()) << "(" << p.x << ", " << p.y << ") should be outside";
    }
}

// Scaled cases worked out: the circle takes the larger factor on both axes, 10 * 3 = 30, so (0,
// 28) is inside although y is scaled by 1. The box uses the size of a negative factor, giving half
// extents of 10 and 15. In the square capsule, (13, 13) is 18.4 from the centre and (16, 16) is
// 22.6, on either side of the radius 20.
INSTANTIATE_TEST_SUITE_P(
    Colliders, ColliderShapes,
    testing::Values(
        // A vertical capsule 10 x 40: a 10 x 30 box between circles of radius 5 centred at y = +-15.
        ShapeCase{"CapsuleVertical",
                  createCapsuleCollider2D({10, 40}),
                  {1, 1},
                  {{0, 19}, {4.5, 14}, {0, -19}},
                  {{4.5, 19}, {0, 21}, {6, 0}}},
        // A square capsule is one circle of radius 20: its box corners are outside.
        ShapeCase{"CapsuleSquare", createCapsuleCollider2D({40, 40}), {1, 1}, {{0, 19}, {13, 13}}, {{16, 16}}},
        ShapeCase{"CircleScaled", createCircleCollider2D(10), {3, 1}, {{28, 0}, {0, 28}}, {{32, 0}}},
        ShapeCase{"BoxScaled", createBoxCollider2D({10, 10}), {2, -3}, {{9, 14}, {-9, -14}}, {{11, 0}, {0, 16}}},
        ShapeCase{"Edge", edge(), {1, 1}, {{0, 0.9}, {47, 0}}, {{0, 1.5}, {49, 0}}},
        // An L: the notch at the top right is empty.
        ShapeCase{"ConcavePolygon",
                  createPolygonCollider2D({{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}}),
                  {1, 1},
                  {{5, 5}, {35, 15}, {5, 35}},
                  {{30, 30}, {45, 5}}},
        ShapeCase{"CompositeTurnedBox", composite(), {1, 1}, {{100, 18}, {103, -18}}, {{118, 0}, {0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColliderShapesTilemap, SolidCellsBecomeRectanglesUnderTheEntityTransform) {
    auto map = createTilemap(4, 2, {10, 10});
    TilemapLayer& layer = map->layers[0];
    layer.collision = true;
    // Stored row by row. Index 0 is a solid tile and -1 an empty cell. For example, (165, 105)
    // falls in column 65 / 20 = 3 of row 0, which is solid, while (165, 125) is in the row below,
    // which is empty there.
    layer.tiles = {0, 0, -1, 0, //
                   0, 0, -1, -1};
    auto e = entity("map", {100, 100}, {map, createTilemapCollider2D()});
    const_cast<TransformComponent*>(e.transform())->scale = {2, 2};
    Built w(scene({e}));
    // Cells are 20 x 20 world units from (100, 100).
    for (Vector2 p : {Vector2{101, 101}, Vector2{139, 139}, Vector2{165, 105}}) {
        EXPECT_EQ(w.physics.overlapPoint(p).size(), 1u) << p.x << ", " << p.y;
    }
    for (Vector2 p : {Vector2{145, 105}, Vector2{165, 125}, Vector2{99, 101}}) {
        EXPECT_TRUE(w.physics.overlapPoint(p).empty()) << p.x << ", " << p.y;
    }
}

TEST(ColliderShapesTilemap, BodiesLandOnTiles) {
    auto map = createTilemap(10, 1, {32, 32});
    map->layers[0].collision = true;
    map->layers[0].tiles.assign(10, 1);
    Built w(scene({entity("map", {0, 100}, {map, createTilemapCollider2D()}),
                   entity("crate", {160, 0}, {body(), box({20, 20})})}));
    w.steps(90);
    // The map's position is its top left corner, so the tiles' top is at y = 100 and a crate of
    // half height 10 rests at 90.
    EXPECT_NEAR(w.live.find("crate")->transform()->position.y, 90, 1.0);
}

// ---- Layers ----

struct LayerCase {
    const char* name;
    // Rows by layer name, each mapping other layers to whether they collide. A pair without an
    // entry collides.
    CollisionMatrix matrix;
    bool collide;
};

class LayerMatrix : public testing::TestWithParam<LayerCase> {};

TEST_P(LayerMatrix, DecidesWhetherBodiesMeet) {
    ProjectSettings settings;
    settings.layers = std::vector<std::string>{"Default", "A", "B"};
    settings.collisionMatrix = GetParam().matrix;
    Built w(scene({entity("falling", {0, 0}, {body(), box({20, 20})}, "A"),
                   entity("ground", {0, 50}, {box({400, 20})}, "B")}),
            settings);
    w.steps(60);
    const double y = w.live.find("falling")->transform()->position.y;
    // Resting on the ground means 50 - 10 - 10 = 30. A body that isn't stopped is well past 100
    // after one second.
    if (GetParam().collide) {
        EXPECT_NEAR(y, 30, 1.0);
    } else {
        EXPECT_GT(y, 100);
    }
}

// A false in either layer's row is enough to separate the pair, and a denial for one pair must
// leave other pairs alone.
INSTANTIATE_TEST_SUITE_P(
    Layers, LayerMatrix,
    testing::Values(LayerCase{"NoEntries", {}, true}, LayerCase{"AToBDenied", {{"A", {{"B", false}}}}, false},
                    LayerCase{"BToADenied", {{"B", {{"A", false}}}}, false},
                    LayerCase{"OtherPairDenied", {{"A", {{"Default", false}}}}, true},
                    // Each side reads its own row first: B's denial still stops the pair.
                    LayerCase{"OneSideAllowsOtherDenies", {{"A", {{"B", true}}}, {"B", {{"A", false}}}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Teleport ----

TEST(PhysicsWorldTeleport, MovesOnlyMovableBodiesAndKeepsVelocity) {
    Built w(scene({entity("mover", {0, 0}, {body("dynamic", 0), box({10, 10})}),
                   entity("wall", {50, 0}, {box({10, 10})}), entity("decor", {0, 0}, {})}));
    // Teleport reports false for a static collider, for an entity without a body and for an
    // unknown id.
    EXPECT_FALSE(w.physics.teleport("wall", {500, 500}));
    EXPECT_FALSE(w.physics.teleport("decor", {500, 500}));
    EXPECT_FALSE(w.physics.teleport("missing", {500, 500}));
    w.physics.setVelocity("mover", {2, 0});
    EXPECT_TRUE(w.physics.teleport("mover", {-300, 40}));
    // Read before any step, so this shows that the teleport itself left the velocity alone.
    EXPECT_NEAR(w.physics.getVelocity("mover").x, 2, 1e-4);
    w.steps(1);
    const Vector2 p = w.live.find("mover")->transform()->position;
    // Velocity is in world units per step: one step at 2 takes x from -300 to -298.
    EXPECT_NEAR(p.x, -298, 0.1);
    EXPECT_NEAR(p.y, 40, 1e-3);
    EXPECT_EQ(w.live.find("wall")->transform()->position, (Vector2{50, 0}));
}

TEST(PhysicsWorldLifecycle, DestroyEmptiesTheWorldAndRebuildRestoresIt) {
    Built w(row());
    // Drops the bodies but not the live scene, which is why a rebuild from it can bring back the
    // same three hits.
    w.physics.destroy();
    EXPECT_FALSE(w.physics.hasBody("near"));
    EXPECT_TRUE(w.physics.raycast({0, 0}, {1, 0}, 1000).empty());
    w.steps(1); // harmless
    w.physics.rebuild(w.live);
    EXPECT_EQ(w.physics.raycast({0, 0}, {1, 0}, 1000).size(), 3u);
}

TEST(PhysicsWorldDeterminism, SameSceneSameResult) {
    const auto run = [] {
        std::vector<EntityData> entities{entity("floor", {0, 300}, {box({1000, 20})})};
        for (int i = 0; i < 30; ++i) {
            // Six columns 25 apart, with each box 22 higher than the one before, so the 20-wide
            // boxes start without overlapping: box 7 is at (-35, -154). They then fall and pile
            // up, where a difference in contact order would show.
            entities.push_back(entity("b" + std::to_string(i), {(i % 6) * 25.0 - 60, -i * 22.0},
                                      {body("dynamic", 1, i % 2 == 0), box({20, 20})}));
        }
        Built w(scene(entities));
        w.steps(120);
        std::vector<double> state;
        for (int i = 0; i < 30; ++i) {
            const auto* t = w.live.find("b" + std::to_string(i))->transform();
            state.insert(state.end(), {t->position.x, t->position.y, t->rotation});
        }
        return state;
    };
    // Each run builds its own world, and the doubles are compared exactly, without tolerance.
    // Anything that varies between runs, such as iteration by address, could break this.
    EXPECT_EQ(run(), run());
}

} // namespace
} // namespace zantu
