/*
 * Tests grid path search against hand-written paths and a slower reference search, and tests how
 * tilemap layers decide which cells are blocked. Maps are drawn as text; a helper turns one into
 * search options with a callback that reads the drawing, and the path found becomes text, where an
 * empty string means no path. The random comparison requires both searches to settle ties alike,
 * not merely to find paths of equal cost.
 */
#include "engine/navigation/gridPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zantu {
namespace {

/// A grid drawn as text rows: '#' is blocked.
struct Map {
    std::vector<std::string> rows;
    // There is no bounds check here, so callers must make sure the cell is inside first: a
    // negative coordinate would turn into a huge index.
    bool blocked(GridCell c) const { return rows[static_cast<std::size_t>(c.y)][static_cast<std::size_t>(c.x)] == '#'; }
};

std::vector<GridCell> search(const Map& map, GridCell start, GridCell goal, bool diagonal,
                             std::optional<double> budget = std::nullopt) {
    GridPathfindingOptions options;
    // The width comes from the first row, so all rows of a drawing must be equally long. An empty
    // drawing throws at at(0).
    options.columns = static_cast<double>(map.rows.at(0).size());
    options.rows = static_cast<double>(map.rows.size());
    options.start = start;
    options.goal = goal;
    // The callback holds a reference to the map, which is fine because options does not outlive
    // this call.
    options.isBlocked = [&map](GridCell c) { return map.blocked(c); };
    options.allowDiagonal = diagonal;
    options.maxVisited = budget;
    return findGridPath(options);
}

std::string describe(const std::vector<GridCell>& path) {
    std::string text;
    for (const GridCell& c : path) {
        text += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
    }
    return text;
}

TEST(GridPath, FindsTheExpectedPaths) {
    const Map open{std::vector<std::string>(10, std::string(10, '.'))};
    const Map corner{{"..........", "#.........", ".........."}};
    const Map walled{{"..#..", "..#..", "..#.."}};
    const Map gap{{"..#..", ".....", "..#.."}};
    struct Case {
        const char* name;
        // A reference, so the maps must be declared before the cases and live as long as they do.
        const Map& map;
        GridCell start;
        GridCell goal;
        bool diagonal;
        std::string expected;
    };
    // Some expected paths pin the choice between ties as well as the length. Through the gap,
    // going by (0,1) instead of (1,0) also takes 6 steps, yet one of the two is expected.
    const Case cases[] = {
        {"straight along a row", open, {0, 0}, {3, 0}, false, "(0,0)(1,0)(2,0)(3,0)"},
        {"diagonal steps", open, {0, 0}, {2, 2}, true, "(0,0)(1,1)(2,2)"},
        {"start equals goal", open, {4, 4}, {4, 4}, false, "(4,4)"},
        // (0,1) is blocked, so the diagonal (0,0)->(1,1) would cut its corner.
        {"no corner cutting", corner, {0, 0}, {1, 1}, true, "(0,0)(1,0)(1,1)"},
        {"unreachable goal", walled, {0, 0}, {4, 0}, false, ""},
        {"through the only gap", gap, {0, 0}, {4, 0}, false, "(0,0)(1,0)(1,1)(2,1)(3,1)(3,0)(4,0)"},
        {"blocked goal", walled, {0, 0}, {2, 1}, false, ""},
        {"goal outside", open, {0, 0}, {10, 0}, false, ""},
        {"start outside", open, {-1, 0}, {1, 0}, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(search(c.map, c.start, c.goal, c.diagonal)), c.expected) << c.name;
    }
}

TEST(GridPath, ABudgetTooSmallGivesNoPath) {
    const Map open{std::vector<std::string>(10, std::string(10, '.'))};
    // The goal is far more than three cells away, and running out of budget gives an empty path,
    // not a partial one.
    EXPECT_TRUE(search(open, {0, 0}, {9, 9}, false, 3).empty());
    // 9 steps across and 9 down make 18 moves, which is 19 cells with the start included.
    EXPECT_EQ(search(open, {0, 0}, {9, 9}, false).size(), 19U);
}

TEST(GridPath, SizesAreWholeAndNeverNegative) {
    GridPathfindingOptions options;
    // isBlocked is left unset, so the search also has to work without a callback.
    options.columns = 3.9;
    options.rows = 1;
    options.goal = {3, 0};
    EXPECT_TRUE(findGridPath(options).empty()); // 3.9 columns are 3: x = 3 is outside
    options.goal = {2, 0};
    EXPECT_EQ(findGridPath(options).size(), 3U);
    options.columns = -4;
    EXPECT_TRUE(findGridPath(options).empty());
    // NaN compares false with everything and cannot be converted to an integer meaningfully, so it
    // needs its own check before the size is used.
    options.columns = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(findGridPath(options).empty());
}

/// The search as first written: the open set scanned for the lowest f, ties to the lowest cell number.
std::vector<GridCell> linearSearch(const Map& map, GridCell start, GridCell goal, bool diagonal) {
    const int columns = static_cast<int>(map.rows[0].size());
    const int rows = static_cast<int>(map.rows.size());
    auto inside = [&](GridCell c) { return c.x >= 0 && c.y >= 0 && c.x < columns && c.y < rows; };
    // The bounds test comes first and short-circuits, which keeps Map::blocked from reading
    // outside the drawing.
    auto blocked = [&](GridCell c) { return !inside(c) || map.blocked(c); };
    if (blocked(start) || blocked(goal)) {
        return {};
    }
    if (start == goal) {
        return {start};
    }
    auto h = [&](GridCell c) {
        const double dx = std::abs(c.x - goal.x);
        const double dy = std::abs(c.y - goal.y);
        // With diagonals, dx 3 and dy 1 give 3 + 0.414 = 3.414, the cost of one diagonal and two
        // straight steps. The estimate is thus the exact cost on an empty grid and does not exceed
        // the real one.
        return diagonal ? std::max(dx, dy) + (std::sqrt(2.0) - 1) * std::min(dx, dy) : dx + dy;
    };
    const int n = columns * rows;
    // Infinity makes the first route to a cell cheaper than what is recorded, so no separate
    // visited flag is needed.
    std::vector<double> g(static_cast<std::size_t>(n), std::numeric_limits<double>::infinity());
    std::vector<double> f(static_cast<std::size_t>(n), 0);
    std::vector<int> previous(static_cast<std::size_t>(n), -1);
    std::set<int> open;
    // Cells are numbered row by row. With 13 columns, (2,1) is 1 * 13 + 2 = 15, and later 15 % 13
    // = 2 and 15 / 13 = 1 give it back.
    const int s = start.y * columns + start.x;
    g[s] = 0;
    f[s] = h(start);
    open.insert(s);
    // The four straight steps must come first: the loop stops after them when diagonals are off,
    // and d >= 4 is what marks a step as diagonal.
    const int offsets[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int iteration = 0; iteration < n && !open.empty(); ++iteration) {
        int current = *open.begin();
        for (const int cell : open) {
            // The set is walked in ascending order and the comparison is strict, so among cells
            // with equal f the lowest number wins.
            if (f[cell] < f[current]) {
                current = cell;
            }
        }
        const GridCell here{current % columns, current / columns};
        if (here == goal) {
            std::vector<GridCell> path;
            for (int at = current; at != -1; at = previous[at]) {
                path.insert(path.begin(), GridCell{at % columns, at / columns});
                if (at == s) {
                    break;
                }
            }
            return path;
        }
        open.erase(current);
        for (int d = 0; d < (diagonal ? 8 : 4); ++d) {
            const GridCell next{here.x + offsets[d][0], here.y + offsets[d][1]};
            const bool isDiagonal = d >= 4;
            // A diagonal step needs both cells beside it to be free, otherwise it would cut a
            // corner.
            if (blocked(next) || (isDiagonal && (blocked({next.x, here.y}) || blocked({here.x, next.y})))) {
                continue;
            }
            const int number = next.y * columns + next.x;
            const double tentative = g[current] + (isDiagonal ? std::sqrt(2.0) : 1.0);
            // Strictly less keeps the first predecessor when two routes cost the same. Using <=
            // would change which of several equal paths comes out.
            if (tentative < g[number]) {
                previous[number] = current;
                g[number] = tentative;
                f[number] = tentative + h(next);
                open.insert(number);
            }
        }
    }
    return {};
}

// The heap must give exactly the paths of the linear scan, tie for tie.
TEST(GridPath, MatchesTheLinearScanOnRandomMaps) {
    // The seed is fixed and the generator's sequence is set by the standard, so a failing round
    // can be repeated. Taking remainders avoids library distributions, whose results may differ
    // between implementations.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        Map map;
        for (int y = 0; y < 9; ++y) {
            std::string row;
            for (int x = 0; x < 13; ++x) {
                row.push_back(random() % 4 == 0 ? '#' : '.');
            }
            map.rows.push_back(row);
        }
        // Start and goal may land on blocked cells or on each other, so the early exits are
        // compared too. Braces evaluate left to right, which fixes x as the first draw.
        const GridCell start{static_cast<int>(random() % 13), static_cast<int>(random() % 9)};
        const GridCell goal{static_cast<int>(random() % 13), static_cast<int>(random() % 9)};
        for (const bool diagonal : {false, true}) {
            EXPECT_EQ(describe(search(map, start, goal, diagonal)), describe(linearSearch(map, start, goal, diagonal)))
                << "round " << round << (diagonal ? " with diagonals" : "");
        }
    }
}

