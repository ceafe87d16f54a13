// The scene view in a real window on a virtual display: picking, dragging as one undo step, zoom.
#include "editor/sceneview/SceneView.h"
#include "editor/sceneview/TileCursor.h"

#include "editor/sceneview/TouchLayoutEditor.h"

#include "../panelTestSupport.h"
#include "tinyPng.h"
#include "engine/core/Scene.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"
#include "shared/types/project.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

class SceneViewTest : public testing::PanelTest {
protected:
    // Puts a 64 by 64 player at world (0, 80), right under the centre of the 640 by 480 view.
    // Snapping is off so that drags give unrounded distances, and the Move tool is chosen
    // explicitly so that no test depends on the defaults.
    void SetUp() override {
        Scene scene(Scene::create("Main"));
        player = scene.createEntity("Player")->id;
        scene.updateComponent(player, createTransform({0, 80}));
        scene.updateComponent(player, createSpriteRenderer(std::nullopt, {64, 64}));
        open(scene);
        store->setSnapEnabled(false);
        store->setTransformTool(TransformTool::Move);

        view = std::make_unique<SceneView>(*store);
        view->resize(640, 480);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void TearDown() override { view.reset(); }

    // Looks the entity up in the store on each call and returns a copy, so the result is right
    // after an undo too. The player must still exist with its transform.
    Vector2 playerPosition() const {
        return store->getState().activeScene()->findEntity(player)->component<TransformComponent>()->position;
    }

    std::unique_ptr<SceneView> view;
    std::string player;
    /// The default camera shows world (0, 80) at the centre.
    const QPoint centre{320, 240};
};

TEST_F(SceneViewTest, ClickSelectsAndEmptySpaceClears) {
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(store->getState().selectedIds);
    EXPECT_EQ(*store->getState().selectedIds, std::vector<std::string>{player});
    // At 85 % this spot is about world (-353, -179), far outside the player, which spans 32 units
    // to either side of its centre.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {20, 20});
    EXPECT_TRUE(store->getState().selectedIds->empty());
    EXPECT_TRUE(view->graphicsError().isEmpty()) << view->graphicsError().toStdString();
}

// A HUD button drawn over the player is what a click at that spot selects, and dragging it moves its anchor.
TEST_F(SceneViewTest, ClickingAHudButtonSelectsItAndDragsItsAnchor) {
    // The test edits a scene made from the store's current one and opens it again, so the HUD is
    // added without going through the store's editing calls.
    Scene scene(store->getState().activeScene());
    const std::string canvas = scene.createEntity("HUD")->id;
    scene.updateComponent(canvas, createUICanvas());
    const std::string button = scene.createEntity("Pause", canvas)->id;
    // The "center" anchor puts the 120 by 48 button in the middle of the view, over the player, so
    // the click has two candidates.
    scene.updateComponent(button, createAnchor("center", {120, 48}));
    scene.updateComponent(button, createUIButton());
    open(scene);
    // Runs the event loop for a moment, so that pending updates and paints for the reopened scene
    // are handled before the click.
    QTest::qWait(50);

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(store->getState().selectedIds);
    EXPECT_EQ(*store->getState().selectedIds, std::vector<std::string>{button}) << "the button, not the player";

    QTest::mousePress(view.get(), Qt::LeftButton, {}, centre);
    QTest::mouseMove(view.get(), centre + QPoint(15, 5));
    QTest::mouseMove(view.get(), centre + QPoint(30, 10));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, centre + QPoint(30, 10));
    const auto* anchor = store->getState().activeScene()->findEntity(button)->component<AnchorComponent>();
    // HUD offsets follow the pointer one to one here. Divided by the camera's zoom as world
    // positions are, 30 px would have come out as about 35.3.
    EXPECT_EQ(anchor->offset, (Vector2{30, 10}));
    EXPECT_EQ(playerPosition(), (Vector2{0, 80})) << "the player behind stays";
}

TEST_F(SceneViewTest, DraggingAnEntityIsOneUndoStep) {
    QTest::mousePress(view.get(), Qt::LeftButton, {}, centre);
    // Ten separate moves change the position on the way, yet the single undo below has to skip all
    // of them and land on the position before the press.
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(view.get(), centre + QPoint(step * 17, 0));
    }
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, centre + QPoint(170, 0));
    EXPECT_NEAR(playerPosition().x, 200, 0.11); // 170 screen px at 85 %
    EXPECT_NEAR(playerPosition().y, 80, 1e-9);
    store->undo();
    EXPECT_EQ(playerPosition(), (Vector2{0, 80}));
}

