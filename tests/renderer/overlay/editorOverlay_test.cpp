// What the editor overlay draws and what picking answers, on hand-made render objects (no GL).
#include "renderer/overlay/editorPicking.h"

#include "../scene/SceneTestSupport.h"
#include "renderer/gfx/Color.h"
#include "renderer/scene/lightGradient.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/light.h"
#include "shared/types/components/tilemap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zantu::gfx {
namespace {

using testing::SceneBuilder;

// Builds small scenes and render objects by hand, passes them as a view to the overlay builder and
// the picking functions, and checks the shapes or names that come back. Shapes are recognised by
// kind, colour and number of points, so those tests count matches instead of relying on list
// order. A fixture has to be filled before its view is taken, and must outlive it. Picking tests
// add sprite masks, a tilemap and UI boxes. Colours go through hex, which needs valid text because
// it dereferences the parse result.
Color hex(const char* text) {
    return *parseHexColor(text);
}

// Fields not set here keep their defaults. The tests rely on position being the centre: a 40 × 40
// object at (0, 0) reaches from -20 to 20.
RenderObject spriteObject(const std::string& id, Vector2 position, double width, double height) {
    RenderObject object;
    object.entityId = id;
    object.kind = WorldRenderKind::Sprite;
    object.position = position;
    object.width = width;
    object.height = height;
    return object;
}

std::size_t countShapes(const std::vector<OverlayShape>& shapes, const std::function<bool(const OverlayShape&)>& test) {
    return static_cast<std::size_t>(std::count_if(shapes.begin(), shapes.end(), test));
}

// The width is tested as well, because a style can carry a stroke colour without drawing a stroke.
bool strokedIn(const OverlayShape& shape, const char* color) {
    return shape.style.strokeWidth > 0 && shape.style.stroke == hex(color);
}

// The fill is optional and has to be tested before it is dereferenced. Only the kind is checked,
// not equal sides, so a filled rectangle of any proportions counts.
bool filledSquareIn(const OverlayShape& shape, const char* color) {
    return shape.shape.kind == Shape::Kind::Rectangle && shape.style.fill && *shape.style.fill == hex(color);
}

// Holds the scene and the render objects that a view describes. The view keeps a pointer to the
// scene, so it is valid only as long as the fixture.
struct OverlayFixture {
    SceneData scene;
    std::vector<RenderObject> objects;

