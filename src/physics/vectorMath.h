#pragma once

#include "shared/types/vector2.h"

#include <cmath>
#include <numbers>

/// Small vector helpers for the physics layer's own geometry (internal to src/physics).
namespace zantu::physics_math {

inline constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

inline Vector2 add(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vector2 sub(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vector2 scale(Vector2 a, double s) {
    return {a.x * s, a.y * s};
}
inline Vector2 mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
inline Vector2 neg(Vector2 a) {
    return {-a.x, -a.y};
}
inline double dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}
inline double cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}
inline double length(Vector2 a) {
    return std::hypot(a.x, a.y);
}
inline double distance(Vector2 a, Vector2 b) {
    return length(sub(a, b));
}

/// Rotates clockwise on screen (y down) by an angle in radians.
inline Vector2 rotate(Vector2 p, double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

/// The unit vector of a, or (0, 0) for a zero vector.
inline Vector2 normalized(Vector2 a) {
    const double l = length(a);
    return l > 0 ? Vector2{a.x / l, a.y / l} : Vector2{};
}

/// The nearest point to p on the segment a-b (a zero-length segment counts as length 1 in the denominator).
inline Vector2 closestOnSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = sub(b, a);
    double lengthSquared = dot(ab, ab);
    if (lengthSquared == 0) {
        lengthSquared = 1;
    }
    double t = dot(sub(p, a), ab) / lengthSquared;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return add(a, scale(ab, t));
}

} // namespace zantu::physics_math