TEST_F(SceneViewTest, MoveArrowDragsAlongOneAxis) {
    // The arrows belong to the selected entity, so it is selected first. The sprite reaches just
    // 27.2 px from the centre at 85 %, so a press 50 px out hits the arrow and not the body.
    store->selectEntity(player);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, centre + QPoint(50, 0)); // on the red x arrow
    // 34 px at 85 % is 40 world units. The 40 px downwards would be about 47 units if the arrow
    // did not hold the drag to x.
    QTest::mouseMove(view.get(), centre + QPoint(50 + 34, 40));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, centre + QPoint(50 + 34, 40));
    EXPECT_NEAR(playerPosition().x, 40, 0.11);
    EXPECT_NEAR(playerPosition().y, 80, 1e-9); // the y movement is ignored
}

TEST_F(SceneViewTest, WheelZoomsAboutThePointerWithinItsLimits) {
    // Forty notches are more than enough to reach the limit, and since the zoom is clamped there,
    // the exact comparison below holds.
    for (int i = 0; i < 40; ++i) {
        QWheelEvent wheel(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), {}, {0, 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &wheel);
    }
    EXPECT_EQ(view->camera().zoom, EditorCamera::kMaxZoom);
    EXPECT_EQ(view->zoomText(), "400%");
    view->frameAll();
    EXPECT_EQ(view->camera().zoom, EditorCamera::kDefaultZoom);
    EXPECT_EQ(view->zoomText(), "85%");
}

TEST_F(SceneViewTest, HeadsUpTextsFollowTheSceneTheSnapAndTheZoomButtons) {
    // This text does not adapt its plural: one entity still reads "1 objects".
    EXPECT_EQ(view->worldText(), "World   1 objects");
    store->createEmptyEntity();
    EXPECT_EQ(view->worldText(), "World   2 objects");
    // Just the ending is compared, because what comes before it in the readout is not the subject
    // of this test.
    EXPECT_TRUE(view->readout().endsWith("Free move"));
    store->setSnapEnabled(true);
    EXPECT_TRUE(view->readout().endsWith("Snap 32px")) << view->readout().toStdString();
    const QList<QToolButton*> buttons = view->findChildren<QToolButton*>();
    // The buttons are picked by their place in the child list, so another QToolButton inside the
    // view would shift the index. The tooltip check shows that the right one is clicked.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[1]->toolTip(), "Zoom in");
    buttons[1]->click(); // "Zoom in", about the centre: the centre's world point stays
    // This fits a step of 1.1: 0.85 times 1.1 is 0.935, shown rounded as 94%.
    EXPECT_EQ(view->zoomText(), "94%");
    EXPECT_EQ(view->camera().position, EditorCamera::kDefaultPosition);
}

