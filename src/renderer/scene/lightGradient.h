#pragma once

#include "renderer/image/Image.h"
#include "shared/types/vector2.h"

#include <string>
#include <string_view>

namespace zantu {
struct Light2DComponent;
}

namespace zantu::gfx {

/// The side of a light's gradient texture in pixels.
inline constexpr int kLightGradientSize = 256;

/// A light's source point clamped into its shape, in normalised coordinates (the half size maps to 1): each
/// component within [−0.98, 0.98] and, for "circle", a point farther than 0.98 from the centre pulled in to
/// 0.98, so the source never touches the boundary (which would make a fade of zero width).
Vector2 normalizedLightSource(std::string_view shape, Vector2 source);

/// The normalised source rounded to two decimals per component: lights whose sources share a bucket share a
/// gradient texture.
Vector2 lightSourceBucket(std::string_view shape, Vector2 source);

/// The falloff rounded for texture sharing: clamp(falloff, 0, 1) to the nearest 0.1 (0 when not finite).
double lightFalloffBucket(double falloff);

/// The opacity of a light at a normalised point: 1 up to the fraction 1 − falloff of the way from the source
/// to the shape's boundary along the ray through the point, then fading linearly to 0 at the boundary.
/// Falloff 0 is a hard edge; falloff 1 fades all the way from the source.
double lightGradientAlpha(std::string_view shape, double falloff, Vector2 source, Vector2 point);

/// The normalised source position that puts a light's source on a world point (the editor's source
/// handle): the point relative to the light's centre, turned back by the rotation (degrees), divided by the
/// half size (box: size ÷ 2, circle: radius, each at least 1) and normalised.
Vector2 lightSourceFromWorldPoint(const Light2DComponent& light, Vector2 center, double rotationDegrees,
                                  Vector2 worldPoint);

/// The key under which lights share a gradient texture: "{shape}:{falloff bucket}:{source x}:{source y}".
std::string lightGradientKey(std::string_view shape, double falloffBucket, Vector2 sourceBucket);

/// The gradient texture of a light: white, alpha from lightGradientAlpha at each pixel centre.
Image makeLightGradientImage(std::string_view shape, double falloffBucket, Vector2 sourceBucket);

} // namespace zantu::gfx
