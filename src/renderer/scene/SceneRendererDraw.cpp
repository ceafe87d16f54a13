// Painting the tree: the world under the camera, sorting layer by sorting layer, then the layers above it.

#include "renderer/scene/SceneRenderer_private.h"

#include "renderer/scene/sceneRendererMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zantu::gfx {

namespace {

/// Maps red, green and blue to 1 and keeps alpha: mixed in by the hit-flash amount, it whitens a silhouette.
constexpr std::array<float, 20> kFlashMatrix{0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};

// The mirror goes into the transform as a scale by sign, while the size stays a separate extent.
// The anchor therefore flips together with the picture: with sign.x at -1, anchor 0 and width 10,
// the sprite covers local x from 0 down to -10.
SpriteOptions spriteOptions(const SpriteDrawable& sprite, const Affine2D& world) {
    SpriteOptions options;
    options.transform = world * Affine2D::fromPositionRotationScale(sprite.position, sprite.rotation, sprite.sign);
    options.size = sprite.size;
    options.anchor = sprite.anchor;
    options.tint = sprite.tint;
    options.alpha = sprite.alpha;
    options.blend = sprite.blend;
    options.roundPixels = sprite.roundPixels;
    return options;
}

/// The screen box a sprite covers, to limit its hit-flash pass.
Rect screenBounds(const SpriteOptions& options) {
    // The optional size is read unchecked, which holds because spriteOptions fills it in for every
    // sprite.
    const Vec2 size = *options.size;
    // The local box starts at minus anchor times size, so an anchor of 0.5 on a width of 40 spans
    // -20 to 20.
    const Vec2 origin{-options.anchor.x * size.x, -options.anchor.y * size.y};
    const Vec2 corners[4] = {
        origin, {origin.x + size.x, origin.y}, {origin.x + size.x, origin.y + size.y}, {origin.x, origin.y + size.y}};
    // The box starts inside out so that the first corner replaces all four edges. lowest() is
    // needed for the right and bottom edges, since min() is a tiny positive float and would win
    // over corners at negative coordinates.
    float left = std::numeric_limits<float>::max();
    float top = left;
    float right = std::numeric_limits<float>::lowest();
    float bottom = right;
    for (const Vec2& corner : corners) {
        const Vec2 p = options.transform.apply(corner);
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    // A pixel of margin is kept around the box. Edges at 10.4 and 20.6 give a left of 9 and a
    // width of 13, so the box ends at 22.
    return {std::floor(left) - 1.0f, std::floor(top) - 1.0f, std::ceil(right - left) + 2.0f,
            std::ceil(bottom - top) + 2.0f};
}

void drawSprite(Canvas& canvas, const SpriteDrawable& sprite, const Affine2D& world) {
    const SpriteOptions options = spriteOptions(sprite, world);
    // Only a flashing sprite pays for a filter pass. The pop has to come before the return, or the
    // matrix would stay pushed for whatever is drawn next.
    if (sprite.hitFlash > 0.0f) {
        ColorMatrixFilter flash;
        flash.matrix = kFlashMatrix;
        flash.mix = sprite.hitFlash;
        canvas.pushColorMatrix(flash, screenBounds(options));
        canvas.drawSprite(sprite.region, options);
        canvas.popColorMatrix();
        return;
    }
    canvas.drawSprite(sprite.region, options);
}

// Tile positions are offsets inside the map, so each tile's translation is multiplied in after the
// map's own transform and the whole map turns and scales as one piece. One options object serves
// all tiles: the alpha changes per layer and the transform per tile.
void drawTilemap(Canvas& canvas, const TilemapDrawable& tilemap, const Affine2D& world) {
    const Affine2D transform =
        world * Affine2D::fromPositionRotationScale(tilemap.position, tilemap.rotation, tilemap.scale);
    SpriteOptions options;
    options.size = tilemap.tileSize;
    options.roundPixels = true;
    for (const TilemapLayerDrawable& layer : tilemap.layers) {
        options.alpha = layer.alpha;
        for (const TileSprite& tile : layer.tiles) {
            options.transform = transform * Affine2D::translation(tile.position.x, tile.position.y);
            canvas.drawSprite(tile.region, options);
        }
        // Placeholders come after the tiles of their own layer, so they lie over those tiles and
        // under the layers that follow.
        for (const TilePlaceholder& placeholder : layer.placeholders) {
            canvas.drawShape(Shape::rectangle(placeholder.rect), {placeholder.color}, transform, layer.alpha);
        }
    }
}

// Particle positions are used as world coordinates. The emitter's own transform is not multiplied
// in, so moving the emitter does not by itself drag along particles already emitted. The centred
// anchor makes each particle turn and scale around its position.
void drawEmitter(Canvas& canvas, const EmitterDrawable& emitter, const Affine2D& world) {
    SpriteOptions options;
    options.size = emitter.particleSize;
    options.anchor = {0.5f, 0.5f};
    for (const Particle& particle : emitter.state.particles()) {
        const float scale = static_cast<float>(particle.scale);
        options.transform =
            world * Affine2D::fromPositionRotationScale(
                        {static_cast<float>(particle.position.x), static_cast<float>(particle.position.y)},
                        static_cast<float>(particle.rotation), {scale, scale});
        options.tint = Color::fromRgb(particle.tint);
        options.alpha = static_cast<float>(particle.alpha);
        canvas.drawSprite(emitter.texture, options);
    }
}

// An empty layout is a normal state here: styleText leaves one behind when laying out the text
// throws.
void drawText(Canvas& canvas, const TextDrawable& text, const Affine2D& world) {
    if (text.layout.quads.empty()) {
        return;
    }
    canvas.drawText(text.layout, world * Affine2D::fromPositionRotationScale(text.position, text.rotation, text.scale),
                    text.anchor, text.alpha);
}

} // namespace

// The camera position lands in the middle of the screen. With a screen 800 wide, camera x at 100
// and zoom 2, the offset is 400 - 200 = 200 before snapping, and world x 100 maps to 100 * 2 + 200
// = 400. Only the offset is snapped, not the zoom.
Affine2D SceneRenderer::Impl::worldToScreen() const {
    const double x = snapScreenCoordinate(screenSize.x / 2.0 - camera.position.x * camera.zoom, resolution);
    const double y = snapScreenCoordinate(screenSize.y / 2.0 - camera.position.y * camera.zoom, resolution);
    return Affine2D::translation(static_cast<float>(x), static_cast<float>(y)) *
           Affine2D::scaling(camera.zoom, camera.zoom);
}

void SceneRenderer::Impl::drawFrame(const FrameTarget& target, std::optional<Color> clear) {
    // An empty scene stands in until one has been rendered. The rectangles given to the extra
    // layers are empty on every draw; it is patchRuntime that hands a layer resolved ones.
    static const SceneData empty;
    static const UIRects noRects;
    Canvas& c = *canvas;
    c.begin(target, clear);
    const Affine2D world = worldToScreen();
    const SceneLayerContext context = layerContext(lastScene ? *lastScene : empty, noRects);

    const auto& grid = extraLayers[static_cast<std::size_t>(SceneLayerSlot::Grid)];
    if (grid && gridVisible) {
        if (ambientOn) {
            c.pushColorMatrix(ambientFilter);
        }
        grid->draw(c, context);
        if (ambientOn) {
            c.popColorMatrix();
        }
    }
    // The ambient filter is pushed and popped once per sorting layer, before that layer's lights
    // are drawn. The lights so keep their own colour, yet objects of a later layer can still cover
    // them. A layer holding only lights skips the filter.
    for (const auto& [layer, order] : layers) {
        if (ambientOn && !order.objects.empty()) {
            c.pushColorMatrix(ambientFilter);
        }
        for (const WorldItem& item : order.objects) {
            // The drawable pointer carries no type, so the casts rely on kind naming the type it
            // was stored with. Lights are passed over here because they are drawn from
            // order.lights, outside the ambient filter.
            switch (item.kind) {
            case WorldRenderKind::Sprite:
                drawSprite(c, *static_cast<const SpriteDrawable*>(item.drawable), world);
                break;
            case WorldRenderKind::Text:
                drawText(c, *static_cast<const TextDrawable*>(item.drawable), world);
                break;
            case WorldRenderKind::Tilemap:
                drawTilemap(c, *static_cast<const TilemapDrawable*>(item.drawable), world);
                break;
            case WorldRenderKind::Particle:
                drawEmitter(c, *static_cast<const EmitterDrawable*>(item.drawable), world);
                break;
            case WorldRenderKind::Light:
                break;
            }
        }
        if (ambientOn && !order.objects.empty()) {
            c.popColorMatrix();
        }
        for (const LightDrawable* light : order.lights) {
            drawSprite(c, light->sprite, world);
        }
    }
    drawUI(c);
    if (const auto& ui = extraLayers[static_cast<std::size_t>(SceneLayerSlot::UI)]) {
        ui->draw(c, context);
    }
    drawEditorOverlay(c, world);
    if (const auto& overlayLayer = extraLayers[static_cast<std::size_t>(SceneLayerSlot::Overlay)]) {
        overlayLayer->draw(c, context);
    }
    c.end();
    // The counts are taken once the frame is closed, and they replace the previous frame's
    // numbers.
    stats.drawCalls = c.stats().drawCalls;
    stats.filterPasses = c.stats().filterPasses;
}

} // namespace zantu::gfx
