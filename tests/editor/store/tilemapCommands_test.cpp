/*
 * Checks painting, erasing, filling and layer commands on a tilemap through the store. Each test
 * gives world points, which the store turns into cells using the entity's transform, and then
 * reads the tile list of the first layer. Tiles are stored row by row, so a cell is at row × 4 +
 * column, and -1 marks an empty one. Undo is used both as a subject and to reset the map between
 * cases.
 */
#include "engine/components/factories.h"
#include "engine/tilemap/tilemapLayers.h"
#include "storeTestSupport.h"

namespace zantu::editor::testing {
namespace {

// A 4 × 3 map of 16-pixel tiles on an entity at (100, 50).
class StoreTilemapCommandsTest : public StoreTest {
protected:
    // The base set-up must run first, as it makes the store. The map then covers x from 96 to 160
    // and y from 64 to 112, which the edge points in the tests rely on.
    void SetUp() override {
        StoreTest::SetUp();
        map = store->createEmptyEntity();
        store->updateComponent(map, createTilemap(4, 3, {16, 16}));
        store->moveEntity(map, {96, 64});
    }

    const TilemapComponent& tilemap() const { return *entity(map).component<TilemapComponent>(); }
    // Read again after each command rather than kept, because an edit can replace the component
    // that owns the list.
    const std::vector<int>& tiles() const { return tilemap().layers[0].tiles; }
    /// The world point in the middle of a cell.
    Vector2 cell(int column, int row) const { return {96 + column * 16 + 8.0, 64 + row * 16 + 8.0}; }

