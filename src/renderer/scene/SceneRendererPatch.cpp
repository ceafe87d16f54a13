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
#include "shared/types/components/ui.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zantu::gfx {

namespace {

// World rotations are in degrees, while drawables and render objects hold radians: 90 becomes
// about 1.571.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// Zero counts as positive, so the result is never 0 and a zero scale shows up in the size alone.
float sign(double value) {
    return value < 0 ? -1.0f : 1.0f;
}

// Predicts which objects a full render makes for an entity, one bit per kind. It has to agree with
// what is stored in entityKinds, or patches would be refused or changes missed. Sprites and texts
// of UI entities are left out, but their tilemaps, emitters and lights still count. Whether the
// entity is enabled and has a transform is for the caller to check.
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

// Compares both ways without building a second map. Every entity that should have objects must be
// known with the same kinds, and the final count catches the ones that went away.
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
    // If A, B and C were built and C is now deleted, A and B still match, but 2 differs from 3 and
    // the patch is refused.
    return withObjects == entityKinds.size();
}

// Finds where an entity is shown, as opposed to where it is. With editor guides on, both are the
// same. Otherwise its ancestors are searched: being under the primary camera takes precedence over
// any parallax layer, and among parallax layers the nearest one counts, the entity itself
// included.
Vector2 SceneRenderer::Impl::displayPosition(const SceneData& scene, const SceneFrame& frame, std::size_t index) const {
    const Vector2 world = frame.world[index].position;
    if (editorGuides) {
        return world;
    }
    // This is the camera as rendered, which may lag behind the camera entity while following.
    // patchRuntime therefore moves it before placing any object.
    const Vector2 rendered{camera.position.x, camera.position.y};
    const std::size_t limit = scene.entities.size();
    const EntityData* parallaxOwner = nullptr;
    bool underCamera = false;
    const EntityData* current = scene.entities[index].get();
    // The step limit ends the walk if parent links form a loop.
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
        // The test is on the parent, so the camera entity does not count as its own child.
        // Descendants at any depth do.
        if (frame.primaryCamera && *parent == frame.primaryCamera->index) {
            underCamera = true;
            break;
        }
        current = scene.entities[*parent].get();
    }
    // Both camera positions are passed, the entity's and the rendered one, because they differ
    // while the view is still catching up.
    if (underCamera) {
        const PrimaryCamera& primary = *frame.primaryCamera;
        return anchorCameraChildPosition(world, frame.world[primary.index].position, rendered, primary.camera->viewport,
                                         {screenSize.x, screenSize.y}, primary.camera->zoom);
    }
    // A factor of 1 leaves the object fixed in the world and 0 makes it travel with the view. With
    // the camera at x 100, a factor of 0.25 and world x 10, it is placed at 10 + 100 * 0.75 = 85.
    if (parallaxOwner) {
        const Vector2 factor = parallaxOwner->enabledComponent<ParallaxLayerComponent>()->scrollFactor;
        return {world.x + rendered.x * (1.0 - factor.x), world.y + rendered.y * (1.0 - factor.y)};
    }
    return world;
}

// Moves the rendered camera towards its goal and takes over the component's zoom. Without a follow
// target the fraction stays 1, so the camera jumps straight to the goal. Without a primary camera
// the view is left as it was.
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
        // Exponential easing makes the result independent of the frame rate for a fixed goal: two
        // half steps leave the same remainder as one whole step. A smoothing of 5 over 0.1 seconds
        // covers 1 - exp(-0.5), about 39 percent of the way. Zero smoothing or zero time gives 0,
        // and the camera stays put.
        fraction = 1.0 - std::exp(-smoothing * std::max(0.0, dt));
    }
    camera.position.x += static_cast<float>((desired.x - camera.position.x) * fraction);
    camera.position.y += static_cast<float>((desired.y - camera.position.y) * fraction);
    // The finite check comes first because clamp would let NaN through. The lower limit keeps the
    // zoom above zero, which the inverse of worldToScreen depends on.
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

