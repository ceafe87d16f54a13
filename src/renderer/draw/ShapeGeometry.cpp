/*
 * Turns outlines into indexed triangles. The append functions produce points only; fillPolygon and
 * strokePolyline take such points, clean them with distinctPoints into per-thread scratch storage
 * and append to a mesh. Both record the mesh's vertex count first and add it to their indices, so
 * several shapes can share one mesh. Filling clips ears from the ring, while stroking places two
 * vertices at each point and joins them with quads. Input that gives no geometry is rejected
 * before the mesh is touched.
 */
#include "renderer/draw/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zantu::gfx {

namespace {

constexpr float kMiterLimit = 4.0f;

// Positive when b lies clockwise of a on screen, because y points down.
float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

/// The points with consecutive repeats (and, for a ring, a last point equal to the first) removed.
void distinctPoints(std::span<const Vec2> points, bool ring, std::vector<Vec2>& out) {
    out.clear();
    for (const Vec2& point : points) {
        // A NaN or infinite coordinate would spread into the area and the normals, so the point is
        // dropped and its neighbours become adjacent.
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
            continue;
        }
        if (out.empty() || std::abs(point.x - out.back().x) > 1e-6f || std::abs(point.y - out.back().y) > 1e-6f) {
            out.push_back(point);
        }
    }
    if (ring && out.size() > 1 && std::abs(out.front().x - out.back().x) <= 1e-6f &&
        std::abs(out.front().y - out.back().y) <= 1e-6f) {
        out.pop_back();
    }
}

// Shoelace sum, positive for a ring that runs clockwise on screen: (0, 0), (1, 0), (1, 1) gives
// 0.5.
float signedArea(const std::vector<Vec2>& ring) {
    float area = 0.0f;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        area += cross(ring[j], ring[i]);
    }
    return area * 0.5f;
}

/// True when p lies inside or on triangle abc, whose winding has the sign of `orientation`.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float orientation) {
    return cross(b - a, p - a) * orientation >= 0.0f && cross(c - b, p - b) * orientation >= 0.0f &&
           cross(a - c, p - c) * orientation >= 0.0f;
}

} // namespace

int circleSegmentCount(float radius) {
    if (!std::isfinite(radius) || radius <= 0.0f) {
        return 12;
    }
    // Sagitta r·(1 − cos(π / n)) ≤ 0.25 px.
    const float ratio = std::clamp(1.0f - 0.25f / radius, -1.0f, 1.0f);
    const float step = std::acos(ratio);
    // Radius 100 gives a ratio of 0.9975, a step of about 0.0707 and so 45 pieces. For a very
    // large radius the ratio rounds to 1 and the step to 0, which the 256 branch keeps out of the
    // division.
    const int count = step > 0.0f ? static_cast<int>(std::ceil(std::numbers::pi_v<float> / step)) : 256;
    return std::clamp(count, 12, 256);
}

void appendRectangleOutline(const Rect& rect, std::vector<Vec2>& outline) {
    outline.push_back({rect.x, rect.y});
    outline.push_back({rect.right(), rect.y});
    outline.push_back({rect.right(), rect.bottom()});
    outline.push_back({rect.x, rect.bottom()});
}

void appendRoundedRectangleOutline(const Rect& rect, float radius, int segmentsPerCorner, std::vector<Vec2>& outline) {
    const float limit = std::min(std::abs(rect.width), std::abs(rect.height)) * 0.5f;
    radius = std::clamp(std::isfinite(radius) ? radius : 0.0f, 0.0f, limit);
    if (radius <= 0.0f) {
        appendRectangleOutline(rect, outline);
        return;
    }
    segmentsPerCorner = std::max(1, segmentsPerCorner);
    const Vec2 centers[4] = {{rect.right() - radius, rect.y + radius},
                             {rect.right() - radius, rect.bottom() - radius},
                             {rect.x + radius, rect.bottom() - radius},
                             {rect.x + radius, rect.y + radius}};
    const float half = std::numbers::pi_v<float> * 0.5f;
    for (int corner = 0; corner < 4; ++corner) {
        // Corners in screen-clockwise order start at the top-right (angle −90°).
        const float start = -half + corner * half;
        // Both ends of the arc are included, so a corner adds segmentsPerCorner + 1 points. With
        // the radius at half a side, neighbouring arcs meet in the same point; distinctPoints
        // removes that repeat later.
        for (int step = 0; step <= segmentsPerCorner; ++step) {
            const float angle = start + half * static_cast<float>(step) / static_cast<float>(segmentsPerCorner);
            outline.push_back(
                {centers[corner].x + radius * std::cos(angle), centers[corner].y + radius * std::sin(angle)});
        }
    }
}

void appendEllipseOutline(Vec2 center, float radiusX, float radiusY, int segments, std::vector<Vec2>& outline) {
    segments = std::max(3, segments);
    for (int i = 0; i < segments; ++i) {
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        outline.push_back({center.x + radiusX * std::cos(angle), center.y + radiusY * std::sin(angle)});
    }
}

