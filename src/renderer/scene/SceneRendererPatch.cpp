// The per-frame patch: moves and restyles the drawables a full render made, and refuses changes it cannot show.

#include "renderer/scene/SceneRenderer_private.h"

#include "renderer/scene/lightGradient.h"
#include "renderer/scene/sceneRendererMath.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/light.h"
#include "shared/types/components/parallax.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"

#include <algorithm>
#include <cmath>

namespace zantu::gfx {

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

float sign(double value) {
    return value < 0 ? -1.0f : 1.0f;
}

KindMask expectedKinds(const EntityData& entity, bool uiEntity) {
    KindMask mask = 0;
    if (entity.enabledComponent<TilemapComponent>()) {
        mask |= kindBit(WorldRenderKind::Tilemap);
    }
    if (!uiEntity) {
        if (entity.enabledComponent<SpriteRendererComponent>()) {
            mask |= kindBit(WorldRenderKind::Sprite);
        }
        if (entity.enabledComponent<TextRendererComponent>()) {
            mask |= kindBit(WorldRenderKind::Text);
        }
    }
    if (entity.enabledComponent<ParticleEmitterComponent>()) {
        mask |= kindBit(WorldRenderKind::Particle);
    }
    if (entity.enabledComponent<Light2DComponent>()) {
        mask |= kindBit(WorldRenderKind::Light);
    }
    return mask;
}

} // namespace

bool SceneRenderer::Impl::sameObjectSet(const SceneData& scene, const UIRects& rects) const {
    std::size_t withObjects = 0;
    for (std::size_t i = 0; i < scene.entities.size(); ++i) {
        const EntityData& entity = *scene.entities[i];
        if (!entity.enabled || !entity.enabledComponent<TransformComponent>()) {
            continue;
        }
        const KindMask mask = expectedKinds(entity, rects.contains(entity.id));
        if (mask == 0) {
            continue;
        }
        ++withObjects;
        const auto known = entityKinds.find(entity.id);
        if (known == entityKinds.end() || known->second != mask) {
            return false;
        }
    }
    return withObjects == entityKinds.size();
}

Vector2 SceneRenderer::Impl::displayPosition(const SceneData& scene, const SceneFrame& frame, std::size_t index) const {
    const Vector2 world = frame.world[index].position;
    if (editorGuides) {
        return world;
    }
    const Vector2 rendered{camera.position.x, camera.position.y};
    const std::size_t limit = scene.entities.size();
    const EntityData* parallaxOwner = nullptr;
    bool underCamera = false;
    const EntityData* current = scene.entities[index].get();
    for (std::size_t steps = 0; current && steps <= limit; ++steps) {
        if (!parallaxOwner && current->enabledComponent<ParallaxLayerComponent>()) {
            parallaxOwner = current;
        }
        if (!current->parentId) {
            break;
        }
        const auto parent = scene.indexOf(*current->parentId);
        if (!parent) {
            break;
        }
        if (frame.primaryCamera && *parent == frame.primaryCamera->index) {
            underCamera = true;
            break;
        }
        current = scene.entities[*parent].get();
    }
    if (underCamera) {
        const PrimaryCamera& primary = *frame.primaryCamera;
        return anchorCameraChildPosition(world, frame.world[primary.index].position, rendered, primary.camera->viewport,
                                         {screenSize.x, screenSize.y}, primary.camera->zoom);
    }
    if (parallaxOwner) {
        const Vector2 factor = parallaxOwner->enabledComponent<ParallaxLayerComponent>()->scrollFactor;
        return {world.x + rendered.x * (1.0 - factor.x), world.y + rendered.y * (1.0 - factor.y)};
    }
    return world;
}

void SceneRenderer::Impl::updateGameplayCamera(const SceneFrame& frame, const SceneData& scene, double dt) {
    if (!frame.primaryCamera) {
        return;
    }
    const Camera2DComponent& component = *frame.primaryCamera->camera;
    const Vector2 desired = gameplayCameraGoal(frame, scene);
    double fraction = 1.0;
    if (component.followTargetId) {
        const double smoothing =
            std::isfinite(component.followSmoothing) ? std::max(0.0, component.followSmoothing) : 0.0;
        fraction = 1.0 - std::exp(-smoothing * std::max(0.0, dt));
    }
    camera.position.x += static_cast<float>((desired.x - camera.position.x) * fraction);
    camera.position.y += static_cast<float>((desired.y - camera.position.y) * fraction);
    camera.zoom = static_cast<float>(std::clamp(std::isfinite(component.zoom) ? component.zoom : 1.0, 0.15, 4.0));
}

void SceneRenderer::Impl::setSpriteTexture(SpriteDrawable& drawable, const CachedTexture* texture) const {
    if (texture) {
        drawable.region = texture->region;
        drawable.nearest = texture->nearest;
        drawable.opaqueFraction = texture->placeholder ? std::nullopt : texture->opaqueFraction;
    } else {
        drawable.region = TextureRegion::whole(device.whiteTexture());
        drawable.nearest = false;
        drawable.opaqueFraction.reset();
    }
}