// The drawable is placed at the display position, while the render object keeps the true world
// position. The two differ for parallax layers and children of the camera.
void SceneRenderer::Impl::styleSprite(SpriteDrawable& drawable, RenderObject& object,
                                      const SpriteRendererComponent& sprite, const WorldTransform& world,
                                      Vector2 display) {
    const AssetData* asset = drawable.asset;
    Vector2 anchor = sprite.anchor;
    // The pivot of a sprite frame replaces the anchor set on the component.
    if (asset && asset->type == AssetType::SpriteFrame && asset->spriteFrame) {
        anchor = asset->spriteFrame->pivot;
    }
    Vector2 size = sprite.size;
    // Auto-fit scales the size by how much the picture has grown against its reference. A size of
    // 50 with a reference width of 32 and a picture 64 wide becomes 100. A missing or zero
    // dimension leaves the size alone, which also rules out a division by zero.
    if (sprite.autoFit.value_or(false) && asset && sprite.autoFitReferenceWidth && sprite.autoFitReferenceHeight &&
        asset->width && asset->height && *sprite.autoFitReferenceWidth != 0 && *sprite.autoFitReferenceHeight != 0 &&
        *asset->width != 0 && *asset->height != 0) {
        size.x *= *asset->width / *sprite.autoFitReferenceWidth;
        size.y *= *asset->height / *sprite.autoFitReferenceHeight;
    }
    // Sizes stay positive here; a negative scale is carried by drawable.sign below.
    const double width = size.x * std::abs(world.scale.x);
    const double height = size.y * std::abs(world.scale.y);

    Vector2 position = display;
    // Only nearest-filtered pictures are snapped. The result depends on zoom and resolution, which
    // is why patchByIdentity does not apply once either has changed.
    if (drawable.nearest) {
        position.x = snapWorldCoordinate(position.x, camera.zoom, resolution);
        position.y = snapWorldCoordinate(position.y, camera.zoom, resolution);
    }
    drawable.roundPixels = drawable.nearest;
    drawable.position = {static_cast<float>(position.x), static_cast<float>(position.y)};
    drawable.rotation = static_cast<float>(world.rotation * kDegrees);
    drawable.size = {static_cast<float>(width), static_cast<float>(height)};
    // Flip and negative scale multiply, so two mirrors cancel out.
    drawable.sign = {(sprite.flipX ? -1.0f : 1.0f) * sign(world.scale.x),
                     (sprite.flipY ? -1.0f : 1.0f) * sign(world.scale.y)};
    drawable.anchor = {static_cast<float>(anchor.x), static_cast<float>(anchor.y)};
    drawable.alpha = static_cast<float>(sprite.alpha);
    // The tint text is kept beside the parsed colour, so parsing happens only when the text
    // changes.
    if (sprite.tint != drawable.tintText) {
        drawable.tintText = sprite.tint;
        drawable.tint = parseTint(sprite.tint);
    }
    // Any value that is not finite means no flash, so infinity gives 0 and not 1.
    drawable.hitFlash =
        std::isfinite(sprite.hitFlash) ? static_cast<float>(std::clamp(sprite.hitFlash, 0.0, 1.0)) : 0.0f;

    object.assetId = sprite.assetId;
    object.position = world.position;
    object.width = width;
    object.height = height;
    object.anchor = anchor;
    object.rotation = world.rotation * kDegrees;
    object.sortingLayer = sprite.sortingLayer;
    // Cleared first, so that a box from an earlier picture does not survive a change to one
    // without an opaque part.
    object.localBounds.reset();
    if (drawable.opaqueFraction) {
        // Fractions of the picture become lengths measured from the anchor. With width 100, anchor
        // 0.5 and an opaque part starting at 0.25 and 0.5 wide, the box runs from -25 to 25.
        const Rect& f = *drawable.opaqueFraction;
        object.localBounds =
            Rect{static_cast<float>((f.x - anchor.x) * width), static_cast<float>((f.y - anchor.y) * height),
                 static_cast<float>(f.width * width), static_cast<float>(f.height * height)};
    }
}

