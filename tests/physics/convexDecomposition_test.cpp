#include "physics/convexDecomposition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zantu {
namespace {

double totalArea(const std::vector<std::vector<Vector2>>& pieces) {
    double area = 0;
    for (const auto& piece : pieces) {
        area += std::abs(signedDoubleArea(piece)) / 2;
    }
    return area;
}

bool convex(const std::vector<Vector2>& piece) {
    const std::size_t n = piece.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 a = piece[i], b = piece[(i + 1) % n], c = piece[(i + 2) % n];
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < -1e-9) {
            return false;
        }
    }
    return true;
}

struct DecompositionCase {
    const char* name;
    std::vector<Vector2> points;
    double area;
};

class Decomposition : public testing::TestWithParam<DecompositionCase> {};

TEST_P(Decomposition, ConvexPiecesCoverTheArea) {
    const auto& c = GetParam();
    const auto pieces = decomposeConvex(c.points);
    ASSERT_FALSE(pieces.empty());
    EXPECT_NEAR(totalArea(pieces), c.area, 1e-9);
    for (const auto& piece : pieces) {
        EXPECT_TRUE(convex(piece));
        EXPECT_GT(signedDoubleArea(piece), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, Decomposition,
    testing::Values(DecompositionCase{"Square", {{-32, -32}, {32, -32}, {32, 32}, {-32, 32}}, 64 * 64},
                    // The same square wound the other way round.
                    DecompositionCase{"ReversedSquare", {{-32, 32}, {32, 32}, {32, -32}, {-32, -32}}, 64 * 64},
                    // An L (concave) of three unit squares.
                    DecompositionCase{"LShape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3},
                    // A U shape: the notch must not be filled in.
                    DecompositionCase{"UShape", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecompositionEdges, TooFewPointsMakeNothing) {
    EXPECT_TRUE(decomposeConvex({}).empty());
    EXPECT_TRUE(decomposeConvex({{0, 0}, {1, 1}}).empty());
}

TEST(DecompositionEdges, NoEarGivesTheWholePolygon) {
    // All points on one line: no corner turns, so the outline comes back as one piece.
    const std::vector<Vector2> line{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    const auto pieces = decomposeConvex(line);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].size(), 4u);
}

} // namespace
} // namespace zantu
