#pragma once

#include "shared/types/vector2.h"

#include <vector>

namespace zantu {

/// Splits a simple polygon (either winding) into convex pieces by ear clipping.
///
/// Fewer than 3 points give no pieces. The points are first ordered so the shoelace area is positive, then
/// ears are clipped from the start of the ring: a corner turning with a cross product above 0.0001 whose
/// triangle holds no other remaining vertex (points on its edges count as inside). Clipping stops when no ear
/// is found, after n² attempts or after a fixed number of point-in-triangle tests (which bounds the work on
/// self-intersecting outlines, where ears are rare); the last 3 vertices form the final triangle. When no triangle came
/// out, the whole polygon is returned as one piece. Every triangle is in positive (shoelace) order.
std::vector<std::vector<Vector2>> decomposeConvex(const std::vector<Vector2>& points);

/// Twice the signed shoelace area of a closed point list.
double signedDoubleArea(const std::vector<Vector2>& points);

} // namespace zantu