void SceneRenderer::Impl::styleSprite(SpriteDrawable& drawable, RenderObject& object,
                                      const SpriteRendererComponent& sprite, const WorldTransform& world,
                                      Vector2 display) {
    const AssetData* asset = drawable.asset;
    Vector2 anchor = sprite.anchor;
    if (asset && asset->type == AssetType::SpriteFrame && asset->spriteFrame) {
        anchor = asset->spriteFrame->pivot;
    }
    Vector2 size = sprite.size;
    if (sprite.autoFit.value_or(false) && asset && sprite.autoFitReferenceWidth && sprite.autoFitReferenceHeight &&
        asset->width && asset->height && *sprite.autoFitReferenceWidth != 0 && *sprite.autoFitReferenceHeight != 0 &&
        *asset->width != 0 && *asset->height != 0) {
        size.x *= *asset->width / *sprite.autoFitReferenceWidth;
        size.y *= *asset->height / *sprite.autoFitReferenceHeight;
    }
    const double width = size.x * std::abs(world.scale.x);
    const double height = size.y * std::abs(world.scale.y);

    Vector2 position = display;
    if (drawable.nearest) {
        position.x = snapWorldCoordinate(position.x, camera.zoom, resolution);
        position.y = snapWorldCoordinate(position.y, camera.zoom, resolution);
    }
    drawable.roundPixels = drawable.nearest;
    drawable.position = {static_cast<float>(position.x), static_cast<float>(position.y)};
    drawable.rotation = static_cast<float>(world.rotation * kDegrees);
    drawable.size = {static_cast<float>(width), static_cast<float>(height)};
    drawable.sign = {(sprite.flipX ? -1.0f : 1.0f) * sign(world.scale.x),
                     (sprite.flipY ? -1.0f : 1.0f) * sign(world.scale.y)};
    drawable.anchor = {static_cast<float>(anchor.x), static_cast<float>(anchor.y)};
    drawable.alpha = static_cast<float>(sprite.alpha);
    if (sprite.tint != drawable.tintText) {
        drawable.tintText = sprite.tint;
        drawable.tint = parseTint(sprite.tint);
    }
    drawable.hitFlash =
        std::isfinite(sprite.hitFlash) ? static_cast<float>(std::clamp(sprite.hitFlash, 0.0, 1.0)) : 0.0f;

    object.assetId = sprite.assetId;
    object.position = world.position;
    object.width = width;
    object.height = height;
    object.anchor = anchor;
    object.rotation = world.rotation * kDegrees;
    object.sortingLayer = sprite.sortingLayer;
    object.localBounds.reset();
    if (drawable.opaqueFraction) {
        const Rect& f = *drawable.opaqueFraction;
        object.localBounds =
            Rect{static_cast<float>((f.x - anchor.x) * width), static_cast<float>((f.y - anchor.y) * height),
                 static_cast<float>(f.width * width), static_cast<float>(f.height * height)};
    }
}

void SceneRenderer::Impl::styleText(TextDrawable& drawable, RenderObject& object,
                                    const TextRendererComponent& component, const WorldTransform& world,
                                    Vector2 display) {
    const std::string signature = textStyleSignature(component);
    if (signature != drawable.styleSignature || component.text != drawable.text || !drawable.laidOut) {
        drawable.laidOut = true;
        drawable.styleSignature = signature;
        drawable.text = component.text;
        try {
            drawable.layout = text->layout(component.text, textStyleOf(component), resolution);
        } catch (const std::exception& error) {
            drawable.layout = {};
            if (options.warn) {
                options.warn(error.what());
            }
        }
    }
    drawable.position = {static_cast<float>(display.x), static_cast<float>(display.y)};
    drawable.rotation = static_cast<float>(world.rotation * kDegrees);
    drawable.scale = {static_cast<float>(world.scale.x), static_cast<float>(world.scale.y)};
    drawable.anchor = {static_cast<float>(component.anchor.x), static_cast<float>(component.anchor.y)};
    drawable.alpha = static_cast<float>(component.alpha);

    object.assetId.reset();
    object.position = world.position;
    object.width = drawable.layout.width * std::abs(world.scale.x);
    object.height = drawable.layout.height * std::abs(world.scale.y);
    object.anchor = component.anchor;
    object.rotation = world.rotation * kDegrees;
    object.sortingLayer = component.sortingLayer;
    object.textStyleSignature = signature;
}