bool fillPolygon(std::span<const Vec2> points, Mesh2D& mesh) {
    // Scratch storage reused across calls: overlays tessellate a few shapes every frame.
    thread_local std::vector<Vec2> ring;
    thread_local std::vector<std::uint32_t> remaining;
    distinctPoints(points, true, ring);
    if (ring.size() < 3) {
        return false;
    }
    const float area = signedArea(ring);
    if (std::abs(area) <= 1e-9f) {
        return false;
    }
    const float orientation = area > 0.0f ? 1.0f : -1.0f;
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), ring.begin(), ring.end());

    // Ear clipping: cut off a convex corner that holds no other point, until one triangle remains. Shapes
    // here have a few dozen points, so the quadratic search is cheap.
    remaining.resize(ring.size());
    for (std::uint32_t i = 0; i < remaining.size(); ++i) {
        remaining[i] = i;
    }
    // Corners rejected since the last cut; reaching n means a full round found no ear.
    std::size_t guard = 0;
    std::size_t index = 0;
    while (remaining.size() > 3) {
        const std::size_t n = remaining.size();
        const std::size_t prev = (index + n - 1) % n;
        const std::size_t next = (index + 1) % n;
        const Vec2 a = ring[remaining[prev]];
        const Vec2 b = ring[remaining[index]];
        const Vec2 c = ring[remaining[next]];
        // The orientation factor makes one test serve both windings. A straight corner gives 0 and
        // is no ear.
        bool ear = cross(b - a, c - b) * orientation > 0.0f;
        for (std::size_t k = 0; ear && k < n; ++k) {
            if (k == prev || k == index || k == next) {
                continue;
            }
            // Points on the triangle's edge count as inside, so they block the cut too.
            ear = !insideTriangle(ring[remaining[k]], a, b, c, orientation);
        }
        if (ear || guard >= n) {
            // Self-intersecting input can leave no ear; cutting anyway keeps the loop finite and the
            // result close to what a canvas would fill.
            mesh.indices.insert(mesh.indices.end(),
                                {base + remaining[prev], base + remaining[index], base + remaining[next]});
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(index));
            // The following corner has moved into this slot; after cutting the last one, index 4
            // of 5, the modulo wraps to 0.
            index = index % remaining.size();
            guard = 0;
        } else {
            index = next;
            ++guard;
        }
    }
    // With one triangle per cut and this last one, n points give n − 2 triangles.
    mesh.indices.insert(mesh.indices.end(), {base + remaining[0], base + remaining[1], base + remaining[2]});
    return true;
}

bool strokePolyline(std::span<const Vec2> points, bool closed, float width, Mesh2D& mesh) {
    if (!std::isfinite(width) || width <= 0.0f) {
        return false;
    }
    thread_local std::vector<Vec2> line;
    distinctPoints(points, closed, line);
    if (line.size() < 2) {
        return false;
    }
    // Two points closed would run the same segment there and back, so they are drawn as an open
    // line.
    if (closed && line.size() < 3) {
        closed = false;
    }
    const float half = width * 0.5f;
    const std::size_t n = line.size();
    // Unit normal of a segment. distinctPoints leaves no neighbours at the same spot, so len is
    // not zero.
    const auto normalOf = [&](std::size_t from, std::size_t to) {
        const Vec2 d = line[to] - line[from];
        const float len = length(d);
        return Vec2{-d.y / len, d.x / len};
    };
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool hasPrev = closed || i > 0;
        const bool hasNext = closed || i + 1 < n;
        Vec2 offset;
        if (hasPrev && hasNext) {
            const Vec2 n0 = normalOf((i + n - 1) % n, i);
            const Vec2 n1 = normalOf(i, (i + 1) % n);
            Vec2 miter = n0 + n1;
            const float miterLength = length(miter);
            if (miterLength < 1e-4f) {
                // The line turns straight back: a square end is the honest shape.
                offset = n1 * half;
            } else {
                miter = miter * (1.0f / miterLength);
                // On the bisector, the edge corner lies half / cosine from the point: with width
                // 10 and a right-angle turn, 5 / 0.707 ≈ 7.07. The limit of 4 · 5 = 20 takes over
                // once the cosine falls below 0.25.
                const float cosine = std::max(miter.x * n1.x + miter.y * n1.y, 1e-4f);
                offset = miter * std::min(half / cosine, half * kMiterLimit);
            }
        } else {
            offset = (hasNext ? normalOf(i, i + 1) : normalOf(i - 1, i)) * half;
        }
        // Point i owns vertices base + 2i and base + 2i + 1; the quads below count on this order.
        mesh.positions.push_back(line[i] + offset);
        mesh.positions.push_back(line[i] - offset);
    }
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t s = 0; s < segments; ++s) {
        const auto a = base + static_cast<std::uint32_t>(2 * s);
        // The modulo matters for a closed line only, where the last quad returns to the first
        // pair.
        const auto b = base + static_cast<std::uint32_t>(2 * ((s + 1) % n));
        mesh.indices.insert(mesh.indices.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
    return true;
}

} // namespace zantu::gfx
