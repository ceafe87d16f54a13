// The hand-written card rows, the collider generator and the project settings editor over a real store.
#include "editor/inspector/InspectorFields.h"
#include "editor/inspector/InspectorPanel.h"
#include "editor/inspector/PointListEditor.h"
#include "editor/inspector/ProjectSettingsEditor.h"
#include "editor/inspector/colliderGeneration.h"
#include "editor/inspector/handWrittenRows.h"

#include "../panelTestSupport.h"
#include "engine/assets/projectFonts.h"
#include "engine/core/Scene.h"
#include "shared/types/components/animator.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/ui_button.h"
#include "shared/types/project.h"
#include "shared/utils/base64.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

// ---- Tracing pictures ----------------------------------------------------------------------------------

SpritePixels picture(int width, int height, const std::function<bool(int, int)>& solid) {
    // The buffer starts at zero, so the colour channels stay black and only the alpha byte, the
    // fourth of each pixel, carries the shape. Widening to size_t before multiplying keeps the
    // byte count out of int arithmetic.
    SpritePixels pixels{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
    // Rows run top to bottom and pixels left to right. In a picture 4 wide, pixel (1, 2) has index
    // 2 * 4 + 1 = 9, so its alpha sits at byte 39.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = solid(x, y) ? 255 : 0;
    }
    return pixels;
}

// Orders by x and then by y, so two outlines compare equal whatever corner they start from and
// whichever way they wind. It takes a copy, which leaves the caller's outline in its traced order.
std::vector<Vector2> sorted(std::vector<Vector2> points) {
    std::sort(points.begin(), points.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return points;
}

// The outline is in sprite units relative to the anchor, not in pixels. With size 32 × 64 and
// anchor (0.25, 1), left is -0.25 * 32 = -8, right is -8 + 32 = 24, top is -64 and bottom is 0.
TEST(ColliderGeneration, AnOpaqueSquareGivesTheSpriteRectangleAroundItsAnchor) {
    struct Case {
        int side;
        Vector2 size;
        Vector2 anchor;
        double left, top, right, bottom;
    };
    for (const Case& c : {Case{64, {96, 96}, {0.5, 0.5}, -48, -48, 48, 48},
                          Case{600, {100, 50}, {0, 0}, 0, 0, 100, 50}, // traced at 256 × 256
                          Case{8, {32, 64}, {0.25, 1}, -8, -64, 24, 0}}) {
        const std::vector<Vector2> outline =
            alphaOutline(picture(c.side, c.side, [](int, int) { return true; }), c.size, c.anchor);
        // The side length is streamed as the failure message, since it differs in each case and so
        // names the one that failed.
        EXPECT_EQ(sorted(outline), sorted({{c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom}}))
            << c.side;
    }
}

// Two layers are checked: the tracer answers with an empty outline, and the generator turns that
// into the default points, so a polygon collider is never made without a shape.
TEST(ColliderGeneration, TooFewSolidPixelsGiveTheDefaultSquare) {
    SpriteRendererComponent sprite;
    // The second picture has exactly two solid pixels, (4, 3) and (9, 3). It covers the case where
    // something is opaque but no area can be enclosed.
    for (const auto& pixels : {picture(16, 16, [](int, int) { return false; }),
                               picture(16, 16, [](int x, int y) { return y == 3 && (x == 4 || x == 9); })}) {
        EXPECT_TRUE(alphaOutline(pixels, {96, 96}, {0.5, 0.5}).empty());
        const auto collider = generateSpriteCollider(GeneratedColliderKind::PolygonAlpha, sprite, &pixels);
        // The typed pointer is borrowed from `collider`, which has to stay alive while the points
        // are compared.
        const auto* polygon = componentAs<PolygonCollider2DComponent>(collider.get());
        ASSERT_TRUE(polygon);
        EXPECT_EQ(polygon->points, defaultPolygonPoints());
    }
}

TEST(ColliderGeneration, ACircleIsTracedAsAConvexOutlineInsideTheSprite) {
    // Pixel indices run from 0 to 99, so 49.5 is the exact middle and the disc is symmetric.
    // Picture and sprite are both 100 wide, which makes one pixel one unit and lets the radius of
    // 40 carry over unscaled.
    const auto disc = picture(100, 100, [](int x, int y) { return std::hypot(x - 49.5, y - 49.5) <= 40; });
    const std::vector<Vector2> outline = alphaOutline(disc, {100, 100}, {0.5, 0.5});
    ASSERT_GE(outline.size(), 8u);
    // The modulo below wraps the last corners round to the first, so the closing turns are checked
    // too.
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vector2 p = outline[i];
        // The anchor is the centre, so a corner's distance from the origin is its radius. The
        // margin of 3 leaves room for pixel steps and for simplification.
        EXPECT_NEAR(std::hypot(p.x, p.y), 40, 3) << i;
        // Convex and wound one way: every turn has the same sign.
        const Vector2 a = outline[(i + 1) % outline.size()];
        const Vector2 b = outline[(i + 2) % outline.size()];
        // This is the cross product of p→a and p→b. Demanding more than zero also rejects three
        // corners in a straight line, which would mean a redundant point was kept.
        EXPECT_GT((a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x), 0) << i;
    }
}

// The untextured cases pass a null picture: box, circle and capsule need only the sprite's size
// and anchor.
TEST(ColliderGeneration, ShapesAreSizedToTheSpriteAndCentredOnIt) {
    SpriteRendererComponent sprite;
    sprite.size = {40, 100};
    sprite.anchor = {0, 1};
    // The offset from anchor to middle is (0.5 - anchor) * size: (0.5 - 0) * 40 = 20 and (0.5 - 1)
    // * 100 = -50.
    const Vector2 centre{20, -50};
    const auto box = generateSpriteCollider(GeneratedColliderKind::Box, sprite, nullptr);
    EXPECT_EQ(componentAs<BoxCollider2DComponent>(box.get())->size, (Vector2{40, 100}));
    EXPECT_EQ(componentAs<BoxCollider2DComponent>(box.get())->offset, centre);
    const auto circle = generateSpriteCollider(GeneratedColliderKind::Circle, sprite, nullptr);
    // The radius is half the shorter side, 40 / 2, so the circle stays inside the sprite.
    EXPECT_EQ(componentAs<CircleCollider2DComponent>(circle.get())->radius, 20);
    EXPECT_EQ(componentAs<CircleCollider2DComponent>(circle.get())->offset, centre);
    const auto capsule = generateSpriteCollider(GeneratedColliderKind::Capsule, sprite, nullptr);
    // The sprite is taller than it is wide, so the capsule stands upright.
    EXPECT_EQ(componentAs<CapsuleCollider2DComponent>(capsule.get())->direction, "vertical");
    EXPECT_EQ(componentAs<CapsuleCollider2DComponent>(capsule.get())->offset, centre);
    // Without a texture the polygon is the sprite's rectangle.
    const auto polygon = generateSpriteCollider(GeneratedColliderKind::PolygonAlpha, sprite, nullptr);
    // The points are compared unsorted here, so the order is fixed as well: top left, top right,
    // bottom right, bottom left.
    EXPECT_EQ(componentAs<PolygonCollider2DComponent>(polygon.get())->points,
              (std::vector<Vector2>{{0, -100}, {40, -100}, {40, 0}, {0, 0}}));
}