void SceneRenderer::Impl::styleLight(SpriteDrawable& drawable, RenderObject& object, const Light2DComponent& light,
                                     const WorldTransform& world, Vector2 display) {
    Vector2 size;
    if (object.lightShape == "box") {
        size = {std::max(0.0, light.size.x), std::max(0.0, light.size.y)};
    } else {
        const double diameter = std::max(0.0, 2.0 * light.radius);
        size = {diameter, diameter};
    }
    drawable.position = {static_cast<float>(display.x), static_cast<float>(display.y)};
    drawable.rotation = static_cast<float>(world.rotation * kDegrees);
    drawable.size = {static_cast<float>(size.x), static_cast<float>(size.y)};
    drawable.tint = parseTint(light.color);
    drawable.alpha = static_cast<float>(std::isfinite(light.intensity) ? std::max(0.0, light.intensity) : 0.0);

    object.position = world.position;
    object.width = size.x;
    object.height = size.y;
    object.rotation = world.rotation * kDegrees;
    object.sortingLayer = light.sortingLayer;
}

bool SceneRenderer::Impl::patchRuntime(const SceneData& scene, double dt, bool validate, bool applyCamera) {
    lastScene = scene;
    const SceneFrame frame = computeFrame(scene);
    if (!sameObjectSet(scene, frame.uiRects)) {
        return false;
    }
    uiClock += std::max(0.0, dt);
    if (!patchUI(scene, frame.uiRects, dt)) {
        return false;
    }
    if (const auto& ui = extraLayers[static_cast<std::size_t>(SceneLayerSlot::UI)]) {
        if (!ui->patch(layerContext(scene, frame.uiRects), dt)) {
            return false;
        }
    }
    if (applyCamera) {
        updateGameplayCamera(frame, scene, dt);
    }
    applyAmbient(scene);

    for (std::size_t i = 0; i < objects.size(); ++i) {
        RenderObject& object = objects[i];
        const auto index = scene.indexOf(object.entityId);
        if (!index || !frame.hasTransform[*index]) {
            continue;
        }
        const EntityData& entity = *scene.entities[*index];
        const WorldTransform& world = frame.world[*index];
        switch (object.kind) {
        case WorldRenderKind::Tilemap: {
            const auto* tilemap = entity.enabledComponent<TilemapComponent>();
            auto& drawable = *static_cast<TilemapDrawable*>(objectDrawables[i]);
            if ((validate && tilemapSignature(*tilemap) != drawable.signature) ||
                tilemap->sortingLayer != object.sortingLayer) {
                return false;
            }
            drawable.position = {static_cast<float>(world.position.x), static_cast<float>(world.position.y)};
            drawable.rotation = static_cast<float>(world.rotation * kDegrees);
            drawable.scale = {static_cast<float>(world.scale.x), static_cast<float>(world.scale.y)};
            object.position = world.position;
            object.rotation = world.rotation * kDegrees;
            object.scale = world.scale;
            break;
        }
        case WorldRenderKind::Particle: {
            const auto* emitter = entity.enabledComponent<ParticleEmitterComponent>();
            const auto layer = frame.particleLayers.find(entity.id);
            const double resolved = layer == frame.particleLayers.end() ? emitter->sortingLayer : layer->second;
            if (resolved != object.sortingLayer) {
                return false;
            }
            auto& drawable = *static_cast<EmitterDrawable*>(objectDrawables[i]);
            drawable.state.update(*emitter, dt, displayPosition(scene, frame, *index), random);
            object.position = world.position;
            object.rotation = world.rotation * kDegrees;
            break;
        }
        case WorldRenderKind::Light: {
            const auto* light = entity.enabledComponent<Light2DComponent>();
            const std::string_view shape = light->shape == "box" ? "box" : "circle";
            if (lightFalloffBucket(light->falloff) != object.falloffBucket || shape != object.lightShape ||
                lightSourceBucket(shape, light->source) != object.lightSourceBucket) {
                return false;
            }
            auto& drawable = *static_cast<LightDrawable*>(objectDrawables[i]);
            const double layer = object.sortingLayer;
            styleLight(drawable.sprite, object, *light, world, displayPosition(scene, frame, *index));
            if (light->sortingLayer != layer) {
                return false;
            }
            break;
        }
        case WorldRenderKind::Text: {
            const auto* component = entity.enabledComponent<TextRendererComponent>();
            if (component->sortingLayer != object.sortingLayer) {
                return false;
            }
            styleText(*static_cast<TextDrawable*>(objectDrawables[i]), object, *component, world,
                      displayPosition(scene, frame, *index));
            break;
        }
        case WorldRenderKind::Sprite: {
            const auto* sprite = entity.enabledComponent<SpriteRendererComponent>();
            auto& drawable = *static_cast<SpriteDrawable*>(objectDrawables[i]);
            if (sprite->assetId != drawable.assetId) {
                const CachedTexture* texture = sprite->assetId ? textures.find(*sprite->assetId) : nullptr;
                if (sprite->assetId && !texture) {
                    return false;
                }
                setSpriteTexture(drawable, texture);
                drawable.assetId = sprite->assetId;
                drawable.asset = findAsset(sprite->assetId);
            }
            if (sprite->sortingLayer != object.sortingLayer) {
                return false;
            }
            styleSprite(drawable, object, *sprite, world, displayPosition(scene, frame, *index));
            break;
        }
        }
    }
    return true;
}

} // namespace zantu::gfx