    EditorOverlayView view(double zoom = 1) const {
        EditorOverlayView v;
        v.scene = &scene;
        v.renderObjects = objects;
        v.zoom = zoom;
        // The inverse of the zoom, with no panning: at zoom 2 the screen point (40, 6) is (20, 3)
        // in the world, and the origin stays at (0, 0).
        v.screenToWorld = Affine2D::scaling(static_cast<float>(zoom), static_cast<float>(zoom)).inverted();
        return v;
    }
};

TEST(EditorOverlay, TriggerOutlinesAreDashedAndSolidOnesClosed) {
    OverlayFixture f;
    SceneBuilder builder;
    auto trigger = createBoxCollider2D({20, 10});
    trigger->isTrigger = true;
    builder.add("t", {0, 0}, {trigger});
    builder.add("s", {100, 0}, {createBoxCollider2D({20, 10})});
    f.scene = builder.build();

    // The braces hold the selected ids, the tool and the id of the active collider, empty when
    // there is none.
    const auto shapes = buildEditorOverlay(f.view(), {{"t", "s"}, "select", {}});
    // The trigger's four corners give segments 0-1 and 2-3 only.
    EXPECT_EQ(countShapes(shapes,
                          [](const OverlayShape& s) {
                              return strokedIn(s, overlayColors::kTrigger) && s.shape.points.size() == 2;
                          }),
              2u);
    EXPECT_EQ(countShapes(shapes,
                          [](const OverlayShape& s) {
                              return strokedIn(s, overlayColors::kSolid) && s.shape.points.size() == 4 &&
                                     s.shape.closed;
                          }),
              1u);
}

TEST(EditorOverlay, ColliderHandlesFollowTheActiveCollider) {
    OverlayFixture f;
    SceneBuilder builder;
    auto flat = createBoxCollider2D({0, 10}); // width 0: left and right handles sit on the origin
    auto round = createCircleCollider2D(8);
    builder.add("e", {0, 0}, {flat, round});
    f.scene = builder.build();
    // Handles are recognised as rectangles filled with the solid collider's colour; outlines have
    // other kinds or no such fill.
    const auto solidHandles = [](const std::vector<OverlayShape>& shapes) {
        return countShapes(shapes, [](const OverlayShape& s) { return filledSquareIn(s, overlayColors::kSolid); });
    };

    EXPECT_EQ(solidHandles(buildEditorOverlay(f.view(), {{"e"}, "collider", {}})), 3u); // top, bottom, radius
    // Naming an active collider hides the handles of the others, which leaves the circle's single
    // radius handle.
    EXPECT_EQ(solidHandles(buildEditorOverlay(f.view(), {{"e"}, "collider", round->id})), 1u);
    EXPECT_EQ(solidHandles(buildEditorOverlay(f.view(), {{"e"}, "move", {}})), 0u);

    std::vector<std::string> names;
    // The count alone does not tell which handles were dropped, so the names are checked too.
    for (const OverlayHandle& handle : colliderHandles(*flat, {}))
        names.push_back(handle.name);
    EXPECT_EQ(names, (std::vector<std::string>{"collider-top", "collider-bottom"}));
}

TEST(EditorOverlay, CollidersFollowTheEntitysWorldTransform) {
    SceneBuilder builder;
    auto box = createBoxCollider2D({20, 10});
    // The offset belongs to the collider's local space, so it is scaled and turned together with
    // the corners.
    box->offset = {5, 0};
    EntityData& entity = builder.add("e", {100, 50}, {box});
    testing::transformOf(entity).rotation = 90;
    testing::transformOf(entity).scale = {2, 1};
    const SceneData scene = builder.build();
    const auto outlines = colliderOutlines(*box, resolveWorldTransform(*scene.findEntity("e"), scene));
    ASSERT_EQ(outlines.size(), 1u);
    // Corner (-10, -5) + offset (5, 0) = (-5, -5), scaled (-10, -5), turned 90° clockwise (5, -10).
    EXPECT_NEAR(outlines[0].points[0].x, 105, 1e-9);
    // Adding the entity's position (100, 50) to (5, -10) gives (105, 40). Had the offset been
    // added after scaling, x would be -15 before the turn and y would end at 35.
    EXPECT_NEAR(outlines[0].points[0].y, 40, 1e-9);
}

TEST(EditorOverlay, GizmoOnlyForASingleSelection) {
    OverlayFixture f;
    SceneBuilder builder;
    builder.add("a", {0, 0});
    builder.add("b", {50, 0});
    f.scene = builder.build();
    f.objects = {spriteObject("a", {0, 0}, 20, 20), spriteObject("b", {50, 0}, 20, 20)};
    // The move gizmo's arrowheads are the three-point polygons, one for each axis.
    const auto triangles = [](const std::vector<OverlayShape>& shapes) {
        return countShapes(shapes, [](const OverlayShape& s) {
            return s.shape.kind == Shape::Kind::Polygon && s.shape.points.size() == 3;
        });
    };
    EXPECT_EQ(triangles(buildEditorOverlay(f.view(), {{"a"}, "move", {}})), 2u);
    EXPECT_EQ(triangles(buildEditorOverlay(f.view(), {{"a", "b"}, "move", {}})), 0u);
    // Each selected entity: one box and four corner squares.
    const auto selection = buildEditorOverlay(f.view(), {{"a", "b"}, "select", {}});
    EXPECT_EQ(
        countShapes(selection, [](const OverlayShape& s) { return filledSquareIn(s, overlayColors::kSelection); }), 8u);
}

/// A picture whose top-left quarter is transparent.
SpriteAlphaMask cornerCutMask() {
    // Starts fully opaque; the loop then clears the alpha byte, the fourth of each pixel, in
    // columns 0 and 1 of rows 0 and 1.
    std::vector<std::uint8_t> rgba(4 * 4 * 4, 255);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x)
            rgba[(y * 4 + x) * 4 + 3] = 0;
    }
    return createSpriteAlphaMask(rgba, 4, 4);
}

