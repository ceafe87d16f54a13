/*
 * Cuts an outline into triangles by walking a ring of indices into a fixed copy of the points.
 * decomposeConvex first uses signedDoubleArea to settle the winding, since both the corner test
 * and insideOrOnTriangle read a positive cross product as inward. A clipped corner leaves the ring
 * but not the point list, so the remaining indices stay valid.
 */
#include "physics/convexDecomposition.h"

#include "physics/vectorMath.h"

#include <algorithm>
#include <cstddef>

namespace zantu {

using namespace physics_math;

namespace {

constexpr double kEarTurnEpsilon = 0.0001;
/// How many point-in-triangle tests one decomposition may make. A simple polygon of a couple of thousand points
/// needs a few million; a self-intersecting one may find no ears and would otherwise cost n³.
constexpr std::size_t kMaxContainmentTests = 10'000'000;

/// Whether p lies inside or on the edges of the positively ordered triangle a, b, c.
bool insideOrOnTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return cross(sub(b, a), sub(p, a)) >= 0 && cross(sub(c, b), sub(p, b)) >= 0 && cross(sub(a, c), sub(p, c)) >= 0;
}

} // namespace

// The modulo joins the last point back to the first. The square (0,0), (1,0), (1,1), (0,1) sums to
// 2, twice its area; an empty list gives 0.
double signedDoubleArea(const std::vector<Vector2>& points) {
    double area = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        area += cross(points[i], points[(i + 1) % points.size()]);
    }
    return area;
}

std::vector<std::vector<Vector2>> decomposeConvex(const std::vector<Vector2>& input) {
    std::vector<std::vector<Vector2>> pieces;
    if (input.size() < 3) {
        return pieces;
    }
    std::vector<Vector2> points = input;
    if (signedDoubleArea(points) < 0) {
        std::reverse(points.begin(), points.end());
    }
    std::vector<std::size_t> ring(points.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        ring[i] = i;
    }
    std::size_t budget = points.size() * points.size();
    std::size_t tests = 0;
    while (ring.size() > 3 && budget > 0 && tests < kMaxContainmentTests) {
        bool clipped = false;
        for (std::size_t i = 0; i < ring.size() && budget > 0; ++i, --budget) {
            const Vector2 prev = points[ring[(i + ring.size() - 1) % ring.size()]];
            const Vector2 vertex = points[ring[i]];
            const Vector2 next = points[ring[(i + 1) % ring.size()]];
            // Reflex and nearly straight corners fail here: the points (0,0), (1,0), (2,0) give 0,
            // so no flat triangle is clipped.
            if (cross(sub(vertex, prev), sub(next, vertex)) <= kEarTurnEpsilon) {
                continue;
            }
            bool holdsOther = false;
            // Charged in full before the loop, which may stop early, so the cap counts an upper
            // bound.
            tests += ring.size();
            for (std::size_t j = 0; j < ring.size() && !holdsOther; ++j) {
                const std::size_t jPrev = (i + ring.size() - 1) % ring.size();
                const std::size_t jNext = (i + 1) % ring.size();
                if (j != i && j != jPrev && j != jNext) {
                    holdsOther = insideOrOnTriangle(points[ring[j]], prev, vertex, next);
                }
            }
            if (holdsOther) {
                continue;
            }
            pieces.push_back({prev, vertex, next});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            // The erase shifted later positions, so the scan restarts at 0 on the shorter ring.
            break;
        }
        if (!clipped) {
            break;
        }
    }
    if (ring.size() == 3) {
        pieces.push_back({points[ring[0]], points[ring[1]], points[ring[2]]});
    }
    if (pieces.empty()) {
        pieces.push_back(points);
    }
    return pieces;
}

} // namespace zantu