// Splits the work in two: the glyph layout is redone only when the text or its style signature
// changes, while position, scale and alpha are written on every call.
void SceneRenderer::Impl::styleText(TextDrawable& drawable, RenderObject& object,
                                    const TextRendererComponent& component, const WorldTransform& world,
                                    Vector2 display) {
    const std::string signature = textStyleSignature(component);
    if (signature != drawable.styleSignature || component.text != drawable.text || !drawable.laidOut) {
        // The flag and both keys are set before the attempt. A text that fails is so warned about
        // once and not laid out again on every patch.
        drawable.laidOut = true;
        drawable.styleSignature = signature;
        drawable.text = component.text;
        try {
            drawable.layout = text->layout(component.text, textStyleOf(component), resolution);
        } catch (const std::exception& error) {
            // The old glyphs are dropped, so a failed text disappears instead of showing its
            // previous content.
            drawable.layout = {};
            if (options.warn) {
                options.warn(error.what());
            }
        }
    }
    drawable.position = {static_cast<float>(display.x), static_cast<float>(display.y)};
    drawable.rotation = static_cast<float>(world.rotation * kDegrees);
    // The scale keeps its sign here, so a mirrored text is drawn mirrored. The width and height
    // recorded below use the absolute value.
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

// The shape is read from the render object, which patchObject has already compared with the
// component. The world scale is not applied: a radius of 50 gives a box of 100 by 100 under any
// parent. Negative sizes become 0.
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
    // Intensity has a floor of 0 but no upper limit here, so 1.5 is passed on as 1.5.
    drawable.alpha = static_cast<float>(std::isfinite(light.intensity) ? std::max(0.0, light.intensity) : 0.0);

    object.position = world.position;
    object.width = size.x;
    object.height = size.y;
    object.rotation = world.rotation * kDegrees;
    object.sortingLayer = light.sortingLayer;
}

// Updates one object in place, or returns false if only a full render can show the change. Objects
// patched earlier keep their new state in that case. Components are read without a null check, so
// callers must first have compared the kinds. display and particleLayer are callables, so their
// cost is paid only by the kinds that need them.
template <typename Display, typename ParticleLayer>
bool SceneRenderer::Impl::patchObject(std::size_t i, const EntityData& entity, const WorldTransform& world, double dt,
                                      bool validate, const Display& display, const ParticleLayer& particleLayer) {
    RenderObject& object = objects[i];
    switch (object.kind) {
    case WorldRenderKind::Tilemap: {
        const auto* tilemap = entity.enabledComponent<TilemapComponent>();
        auto& drawable = *static_cast<TilemapDrawable*>(objectDrawables[i]);
        // Comparing the tiles' signature can be skipped through validate, but the sorting layer is
        // compared regardless. A change of layer would put the object into another group of the
        // drawing order, which a patch does not rebuild.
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
        object.localBounds = scaledTilemapBox(drawable.paintedBox, world.scale);
        break;
    }
    case WorldRenderKind::Particle: {
        const auto* emitter = entity.enabledComponent<ParticleEmitterComponent>();
        // The layer is resolved before the emitter is stepped, so a refused patch does not advance
        // its particles.
        const double resolved = particleLayer();
        if (resolved != object.sortingLayer) {
            return false;
        }
        auto& drawable = *static_cast<EmitterDrawable*>(objectDrawables[i]);
        drawable.state.update(*emitter, dt, display(), random);
        object.position = world.position;
        object.rotation = world.rotation * kDegrees;
        break;
    }
    case WorldRenderKind::Light: {
        const auto* light = entity.enabledComponent<Light2DComponent>();
        // Any shape but "box" counts as a circle. Falloff and source are compared by bucket: a
        // change within a bucket goes on with the picture already there, and one that crosses into
        // another bucket is refused.
        const std::string_view shape = light->shape == "box" ? "box" : "circle";
        if (lightFalloffBucket(light->falloff) != object.falloffBucket || shape != object.lightShape ||
            lightSourceBucket(shape, light->source) != object.lightSourceBucket) {
            return false;
        }
        auto& drawable = *static_cast<LightDrawable*>(objectDrawables[i]);
        // styleLight overwrites object.sortingLayer, so the old value has to be saved first.
        // Comparing with the object afterwards would never find a difference.
        const double layer = object.sortingLayer;
        styleLight(drawable.sprite, object, *light, world, display());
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
                  display());
        break;
    }
    case WorldRenderKind::Sprite: {
        const auto* sprite = entity.enabledComponent<SpriteRendererComponent>();
        auto& drawable = *static_cast<SpriteDrawable*>(objectDrawables[i]);
        if (sprite->assetId != drawable.assetId) {
            // A picture the project has but that is not loaded yet needs a full render to load it. An asset the
            // project lacks (or that is no picture) is drawn plain, as a full render would draw it.
            const AssetData* asset = findAsset(sprite->assetId);
            const bool picture = asset && (asset->type == AssetType::Image || asset->type == AssetType::SpriteFrame);
            const CachedTexture* texture = picture ? textures.find(*sprite->assetId) : nullptr;
            if (picture && !texture) {
                return false;
            }
            // This has to precede styleSprite, which snaps by the new filter mode and takes the
            // bounds from the new opaque part.
            setSpriteTexture(drawable, texture);
            drawable.assetId = sprite->assetId;
            drawable.asset = findAsset(sprite->assetId);
        }
        if (sprite->sortingLayer != object.sortingLayer) {
            return false;
        }
        styleSprite(drawable, object, *sprite, world, display());
        break;
    }
    }
    return true;
}