TEST(GridPath, TilemapLayersBlockAsChosen) {
    TilemapComponent map;
    map.columns = 3;
    map.rows = 1;
    TilemapLayer ground = createTilemapLayer("Ground", 3, 1);
    ground.id = "ground";
    // -1 is an empty cell, while 0 is a real tile that can block.
    ground.tiles = {0, -1, -1};
    TilemapLayer walls = createTilemapLayer("Walls", 3, 1);
    walls.id = "walls";
    walls.collision = true;
    walls.tiles = {-1, 4, -1};
    TilemapLayer hidden = createTilemapLayer("Hidden", 3, 1);
    hidden.id = "hidden";
    hidden.collision = true;
    hidden.enabled = false;
    hidden.tiles = {-1, -1, 2};
    map.layers = {ground, walls, hidden};

    // With no layers named, the collision flag decides: the tile of ground at x = 0 does not
    // block, the one of walls at x = 1 does.
    const TilemapBlocking byFlag(map, {});
    EXPECT_FALSE(byFlag.blocked({0, 0}));
    EXPECT_TRUE(byFlag.blocked({1, 0}));
    EXPECT_FALSE(byFlag.blocked({2, 0})); // a disabled layer never blocks
    EXPECT_TRUE(byFlag.blocked({3, 0}));  // outside
    // Naming layers replaces the flag: ground now blocks without having it, and walls is left out
    // despite having it. Naming hidden does not bring a disabled layer back.
    const TilemapBlocking chosen(map, {"ground", "hidden"});
    EXPECT_TRUE(chosen.blocked({0, 0}));
    EXPECT_FALSE(chosen.blocked({1, 0}));
    EXPECT_FALSE(chosen.blocked({2, 0}));
}

} // namespace
} // namespace zantu
