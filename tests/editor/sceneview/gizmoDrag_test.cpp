// The arithmetic of gizmo drags and the editor camera, without a window.
#include "editor/sceneview/gizmoDrag.h"

#include "shared/types/components/colliders.h"

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

// The defaults are the neutral transform, with no rotation and a scale of 1, so a case names just
// what it changes.
TransformComponent transform(double rotation = 0, Vector2 scale = {1, 1}) {
    TransformComponent t;
    t.rotation = rotation;
    t.scale = scale;
    return t;
}

// A dragged side takes the opposite side along, so the size changes by twice the local movement:
// 10 units outwards turn 40 into 60. Inwards by 100 would give -160, which is held at 1.
TEST(GizmoDrag, BoxSidesGrowSymmetricallyAndNeverBelowOne) {
    const auto box = createBoxCollider2D({40, 30});
    struct Case {
        const char* handle;
        Vector2 delta;
        TransformComponent transform;
        Vector2 size;
    };
    const Case cases[] = {
        {"collider-left", {-10, 0}, transform(), {60, 30}},
        {"collider-right", {-100, 0}, transform(), {1, 30}},
        {"collider-bottom", {0, 5}, transform(), {40, 40}},
        {"collider-right", {10, 0}, transform(0, {2, 1}), {50, 30}},  // the delta is divided by the scale
        {"collider-right", {0, 10}, transform(90, {1, 1}), {60, 30}}, // and turned back by the rotation
        {"collider-top", {0, -5}, transform(0, {1, 0}), {40, 40}},    // a zero scale counts as 1
    };
    for (const Case& c : cases) {
        const auto next = dragColliderHandle(*box, c.handle, c.delta, c.transform);
        // Stops here on a null result, since the lines below read through it.
        ASSERT_TRUE(next) << c.handle;
        const auto* sized = componentAs<BoxCollider2DComponent>(next.get());
        EXPECT_NEAR(sized->size.x, c.size.x, 1e-9) << c.handle;
        EXPECT_NEAR(sized->size.y, c.size.y, 1e-9) << c.handle;
        // The result stands for the same component, so it has to keep the id.
        EXPECT_EQ(sized->id, box->id);
    }
    // A radius handle does not fit a box, and the answer is null rather than an unchanged
    // collider.
    EXPECT_FALSE(dragColliderHandle(*box, "collider-radius", {5, 0}, transform()));
}

TEST(GizmoDrag, PointsRadiiAndCompositeCentresFollowTheirHandles) {
    const auto polygon = createPolygonCollider2D({{0, 0}, {10, 0}, {0, 10}});
    // The number at the end of the handle's name is the index of the point, counted from 0: point
    // 1 goes from (10, 0) to (15, 5). An index past the last point, or one that is no number,
    // gives null.
    const auto moved = dragColliderHandle(*polygon, "collider-point-1", {5, 5}, transform());
    EXPECT_EQ(componentAs<PolygonCollider2DComponent>(moved.get())->points[1], (Vector2{15, 5}));
    EXPECT_FALSE(dragColliderHandle(*polygon, "collider-point-7", {5, 5}, transform()));
    EXPECT_FALSE(dragColliderHandle(*polygon, "collider-point-x", {5, 5}, transform()));

    const auto circle = createCircleCollider2D(10);
    // 10 - 50 would be negative, so the radius stops at 1.
    const auto shrunk = dragColliderHandle(*circle, "collider-radius", {-50, 0}, transform());
    EXPECT_EQ(componentAs<CircleCollider2DComponent>(shrunk.get())->radius, 1);

    const auto composite = createCompositeCollider2D();
    // Here the index in the middle of the name picks the shape, and the movement lands in that
    // shape's offset.
    const auto shifted = dragColliderHandle(*composite, "collider-shape-0-center", {3, 4}, transform());
    EXPECT_EQ(componentAs<CompositeCollider2DComponent>(shifted.get())->shapes[0].offset, (Vector2{3, 4}));
}

TEST(GizmoDrag, ScalingKeepsMirroringAndAMinimumMagnitude) {
    struct Case {
        Vector2 start;
        const char* handle;
        Vector2 delta;
        Vector2 scale;
    };
    const Case cases[] = {
        {{1, 1}, "scale-x", {50, 50}, {2, 1}},  // 1 × (1 + 50 / 50)
        {{-1, 1}, "scale-x", {50, 0}, {-2, 1}}, // a mirrored sprite stays mirrored
        {{-1, 1}, "scale-x", {-500, 0}, {-0.05, 1}},
        {{1, -2}, "scale-xy", {0, 25}, {1, -4.5}}, // 2 × (1 + 25 / 20), still mirrored
        {{1, 1}, "scale-y", {0, 5}, {1, 1.25}},    // against at least 20 units of size
    };
    for (const Case& c : cases) {
        // The base size is 50 by 10, and the short side counts as 20. The factor works on the
        // magnitude and the sign is put back after: in the third case 1 × (1 - 500 / 50) is -9,
        // which is held at 0.05 and then mirrored to -0.05.
        const Vector2 scale = dragScale(c.start, c.handle, c.delta, {50, 10});
        EXPECT_NEAR(scale.x, c.scale.x, 1e-9) << c.handle;
        EXPECT_NEAR(scale.y, c.scale.y, 1e-9) << c.handle;
    }
}