// Records the view that the drawables were last styled for. patchByIdentity compares against it,
// because a change in any of these values affects objects whose own records stayed the same.
void SceneRenderer::Impl::noteIdentityBase() {
    identityBase.valid = true;
    identityBase.screenSize = screenSize;
    identityBase.resolution = resolution;
    identityBase.zoom = camera.zoom;
}

// Keeps the objects of all entities in one flat list, with the start of each entity's run in a
// second one. For objects belonging to entities 2, 0 and 2 out of 3, the starts are 0, 1, 1, 3 and
// the list is 1, 0, 2, so entity 2 gets objects 0 and 2. The span points into that list and is
// good until the next rebuild.
std::span<const std::size_t> SceneRenderer::Impl::objectsOf(std::size_t entityIndex, std::size_t entityCount) const {
    if (objectsOfStale || objectsOfStart.size() != entityCount + 1) {
        objectsOfStale = false;
        objectsOfStart.assign(entityCount + 1, 0);
        particleObjects.clear();
        for (std::size_t i = 0; i < objectEntity.size(); ++i) {
            // An object whose entity is not in the scene carries the entity count as its index and
            // is left out. It is still listed among the particle objects below.
            if (objectEntity[i] < entityCount) {
                // Counting one slot further on lets the running sum below turn the counts into
                // start positions in place.
                ++objectsOfStart[objectEntity[i] + 1];
            }
            if (objects[i].kind == WorldRenderKind::Particle) {
                particleObjects.push_back(i);
            }
        }
        for (std::size_t e = 0; e < entityCount; ++e) {
            objectsOfStart[e + 1] += objectsOfStart[e];
        }
        objectsOfList.assign(objectsOfStart.back(), 0);
        // A copy of the starts serves as write positions. Filling in object order keeps each
        // entity's run ascending.
        std::vector<std::size_t> next(objectsOfStart.begin(), objectsOfStart.end() - 1);
        for (std::size_t i = 0; i < objectEntity.size(); ++i) {
            if (objectEntity[i] < entityCount) {
                objectsOfList[next[objectEntity[i]]++] = i;
            }
        }
    }
    if (entityIndex >= entityCount) {
        return {};
    }
    return std::span<const std::size_t>(objectsOfList).subspan(objectsOfStart[entityIndex],
                                                                objectsOfStart[entityIndex + 1] -
                                                                    objectsOfStart[entityIndex]);
}

// Matches the objects to the positions their entities have in this scene. An entity that is gone
// gets the entity count, one past the last valid index. The grouped lists are only marked stale
// and get rebuilt by the next objectsOf.
void SceneRenderer::Impl::indexObjectsBy(const SceneData& scene) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objectEntity[i] = scene.indexOf(objects[i].entityId).value_or(scene.entities.size());
    }
    objectsOfStale = true;
}

namespace {

/// Whether an entity record takes part in UI layout (its rectangle or its children's).
bool touchesUILayout(const EntityData& entity) {
    return entity.component<UICanvasComponent>() || entity.component<AnchorComponent>() ||
           entity.component<UIPanelComponent>();
}

} // namespace

