// The UI layer: buttons, images and texts of anchored entities, in screen pixels above the world. What is
// shown and how it moves comes from the runtime's UI model; this file keeps the drawables in step with it.

#include "renderer/scene/SceneRenderer_private.h"

#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/ui_button.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zantu::gfx {

namespace {

// Element rotations are in degrees while `Affine2D` takes radians: 90 becomes about 1.571.
constexpr float kRadians = static_cast<float>(std::numbers::pi / 180.0);

// Keeps the order left, top, right, bottom that `NineSliceBorders` is filled in. A negative side
// becomes 0.
NineSliceBorders bordersOf(const EdgeInsets& insets) {
    const auto side = [](double value) {
        // The finite test is needed beside the `max`, which would let an infinite border through.
        return static_cast<float>(std::isfinite(value) ? std::max(0.0, value) : 0.0);
    };
    return {side(insets.left), side(insets.top), side(insets.right), side(insets.bottom)};
}

Color packedColor(unsigned rgb) {
    return Color::fromRgb(rgb);
}

/// The element's box turned about its centre, as a transform whose origin is that centre.
Affine2D boxTransform(const runtime::UIElement& element) {
    return Affine2D::translation(static_cast<float>(element.center.x), static_cast<float>(element.center.y)) *
           Affine2D::rotation(static_cast<float>(element.rotation) * kRadians);
}

// Draws the element as one filled shape without a texture. The radius is authored before scaling,
// so it is multiplied by the element's scale and then held to half the shorter side. At scale 1, a
// 200 by 40 box with radius 30 gets min(30, 100, 20) = 20, which gives fully round ends.
void drawFlat(Canvas& canvas, const runtime::UIElement& element, double cornerRadius, Color fill) {
    const float w = static_cast<float>(element.width);
    const float h = static_cast<float>(element.height);
    // Written as negated comparisons so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(w > 0) || !(h > 0)) {
        return;
    }
    const double scaled = std::isfinite(cornerRadius) ? std::max(0.0, cornerRadius * element.transform.scale) : 0.0;
    const float radius = static_cast<float>(std::min({scaled, element.width / 2, element.height / 2}));
    // Centred on the origin, because `boxTransform` puts the origin at the element's centre.
    const Rect box{-w / 2, -h / 2, w, h};
    const Shape shape = radius > 0 ? Shape::roundedRectangle(box, radius) : Shape::rectangle(box);
    canvas.drawShape(shape, {fill}, boxTransform(element), static_cast<float>(element.alpha));
}

} // namespace

// Refreshes only what is costly to make: text layouts and texture lookups. Position, size, colour
// and alpha are read from the element in `drawUI`, so a moving or fading element costs nothing
// here.
bool SceneRenderer::Impl::syncUIDisplay(UIDisplay& display, const runtime::UIElement& element, bool mayLoad) {
    const EntityData& entity = *element.entity;
    display.kind = element.kind;
    if (element.kind == runtime::UIDisplayKind::Text) {
        // Precondition: the entity has the enabled component its kind stands for. Both callers
        // come here straight after `ui.update`.
        const auto& component = *entity.enabledComponent<TextRendererComponent>();
        const std::string signature = textStyleSignature(component);
        // `laidOut` marks a first visit; without it a fresh display could not be told from one
        // already laid out with an empty text.
        if (!display.laidOut || signature != display.styleSignature || component.text != display.text) {
            // Recorded before the layout is tried, so a text that throws warns once and not on
            // every frame. It is tried again when its text or style changes.
            display.laidOut = true;
            display.styleSignature = signature;
            display.text = component.text;
            try {
                display.layout = text->layout(component.text, textStyleOf(component), resolution);
            } catch (const std::exception& error) {
                display.layout = {};
                if (options.warn) {
                    options.warn(error.what());
                }
            }
        }
        return true;
    }
    // Compared in place: the common frame, nothing changed, copies no text.
    const std::string* assetId = nullptr;
    if (element.kind == runtime::UIDisplayKind::Button) {
        if (const auto& id = entity.enabledComponent<UIButtonComponent>()->assetId) {
            assetId = &*id;
        }
    } else if (const auto& id = entity.enabledComponent<SpriteRendererComponent>()->assetId) {
        assetId = &*id;
    }
    // Two absent ids count as equal, but a fresh display also has no id. Hence `laidOut` is tested
    // too, or its region would never be set to the white texture.
    const bool same = assetId == nullptr ? !display.assetId : display.assetId && *display.assetId == *assetId;
    if (display.laidOut && same) {
        return true;
    }
    const CachedTexture* texture = nullptr;
    const std::optional<std::string> wanted = assetId ? std::optional<std::string>(*assetId) : std::nullopt;
    // An id that is not in the asset list falls through to the white texture and succeeds, since a
    // full render could not load it either.
    if (wanted && findAsset(wanted) != nullptr) {
        texture = mayLoad ? textureFor(wanted) : textures.find(*wanted);
        if (texture == nullptr) {
            // Leaves before the texture fields are touched, so the display still differs from the
            // wanted id and the next call looks again.
            return false; // the asset exists but is not loaded yet: a full render loads it
        }
    }
    display.laidOut = true;
    display.assetId = wanted;
    // A placeholder counts as no texture, so a button whose picture failed to load is drawn flat
    // with its own corner radius.
    display.textured = texture != nullptr && !texture->placeholder;
    display.region = texture != nullptr ? texture->region : TextureRegion::whole(device.whiteTexture());
    display.nearest = texture != nullptr && texture->nearest;
    return true;
}