    std::string map;
};

TEST_F(StoreTilemapCommandsTest, PaintingWritesTheSelectedTileAndErasingWritesMinusOne) {
    store->setSelectedTile(5);
    store->paintTileAt(map, cell(2, 1));
    EXPECT_EQ(tiles()[1 * 4 + 2], 5);
    store->setTilemapTool(TilemapTool::Erase);
    store->paintTileAt(map, cell(2, 1));
    EXPECT_EQ(tiles()[1 * 4 + 2], -1);
}

TEST_F(StoreTilemapCommandsTest, PointsOutsideTheMapOrWithoutATilemapChangeNothing) {
    store->setSelectedTile(3);
    const ProjectPtr before = state().project;
    // One point past each side. The right edge (160) and the bottom edge (112) already count as
    // outside, while left and top belong to the map.
    for (const Vector2 point : {Vector2{95, 70}, Vector2{96 + 64, 70}, Vector2{100, 64 + 48}, Vector2{100, 63.9}}) {
        store->paintTileAt(map, point);
    }
    store->paintTileAt(child, cell(0, 0));
    store->paintTileAt("entity_missing", cell(0, 0));
    EXPECT_EQ(state().project, before);
}

TEST_F(StoreTilemapCommandsTest, PaintingFollowsTheEntitysRotationAndScale) {
    // Edits a clone and hands it to the store, so the transform held in the state is not changed
    // behind its back.
    auto transform = std::static_pointer_cast<TransformComponent>(entity(map).transform()->clone());
    transform->rotation = 90;
    transform->scale = {2, 0}; // a zero scale counts as 1
    store->updateComponent(map, transform);
    store->setSelectedTile(7);
    // Rotated 90° clockwise, local +x points down the screen: local (40, 8) is world (96 - 8, 64 + 40 * 2)...
    // ...with the x scale of 2 applied to local x first.
    store->paintTileAt(map, {96 - 8, 64 + 40 * 2});
    // Worked back: the offset (-8, 80) turned by -90° is (80, 8), and x divided by 2 gives (40,
    // 8), which is column 2, row 0.
    EXPECT_EQ(tiles()[0 * 4 + 2], 7);
}

TEST_F(StoreTilemapCommandsTest, AutotiledLayersReevaluateTheNeighboursOfAPaintedCell) {
    store->updateTilemapLayer(
        map, tilemap().layers[0].id,
        Json{{"autotile", {{"enabled", true}, {"baseTile", 0}, {"ruleTiles", createAutotileRules(0).ruleTiles}}}});
    // With base tile 0 the tile number equals the neighbour mask, where 2 stands for east and 8
    // for west.
    store->setSelectedTile(0);
    store->paintTileAt(map, cell(1, 1));
    EXPECT_EQ(tiles()[1 * 4 + 1], 0); // alone: mask 0
    store->paintTileAt(map, cell(2, 1));
    EXPECT_EQ(tiles()[1 * 4 + 1], 2); // east neighbour
    EXPECT_EQ(tiles()[1 * 4 + 2], 8); // west neighbour
}

TEST_F(StoreTilemapCommandsTest, FillingClipsTheRectangleToTheMap) {
    store->setSelectedTile(4);
    // Spans columns -3 to 1 and rows 2 to 7, of which only columns 0 and 1 of row 2 lie on the
    // map.
    store->fillTileRect(map, cell(-3, 2), cell(1, 7));
    const std::vector<int> expected{-1, -1, -1, -1, //
                                    -1, -1, -1, -1, //
                                    4,  4,  -1, -1};
    EXPECT_EQ(tiles(), expected);
}

TEST_F(StoreTilemapCommandsTest, APaintStrokeInATransactionIsOneUndoStep) {
    {
        // Closes at the end of the block, before the undo. Without the grouping, one undo would
        // clear only the last cell and leave 9 empty ones instead of 12.
        const HistoryTransaction stroke = store->transaction();
        store->setSelectedTile(1);
        for (int column = 0; column < 4; ++column) {
            store->paintTileAt(map, cell(column, 0));
        }
    }
    store->undo();
    EXPECT_EQ(std::count(tiles().begin(), tiles().end(), -1), 12);
}

TEST_F(StoreTilemapCommandsTest, LayersAreAddedUpdatedAndActivated) {
    // A copy, because the commands below replace the layers it came from.
    const std::string first = tilemap().layers[0].id;
    store->addTilemapLayer(map);
    ASSERT_EQ(tilemap().layers.size(), 2u);
    EXPECT_EQ(tilemap().layers[1].name, "Layer 2");
    EXPECT_EQ(tilemap().activeLayerId, tilemap().layers[1].id);
    // The name and opacity are taken over, but a given id is ignored, so the layer can still be
    // found under its old one.
    store->updateTilemapLayer(map, first, Json{{"name", "Ground"}, {"opacity", 0.5}, {"id", "renamed"}});
    EXPECT_EQ(tilemap().layers[0].name, "Ground");
    EXPECT_EQ(tilemap().layers[0].opacity, 0.5);
    EXPECT_EQ(tilemap().layers[0].id, first);
    store->setActiveTilemapLayer(map, first);
    EXPECT_EQ(tilemap().activeLayerId, first);
}

TEST_F(StoreTilemapCommandsTest, AStrokeBetweenTwoPointerPositionsFillsTheCellsBetweenThem) {
    // The map is 4 × 3 cells; a pointer that jumps paints the whole line, never just its two ends.
    struct Case {
        const char* name;
        Vector2 from;
        Vector2 to;
        std::vector<int> painted; // row × 4 + column
    };
    // These ends lie at x -4 and 396, both outside the map, with y 72 in row 0.
    const Vector2 left{96 - 100, 64 + 8};
    const Vector2 right{96 + 300, 64 + 8};
    // The steep case goes down three rows and one column, so it paints one cell per row: (3, 0),
    // (2, 1) and (2, 2), which are 3, 6 and 10.
    const std::vector<Case> cases = {
        {"one row", cell(0, 1), cell(3, 1), {4, 5, 6, 7}},
        {"diagonal, no gaps at the corners", cell(0, 0), cell(2, 2), {0, 5, 10}},
        {"steep", cell(3, 0), cell(2, 2), {3, 6, 10}},
        {"same cell", cell(1, 1), cell(1, 1), {5}},
        {"from outside: only the part inside the map", left, cell(1, 0), {0, 1}},
        {"across the whole map from far away", left, right, {0, 1, 2, 3}},
        {"outside all the way", Vector2{0, 0}, Vector2{0, 500}, {}},
    };
    store->setSelectedTile(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->paintTileLine(map, c.from, c.to);
        std::vector<int> painted;
        for (std::size_t i = 0; i < tiles().size(); ++i) {
            if (tiles()[i] == 2) {
                painted.push_back(static_cast<int>(i));
            }
        }
        std::vector<int> expected = c.painted;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(painted, expected);
        // Clears the map for the next case, which needs the whole line to be one undo step. The
        // case that paints nothing stands last, so no other depends on what its undo takes back.
        store->undo();
    }
}

TEST_F(StoreTilemapCommandsTest, AFarAwayStrokeEndCostsNoMoreThanTheMap) {
    store->setSelectedTile(4);
    // The end is about 6 × 10^13 cells away, so a walk over each cell would not finish; the line
    // has to be cut to the map first.
    store->paintTileLine(map, cell(0, 0), {1e15, 64 + 8});
    EXPECT_EQ(std::count(tiles().begin(), tiles().end(), 4), 4);
    store->setTilemapTool(TilemapTool::Erase);
    store->paintTileLine(map, {-1e6, 64 + 8}, cell(3, 0));
    EXPECT_EQ(std::count(tiles().begin(), tiles().end(), -1), 12);
}

} // namespace
} // namespace zantu::editor::testing