// Two sprites share one spot, with "front" listed later and so on top, and a tilemap stands apart
// at x = 200. The entry for "front" points at this fixture's own mask, so a copied fixture would
// still refer to the original's.
struct PickFixture : OverlayFixture {
    SpriteAlphaMask mask = cornerCutMask();
    std::unordered_map<std::string, SpritePickInfo> sprites;

    PickFixture() {
        SceneBuilder builder;
        builder.add("behind", {0, 0});
        builder.add("front", {0, 0});
        auto map = createTilemap(4, 3, {10, 10});
        map->layers = {createTilemapLayer("Ground", 4, 3)};
        // Column 1, row 1 of a map whose corner is at (200, 0): the only painted cell covers 210
        // to 220 by 10 to 20.
        map->layers[0].tiles[1 * 4 + 1] = 0;
        builder.add("map", {200, 0}, {map});
        scene = builder.build();
        objects = {spriteObject("behind", {0, 0}, 40, 40), spriteObject("front", {0, 0}, 40, 40)};
        RenderObject tiles;
        tiles.entityId = "map";
        tiles.kind = WorldRenderKind::Tilemap;
        // Unlike the sprites, the map is placed by its corner, so position is where cell (0, 0)
        // begins.
        tiles.origin = "top-left";
        tiles.position = {200, 0};
        tiles.width = 40;
        tiles.height = 30;
        objects.push_back(tiles);
        sprites["behind"] = {true, 1, false, false, true, nullptr}; // pixels unreadable: hit anywhere
        sprites["front"] = {true, 1, false, false, true, &mask};
    }

    std::optional<std::string> pick(Vec2 screen, std::span<const PickableUI> ui = {}) {
        // The view and the sprite entries are read again on each call, so a test can change a flip
        // or an alpha between two picks. An id without an entry gets a default one from
        // operator[].
        return pickEntity(screen, ui, view(), [this](const RenderObject& o) { return sprites[o.entityId]; });
    }
};

TEST(EditorPicking, TransparentPixelsAndTileGapsPassThrough) {
    PickFixture f;
    EXPECT_EQ(f.pick({10, 10}), "front");    // opaque bottom-right
    // (-10, -10) is a quarter of the way across the 40 px sprite, which falls on column 1, row 1
    // of the mask, in the cut-out.
    EXPECT_EQ(f.pick({-10, -10}), "behind"); // the front sprite's transparent corner
    f.sprites["front"].flipX = true;         // mirrored: the transparent corner is now top-right
    EXPECT_EQ(f.pick({-10, -10}), "front");
    // Three quarters across becomes one quarter once mirrored, so this point now reads the
    // transparent columns.
    EXPECT_EQ(f.pick({10, -10}), "behind");
    f.sprites["front"].alpha = 0; // an invisible sprite is never picked
    EXPECT_EQ(f.pick({10, 10}), "behind");
    EXPECT_EQ(f.pick({215, 15}), "map");       // a painted cell
    EXPECT_EQ(f.pick({205, 5}), std::nullopt); // a gap between tiles
    EXPECT_EQ(f.pick({500, 500}), std::nullopt);
}

