/*
 * Tests collider views and the physics query API on small live scenes. A view finds its collider
 * by entity and collider id in the live scene, answers geometry questions in world space and
 * writes changes back to the live record. The query API combines a physics world, which must be
 * rebuilt from the scene first, with that live scene, and filters hits by trigger, layer and
 * existence. Most expected numbers follow from the positions and sizes given in the scene, so
 * moving a shape means working them out again.
 */
#include "physics/Collider2D.h"
#include "physics/Physics2DApi.h"

#include "engine/live/LiveScene.h"
#include "physicsTestScene.h"
#include "shared/types/components/tilemap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zantu {
namespace {

using namespace test;

// ---- Geometry ----

struct GeometryCase {
    const char* name;
    ComponentPtr collider;
    Vector2 probe;
    bool contains;
    // In world space. It equals the probe when the probe lies inside a filled shape, but not for
    // an edge, which has no inside.
    Vector2 closest;
};

// Changes the component it is given and returns the same object, so pass it a freshly created one.
std::shared_ptr<Component> withOffset(std::shared_ptr<BoxCollider2DComponent> c, Vector2 offset) {
    c->offset = offset;
    return c;
}

class ColliderGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(ColliderGeometry, ContainsAndClosestPointInWorldSpace) {
    const GeometryCase& c = GetParam();
    // The entity sits at (100, 50), turned a quarter clockwise and doubled: local x points down the screen.
    auto e = entity("e", {100, 50}, {c.collider});
    // The transform is set before the live scene is built, because the live scene works on its own
    // records.
    auto* transform = const_cast<TransformComponent*>(e.transform());
    transform->rotation = 90;
    transform->scale = {2, 2};
    LiveScene live(scene({e}));
    Collider2D view(live, "e", c.collider->id);
    EXPECT_EQ(view.containsPoint(c.probe), c.contains);
    const Vector2 closest = view.getClosestPoint(c.probe);
    EXPECT_NEAR(closest.x, c.closest.x, 1e-6);
    EXPECT_NEAR(closest.y, c.closest.y, 1e-6);
}

// With this transform, local (x, y) lands at (100 - 2y, 50 + 2x) in the world. For BoxOutside,
// (130, 50) is local (0, -15); the box ends at y = -5, so the nearest point is (110, 50). For
// CircleOutside, (100, 100) is local (25, 0), and the radius of 10 brings it back to (100, 70).
// EdgeNear lies half a local unit off the line and still counts as contained, so edges accept
// points close to them.
INSTANTIATE_TEST_SUITE_P(
    Colliders, ColliderGeometry,
    testing::Values(
        // Box 20 x 10 local: 40 tall and 20 wide on screen around (100, 50).
        GeometryCase{"BoxInside", createBoxCollider2D({20, 10}), {105, 65}, true, {105, 65}},
        GeometryCase{"BoxOutside", createBoxCollider2D({20, 10}), {130, 50}, false, {110, 50}},
        // The offset (5, 0) local is 10 down on screen.
        GeometryCase{"BoxWithOffset", withOffset(createBoxCollider2D({20, 10}), {5, 0}), {100, 75}, true, {100, 75}},
        GeometryCase{"CircleOutside", createCircleCollider2D(10), {100, 100}, false, {100, 70}},
        // Vertical capsule 10 x 40 local: axis along local y, which is screen -x.
        GeometryCase{"CapsuleEnd", createCapsuleCollider2D({10, 40}), {40, 50}, false, {60, 50}},
        GeometryCase{"CapsuleSide", createCapsuleCollider2D({10, 40}), {100, 70}, false, {100, 60}},
        GeometryCase{"EdgeNear", createEdgeCollider2D({{-10, 0}, {10, 0}}), {101, 60}, true, {100, 60}},
        GeometryCase{"PolygonNotch",
                     createPolygonCollider2D({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}),
                     // local (15, 14): in the notch of the L, nearest to its inner edge y = 10
                     {72, 80},
                     false,
                     {80, 80}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColliderGeometryBounds, AxisAlignedAfterTheTransform) {
    auto e = entity("e", {100, 50}, {withOffset(createBoxCollider2D({20, 10}), {5, 0})});
    const_cast<TransformComponent*>(e.transform())->rotation = 90;
    LiveScene live(scene({e}));
    // Index 1 is the collider, after the transform. The offset of 5 along local x moves the centre
    // 5 down to (100, 55), and the quarter turn makes the box 10 wide and 20 tall. That gives 95
    // to 105 across and 45 to 65 down.
    const Bounds2D bounds = Collider2D(live, "e", e.components[1]->id).getBounds();
    EXPECT_NEAR(bounds.min.x, 95, 1e-9);
    EXPECT_NEAR(bounds.max.x, 105, 1e-9);
    EXPECT_NEAR(bounds.min.y, 45, 1e-9);
    EXPECT_NEAR(bounds.max.y, 65, 1e-9);
    EXPECT_NEAR(bounds.center.y, 55, 1e-9);
    EXPECT_NEAR(bounds.size.x, 10, 1e-9);
}

TEST(ColliderGeometryTilemap, CellsAndNearestSolidCell) {
    auto map = createTilemap(3, 1, {10, 10});
    map->layers[0].collision = true;
    // A tile of -1 is an empty cell, while 0 is a real tile. Only the third cell is solid, so it
    // covers x 20 to 30 and y 0 to 10, and the nearest point from the left must skip the two empty
    // cells.
    map->layers[0].tiles = {-1, -1, 0};
    auto e = entity("map", {0, 0}, {map, createTilemapCollider2D()});
    LiveScene live(scene({e}));
    Collider2D view(live, "map", e.components[2]->id);
    EXPECT_TRUE(view.containsPoint({25, 5}));
    EXPECT_FALSE(view.containsPoint({15, 5}));
    EXPECT_FALSE(view.containsPoint({35, 5}));
    EXPECT_EQ(view.getClosestPoint({0, 5}), (Vector2{20, 5}));
    const Bounds2D bounds = view.getBounds();
    EXPECT_EQ(bounds.max, (Vector2{30, 10}));
}

// ---- The view's fields ----

TEST(Collider2DView, SettersChangeTheLiveRecordAndReportIt) {
    auto material = std::make_shared<AssetData>();
    material->id = "mat";
    material->physicsMaterial = PhysicsMaterial2D{};
    material->physicsMaterial->friction = 0.9;
    auto collider = createBoxCollider2D({10, 10});
    auto e = entity("e", {0, 0}, {collider}, "Player");
    LiveScene live(scene({e}));
    int changes = 0;
    // The first callback counts reported changes. The second turns a material id into its data and
    // gives nothing for an unknown id.
    Collider2D view(
        live, "e", collider->id, [&] { ++changes; },
        [&](std::string_view id) { return id == "mat" ? material->physicsMaterial : std::nullopt; });
    // Names are trimmed, and one that is blank after trimming falls back to the component type.
    view.setName("   ");
    EXPECT_EQ(view.name(), "BoxCollider2D");
    view.setName("  Feet ");
    EXPECT_EQ(view.name(), "Feet");
    view.setOneWayTolerance(-3);
    EXPECT_EQ(view.oneWayTolerance(), 0);
    EXPECT_EQ(view.layer(), "Player");
    // The layer belongs to the entity, so setting it through one collider's view changes it for
    // the whole entity.
    view.setLayer("Enemy");
    EXPECT_EQ(live.find("e")->layer, "Enemy");
    EXPECT_FALSE(view.material());
    view.setMaterial(std::optional<std::string>("mat"));
    ASSERT_TRUE(view.material());
    EXPECT_DOUBLE_EQ(view.material()->friction, 0.9);
    view.setMaterial(std::nullopt);
    EXPECT_FALSE(view.material());
    view.setIsTrigger(true);
    EXPECT_TRUE(asCollider2D(live.find("e")->components[1].get())->isTrigger);
    // One report for each setter call: two names, the tolerance, the layer, two materials and the
    // trigger flag. Blank or clamped input counts as well.
    EXPECT_EQ(changes, 7);
    // The authored record is untouched.
    EXPECT_EQ(collider->name, "Box Collider");
}

TEST(Collider2DView, AGoneColliderThrowsInsteadOfDangling) {
    auto collider = createBoxCollider2D({10, 10});
    LiveScene live(scene({entity("e", {0, 0}, {collider})}));
    Collider2D view(live, "e", collider->id);
    EXPECT_TRUE(view.exists());
    // The collider is the entity's last component, so this removes it while the entity stays. The
    // view looks its collider up again on use, which is why it can notice the loss and throw;
    // removing the whole entity must end the same way.
    live.find("e")->components.pop_back();
    EXPECT_FALSE(view.exists());
    EXPECT_THROW(view.name(), std::runtime_error);
    live.remove({"e"});
    EXPECT_THROW(view.containsPoint({0, 0}), std::runtime_error);
}

// ---- Physics2DApi filtering ----

struct Api {
    // `live` and `world` must stay declared before `api`, which is constructed from both. The
    // rebuild creates the bodies, and without it the queries would have nothing to hit.
    explicit Api(SceneData authored) : live(authored), world({}, {}, {}), api(world, live) { world.rebuild(live); }
    LiveScene live;
    PhysicsWorld world;
    Physics2DApi api;
};

/// Along the x axis: a trigger at 50, a "Player" box at 100, an "Enemy" box at 200.
SceneData lineUp() {
    // Each shape is 10 wide, so a ray from the origin meets their near faces at 45, 95 and 195.
    return scene({entity("sensor", {50, 0}, {trigger({10, 10})}), entity("player", {100, 0}, {box({10, 10})}, "Player"),
                  entity("enemy", {200, 0}, {box({10, 10})}, "Enemy")});
}

TEST(Physics2DApiFilters, TriggersLayersAndRemovedEntities) {
    Api a(lineUp());
    auto first = a.api.raycast({0, 0}, {1, 0});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->entityId, "player");
    EXPECT_EQ(first->collider.entityId(), "player");

    RaycastOptions triggers;
    triggers.includeTriggers = true;
    EXPECT_EQ(a.api.raycast({0, 0}, {1, 0}, triggers)->entityId, "sensor");

    RaycastOptions enemies;
    enemies.layerMask = std::vector<std::string>{"Enemy"};
    EXPECT_EQ(a.api.raycast({0, 0}, {1, 0}, enemies)->entityId, "enemy");

    RaycastOptions nothing;
    // An empty mask matches no layer, unlike a mask that was not set, which lets every layer
    // through.
    nothing.layerMask = std::vector<std::string>{};
    EXPECT_FALSE(a.api.raycast({0, 0}, {1, 0}, nothing));

    RaycastOptions everything;
    everything.layerMask = std::vector<std::string>{"*"};
    // The star admits all layers but not triggers, so the sensor is still left out and two hits
    // remain.
    EXPECT_EQ(a.api.raycastAll({0, 0}, {1, 0}, everything).size(), 2u);

    RaycastOptions shortRay;
    // The ray ends at 60, past the sensor, which is ignored by default, and short of the player's
    // face at 95.
    shortRay.distance = 60;
    EXPECT_FALSE(a.api.raycast({0, 0}, {1, 0}, shortRay));

    // Bodies outlive removals until the next rebuild; the filter drops what no longer exists.
    a.live.remove({"player"});
    EXPECT_EQ(a.api.raycast({0, 0}, {1, 0})->entityId, "enemy");
}

TEST(Physics2DApiFilters, LinecastAndShapeCasts) {
    Api a(lineUp());
    // A line with equal ends has no direction and must give no hit.
    EXPECT_FALSE(a.api.linecast({10, 10}, {10, 10}));
    EXPECT_FALSE(a.api.linecast({0, 0}, {90, 0}));
    EXPECT_EQ(a.api.linecast({0, 0}, {150, 0})->entityId, "player");
    // 15 below the line: only casts wide enough reach.
    EXPECT_FALSE(a.api.circleCast({0, 15}, 5, {1, 0}));
    // The player's box reaches down to y = 5, and the cast runs along y = 15, so the gap is 10. A
    // radius of 5 falls short, 12 gets across, and so does a box 24 tall with its half height of
    // 12.
    EXPECT_EQ(a.api.circleCast({0, 15}, 12, {1, 0})->entityId, "player");
    EXPECT_EQ(a.api.boxCast({0, 15}, {2, 24}, {1, 0})->entityId, "player");
    EXPECT_FALSE(a.api.capsuleCast({0, 15}, {2, 24}, {1, 0}));
}

TEST(Physics2DApiFilters, OverlapsReturnColliderViews) {
    Api a(lineUp());
    EXPECT_TRUE(a.api.overlapPoint({50, 0}).empty());
    PhysicsQueryOptions triggers;
    triggers.includeTriggers = true;
    ASSERT_EQ(a.api.overlapPoint({50, 0}, triggers).size(), 1u);
    // The circle spans x 100 to 200, which takes in the inner faces of both boxes at 105 and 195.
    EXPECT_EQ(a.api.overlapCircle({150, 0}, 50).size(), 2u);
    BoxQueryOptions turned;
    turned.rotation = 90;
    // Turned by 90 degrees, the 2 x 120 box spans x 90 to 210 and meets both entities. Unturned it
    // covers only 149 to 151 and meets neither.
    EXPECT_EQ(a.api.overlapBox({150, 0}, {2, 120}, turned).size(), 2u);
    EXPECT_TRUE(a.api.overlapBox({150, 0}, {2, 120}).empty());
    CapsuleQueryOptions sideways;
    sideways.direction = "horizontal";
    EXPECT_EQ(a.api.overlapCapsule({150, 0}, {120, 10}, sideways).size(), 2u);
    const auto views = a.api.overlapCircle({100, 0}, 1);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(views[0].containsPoint({100, 0}));
}

} // namespace
} // namespace zantu