// Patches only the entities whose records were replaced, plus what depends on them. No value means
// that the shortcut does not apply and the full patch should run; false means that a full render
// is needed; true means done. Changes are found by comparing record pointers, so an entity edited
// in place goes unnoticed.
std::optional<bool> SceneRenderer::Impl::patchByIdentity(const SceneData& scene) {
    const std::size_t count = scene.entities.size();
    // With editor guides on, objects are shown at their world position, so neither camera nor
    // parallax can move an unchanged entity. An extra UI layer has its own patch step, which only
    // patchRuntime runs.
    if (!identityBase.valid || !lastScene || !editorGuides || identityBase.screenSize.x != screenSize.x ||
        identityBase.screenSize.y != screenSize.y || identityBase.resolution != resolution ||
        identityBase.zoom != camera.zoom || extraLayers[static_cast<std::size_t>(SceneLayerSlot::UI)] ||
        lastScene->entities.size() != count) {
        return std::nullopt;
    }

    // The replaced records. An entity's drawables depend on its own record and its ancestors' (world
    // transform, the layer an emitter inherits); UI rectangles also on siblings, so UI entities are left to
    // the full patch.
    std::vector<std::size_t> changed;
    {
        auto now = scene.entities.begin();
        auto was = lastScene->entities.begin();
        for (std::size_t i = 0; i < count; ++i, ++now, ++was) {
            const EntityData* current = now->get();
            const EntityData* previous = was->get();
            if (current == previous) {
                continue;
            }
            // A different id at the same position means that entities were added, removed or
            // reordered, so comparing by position no longer works.
            if (current->id != previous->id || touchesUILayout(*current) || touchesUILayout(*previous) ||
                lastUIRects.contains(current->id)) {
                return std::nullopt;
            }
            changed.push_back(i);
        }
    }
    std::vector<std::size_t> pending = changed;
    // Emitters are stepped by every patch (a new one bursts on its first), so they are always patched.
    objectsOf(0, count);
    for (const std::size_t object : particleObjects) {
        pending.push_back(objectEntity[object]);
    }

    // The replaced entities and everything under them. A large share of the scene is patched faster by the
    // full walk, which resolves every transform once.
    std::vector<std::size_t> affected;
    std::vector<bool> seen(count, false);
    while (!pending.empty()) {
        const std::size_t index = pending.back();
        pending.pop_back();
        // Skips emitters whose entity is gone, and entities already reached. The second test also
        // ends the walk if children form a loop.
        if (index >= count || seen[index]) {
            continue;
        }
        seen[index] = true;
        affected.push_back(index);
        for (const std::string& child : scene.entities[index]->children) {
            if (const auto position = scene.indexOf(child); position && !seen[*position]) {
                pending.push_back(*position);
            }
        }
    }
    // With 400 entities, up to 116 may be affected. The fixed 16 keeps small scenes on this path:
    // 10 entities have a limit of 18, which they cannot exceed.
    if (affected.size() > count / 4 + 16) {
        return std::nullopt;
    }

    // The same objects must be there (else only a full render can show the change), and the index of
    // objects by entity must still match this scene.
    std::vector<std::size_t> toPatch;
    // The first attempt uses the index as it stands. If it does not fit this scene, it is rebuilt
    // and tried once more, and a second mismatch hands over to the full patch. The list is cleared
    // each time, so no object is collected twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        toPatch.clear();
        bool indexed = true;
        for (const std::size_t index : affected) {
            const EntityData& entity = *scene.entities[index];
            // A disabled entity, or one without an enabled transform, is expected to have no
            // objects. That matches an entity missing from entityKinds, whose mask is read as 0.
            KindMask expected = 0;
            if (entity.enabled && entity.enabledComponent<TransformComponent>()) {
                expected = expectedKinds(entity, lastUIRects.contains(entity.id));
            }
            const auto known = entityKinds.find(entity.id);
            const KindMask built = known == entityKinds.end() ? 0 : known->second;
            if (expected != built) {
                rememberScene(scene);
                return false;
            }
            const std::span<const std::size_t> listed = objectsOf(index, count);
            if (listed.size() != static_cast<std::size_t>(std::popcount(static_cast<unsigned>(built))) ||
                std::any_of(listed.begin(), listed.end(),
                            [&](std::size_t object) { return objects[object].entityId != entity.id; })) {
                indexed = false;
                break;
            }
            toPatch.insert(toPatch.end(), listed.begin(), listed.end());
        }
        if (indexed) {
            break;
        }
        if (attempt == 1) {
            return std::nullopt;
        }
        indexObjectsBy(scene);
    }

    // The flag is read before rememberScene and set again below. The camera list so carries over
    // to the new scene, with only the replaced records looked at again.
    const bool camerasKnown = cameraEntitiesKnown;
    rememberScene(scene);
    if (camerasKnown) {
        // Whether an entity is framed as a camera depends on its own record only.
        for (const std::size_t index : changed) {
            const EntityData& entity = *scene.entities[index];
            const bool camera = entity.enabledComponent<Camera2DComponent>() && entity.component<TransformComponent>();
            // The binary search depends on the list being ascending, and inserting at the found
            // place keeps it so: with 2 and 7 listed, a new camera at 5 gives 2, 5, 7.
            const auto at = std::lower_bound(cameraEntities.begin(), cameraEntities.end(), index);
            const bool listed = at != cameraEntities.end() && *at == index;
            if (camera && !listed) {
                cameraEntities.insert(at, index);
            } else if (!camera && listed) {
                cameraEntities.erase(at);
            }
        }
        cameraEntitiesKnown = true;
    }
    applyAmbient(scene);
    // In drawing order, as the full patch goes (emitters draw random numbers as they spawn).
    std::sort(toPatch.begin(), toPatch.end());
    for (const std::size_t object : toPatch) {
        const EntityData& entity = *scene.entities[objectEntity[object]];
        const WorldTransform world = resolveWorldTransform(entity, scene);
        // The world position is enough, because this path requires editor guides, for which
        // displayPosition returns the same value.
        const auto display = [&] { return world.position; };
        const auto particleLayer = [&] { return resolveParticleSortingLayer(scene, entity); };
        // The time step is zero, so emitters are updated without time passing.
        if (!patchObject(object, entity, world, 0.0, true, display, particleLayer)) {
            return false;
        }
    }
    return true;
}

