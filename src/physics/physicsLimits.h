#pragma once

// The range of values the rigid-body engine can take. Box2D works in single precision and asserts (aborting the
// process) on values it cannot use, so everything handed to it is brought into these bounds first.

#include "shared/types/vector2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zantu::physics_limits {

/// The largest world coordinate (world units) a body, part or query may have: 20 km in the engine's metres,
/// where single precision still resolves a fraction of a pixel.
inline constexpr double kMaxCoordinate = 1e6;
/// The largest width, height or radius of one part (world units).
inline constexpr double kMaxSize = 1e6;
/// The largest speed along each axis (world units per 1/60 s step); the engine moves a body at most 100 per step.
inline constexpr double kMaxSpeed = 1e6;
/// The bounds of a body's mass, gravity scale, friction and restitution.
inline constexpr double kMaxMass = 1e9;
inline constexpr double kMaxGravityScale = 1e4;
inline constexpr double kMaxMaterialValue = 1e4;
/// The most points of a polygon or edge collider (and of one composite polygon) that are used.
inline constexpr std::size_t kMaxColliderPoints = 2000;
/// The most parts one collider may make.
inline constexpr std::size_t kMaxColliderParts = 2000;

/// `value` clamped to [-limit, limit]; sets `clamped` when it had to change. Not-a-number is not handled here.
inline double clampMagnitude(double value, double limit, bool& clamped) {
    if (value > limit || value < -limit) {
        clamped = true;
        return std::clamp(value, -limit, limit);
    }
    return value;
}

inline Vector2 clampMagnitude(Vector2 value, double limit, bool& clamped) {
    return {clampMagnitude(value.x, limit, clamped), clampMagnitude(value.y, limit, clamped)};
}

/// An angle in degrees brought into (-360, 360) without changing where it points, so that huge but finite
/// rotations do not become infinite in single precision.
inline double reducedDegrees(double degrees) {
    return std::isfinite(degrees) ? std::fmod(degrees, 360.0) : degrees;
}

} // namespace zantu::physics_limits
