#pragma once

#include <cmath>

namespace zantu::gfx {

/// A point or a size in the 2D plane (x to the right, y down).
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vec2 a, Vec2 b) = default;
};

/// An axis-aligned rectangle given by its top-left corner and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr float right() const { return x + width; }
    constexpr float bottom() const { return y + height; }
    friend constexpr bool operator==(const Rect& a, const Rect& b) = default;
};

/// A 2D affine transform mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty). Angles are in radians and,
/// because y points down, a positive angle turns clockwise on screen.
struct Affine2D {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    /// The identity transform.
    static constexpr Affine2D identity() { return {}; }

    /// A pure translation.
    static constexpr Affine2D translation(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }

    /// A pure scale about the origin.
    static constexpr Affine2D scaling(float sx, float sy) { return {sx, 0.0f, 0.0f, sy, 0.0f, 0.0f}; }

    /// A pure rotation about the origin.
    static Affine2D rotation(float radians) {
        const float cs = std::cos(radians);
        const float sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0.0f, 0.0f};
    }

    /// The usual display-object transform: scale, then rotate, then move to `position`.
    static Affine2D fromPositionRotationScale(Vec2 position, float radians, Vec2 scale) {
        const float cs = std::cos(radians);
        const float sn = std::sin(radians);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
    }

    /// Applies the transform to a point.
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    /// Applies only the linear part (no translation), for directions and sizes.
    constexpr Vec2 applyLinear(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }

    /// The transform that applies `child` first and then this one (parent · child).
    constexpr Affine2D operator*(const Affine2D& child) const {
        return {a * child.a + c * child.b, b * child.a + d * child.b,        a * child.c + c * child.d,
                b * child.c + d * child.d, a * child.tx + c * child.ty + tx, b * child.tx + d * child.ty + ty};
    }

    /// The determinant of the linear part; 0 means the transform flattens everything.
    constexpr float determinant() const { return a * d - b * c; }

    /// The inverse transform, or the identity when the transform cannot be inverted.
    Affine2D inverted() const {
        const float det = determinant();
        if (det == 0.0f || !std::isfinite(det)) {
            return identity();
        }
        const float inv = 1.0f / det;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }

    friend constexpr bool operator==(const Affine2D& l, const Affine2D& r) = default;
};

} // namespace zantu::gfx