TEST(ColliderGeneration, SimplificationDropsPointsWithinTheTolerance) {
    // The middle point lies 1 away from the line between its neighbours, which is inside the
    // tolerance of 2, so only the ends remain.
    EXPECT_EQ(simplifyPolyline({{0, 0}, {5, 1}, {10, 0}}, 2), (std::vector<Vector2>{{0, 0}, {10, 0}}));
    // At a distance of 3 the same middle point exceeds the tolerance and has to survive.
    EXPECT_EQ(simplifyPolyline({{0, 0}, {5, 3}, {10, 0}}, 2), (std::vector<Vector2>{{0, 0}, {5, 3}, {10, 0}}));
}

// ---- Cards over a store --------------------------------------------------------------------------------

std::string pngDataUrl(int width, int height, const std::function<QColor(int, int)>& colour) {
    // The format has an alpha channel, so transparent colours from the callback survive into the
    // PNG.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, colour(x, y));
    }
    QByteArray bytes;
    // The buffer writes straight into `bytes` and has to be open for writing before the image is
    // saved to it. No file on disk is involved.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The view only borrows `bytes`, which is still alive for the whole call. The length is passed
    // explicitly because PNG data contains zero bytes.
    return makeDataUrl("image/png", std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Builds the record a test puts in the project before show(). The source may be a broken data URL,
// which is how the failure path is reached.
AssetPtr imageAsset(std::string id, std::string src) {
    auto asset = std::make_shared<AssetData>();
    asset->id = std::move(id);
    // Reads the id back from the asset, because the parameter has already been moved from. The
    // name is also the label that the texture list shows, such as "asset_tiles.png".
    asset->name = asset->id + ".png";
    asset->type = std::string(AssetType::Image);
    asset->mimeType = "image/png";
    asset->src = std::move(src);
    return asset;
}

// A test first fills `scene` and `project`, then calls show() once, and from there on reads and
// edits through the store. Changes made to `scene` after show() no longer reach the inspector,
// because the store works on the serialized copy.
class CardTest : public testing::PanelTest {
protected:
    void SetUp() override { scene = std::make_unique<Scene>(Scene::create("Main")); }

    // Puts an entity straight into the scene, so it must run before show(). The returned id stays
    // valid after serializing and is what the tests select and look up by.
    std::string add(const std::string& name, std::vector<ComponentPtr> components) {
        const std::string id = scene->createEntity(name)->id;
        for (ComponentPtr& component : components)
            scene->updateComponent(id, std::move(component));
        return id;
    }

    /// Opens the scene with the project's extra records, shows the inspector and selects an entity.
    void show(const std::string& entityId) {
        // Records such as assets and animator controllers must already be in `project` at this
        // point, since the whole project is handed over below.
        project->id = "project_card_test";
        project->name = "Card Test";
        project->scenes = {scene->serialize()};
        // Taken from the serialized scene so that the active id is sure to match an entry in
        // `scenes`.
        project->activeSceneId = project->scenes[0]->id;
        store->replaceProject(project);
        // The panel is built after the store has its project and before the selection changes, so
        // its cards come from the selection event. Its window is not opened here, which is why the
        // card tests ask isHidden() or isVisibleTo() and not isVisible().
        panel = std::make_unique<InspectorPanel>(*store);
        store->selectEntity(entityId);
    }

    // Returns the first card of the type, or null when the entity has no such component. Selecting
    // another entity or adding a component rebuilds the cards, so fetch the card again afterwards
    // instead of keeping an old pointer.
    ComponentCard* card(std::string_view type) const {
        for (ComponentCard* c : panel->cards()) {
            if (c->component()->type() == type)
                return c;
        }
        return nullptr;
    }

    // Reads what the store holds now, and gives null when the component is absent. The pointer is
    // borrowed, so the tests call this again after an edit and don't reuse an earlier result.
    template <class T> const T* stored(const std::string& entityId) const { return entity(entityId).component<T>(); }

    // Finds a button by its tooltip. isHidden() is true only for widgets hidden explicitly, so the
    // test works although the window is closed. When several buttons share a tooltip, the first
    // one found wins.
    static QToolButton* toolButton(QWidget* in, const QString& tip) {
        for (QToolButton* button : in->findChildren<QToolButton*>()) {
            if (button->toolTip() == tip && !button->isHidden())
                return button;
        }
        return nullptr;
    }

    // Same search by visible caption. A null result doubles as the check that a button is not on
    // offer under that text.
    static QPushButton* pushButton(QWidget* in, const QString& text) {
        for (QPushButton* button : in->findChildren<QPushButton*>()) {
            if (button->text() == text && !button->isHidden())
                return button;
        }
        return nullptr;
    }

    // Triggers the menu entry directly, without opening the menu, which would wait for input. A
    // kind that isn't in the menu does nothing here, so callers check the number of shapes
    // afterwards. gtest's ASSERT macros also require the void return type.
    static void addShape(QWidget* in, const QString& kind) {
        auto* add = in->findChild<QPushButton*>("addShape");
        ASSERT_TRUE(add && add->menu());
        for (QAction* action : add->menu()->actions()) {
            if (action->text() == kind)
                action->trigger();
        }
    }

    // Picks an entry the way a user would. Qt emits activated() only for user interaction, so
    // setting the index alone would not reach handlers connected to that signal; it is emitted by
    // hand.
    static void choose(QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // Members are destroyed in reverse order and before those of the base class, so the panel goes
    // first, while the store it refers to still exists.
    std::unique_ptr<Scene> scene;
    std::shared_ptr<ProjectData> project = std::make_shared<ProjectData>();
    std::unique_ptr<InspectorPanel> panel;
};

// Covers the whole path: decode the texture, trace it in the background of the event loop, add the
// component, log the result and undo it.
TEST_F(CardTest, GenerateTracesAnOpaqueSquareTextureIntoAFourPointPolygon) {
    // The texture is 32 pixels wide but the sprite is 64 units wide, so corners at ±32 below prove
    // that the outline was scaled to the sprite.
    project->assets.push_back(imageAsset("asset_square", pngDataUrl(32, 32, [](int, int) { return Qt::white; })));
    const std::string player = add("Player", {createSpriteRenderer("asset_square", {64, 64})});
    show(player);
    panel->show();
    ComponentCard* sprite = card("SpriteRenderer");
    auto* kind = sprite->findChild<QComboBox*>("colliderKind");
    auto* generate = sprite->findChild<QPushButton*>("generateCollider");
    ASSERT_TRUE(kind && generate);
    // Pins the label to index 3, because the tests select the kind by number.
    EXPECT_EQ(kind->itemText(3), "Polygon (alpha)");
    kind->setCurrentIndex(3);
    generate->click();
    // The click only starts the work. Until the event loop runs, the button shows that it is busy
    // and is disabled, so a second click can't start another trace.
    EXPECT_EQ(generate->text(), "Generating…");
    EXPECT_FALSE(generate->isEnabled());
    // Runs the event loop until the collider appears or the wait times out. Checking at once would
    // fail, as the result arrives later.
    QTRY_VERIFY(stored<PolygonCollider2DComponent>(player));
    // The new collider rebuilt the cards; the new generator is ready again.
    generate = card("SpriteRenderer")->findChild<QPushButton*>("generateCollider");
    EXPECT_EQ(generate->text(), "Generate");
    EXPECT_TRUE(generate->isEnabled());
    EXPECT_EQ(sorted(stored<PolygonCollider2DComponent>(player)->points),
              sorted({{-32, -32}, {32, -32}, {32, 32}, {-32, 32}}));
    const ConsoleEntryPtr last = store->getState().consoleEntries->back();
    EXPECT_EQ(last->message, "Polygon Collider generated from Player");
    EXPECT_EQ(last->source, "Collider");
    EXPECT_EQ(last->level, ConsoleLevel::Info);
    // One undo step removes the generated collider.
    store->undo();
    EXPECT_FALSE(stored<PolygonCollider2DComponent>(player));
}

TEST_F(CardTest, AnUnreadableTextureReportsAnErrorAndAddsNothing) {
    // The data URL itself is well formed, but its bytes are no PNG, so the failure comes from
    // decoding the image and not from reading the address.
    project->assets.push_back(imageAsset("asset_broken", makeDataUrl("image/png", "not a picture")));
    const std::string player = add("Player", {createSpriteRenderer("asset_broken", {64, 64})});
    show(player);
    ComponentCard* sprite = card("SpriteRenderer");
    sprite->findChild<QComboBox*>("colliderKind")->setCurrentIndex(3);
    sprite->findChild<QPushButton*>("generateCollider")->click();
    // The error also arrives through the event loop, so the latest console entry is polled until
    // its level changes.
    QTRY_COMPARE(store->getState().consoleEntries->back()->level, ConsoleLevel::Error);
    EXPECT_EQ(store->getState().consoleEntries->back()->source, "Collider");
    // The two are the sprite and the component the entity was created with; a third would be a
    // collider made from a failed trace.
    EXPECT_EQ(entity(player).components.size(), 2u);
}

// The kind list is left on its initial entry, so this also fixes Box as the default. No texture
// has to be decoded, and the collider is there as soon as the click returns.
TEST_F(CardTest, TheBoxGeneratorAddsABoxAtOnce) {
    const std::string player = add("Player", {createSpriteRenderer(std::nullopt, {30, 20})});
    show(player);
    card("SpriteRenderer")->findChild<QPushButton*>("generateCollider")->click();
    ASSERT_TRUE(stored<BoxCollider2DComponent>(player));
    EXPECT_EQ(stored<BoxCollider2DComponent>(player)->size, (Vector2{30, 20}));
}

// Walks one polygon through insert, append, remove and typed edits. Each step starts from the
// points the previous one left, so the order of the steps matters.
TEST_F(CardTest, PolygonPointsKeepAtLeastThree) {
    const std::string rock = add("Rock", {createPolygonCollider2D({{0, 0}, {10, 0}, {0, 10}})});
    show(rock);
    ComponentCard* polygon = card("PolygonCollider2D");
    ASSERT_TRUE(polygon->editorFor("points"));
    EXPECT_TRUE(polygon->findChild<QLabel*>("sectionLabel")->text() == "Points: 3");
    // Tooltips count points from 1, while the vector counts from 0. With exactly three points
    // every remove button must be disabled, or the polygon could fall below a triangle.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(toolButton(polygon, QStringLiteral("Remove point %1").arg(i))->isEnabled()) << i;
    // "+" on the last point inserts the midpoint towards the first.
    toolButton(polygon, "Insert a point after point 3")->click();
    const auto& points = stored<PolygonCollider2DComponent>(rock)->points;
    // The polygon is closed, so the last point has a neighbour: halfway between (0, 10) and (0, 0)
    // is (0, 5).
    EXPECT_EQ(points, (std::vector<Vector2>{{0, 0}, {10, 0}, {0, 10}, {0, 5}}));
    EXPECT_TRUE(toolButton(polygon, "Remove point 2")->isEnabled());
    pushButton(polygon, "Add Point")->click();
    // The new point keeps the height of the last one and lies 24 to its right: (0, 5) gives (24,
    // 5).
    EXPECT_EQ(stored<PolygonCollider2DComponent>(rock)->points.back(), (Vector2{24, 5}));
    toolButton(polygon, "Remove point 1")->click();
    EXPECT_EQ(stored<PolygonCollider2DComponent>(rock)->points,
              (std::vector<Vector2>{{10, 0}, {0, 10}, {0, 5}, {24, 5}}));
    // Changing points updates the card in place. A rebuild would leave `polygon` dangling and
    // would take the focus from a field in use.
    EXPECT_EQ(card("PolygonCollider2D"), polygon);
    // A typed coordinate writes that point only.
    auto* x = polygon->findChildren<QDoubleSpinBox*>().at(0);
    x->setValue(12);
    // Only x changes; the y of 0 has to stay as it was.
    EXPECT_EQ(stored<PolygonCollider2DComponent>(rock)->points.front(), (Vector2{12, 0}));
}

// An edge is an open line, so it differs from the polygon in two ways: the minimum is two points,
// and no segment leads from the last point back to the first.
TEST_F(CardTest, EdgePointsKeepAtLeastTwoAndDoNotInsertPastTheEnd) {
    const std::string ledge = add("Ledge", {createEdgeCollider2D({{0, 0}, {10, 0}})});
    show(ledge);
    ComponentCard* edge = card("EdgeCollider2D");
    EXPECT_FALSE(toolButton(edge, "Remove point 1")->isEnabled());
    // There is no next point to take a midpoint with, so inserting after the last one is disabled
    // and Add Point is the way to extend the line.
    EXPECT_FALSE(toolButton(edge, "Insert a point after point 2")->isEnabled());
    toolButton(edge, "Insert a point after point 1")->click();
    // The midpoint of (0, 0) and (10, 0) goes between them and the end point moves up one place.
    EXPECT_EQ(stored<EdgeCollider2DComponent>(ledge)->points, (std::vector<Vector2>{{0, 0}, {5, 0}, {10, 0}}));
    pushButton(edge, "Add Point")->click();
    // Here the appended point lies 32 to the right of the last one: (10, 0) gives (42, 0).
    EXPECT_EQ(stored<EdgeCollider2DComponent>(ledge)->points.back(), (Vector2{42, 0}));
    EXPECT_TRUE(toolButton(edge, "Remove point 1")->isEnabled());
}

TEST_F(CardTest, CompositeShapesAreAddedEditedAndRemoved) {
    const std::string hull = add("Hull", {createCompositeCollider2D()});
    show(hull);
    ComponentCard* composite = card("CompositeCollider2D");
    addShape(composite, "Circle");
    const auto* collider = stored<CompositeCollider2DComponent>(hull);
    // A new composite already has one box shape, so the added circle becomes the second.
    ASSERT_EQ(collider->shapes.size(), 2u);
    EXPECT_EQ(collider->shapes[1].type, "circle");
    // The circle's block has a radius field; the box block has none.
    QDoubleSpinBox* radius = nullptr;
    // The radius field is recognised by its minimum of 1, its initial value of 32 and being shown.
    // If the default radius changes, this search finds nothing and the assertion after it fails.
    for (QDoubleSpinBox* box : composite->findChildren<QDoubleSpinBox*>()) {
        if (box->minimum() == 1 && box->value() == 32 && box->isVisibleTo(composite))
            radius = box;
    }
    ASSERT_TRUE(radius);
    radius->setValue(12);
    EXPECT_EQ(stored<CompositeCollider2DComponent>(hull)->shapes[1].radius, 12);
    // Editing one shape must leave its neighbour alone, because each block writes to its own
    // index.
    EXPECT_EQ(stored<CompositeCollider2DComponent>(hull)->shapes[0].type, "box");
    addShape(composite, "Polygon");
    ASSERT_EQ(stored<CompositeCollider2DComponent>(hull)->shapes.size(), 3u);
    EXPECT_EQ(stored<CompositeCollider2DComponent>(hull)->shapes[2].points, defaultPolygonPoints());
    toolButton(composite, "Remove shape")->click(); // the first block's
    ASSERT_EQ(stored<CompositeCollider2DComponent>(hull)->shapes.size(), 2u);
    // Removing the first block shifts the others down, so the circle is now at index 0. The blocks
    // have to write to the new indices from here on.
    EXPECT_EQ(stored<CompositeCollider2DComponent>(hull)->shapes[0].type, "circle");
}

// Uses two entities: one with a tilemap beside the collider, and one without, where there are no
// layers to choose from.
TEST_F(CardTest, TilemapColliderListsTheTilemapLayers) {
    auto tilemap = createTilemap(4, 4);
    // The tilemap comes with a first layer, so "Walls" is at index 1. Its generated id is kept
    // because the collider stores ids and not names.
    tilemap->layers.push_back(createTilemapLayer("Walls", 4, 4));
    const std::string walls = tilemap->layers[1].id;
    const std::string level = add("Level", {tilemap, createTilemapCollider2D()});
    const std::string loose = add("Loose", {createTilemapCollider2D()});
    show(loose);
    ComponentCard* collider = card("TilemapCollider2D");
    // Without a tilemap on the same entity the card shows a warning and hides the settings that
    // would have no effect.
    EXPECT_TRUE(collider->findChild<QLabel*>("warning")->isVisibleTo(collider));
    EXPECT_FALSE(collider->editorFor("mergeAdjacent")->isVisibleTo(collider));

    // Changing the selection replaces the cards, so the card has to be looked up again before it
    // is used.
    store->selectEntity(level);
    collider = card("TilemapCollider2D");
    EXPECT_FALSE(collider->findChild<QLabel*>("warning")->isVisibleTo(collider));
    EXPECT_TRUE(collider->editorFor("mergeAdjacent")->isVisibleTo(collider));
    QPushButton* useFlags = pushButton(collider, "Use layer collision flags");
    // An empty id list means that the layers' own collision flags decide, and that is how a new
    // collider starts.
    EXPECT_TRUE(useFlags->isChecked());
    QCheckBox* wallsBox = nullptr;
    for (QCheckBox* box : collider->findChildren<QCheckBox*>()) {
        if (box->text() == "Walls")
            wallsBox = box;
    }
    ASSERT_TRUE(wallsBox);
    wallsBox->click();
    // Ticking a layer switches to an explicit list with just that id, which turns the flags button
    // off.
    EXPECT_EQ(stored<TilemapCollider2DComponent>(level)->collisionLayerIds, std::vector<std::string>{walls});
    EXPECT_FALSE(useFlags->isChecked());
    useFlags->click();
    // Going back to the flags empties the list, and the layer boxes have to follow so that they
    // don't show a choice that no longer applies.
    EXPECT_TRUE(stored<TilemapCollider2DComponent>(level)->collisionLayerIds.empty());
    EXPECT_FALSE(wallsBox->isChecked());
    // A layer added to the tilemap appears in the open card.
    store->addTilemapLayer(level);
    int boxes = 0;
    // The comparison adds 1 for each match. Hidden boxes are left out, and `collider` is still the
    // earlier pointer, so the card was updated and not replaced.
    for (QCheckBox* box : collider->findChildren<QCheckBox*>()) {
        boxes += box->text().startsWith("Layer") && !box->isHidden();
    }
    EXPECT_EQ(boxes, 1);
}

// Two fields have to agree: the family name, and the id of the font asset it comes from. A project
// font sets both, and a built-in font clears the id.
TEST_F(CardTest, TheFontListOffersProjectFontsAndKeepsTheFontAssetInStep) {
    auto font = std::make_shared<AssetData>();
    font->id = "asset_font";
    font->name = "Pixel Sans.ttf";
    font->type = std::string(AssetType::Font);
    project->assets.push_back(font);
    const std::string title = add("Title", {std::make_shared<TextRendererComponent>()});
    show(title);
    auto* list = qobject_cast<QComboBox*>(card("TextRenderer")->editorFor("fontFamily"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->currentText(), "Arial");
    const int heading = list->findText("Project Fonts");
    ASSERT_GE(heading, 0);
    // The heading is an ordinary list entry, so it has to be disabled or it could be chosen as a
    // font. The cast relies on the combo box using Qt's standard item model.
    EXPECT_FALSE(qobject_cast<QStandardItemModel*>(list->model())->item(heading)->isEnabled());
    choose(list, "Pixel Sans");
    // The list shows the file name without its extension, but what is stored is the family name
    // derived from the asset.
    EXPECT_EQ(stored<TextRendererComponent>(title)->fontFamily, projectFontFamily(*font));
    EXPECT_EQ(stored<TextRendererComponent>(title)->fontAssetId.value_or(""), std::string("asset_font"));
    choose(list, "Times New Roman");
    // Built-in fonts also store more than their label: a quoted name with a fallback family.
    EXPECT_EQ(stored<TextRendererComponent>(title)->fontFamily, "\"Times New Roman\", serif");
    // A leftover id would tie the text to a font asset that it no longer uses.
    EXPECT_FALSE(stored<TextRendererComponent>(title)->fontAssetId);
}

TEST_F(CardTest, TheTextAreaWritesEveryLineAndUndoesPerPause) {
    const std::string title = add("Title", {std::make_shared<TextRendererComponent>()});
    show(title);
    auto* area = qobject_cast<QPlainTextEdit*>(card("TextRenderer")->editorFor("text"));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->toPlainText(), "Text");
    // Replaces the text in one change, so one undo covers both lines; the line break has to reach
    // the component unchanged.
    area->setPlainText("Game\nOver");
    EXPECT_EQ(stored<TextRendererComponent>(title)->text, "Game\nOver");
    store->undo();
    EXPECT_EQ(stored<TextRendererComponent>(title)->text, "Text");
    // Undo changes the store, and the open editor has to follow it, or the next keystroke would
    // write the old text back.
    EXPECT_EQ(area->toPlainText(), "Text");
}

// A family that isn't among the offered fonts is added at the top and selected. Otherwise the list
// would show a font that the component doesn't have.
TEST_F(CardTest, AnUnlistedFontFamilyIsShownFirst) {
    auto text = std::make_shared<TextRendererComponent>();
    text->fontFamily = "Comic Neue, cursive";
    const std::string title = add("Title", {text});
    show(title);
    auto* list = qobject_cast<QComboBox*>(card("TextRenderer")->editorFor("fontFamily"));
    EXPECT_EQ(list->itemText(0), "Comic Neue, cursive");
    EXPECT_EQ(list->currentIndex(), 0);
}

TEST_F(CardTest, ChoosingAControllerAddsItsClipsAndShowsTheDefaultState) {
    auto controller = std::make_shared<AnimatorController>();
    controller->id = "controller_hero";
    controller->name = "Hero";
    // Gives the states matching ids, such as "state_Run" playing "clip_Run", so that the expected
    // clip list can be read off the names.
    for (const char* name : {"Idle", "Run"}) {
        AnimationState state;
        state.id = std::string("state_") + name;
        state.name = name;
        state.clipId = std::string("clip_") + name;
        controller->states.push_back(state);
    }
    // The default is the second state on purpose: showing simply the first one would give "Idle"
    // and fail.
    controller->defaultStateId = "state_Run";
    project->animatorControllers.push_back(controller);
    auto animator = std::make_shared<AnimatorComponent>();
    // "clip_Run" is also used by the controller and "clip_Jump" is not, so the merge meets one
    // duplicate and one extra clip.
    animator->clipIds = {"clip_Run", "clip_Jump"};
    const std::string hero = add("Hero", {animator});
    show(hero);
    // The local variable hides the member function of the same name, so the function has to be
    // called through `this`. Several later tests do the same.
    ComponentCard* card = this->card("Animator");
    EXPECT_TRUE(pushButton(card, "Create Animator Controller"));
    auto* defaultState = card->findChild<QLabel*>("defaultState");
    EXPECT_FALSE(defaultState->isVisibleTo(card));
    choose(qobject_cast<QComboBox*>(card->editorFor("controllerId")), "Hero");
    const auto* stored = this->stored<AnimatorComponent>(hero);
    EXPECT_EQ(stored->controllerId.value_or(""), std::string("controller_hero"));
    // Existing clips keep their place, Jump is not dropped, Run is not added twice, and the
    // missing Idle goes to the end.
    EXPECT_EQ(stored->clipIds, (std::vector<std::string>{"clip_Run", "clip_Jump", "clip_Idle"}));
    EXPECT_TRUE(defaultState->isVisibleTo(card));
    EXPECT_EQ(defaultState->text(), "Run");
    // With a controller the starting state decides what plays first, so the row for a default clip
    // disappears.
    EXPECT_FALSE(card->editorFor("defaultClipId")->isVisibleTo(card));
    EXPECT_TRUE(pushButton(card, "Open Animator Controller"));
}

TEST_F(CardTest, RuntimeDebugShowsWhatTheRunningAnimatorReports) {
    const std::string hero = add("Hero", {std::make_shared<AnimatorComponent>()});
    show(hero);
    ComponentCard* card = this->card("Animator");
    // The debug frame exists from the start and is merely hidden, so one pointer serves the whole
    // test.
    auto* debug = card->findChild<QFrame*>("runtimeDebug");
    ASSERT_TRUE(debug);
    EXPECT_FALSE(debug->isVisibleTo(card));
    // The patch names only the play mode, which is enough for the card to reveal the frame.
    store->setState(EditorStatePatch{.playMode = PlayMode::Playing});
    EXPECT_TRUE(debug->isVisibleTo(card));
    // Reads the labels afresh at each call, because their texts change when a report arrives.
    const auto texts = [debug] {
        QStringList all;
        for (QLabel* label : debug->findChildren<QLabel*>())
            all << label->text();
        return all;
    };
    // While playing but before the first report, all six values show a dash.
    EXPECT_EQ(texts().count("—"), 6);
    auto reports = std::make_shared<AnimatorDebugMap>();
    AnimatorDebugState running;
    running.stateName = "Run";
    // Frames are counted from 0 inside and from 1 on screen, so 2 is shown as "3".
    running.frame = 2;
    // Shown with two decimals, so 0.456 is rounded to "0.46".
    running.normalizedTime = 0.456;
    running.parameters = {{"grounded", true}};
    (*reports)[hero] = running;
    // Reports are keyed by entity id, and the card picks out the one for the selected entity.
    store->setAnimatorDebug(reports);
    const QStringList shown = texts();
    for (const char* text : {"Run", "3", "0.46", "grounded: true"})
        EXPECT_TRUE(shown.contains(text)) << text;
}

TEST_F(CardTest, DialogueRowsListMatchingEntitiesPrefabsAndLines) {
    const std::string label = add("Label", {std::make_shared<TextRendererComponent>()});
    // An entity without a Text Renderer, there to prove that the picker filters its list.
    add("Plain", {});
    auto box = createDialogueBox();
    box->lines.push_back(createDialogueLine("   ", ""));
    box->lines.push_back(createDialogueLine("A rather long line that goes on and on", "Ann"));
    const std::string npc = add("Npc", {box});
    show(npc);
    ComponentCard* card = this->card("DialogueBox");
    auto* text = dynamic_cast<ReferencePicker*>(card->editorFor("textEntityId"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->count(), 1); // the scene is listed only when the list opens
    // Fills the list as opening it would. Before this the label isn't in the list, and choose()
    // would fail to find it.
    text->populate();
    EXPECT_EQ(text->count(), 2); // None and Label; Plain has no Text Renderer
    choose(text, "Label");
    EXPECT_EQ(stored<DialogueBoxComponent>(npc)->textEntityId.value_or(""), std::string(label));
    store->updateEntity(label, EntityUpdate{.name = "Caption"});
    EXPECT_EQ(text->currentText(), "Caption"); // the current target follows a rename without a rescan
    auto* start = qobject_cast<QComboBox*>(card->editorFor("startLineId"));
    // A new dialogue box already has one line, which is why the two added above are numbered 2 and
    // 3.
    EXPECT_EQ(start->itemText(0), "1. Hello!");
    EXPECT_EQ(start->itemText(1), "Line 2");
    EXPECT_EQ(start->itemText(2), "3. Ann: A rather long line that …");
    choose(start, "Line 2");
    // `box` still has the ids it was built with, and they survive serializing, so it can be
    // compared with the store's copy.
    EXPECT_EQ(stored<DialogueBoxComponent>(npc)->startLineId.value_or(""), std::string(box->lines[1].id));
    auto* prefab = qobject_cast<QComboBox*>(card->editorFor("choiceButtonPrefabId"));
    // The project has no prefabs, which leaves only the entry that clears the reference.
    EXPECT_EQ(prefab->count(), 1);
    EXPECT_EQ(prefab->itemText(0), "None");
}

TEST_F(CardTest, RowsFollowTheValuesTheyDependOn) {
    auto sprite = createSpriteRenderer(std::nullopt, {32, 32});
    const std::string crate = add("Crate", {sprite, createBoxCollider2D()});
    show(crate);
    ComponentCard* spriteCard = card("SpriteRenderer");
    ComponentCard* box = card("BoxCollider2D");
    // Asks whether the row would be visible if its card were, which works with the window closed.
    // The editor is looked up at each call and must exist even while its row is hidden.
    const auto shown = [](ComponentCard* c, const char* field) { return c->editorFor(field)->isVisibleTo(c); };
    EXPECT_TRUE(shown(spriteCard, "cornerRadius"));
    EXPECT_FALSE(shown(spriteCard, "nineSliceBorder"));
    EXPECT_TRUE(shown(box, "oneWay"));
    // The tolerance means something only for a one-way collider, so it stays hidden until that box
    // is ticked.
    EXPECT_FALSE(shown(box, "oneWayTolerance"));
    qobject_cast<QCheckBox*>(spriteCard->editorFor("nineSlice"))->click();
    qobject_cast<QCheckBox*>(box->editorFor("oneWay"))->click();
    EXPECT_TRUE(shown(spriteCard, "nineSliceBorder"));
    EXPECT_TRUE(shown(box, "oneWayTolerance"));
    // A trigger has no solid side.
    qobject_cast<QCheckBox*>(box->editorFor("isTrigger"))->click();
    EXPECT_FALSE(shown(box, "oneWay"));
    // One-way was ticked above and never unticked, so the trigger flag alone has to hide both
    // rows.
    EXPECT_FALSE(shown(box, "oneWayTolerance"));
}

TEST_F(CardTest, ARangeKeepsItsMinimumAtMostItsMaximum) {
    const std::string sparks = add("Sparks", {componentTypeOf<ParticleEmitterComponent>().create()});
    show(sparks);
    QWidget* lifetime = card("ParticleEmitter")->editorFor("lifetime");
    QDoubleSpinBox* minimum = nullptr;
    QDoubleSpinBox* maximum = nullptr;
    // Sorts the two boxes by accessible name; a box not called "Min" is taken as the maximum.
    for (QDoubleSpinBox* box : lifetime->findChildren<QDoubleSpinBox*>())
        (box->accessibleName() == "Min" ? minimum : maximum) = box;
    ASSERT_TRUE(minimum && maximum);
    minimum->setValue(5);
    // The typed 5 is above the maximum of 1.2, so the minimum stops there and the maximum is not
    // pushed up.
    EXPECT_EQ(stored<ParticleEmitterComponent>(sparks)->lifetime.min, 1.2);
    EXPECT_EQ(stored<ParticleEmitterComponent>(sparks)->lifetime.max, 1.2);
    maximum->setValue(0.5);
    // The minimum is now 1.2, so 0.5 is raised to it. The range may shrink to a single value but
    // never turn round.
    EXPECT_EQ(stored<ParticleEmitterComponent>(sparks)->lifetime.max, 1.2);
    // The field has to show the corrected value as well, not the 0.5 that was entered.
    EXPECT_EQ(maximum->value(), 1.2);
}

TEST_F(CardTest, TheWheelChangesOnlyAFocusedField) {
    const std::string body = add("Body", {std::make_shared<Rigidbody2DComponent>()});
    show(body);
    auto* gravity = qobject_cast<QDoubleSpinBox*>(card("Rigidbody2D")->editorFor("gravityScale"));
    // An angle delta of 120 is one notch of an ordinary wheel, enough to change a spin box that
    // accepts it.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivered directly and handled before the call returns. The field was never given focus, so
    // scrolling past it must not alter the component.
    QApplication::sendEvent(gravity, &wheel);
    EXPECT_EQ(stored<Rigidbody2DComponent>(body)->gravityScale, 1);
}

TEST_F(CardTest, MapSizeResizesEveryLayerAndTheTextureListNamesAssets) {
    project->assets.push_back(imageAsset("asset_tiles", pngDataUrl(4, 4, [](int, int) { return Qt::red; })));
    auto tilemap = createTilemap(3, 2);
    // Tiles are stored row by row, so with three columns the rows are 0 1 2 and 3 4 5.
    tilemap->layers[0].tiles = {0, 1, 2, 3, 4, 5};
    const std::string level = add("Level", {tilemap});
    show(level);
    ComponentCard* card = this->card("Tilemap");
    EXPECT_FALSE(card->rowLabels().contains("Active layer id"));
    // Columns and rows share one editor, registered under "columns", with the column count first.
    auto boxes = card->editorFor("columns")->findChildren<QDoubleSpinBox*>();
    ASSERT_EQ(boxes.size(), 2);
    boxes[0]->setValue(2); // columns
    boxes[1]->setValue(3); // rows
    const auto* resized = stored<TilemapComponent>(level);
    EXPECT_EQ(resized->columns, 2);
    EXPECT_EQ(resized->rows, 3);
    // Narrowing to two columns cuts 2 and 5 off the row ends and leaves 0 1 and 3 4. The third row
    // is then filled with -1, the empty tile. Resizing the flat list without regard to rows would
    // shift the tiles.
    EXPECT_EQ(resized->layers[0].tiles, (std::vector<int>{0, 1, 3, 4, -1, -1}));
    auto* tileset = qobject_cast<QComboBox*>(card->editorFor("tilesetAssetId"));
    ASSERT_TRUE(tileset);
    EXPECT_EQ(tileset->currentText(), "Procedural tiles");
    choose(tileset, "asset_tiles.png");
    EXPECT_EQ(stored<TilemapComponent>(level)->tilesetAssetId.value_or(""), std::string("asset_tiles"));
}

TEST_F(CardTest, AnOpacityDragIsOneUndoStep) {
    const std::string ghost = add("Ghost", {createSpriteRenderer(std::nullopt, {32, 32})});
    show(ghost);
    auto* opacity = card("SpriteRenderer")->editorFor("alpha")->findChild<QSlider*>();
    ASSERT_TRUE(opacity);
    // The slider works in percent while the component stores a fraction, so 100 stands for an
    // alpha of 1 and 30 for 0.3.
    EXPECT_EQ(opacity->value(), 100);
    // Press and release bracket the value changes as a real drag does; the editor needs both ends
    // to know which changes belong together.
    opacity->setSliderDown(true);
    emit opacity->sliderPressed();
    for (int value : {80, 55, 30})
        opacity->setValue(value);
    opacity->setSliderDown(false);
    emit opacity->sliderReleased();
    EXPECT_DOUBLE_EQ(stored<SpriteRendererComponent>(ghost)->alpha, 0.3);
    store->undo();
    // One undo goes back to the value before the drag, not to 0.55, the step before the last.
    EXPECT_DOUBLE_EQ(stored<SpriteRendererComponent>(ghost)->alpha, 1);
}

TEST_F(CardTest, CameraBoundsShowTheirCornersWhileOn) {
    const std::string camera = add("Camera", {componentTypeOf<Camera2DComponent>().create()});
    show(camera);
    ComponentCard* card = this->card("Camera2D");
    auto* on = qobject_cast<QCheckBox*>(card->editorFor("bounds"));
    ASSERT_TRUE(on);
    // Counts the shown X fields that read -1000. That value belongs to the minimum corner, so the
    // maximum corner's X is not counted.
    const auto corners = [card] {
        int shown = 0;
        for (QDoubleSpinBox* box : card->findChildren<QDoubleSpinBox*>())
            shown += box->prefix() == "X " && box->isVisibleTo(card) && box->value() == -1000;
        return shown;
    };
    EXPECT_EQ(corners(), 0);
    on->click();
    EXPECT_TRUE(stored<Camera2DComponent>(camera)->bounds.enabled);
    EXPECT_EQ(corners(), 1); // the min corner's X
}

TEST_F(CardTest, ButtonAnimationRowsEditTheAnimationRecord) {
    const std::string play = add("Play", {componentTypeOf<UIButtonComponent>().create()});
    show(play);
    ComponentCard* card = this->card("UIButton");
    auto* feedback = qobject_cast<QCheckBox*>(card->editorFor("animation"));
    ASSERT_TRUE(feedback);
    EXPECT_TRUE(feedback->isChecked());
    QDoubleSpinBox* hover = nullptr;
    for (QDoubleSpinBox* box : card->findChildren<QDoubleSpinBox*>()) {
        // The field is found by its tooltip, which here is the name of the animation field it
        // edits.
        if (box->toolTip() == "hoverScale")
            hover = box;
    }
    ASSERT_TRUE(hover);
    EXPECT_TRUE(hover->isVisibleTo(card));
    hover->setValue(1.2);
    EXPECT_DOUBLE_EQ(stored<UIButtonComponent>(play)->animation.hoverScale, 1.2);
    // The animation settings are one record, so writing the hover scale must carry the other
    // values over unchanged.
    EXPECT_DOUBLE_EQ(stored<UIButtonComponent>(play)->animation.pressedScale, 0.96);
    feedback->click();
    EXPECT_FALSE(stored<UIButtonComponent>(play)->animation.enabled);
    // With the feedback off, its detail rows are hidden, while the record keeps its numbers.
    EXPECT_FALSE(hover->isVisibleTo(card));
    EXPECT_FALSE(card->rowLabels().contains("Navigation"));
}

// ---- Project settings ----------------------------------------------------------------------------------

class ProjectSettingsTest : public testing::PanelTest {
protected:
    void SetUp() override {
        // The temporary scene lives until the end of the statement, so it is valid for the whole
        // call.
        open(*std::make_unique<Scene>(Scene::create("Main")));
        // Only two layers are passed, but the project ends up with three: "Default" comes first
        // without being named.
        store->updateProjectLayers({"Player", "Enemy"});
        editor = std::make_unique<ProjectSettingsEditor>(*store);
        editor->show();
    }

    // A missing matrix, row or entry each mean that the layers collide; only a stored false
    // separates them. The checks run from the outside in, so at() is reached only for keys that
    // exist.
    bool collides(const std::string& a, const std::string& b) const {
        const auto& matrix = store->getState().project->settings.collisionMatrix;
        return !matrix || !matrix->contains(a) || !matrix->at(a).contains(b) || matrix->at(a).at(b);
    }

    // Destroyed before the inherited store, which the editor refers to.
    std::unique_ptr<ProjectSettingsEditor> editor;
};

// The matrix has a box for both orders of a pair. One click has to store both entries, as a reader
// may look up either order.
TEST_F(ProjectSettingsTest, AMatrixBoxWritesBothSymmetricEntriesInOneStep) {
    QCheckBox* playerEnemy = editor->matrixBox("Player", "Enemy");
    QCheckBox* enemyPlayer = editor->matrixBox("Enemy", "Player");
    ASSERT_TRUE(playerEnemy && enemyPlayer);
    EXPECT_TRUE(playerEnemy->isChecked()); // unset entries collide
    // The column names the layer by its initial; the box itself is a plain check box.
    ASSERT_EQ(editor->matrixColumnHeadings().size(), 3u);
    // The headings follow the layer order, Default, Player, Enemy, so index 2 is the enemy column.
    EXPECT_EQ(editor->matrixColumnHeadings()[2]->text(), "E");
    EXPECT_EQ(editor->matrixColumnHeadings()[2]->toolTip(), "Enemy");
    EXPECT_TRUE(playerEnemy->text().isEmpty());
    EXPECT_EQ(playerEnemy->toolTip(), "Player ↔ Enemy");
    playerEnemy->click();
    const auto& matrix = *store->getState().project->settings.collisionMatrix;
    EXPECT_FALSE(matrix.at("Player").at("Enemy"));
    EXPECT_FALSE(matrix.at("Enemy").at("Player"));
    // The mirrored box was not clicked; it has to follow the stored matrix.
    EXPECT_FALSE(enemyPlayer->isChecked());
    EXPECT_TRUE(collides("Player", "Player"));
    // A single undo restores both entries, so no state is left in which only one direction
    // collides.
    store->undo();
    EXPECT_TRUE(collides("Player", "Enemy"));
    EXPECT_TRUE(collides("Enemy", "Player"));
    EXPECT_TRUE(enemyPlayer->isChecked());
}

TEST_F(ProjectSettingsTest, LayersAreAddedTrimmedAndRemoved) {
    editor->layerInput()->setText("  Water ");
    editor->addLayerButton()->click();
    EXPECT_EQ(*store->getState().project->settings.layers,
              (std::vector<std::string>{"Default", "Player", "Enemy", "Water"}));
    // The input is cleared after a layer was added, ready for the next name.
    EXPECT_TRUE(editor->layerInput()->text().isEmpty());
    EXPECT_TRUE(editor->matrixBox("Water", "Player"));
    editor->layerInput()->setText("   ");
    editor->addLayerButton()->click();
    // A name of spaces only is empty once trimmed, so nothing is added.
    EXPECT_EQ(store->getState().project->settings.layers->size(), 4u);
    QToolButton* remove = nullptr;
    for (QToolButton* button : editor->findChildren<QToolButton*>()) {
        if (button->toolTip() == "Remove Enemy layer" && !button->isHidden())
            remove = button;
        // Checked for every button, hidden or not: the default layer must offer no way to remove
        // it.
        EXPECT_NE(button->toolTip(), "Remove Default layer");
    }
    ASSERT_TRUE(remove);
    remove->click();
    EXPECT_EQ(*store->getState().project->settings.layers, (std::vector<std::string>{"Default", "Player", "Water"}));
    // A removed layer loses its matrix boxes too, and the lookup then returns null.
    EXPECT_FALSE(editor->matrixBox("Enemy", "Player"));
}

TEST_F(ProjectSettingsTest, ASliderDragIsOneUndoStep) {
    auto sliders = editor->findChildren<QSlider*>();
    QSlider* music = nullptr;
    for (QSlider* slider : sliders) {
        // Sliders for the different volumes look alike, so the accessible name tells them apart.
        if (slider->accessibleName() == "Music")
            music = slider;
    }
    ASSERT_TRUE(music);
    EXPECT_EQ(music->value(), 100);
    music->setSliderDown(true);
    emit music->sliderPressed();
    for (int value : {90, 70, 40})
        music->setValue(value);
    music->setSliderDown(false);
    emit music->sliderReleased();
    // The mixer stores a fraction, so the last slider position of 40 becomes 0.4.
    EXPECT_DOUBLE_EQ(store->getState().project->settings.audioMixer->busVolumes.music, 0.4);
    store->undo();
    const auto& mixer = store->getState().project->settings.audioMixer;
    // Undo may remove the mixer record altogether or leave it at full volume; both mean the same,
    // so either is accepted.
    EXPECT_TRUE(!mixer || mixer->busVolumes.music == 1);
    EXPECT_EQ(music->value(), 100);
}

TEST_F(ProjectSettingsTest, AmbientIntensityMovesInSteps) {
    QSlider* intensity = nullptr;
    for (QSlider* slider : editor->findChildren<QSlider*>()) {
        if (slider->accessibleName() == "Intensity")
            intensity = slider;
    }
    ASSERT_TRUE(intensity);
    intensity->setValue(33);
    // The slider's 33 would be 0.33, but the stored value moves to the nearest step, 0.35.
    EXPECT_DOUBLE_EQ(store->getState().activeScene()->settings->ambientIntensity, 0.35);
}

TEST_F(ProjectSettingsTest, TheInspectorShowsTheSettingsOnlyWithNothingSelected) {
    Scene scene(Scene::create("Main"));
    const std::string a = scene.createEntity("A")->id;
    const std::string b = scene.createEntity("B")->id;
    open(scene);
    InspectorPanel panel(*store);
    // This test does open the window, because isVisible() is true only when every parent is shown
    // as well.
    panel.show();
    auto* settings = panel.findChild<QWidget*>("projectSettings");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    store->selectEntities({a, b});
    // Several selected objects give a notice in place of cards, and the project settings have to
    // give way to it.
    EXPECT_EQ(panel.notice(), "2 objects selected");
    EXPECT_FALSE(settings->isVisible());
    // Clearing the selection brings the same settings widget back, so it was hidden and not
    // destroyed.
    store->selectEntity(std::nullopt);
    EXPECT_TRUE(settings->isVisible());
}

} // namespace
} // namespace zantu::editor
