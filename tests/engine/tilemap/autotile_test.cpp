#include "engine/tilemap/autotile.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// A 3 x 3 map:   . X .
//                X X X
//                . X X
const std::vector<int> kPlus = {-1, 5, -1, 5, 5, 5, -1, 5, 5};

TEST(Autotile, MaskCountsTheFourNeighboursInsideTheMap) {
    const struct {
        int column, row, mask;
    } cases[] = {
        {1, 1, 15}, // surrounded
        {1, 0, 4},  // only south; north is outside the map
        {0, 1, 2},  // only east; west is outside
        {2, 1, 12}, // east edge: no east bit; south and west
        {2, 2, 9},  // north and west
        {0, 0, 6},  // an empty cell still has a mask: east and south
    };
    for (const auto& c : cases) {
        EXPECT_EQ(autotileMask(kPlus, 3, 3, c.column, c.row), c.mask) << c.column << "," << c.row;
    }
    EXPECT_EQ(autotileMask({0, 0}, 3, 3, 0, 0), 2) << "a short list reads as empty cells";
}

TEST(Autotile, ApplyingRulesReChoosesOccupiedCellsOnly) {
    TilemapAutotile rules = createAutotileRules(16, true);
    const std::vector<int> applied = applyAutotile(kPlus, 3, 3, rules);
    EXPECT_EQ(applied, (std::vector<int>{-1, 16 + 4, -1, 16 + 2, 16 + 15, 16 + 12, -1, 16 + 3, 16 + 9}));
    EXPECT_EQ(applyAutotile(applied, 3, 3, rules), applied) << "re-choosing keeps occupancy, so it is stable";

    const std::vector<int> row = {0, 0, 0};
    EXPECT_EQ(applyAutotile(row, 3, 1, createAutotileRules(0, true))[1], 10) << "east and west neighbours";
    EXPECT_EQ(applyAutotile({7}, 1, 1, createAutotileRules(0, true)), std::vector<int>{0}) << "isolated";

    rules.ruleTiles.resize(4);
    EXPECT_EQ(applyAutotile(kPlus, 3, 3, rules)[4], 16) << "a missing rule falls back to the base tile";

    rules.enabled = false;
    EXPECT_EQ(applyAutotile(kPlus, 3, 3, rules), kPlus);
}

} // namespace
} // namespace zantu
