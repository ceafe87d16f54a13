#pragma once

#include "renderer/gfx/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zantu::gfx {

/// Triangles in the plane: positions and, three at a time, indices into them.
struct Mesh2D {
    std::vector<Vec2> positions;
    std::vector<std::uint32_t> indices;

    void clear() {
        positions.clear();
        indices.clear();
    }
};

/// The number of straight pieces used for a full circle of `radius` device pixels: fine enough that the
/// error stays below about a quarter of a pixel, between 12 and 256.
int circleSegmentCount(float radius);

/// Appends the four corners of a rectangle, clockwise on screen from the top-left.
void appendRectangleOutline(const Rect& rect, std::vector<Vec2>& outline);

/// Appends the outline of a rectangle with round corners. The radius is limited to half the shorter side;
/// a radius of 0 gives the plain rectangle. `segmentsPerCorner` straight pieces make up each corner.
void appendRoundedRectangleOutline(const Rect& rect, float radius, int segmentsPerCorner, std::vector<Vec2>& outline);

/// Appends `segments` points evenly around an ellipse, clockwise on screen from the rightmost point.
void appendEllipseOutline(Vec2 center, float radiusX, float radiusY, int segments, std::vector<Vec2>& outline);

/// Appends the triangles that fill a simple polygon (convex or not, either winding) to `mesh`. Consecutive
/// repeated points are ignored. Returns false, adding nothing, when the polygon has no area.
bool fillPolygon(std::span<const Vec2> points, Mesh2D& mesh);

/// Appends the triangles of a line of `width` centred on the points. A closed line joins its last point to the
/// first. Joins are mitred, with long spikes at sharp corners cut to four half-widths; open ends are square to
/// the end point. Returns false when there is nothing to draw (fewer than two distinct points or no width).
bool strokePolyline(std::span<const Vec2> points, bool closed, float width, Mesh2D& mesh);

} // namespace zantu::gfx