TEST_F(SceneViewTest, AssetDragShowsTheHintAndDropsSpritesAtThePointer) {
    // The store's project is shared, so a copy gets the new asset and then replaces it as a whole.
    auto project = std::make_shared<ProjectData>(*store->getState().project);
    auto image = std::make_shared<AssetData>();
    image->id = "hero";
    image->name = "hero.png";
    image->type = "image";
    project->assets.push_back(image);
    store->replaceProject(project);
    QMimeData data;
    // The payload is a JSON array of asset ids, which must match ids in the project.
    data.setData("application/x-zantu-assets", R"(["hero"])");
    const QPointF at = centre + QPoint(85, 0); // world (100, 80) at 85 %
    // The drag is played by sending the events directly, enter first and then drop. They keep a
    // pointer to data, so it has to outlive them.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view->dropActive());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &drop);
    EXPECT_FALSE(view->dropActive());
    const auto& entities = store->getState().activeScene()->entities;
    ASSERT_EQ(entities.size(), 2u);
    // With value_or a sprite without an asset fails the comparison instead of reading an empty
    // optional.
    EXPECT_EQ(entities.back()->component<SpriteRendererComponent>()->assetId.value_or(""), "hero");
    EXPECT_NEAR(entities.back()->component<TransformComponent>()->position.x, 100, 0.11);

    // Plain text is neither an asset list nor a file, so the view turns the drag down as it
    // enters.
    QMimeData other;
    other.setText("hello");
    QDragEnterEvent refused(at.toPoint(), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

/// Painted cells of a tilemap's first layer, row by row ("#" painted, "." empty).
std::string paintedCells(const TilemapComponent& tilemap) {
    // Tiles are stored row by row and a negative value means an empty cell. A bar follows each
    // full row, so an empty map of 4 by 2 reads "....|....|". The tilemap needs at least one layer
    // and a column count above zero.
    std::string cells;
    for (std::size_t i = 0; i < tilemap.layers.front().tiles.size(); ++i) {
        cells += tilemap.layers.front().tiles[i] >= 0 ? '#' : '.';
        if ((i + 1) % static_cast<std::size_t>(tilemap.columns) == 0)
            cells += '|';
    }
    return cells;
}

TEST_F(SceneViewTest, TileStrokesAndRectanglesAreOneUndoStepEach) {
    const std::string ground = store->createEmptyEntity();
    store->updateComponent(ground, createTransform({200, 200}));
    store->updateComponent(ground, createTilemap(4, 2));
    // Painting needs all of this in place: the tilemap's entity selected, tilemap editing switched
    // on and a tile picked.
    store->selectEntity(ground);
    store->setTilemapEditing(true);
    store->setSelectedTile(1);
    // Reads the tilemap afresh on each call, so the same helper serves before and after an undo.
    const auto cells = [&] { return paintedCells(*entity(ground).component<TilemapComponent>()); };
    // World (216, 216), the middle of cell (0, 0), sits at canvas (503.6, 355.6); a cell is 27.2 px wide.
    const auto cellPoint = [](int column, int row) { return QPoint(504 + column * 27, 356 + row * 27); };
    ASSERT_EQ(cells(), "....|....|");

    QTest::mousePress(view.get(), Qt::LeftButton, {}, cellPoint(0, 0));
    QTest::mouseMove(view.get(), cellPoint(1, 0));
    QTest::mouseMove(view.get(), cellPoint(2, 0));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, cellPoint(2, 0));
    EXPECT_EQ(cells(), "###.|....|");

    // A rectangle works differently from a stroke: while the button is held there is just an
    // outline, and the cells are filled on release.
    store->setTilemapTool(TilemapTool::Rectangle);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, cellPoint(1, 1));
    QTest::mouseMove(view.get(), cellPoint(3, 1));
    // The outline covers cells (1, 1) to (3, 1): world x 232..328, y 232..264.
    const QPolygonF outline = view->fillPreview();
    ASSERT_EQ(outline.size(), 4);
    // The corners run from the top left, so index 0 gives the left edge, 320 + 232 × 0.85 = 517.2,
    // and index 2 the bottom edge, 240 + 184 × 0.85 = 396.4.
    EXPECT_NEAR(outline[0].x(), 320 + 232 * 0.85, 0.01);
    EXPECT_NEAR(outline[2].y(), 240 + (264 - 80) * 0.85, 0.01);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, cellPoint(3, 1));
    EXPECT_TRUE(view->fillPreview().isEmpty());
    EXPECT_EQ(cells(), "###.|.###|");
    EXPECT_EQ(*store->getState().selectedIds, std::vector<std::string>{ground}) << "painting never picks";

    // The rectangle goes first and the stroke second, each as a whole even though it changed three
    // cells.
    store->undo();
    EXPECT_EQ(cells(), "###.|....|");
    store->undo();
    EXPECT_EQ(cells(), "....|....|");
}

TEST_F(SceneViewTest, AFastStrokeLeavesNoHolesAndThePickedTileFollowsThePointer) {
    const std::string ground = store->createEmptyEntity();
    store->updateComponent(ground, createTransform({200, 200}));
    store->updateComponent(ground, createTilemap(4, 2));
    store->selectEntity(ground);
    store->setTilemapEditing(true);
    store->setSelectedTile(3);
    const auto cells = [&] { return paintedCells(*entity(ground).component<TilemapComponent>()); };
    // A cell is 27.2 px wide, so steps of 27 drift by 0.2 px per cell. Even five columns out that
    // is 1 px, far less than the half cell of 13.6 px around the middle.
    const auto cellPoint = [](int column, int row) { return QPoint(504 + column * 27, 356 + row * 27); };

    // The pointer over a cell shows the picked tile there, and nothing once it leaves the map.
    QTest::mouseMove(view.get(), cellPoint(2, 1));
    TileCursor* cursor = view->tileCursor();
    ASSERT_TRUE(cursor->isVisible());
    EXPECT_EQ(cursor->tile(), 3);
    ASSERT_EQ(cursor->cell().size(), 4);
    // Column 2 starts at world x 200 + 2 × 32 = 264, which is 544.4 on the canvas.
    EXPECT_NEAR(cursor->cell()[0].x(), 320 + 264 * 0.85, 0.01);
    // The cursor has to follow the tool at once, without another pointer move. Erasing shows -1, a
    // negative value like that of an empty cell.
    store->setTilemapTool(TilemapTool::Erase);
    EXPECT_EQ(cursor->tile(), -1);
    store->setTilemapTool(TilemapTool::Paint);
    // The map has columns 0 to 3, so column 5 lies beyond its right edge.
    QTest::mouseMove(view.get(), cellPoint(5, 1));
    EXPECT_FALSE(cursor->isVisible());

    // One move from the first column to the last paints the two cells between.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, cellPoint(0, 0));
    QTest::mouseMove(view.get(), cellPoint(3, 1));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, cellPoint(3, 1));
    const std::string painted = cells();
    // A line from (0, 0) to (3, 1) may step down after the first, second or third column, and the
    // test accepts each. What matters is one painted cell per column, four in total, with no gap.
    EXPECT_TRUE(painted == "##..|..##|" || painted == "###.|...#|" || painted == "#...|.###|") << painted;
    EXPECT_EQ(std::count(painted.begin(), painted.end(), '#'), 4);

    // Without the Tilemap tab there is no cursor.
    store->setTilemapEditing(false);
    EXPECT_FALSE(cursor->isVisible());
}

