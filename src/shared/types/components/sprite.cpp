/*
 * Describes the sprite renderer to the component system and builds sprites from an optional
 * texture and a size. The table covers the look, the nine-slice settings and the auto-fit
 * settings, and the factory touches only the texture and the size.
 */
#include "shared/types/components/sprite.h"

#include "shared/types/components/component_io.h"

namespace zantu {

constexpr ComponentOptions kSpriteRendererOptions{
    .title = "Sprite Renderer",
    .category = "Core",
    .keywords = "core sprite renderer image visual",
};

// The two reference sizes start at 1 because they stand for the pixel size of a real frame, while
// border and corner radius may be 0.
ZANTU_DEFINE_COMPONENT(SpriteRendererComponent, "SpriteRenderer", kSpriteRendererOptions,
                       field("assetId", &SpriteRendererComponent::assetId, {.label = "Texture"}),
                       field("tint", &SpriteRendererComponent::tint, {.color = true}),
                       field("alpha", &SpriteRendererComponent::alpha,
                             {.label = "Opacity", .min = 0, .max = 1, .step = 0.01}),
                       field("hitFlash", &SpriteRendererComponent::hitFlash),
                       field("size", &SpriteRendererComponent::size, {.step = 1}),
                       field("anchor", &SpriteRendererComponent::anchor),
                       field("sortingLayer", &SpriteRendererComponent::sortingLayer, {.label = "Sort layer"}),
                       field("flipX", &SpriteRendererComponent::flipX, {.label = "Flip X"}),
                       field("flipY", &SpriteRendererComponent::flipY, {.label = "Flip Y"}),
                       field("nineSlice", &SpriteRendererComponent::nineSlice, {.label = "Nine-slice (UI only)"}),
                       field("nineSliceBorder", &SpriteRendererComponent::nineSliceBorder,
                             {.label = "Border", .min = 0}),
                       field("cornerRadius", &SpriteRendererComponent::cornerRadius, {.min = 0}),
                       field("autoFit", &SpriteRendererComponent::autoFit,
                             {.label = "Auto Fit (keep scale consistent across animations)"}),
                       field("autoFitReferenceWidth", &SpriteRendererComponent::autoFitReferenceWidth, {.min = 1}),
                       field("autoFitReferenceHeight", &SpriteRendererComponent::autoFitReferenceHeight,
                             {.min = 1}))

std::shared_ptr<SpriteRendererComponent> createSpriteRenderer(std::optional<std::string> assetId, Vector2 size) {
    auto sprite = std::make_shared<SpriteRendererComponent>();
    // Without an id the member keeps its default of no texture, so a call with no arguments gives
    // a 96 x 96 rectangle in the default tint. The size below is assigned in both cases.
    if (assetId) {
        sprite->assetId = std::move(*assetId);
    }
    sprite->size = size;
    return sprite;
}

} // namespace zantu
