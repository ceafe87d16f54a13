#include "physics/tilemapCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantu {
namespace {

/// A map whose layer cells are given as text rows: '#' solid, '.' empty.
TilemapComponent mapOf(const std::vector<std::string>& rows, bool collision = true) {
    TilemapComponent map;
    map.columns = static_cast<int>(rows.front().size());
    map.rows = static_cast<int>(rows.size());
    TilemapLayer layer;
    layer.id = "ground";
    layer.collision = collision;
    for (const std::string& row : rows) {
        for (char c : row) {
            layer.tiles.push_back(c == '#' ? 3 : -1);
        }
    }
    map.layers.push_back(layer);
    return map;
}

TilemapCollider2DComponent collider(bool merge = true, std::vector<std::string> layerIds = {}) {
    TilemapCollider2DComponent c;
    c.mergeAdjacent = merge;
    c.collisionLayerIds = std::move(layerIds);
    return c;
}

struct MergeCase {
    const char* name;
    std::vector<std::string> rows;
    bool merge;
    std::vector<TileCollisionRectangle> expected;
};

class MergeRectangles : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeRectangles, CoverSolidCellsOnce) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(mergeTilemapCollisionRectangles(mapOf(c.rows), collider(c.merge)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tilemaps, MergeRectangles,
    testing::Values(MergeCase{"BlockMerged", {"###.", "###."}, true, {{0, 0, 3, 2}}},
                    MergeCase{"BlockUnmerged",
                              {"###", "###"},
                              false,
                              {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}}},
                    MergeCase{"LShape", {"##", "#."}, true, {{0, 0, 2, 1}, {0, 1, 1, 1}}},
                    // Growing down stops at a row that is only partly solid; the rest is taken widest-first.
                    MergeCase{"Staircase", {"#..", "##.", "###"}, true, {{0, 0, 1, 3}, {1, 1, 1, 2}, {2, 2, 1, 1}}},
                    MergeCase{"RowsOfDifferentWidth", {"###", "##."}, true, {{0, 0, 3, 1}, {0, 1, 2, 1}}},
                    MergeCase{"Empty", {"...", "..."}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TilemapCollisionLayers, ChoiceFollowsListOrCollisionFlag) {
    TilemapComponent map = mapOf({"#"}, /*collision=*/false);
    // Neither listed nor flagged: nothing collides.
    EXPECT_TRUE(mergeTilemapCollisionRectangles(map, collider()).empty());
    // Listed explicitly: collides although not flagged.
    EXPECT_EQ(mergeTilemapCollisionRectangles(map, collider(true, {"ground"})).size(), 1u);
    // A disabled layer never contributes, even when listed.
    map.layers[0].enabled = false;
    EXPECT_TRUE(mergeTilemapCollisionRectangles(map, collider(true, {"ground"})).empty());
}

TEST(TilemapCollisionLayers, ShortTileListsAndOtherLayersCombine) {
    TilemapComponent map = mapOf({"#..", "..."});
    map.layers[0].tiles.resize(2); // a stored list shorter than the map
    TilemapLayer second;
    second.id = "walls";
    second.collision = true;
    second.tiles = {-1, -1, -1, -1, -1, 0};
    map.layers.push_back(second);
    EXPECT_EQ(mergeTilemapCollisionRectangles(map, collider()),
              (std::vector<TileCollisionRectangle>{{0, 0, 1, 1}, {2, 1, 1, 1}}));
    // Listing one layer leaves the other out.
    EXPECT_EQ(mergeTilemapCollisionRectangles(map, collider(true, {"walls"})),
              (std::vector<TileCollisionRectangle>{{2, 1, 1, 1}}));
}

} // namespace
} // namespace zantu
