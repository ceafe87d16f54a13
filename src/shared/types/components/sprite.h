#pragma once

#include "shared/types/components/common.h"
#include "shared/types/components/component.h"
#include "shared/types/vector2.h"

#include <optional>
#include <string>

namespace zantu {

/// Draws a texture (an `image` or `sprite-frame` asset), or a procedural rectangle when none is set.
struct SpriteRendererComponent final : ComponentOf<SpriteRendererComponent> {
    /// The texture; none draws a procedural rectangle filled with `tint`.
    Nullable<std::string> assetId;
    /// Multiplied into the texture, or the fill of the procedural rectangle.
    std::string tint = "#9fe870";
    double alpha = 1;
    /// Run-time white flash: 0 unchanged, 1 fully white.
    double hitFlash = 0;
    /// Drawn size in pixels.
    Vector2 size{96, 96};
    /// Pivot as a fraction of `size`.
    Vector2 anchor{0.5, 0.5};
    /// Draw order; higher values draw in front.
    double sortingLayer = 0;
    bool flipX = false;
    bool flipY = false;
    /// Nine-slice drawing with `nineSliceBorder`; UI sprites (with an Anchor) only.
    bool nineSlice = false;
    EdgeInsets nineSliceBorder;
    /// Corner radius of a procedural UI rectangle in screen pixels.
    double cornerRadius = 0;
    /// Scales `size` per frame so that animation frames cropped to different pixel sizes keep one scale.
    std::optional<bool> autoFit;
    /// Native pixel size of the frame for which `size` is right.
    std::optional<double> autoFitReferenceWidth;
    std::optional<double> autoFitReferenceHeight;
};

ZANTU_DECLARE_COMPONENT(SpriteRendererComponent);

/// A default sprite with a texture (or none) and a size.
std::shared_ptr<SpriteRendererComponent> createSpriteRenderer(std::optional<std::string> assetId = std::nullopt,
                                                              Vector2 size = {96, 96});

} // namespace zantu
