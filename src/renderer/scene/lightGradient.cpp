/*
 * Turns a light's shape, falloff and source point into a square white picture whose alpha is the
 * light's opacity. The bucket functions round falloff and source, so that nearby lights give the
 * same key and the same picture. All the maths runs in normalised coordinates, where the shape's
 * boundary lies at 1, and a falloff or source that is not finite counts as 0. Nothing is kept
 * between calls.
 */
#include "renderer/scene/lightGradient.h"

#include "shared/types/components/light.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

namespace zantu::gfx {

namespace {

constexpr double kSourceLimit = 0.98;
constexpr double kEpsilon = 1e-12;

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

double roundTo(double value, double step) {
    return std::round(value / step) * step;
}

/// Prints a bucketed number the way a script would: no trailing zeros, "0" for negative zero.
std::string formatNumber(double value) {
    // Rounding -0.004 to hundredths gives -0, which equals 0 here and so yields the same key text
    // as +0.
    if (value == 0) {
        return "0";
    }
    std::ostringstream out;
    // Twelve digits hide the error of multiplying by a step: 3 * 0.1 is 0.30000000000000004 but
    // prints as 0.3.
    out.precision(12);
    out << value;
    return out.str();
}

} // namespace

Vector2 normalizedLightSource(std::string_view shape, Vector2 source) {
    Vector2 s{std::clamp(finiteOr(source.x, 0), -kSourceLimit, kSourceLimit),
              std::clamp(finiteOr(source.y, 0), -kSourceLimit, kSourceLimit)};
    if (shape == "circle") {
        const double length = std::hypot(s.x, s.y);
        // Scales both components alike, so the direction is kept: (0.98, 0.98) has length 1.386
        // and becomes about (0.693, 0.693).
        if (length > kSourceLimit) {
            s.x *= kSourceLimit / length;
            s.y *= kSourceLimit / length;
        }
    }
    return s;
}

Vector2 lightSourceBucket(std::string_view shape, Vector2 source) {
    const Vector2 s = normalizedLightSource(shape, source);
    return {roundTo(s.x, 0.01), roundTo(s.y, 0.01)};
}

double lightFalloffBucket(double falloff) {
    return roundTo(std::clamp(finiteOr(falloff, 0), 0.0, 1.0), 0.1);
}

double lightGradientAlpha(std::string_view shape, double falloff, Vector2 source, Vector2 point) {
    // Clamped again because rounding can push a circle's bucket past the limit: (0.6955, 0.69)
    // becomes (0.7, 0.69), whose length is 0.983.
    const Vector2 s = normalizedLightSource(shape, source);
    const double dx = point.x - s.x;
    const double dy = point.y - s.y;
    const double d2 = dx * dx + dy * dy;
    // At the source itself the ray has no direction, and the divisions below would break down.
    if (d2 <= kEpsilon) {
        return 1.0;
    }
    double c = 0;
    if (shape == "circle") {
        // Solves |s + c * d| = 1 for the positive c. The clamped source lies inside the circle, so
        // 1 - s2 is above 0 and the root is real.
        const double sd = s.x * dx + s.y * dy;
        const double s2 = s.x * s.x + s.y * s.y;
        c = (-sd + std::sqrt(sd * sd + d2 * (1.0 - s2))) / d2;
    } else {
        // For a box, c is the smaller of the multiples at which x or y reaches its side. A zero
        // component never reaches one and is skipped; d2 guarantees that the other sets c.
        c = std::numeric_limits<double>::infinity();
        const auto limit = [&](double from, double along) {
            if (along > 0) {
                c = std::min(c, (1.0 - from) / along);
            } else if (along < 0) {
                c = std::min(c, (-1.0 - from) / along);
            }
        };
        limit(s.x, dx);
        limit(s.y, dy);
    }
    // The point's share of the way from source to boundary. In a box with the source at (0.5, 0),
    // the point (0.75, 0) has c = 0.5 / 0.25 = 2, so l = 0.5.
    const double l = 1.0 / std::max(kEpsilon, c);
    const double u = std::clamp(1.0 - finiteOr(falloff, 0), 0.0, 1.0);
    // Must come before the test for l >= 1: with falloff 0, u is 1 and a point exactly on the
    // boundary stays opaque.
    if (l <= u) {
        return 1.0;
    }
    if (l >= 1.0) {
        return 0.0;
    }
    // With falloff 0.6, u is 0.4, so a point at l = 0.7 gets 1 - 0.3 / 0.6 = 0.5.
    return std::clamp(1.0 - (l - u) / std::max(kEpsilon, 1.0 - u), 0.0, 1.0);
}

Vector2 lightSourceFromWorldPoint(const Light2DComponent& light, Vector2 center, double rotationDegrees,
                                  Vector2 worldPoint) {
    // The negated angle undoes the light's rotation, giving the point along the light's own axes.
    const double radians = -finiteOr(rotationDegrees, 0) * std::numbers::pi / 180.0;
    const double px = worldPoint.x - center.x;
    const double py = worldPoint.y - center.y;
    const double rx = px * std::cos(radians) - py * std::sin(radians);
    const double ry = px * std::sin(radians) + py * std::cos(radians);
    double halfX = 1;
    double halfY = 1;
    if (light.shape == "box") {
        halfX = std::max(1.0, finiteOr(light.size.x, 0) / 2.0);
        halfY = std::max(1.0, finiteOr(light.size.y, 0) / 2.0);
    } else {
        halfX = halfY = std::max(1.0, finiteOr(light.radius, 0));
    }
    return normalizedLightSource(light.shape, {rx / halfX, ry / halfY});
}

std::string lightGradientKey(std::string_view shape, double falloffBucket, Vector2 sourceBucket) {
    std::string key(shape);
    key += ':' + formatNumber(falloffBucket) + ':' + formatNumber(sourceBucket.x) + ':' + formatNumber(sourceBucket.y);
    return key;
}

Image makeLightGradientImage(std::string_view shape, double falloffBucket, Vector2 sourceBucket) {
    Image image = Image::filled(kLightGradientSize, kLightGradientSize, 255, 255, 255, 0);
    for (int row = 0; row < kLightGradientSize; ++row) {
        // Samples pixel centres, so row 0 gives -0.99609375 and the last row the same value with a
        // plus sign.
        const double y = (row + 0.5) / kLightGradientSize * 2.0 - 1.0;
        for (int column = 0; column < kLightGradientSize; ++column) {
            const double x = (column + 0.5) / kLightGradientSize * 2.0 - 1.0;
            const double alpha = lightGradientAlpha(shape, falloffBucket, sourceBucket, {x, y});
            image.pixel(column, row)[3] = static_cast<std::uint8_t>(std::lround(255.0 * alpha));
        }
    }
    return image;
}

} // namespace zantu::gfx