TEST(EditorPicking, UIWinsAndTheHigherZOrLaterElementIsOnTop) {
    PickFixture f;
    const std::vector<PickableUI> ui = {
        {"button", {0, 0, 30, 30}, 1}, {"label", {0, 0, 10, 10}, 1}, {"under", {0, 0, 50, 50}, 0}};
    // All three elements and the opaque part of "front" lie under this point, so it also shows
    // that UI is picked before the scene.
    EXPECT_EQ(f.pick({5, 5}, ui), "label");    // equal z: the later one
    // The far corner of the button is outside the label, and inside "under", which loses because
    // of its lower z.
    EXPECT_EQ(f.pick({30, 30}, ui), "button"); // edges are inclusive
    EXPECT_EQ(f.pick({40, 40}, ui), "under");
}

TEST(EditorPicking, GizmoHandlesUseScreenTolerances) {
    OverlayFixture f;
    SceneBuilder builder;
    // As large as the sprite, so the collider handles sit on its edges at x = ±20 and y = ±10.
    auto box = createBoxCollider2D({40, 20});
    builder.add("e", {0, 0}, {box});
    f.scene = builder.build();
    f.objects = {spriteObject("e", {0, 0}, 40, 20)};
    struct Case {
        const char* tool;
        double zoom;
        Vec2 screen; // relative to the entity, in screen pixels
        std::optional<std::string> handle;
    };
    // Pairs of cases close in on a tolerance: beside the x arrow 6 px hits and 8 misses, and
    // outside the ring 7 px hits and 9 misses. Up is negative y, so the y arrow is met at -50. The
    // select tool has no handles to hit.
    const Case cases[] = {
        {"move", 1, {40, 6}, "move-x"},
        {"move", 1, {40, 8}, std::nullopt},
        {"move", 2, {40, 6}, "move-x"}, // tolerances stay in screen pixels at any zoom
        {"move", 1, {-5, -50}, "move-y"},
        {"rotate", 1, {44 + 7, 0}, "rotate"}, // ring radius 20 + 24
        {"rotate", 1, {44 + 9, 0}, std::nullopt},
        {"scale", 1, {20, 8}, "scale-x"},
        {"scale", 1, {20, 5}, "scale-x"}, // as near scale-xy, but scale-x is listed first
        {"scale", 1, {26, 14}, "scale-xy"},
        {"collider", 1, {-20 - 9, 0}, "collider-left"},
        {"collider", 1, {0, 10 + 9}, "collider-bottom"},
        {"select", 1, {40, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const EditorOverlayView view = f.view(c.zoom);
        // Screen positions are relative to the entity at the origin, which the view maps to screen (0, 0).
        EXPECT_EQ(pickGizmo(c.screen, view, {{"e"}, c.tool, {}}), c.handle)
            << c.tool << " zoom " << c.zoom << " at " << c.screen.x << "," << c.screen.y;
    }
}

TEST(EditorPicking, LightSourceHandleComesFirstWithTheMoveTool) {
    OverlayFixture f;
    SceneBuilder builder;
    auto light = createLight2D();
    light->radius = 100;
    // Puts the source on the x axis, the same line as the move tool's x arrow, so the two handles
    // compete along it.
    light->source = {1, 0};
    builder.add("lamp", {0, 0}, {light});
    f.scene = builder.build();
    RenderObject glow = spriteObject("lamp", {0, 0}, 200, 200);
    glow.kind = WorldRenderKind::Light;
    f.objects = {glow};
    // The requested source goes through the renderer's own normalisation, so the expected handle
    // follows whatever limit that applies. It is a fraction of the radius, hence the factor of 100
    // below.
    const Vector2 source = normalizedLightSource("circle", {1, 0});
    const Vec2 handle{static_cast<float>(source.x * 100), 0};
    EXPECT_EQ(pickGizmo(handle, f.view(), {{"lamp"}, "move", {}}), "light-source");
    // Away from the source handle the same tool falls back to its arrows.
    EXPECT_EQ(pickGizmo({30, 0}, f.view(), {{"lamp"}, "move", {}}), "move-x");
}

} // namespace
} // namespace zantu::gfx