void SceneRenderer::Impl::rebuildUI(const SceneData& scene, const UIRects& rects) {
    uiDisplays.clear();
    ui.reset();
    // Zero elapsed time: a rebuild places the elements without advancing them.
    ui.update(scene, rects, 0.0, uiClock, !editorGuides);
    for (const runtime::UIElement& element : ui.elements()) {
        syncUIDisplay(uiDisplays[element.entityId], element, true);
    }
}

bool SceneRenderer::Impl::patchUI(const SceneData& scene, const UIRects& rects, double dt) {
    // Asked before `update`, while the model still holds the previous elements to compare with.
    if (!ui.sameElementsAs(scene, rects)) {
        return false;
    }
    // A negative step is treated as zero.
    ui.update(scene, rects, std::max(0.0, dt), uiClock, !editorGuides);
    for (const runtime::UIElement& element : ui.elements()) {
        const auto display = uiDisplays.find(element.entityId);
        // Some displays may already be synced when this gives up. That does no harm to a following
        // `rebuildUI`, which clears them all first.
        if (display == uiDisplays.end() || !syncUIDisplay(display->second, element, false)) {
            return false;
        }
    }
    return true;
}

void SceneRenderer::Impl::drawUI(Canvas& canvas) const {
    for (const runtime::UIElement& element : ui.elements()) {
        const auto found = uiDisplays.find(element.entityId);
        if (found == uiDisplays.end()) {
            continue;
        }
        const UIDisplay& display = found->second;
        const EntityData& entity = *element.entity;
        SpriteOptions sprite;
        sprite.transform = boxTransform(element);
        sprite.size = Vec2{static_cast<float>(element.width), static_cast<float>(element.height)};
        // Matches `boxTransform`, whose origin is the centre of the box.
        sprite.anchor = {0.5f, 0.5f};
        sprite.alpha = static_cast<float>(element.alpha);
        sprite.roundPixels = display.nearest;
        switch (element.kind) {
        case runtime::UIDisplayKind::Button: {
            // The record may have changed since the last patch (a paused game's timers still run).
            const auto* found = entity.enabledComponent<UIButtonComponent>();
            if (found == nullptr) {
                break;
            }
            const auto& button = *found;
            if (!display.textured) {
                drawFlat(canvas, element, button.cornerRadius, packedColor(element.color));
                break;
            }
            // A button takes its colour from the model's element, whereas an image below takes the
            // tint from its own component.
            sprite.tint = packedColor(element.color);
            if (button.nineSlice) {
                canvas.drawNineSlice(display.region, bordersOf(button.nineSliceBorder), sprite);
            } else {
                canvas.drawSprite(display.region, sprite);
            }
            break;
        }
        case runtime::UIDisplayKind::Image: {
            const auto* found = entity.enabledComponent<SpriteRendererComponent>();
            if (found == nullptr) {
                break;
            }
            const auto& image = *found;
            const Color tint = parseTint(image.tint);
            // Only an image without an asset id can have rounded corners. One whose asset was not
            // found still goes on to `drawSprite` and shows as a tinted white box.
            if (!image.assetId && image.cornerRadius > 0) {
                drawFlat(canvas, element, image.cornerRadius, tint);
                break;
            }
            sprite.tint = tint;
            sprite.flipX = image.flipX;
            sprite.flipY = image.flipY;
            if (image.nineSlice && display.textured) {
                canvas.drawNineSlice(display.region, bordersOf(image.nineSliceBorder), sprite);
            } else {
                canvas.drawSprite(display.region, sprite);
            }
            break;
        }
        case runtime::UIDisplayKind::Text: {
            // Empty after a failed layout as well as for a text with nothing to draw.
            if (display.layout.quads.empty()) {
                break;
            }
            // The layout was made without the element's scale, so the transform applies it here
            // and a change of scale needs no new layout.
            const float scale = static_cast<float>(element.transform.scale);
            const Affine2D transform = Affine2D::fromPositionRotationScale(
                {static_cast<float>(element.textPoint.x), static_cast<float>(element.textPoint.y)},
                static_cast<float>(element.rotation) * kRadians, {scale, scale});
            canvas.drawText(display.layout, transform,
                            {static_cast<float>(element.textAnchor.x), static_cast<float>(element.textAnchor.y)},
                            static_cast<float>(element.alpha));
            break;
        }
        }
    }
}

} // namespace zantu::gfx
