#pragma once

#include "shared/types/assets.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/sprite.h"
#include "shared/types/vector2.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zantu::editor {

/// The kinds of collider the Sprite Renderer card generates from its sprite.
enum class GeneratedColliderKind { Box, Circle, Capsule, PolygonAlpha };

/// A sprite texture's pixels as RGBA8 in straight alpha, rows from the top.
struct SpritePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// The pixels a sprite draws: an `image` asset whole, a `sprite-frame` asset's rectangle of its source
/// image. Throws std::runtime_error with a user-facing message when the picture cannot be read.
SpritePixels spriteTexturePixels(const AssetData& asset, const std::vector<AssetPtr>& assets);

/// The convex outline of a picture's solid pixels (alpha at least 16) in sprite space (`size`, pivot
/// `anchor`), simplified to within 2 pixels. The picture is traced at no more than 256 pixels on its
/// longer side. The outline follows the outer corners of the edge pixels, so a fully opaque picture gives
/// the sprite's own rectangle. Empty when fewer than 3 solid pixels lie on the edge of the solid area.
std::vector<Vector2> alphaOutline(const SpritePixels& pixels, Vector2 size, Vector2 anchor);

/// The collider generated for a sprite: a box, circle or capsule sized to the sprite and centred on it,
/// or a polygon traced from `pixels` (the sprite's four corners when the sprite has no texture, null
/// `pixels`; the default square when the picture has too few solid edge pixels).
std::shared_ptr<Component> generateSpriteCollider(GeneratedColliderKind kind, const SpriteRendererComponent& sprite,
                                                  const SpritePixels* pixels);

/// Ramer–Douglas–Peucker simplification of an open polyline: the points that keep every dropped point
/// within `tolerance` of the result.
std::vector<Vector2> simplifyPolyline(const std::vector<Vector2>& points, double tolerance);

} // namespace zantu::editor