TEST(GizmoDrag, RotationAndLightSizes) {
    // The drag starts at angle 0 and the pointer ends straight along positive y from the pivot, at
    // 90 degrees, which is added to the rotation of 10.
    EXPECT_NEAR(dragRotation(10, 0, {0, 0}, {0, 5}), 100, 1e-9);
    auto box = createLight2D();
    box->shape = "box";
    box->size = {100, 50};
    // A box light grows on both sides like a box collider: 100 + 2 × 10 is 120, while 50 - 2 × 40
    // is negative and held at 1.
    EXPECT_EQ(dragLightSize(*box, "scale-xy", {10, -40})->size, (Vector2{120, 1}));
    auto round = createLight2D();
    round->radius = 30;
    // A round light has one radius for both directions: it grows by 15, the mean of 10 and 20.
    EXPECT_EQ(dragLightSize(*round, "scale-xy", {10, 20})->radius, 45);
}

TEST(EditorCamera, ZoomKeepsThePointUnderThePointerAndClamps) {
    EditorCamera camera;
    const Vector2 canvas{800, 600};
    // Away from the canvas centre at (400, 300), so keeping the point in place needs the camera to
    // move. At the centre a zoom without that would pass as well.
    const Vector2 pointer{600, 100};
    const Vector2 before = camera.screenToWorld(pointer, canvas);
    camera.zoomAt(pointer, canvas, 1.1);
    const Vector2 after = camera.screenToWorld(pointer, canvas);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    for (int i = 0; i < 100; ++i)
        camera.zoomAt(pointer, canvas, 1.1);
    EXPECT_EQ(camera.zoom, EditorCamera::kMaxZoom);
    for (int i = 0; i < 100; ++i)
        camera.zoomAt(pointer, canvas, 0.9);
    EXPECT_EQ(camera.zoom, EditorCamera::kMinZoom);
    // The loops above leave the camera moved and at its smallest zoom, so it goes back to (0, 80)
    // at 85 % before panning. Then -34 px is -40 units, and y becomes 80 + 40 = 120.
    camera.frameAll();
    camera.panBy({17, -34});
    EXPECT_NEAR(camera.position.x, -20, 1e-9); // the scene follows the pointer: 17 px at 85 %
    EXPECT_NEAR(camera.position.y, 120, 1e-9);
}

TEST(TileFill, CornersCoverTheCellsBetweenBothPointsInsideTheMap) {
    // Four by three cells of 10 units, so the map covers 40 by 30 before a case scales it.
    auto tilemap = createTilemap(4, 3, {10, 10});
    struct Case {
        const char* name;
        WorldTransform world;
        Vector2 a, b;
        // The corners start at the map's own top left and go round by the top right, so a turned
        // map turns their order with it. Empty means that the area misses the map.
        std::optional<std::array<Vector2, 4>> expected;
    };
    const std::vector<Case> cases{
        {"plain, points in either order", {{100, 100}, 0, {1, 1}}, {135, 125}, {112, 104},
         std::array<Vector2, 4>{{{110, 100}, {140, 100}, {140, 130}, {110, 130}}}},
        {"clamped to the map", {{0, 0}, 0, {1, 1}}, {-50, -50}, {15, 5},
         std::array<Vector2, 4>{{{0, 0}, {20, 0}, {20, 10}, {0, 10}}}},
        {"scaled by two", {{0, 0}, 0, {2, 2}}, {1, 1}, {25, 1},
         std::array<Vector2, 4>{{{0, 0}, {40, 0}, {40, 20}, {0, 20}}}},
        {"turned a quarter", {{0, 0}, 90, {1, 1}}, {-5, 5}, {-5, 5},
         std::array<Vector2, 4>{{{0, 0}, {0, 10}, {-10, 10}, {-10, 0}}}},
        {"outside", {{0, 0}, 0, {1, 1}}, {100, 100}, {200, 200}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the plain case the map starts at (100, 100): (135, 125) falls in cell (3, 2) and
        // (112, 104) in cell (1, 0). Whole cells are covered, so x runs from 110 to 140 and y from
        // 100 to 130.
        const auto corners = tileFillCorners(c.world, *tilemap, c.a, c.b);
        // Once both sides agree on having a value, checking corners alone is enough before reading
        // either of them.
        ASSERT_EQ(corners.has_value(), c.expected.has_value());
        if (!corners)
            continue;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR((*corners)[i].x, (*c.expected)[i].x, 1e-9) << i;
            EXPECT_NEAR((*corners)[i].y, (*c.expected)[i].y, 1e-9) << i;
        }
    }
}

} // namespace
} // namespace zantu::editor