// Patches the whole scene for one frame. Cheap refusals come first: the set of objects is compared
// before the UI, the camera or any drawable is touched. A later refusal can leave some of them
// already updated, so false has to be followed by a full render.
bool SceneRenderer::Impl::patchRuntime(const SceneData& scene, double dt, bool validate, bool applyCamera) {
    rememberScene(scene);
    SceneFrame frame = computeFrame(scene);
    if (!sameObjectSet(scene, frame.uiRects)) {
        return false;
    }
    // A negative time step does not turn the UI clock back.
    uiClock += std::max(0.0, dt);
    if (!patchUI(scene, frame.uiRects, dt)) {
        return false;
    }
    if (const auto& ui = extraLayers[static_cast<std::size_t>(SceneLayerSlot::UI)]) {
        if (!ui->patch(layerContext(scene, frame.uiRects), dt)) {
            return false;
        }
    }
    // The camera moves before the objects are placed, because displayPosition and the snapping in
    // styleSprite both read it. In the other order, parallax layers would trail the view by a
    // frame.
    if (applyCamera) {
        updateGameplayCamera(frame, scene, dt);
    }
    applyAmbient(scene);

    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto index = scene.indexOf(objects[i].entityId);
        if (!index || !frame.hasTransform[*index]) {
            continue;
        }
        const EntityData& entity = *scene.entities[*index];
        const auto display = [&] { return displayPosition(scene, frame, *index); };
        // An emitter missing from the resolved layers uses its own sorting layer. The component
        // can be read unchecked because patchObject calls this for particle objects only.
        const auto particleLayer = [&] {
            const auto layer = frame.particleLayers.find(entity.id);
            return layer == frame.particleLayers.end()
                       ? entity.enabledComponent<ParticleEmitterComponent>()->sortingLayer
                       : layer->second;
        };
        if (!patchObject(i, entity, frame.world[*index], dt, validate, display, particleLayer)) {
            return false;
        }
    }
    // patchByIdentity asks these rectangles which entities belong to the UI, and it runs only with
    // editor guides on. They are moved out last, since the UI steps above still read them.
    if (editorGuides) {
        lastUIRects = std::move(frame.uiRects);
    }
    return true;
}

} // namespace zantu::gfx