TEST_F(SceneViewTest, TouchLayoutEditingDragsAButtonInOneUndoStep) {
    TouchLayoutEditor* overlay = view->touchLayoutEditor();
    EXPECT_FALSE(overlay->isVisible());
    store->setEditingTouchControlsLayout(true);
    ASSERT_TRUE(overlay->isVisible());
    ASSERT_EQ(overlay->size(), view->size());

    const TouchControlsSettings before = overlay->controls();
    const auto handles = touchHandles(before, {640, 480});
    ASSERT_GE(handles.size(), 2u);
    // Handle 1 belongs to the first entry of buttons, as the id check below confirms, so the two
    // lists are offset by one here.
    const TouchHandle& button = handles[1];
    // Six pixels inside the top left corner keeps the press on the button even after the cast cuts
    // off the fraction.
    const QPoint grab(static_cast<int>(button.left + 6), static_cast<int>(button.top + 6));
    QTest::mousePress(overlay, Qt::LeftButton, {}, grab);
    // Half of the way first, because the drag text exists just while the button is held and has to
    // be read before the release.
    QTest::mouseMove(overlay, grab + QPoint(-32, -24));
    EXPECT_FALSE(overlay->dragText().isEmpty());
    QTest::mouseMove(overlay, grab + QPoint(-64, -48)); // 10 % of the width left, 10 % of the height up
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, grab + QPoint(-64, -48));
    const TouchButtonSettings& was = (*before.buttons)[0];
    const TouchButtonSettings& now = (*overlay->controls().buttons)[0];
    EXPECT_EQ(now.id, button.id);
    // Moving left and up makes both numbers larger, so they are measured from the right and bottom
    // edges. 64 of 640 px is 10 %, and the result is capped at 100.
    EXPECT_NEAR(now.x, std::min(100.0, was.x + 10), 1e-9);
    EXPECT_NEAR(now.y, std::min(100.0, was.y + 10), 1e-9);
    EXPECT_TRUE(overlay->dragText().isEmpty());
    EXPECT_TRUE(store->getState().selectedIds->empty()) << "the scene below is not touched";

    store->undo();
    EXPECT_EQ(overlay->controls(), before);

    // The overlay needs both the layout flag and a stopped game. Play hides it without clearing
    // the flag, so Stop brings it back by itself.
    store->startPlay();
    EXPECT_FALSE(overlay->isVisible()) << "hidden while the game plays";
    store->stopPlay();
    EXPECT_TRUE(overlay->isVisible());
    store->setEditingTouchControlsLayout(false);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(SceneViewTest, DroppedSystemFilesAreImportedAndUnreadableOnesReported) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString image = folder.filePath(QStringLiteral("coin.png"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string png = testing::tinyPng();
    file.write(png.data(), static_cast<qint64>(png.size()));
    // Closing flushes the bytes to disk; the import reads the file by its path and could otherwise
    // find it incomplete.
    file.close();
    QMimeData data;
    // The second path is never created, so one drop carries a readable and an unreadable file, and
    // the failure of one must not stop the other.
    data.setUrls({QUrl::fromLocalFile(image), QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.png")))});
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &drop);
    const EditorState& state = store->getState();
    // The player and one new sprite: the unreadable file leaves no entity behind.
    ASSERT_EQ(state.activeScene()->entities.size(), 2u);
    EXPECT_EQ(state.project->assets.back()->name, "coin.png");
    EXPECT_EQ(state.activeScene()->entities.back()->component<SpriteRendererComponent>()->assetId.value_or(""),
              state.project->assets.back()->id);
    const auto& console = *state.consoleEntries;
    EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const auto& entry) {
        // A result of 0 from rfind with start 0 means that the message begins with this text, so
        // any reason given after it is left open. The whole list is searched because the import
        // may log other lines too.
        return entry->message.rfind("Could not read gone.png", 0) == 0;
    }));
}

} // namespace
} // namespace zantu::editor
