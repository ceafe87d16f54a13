/*
 * Finds what lies under a screen point: an entity to select, or the name of a gizmo handle to
 * drag. pickEntity tries UI elements in screen units first, then converts the point to world units
 * and walks the render objects, narrowing from a box test to a visibility test. pickGizmo
 * recomputes the handle positions drawn by the editor overlay and compares distances with
 * tolerances that are fixed on screen. Both return nullopt on a miss and change nothing.
 */
#include "renderer/overlay/editorPicking.h"

#include "renderer/overlay/tilemapBounds.h"
#include "renderer/scene/lightGradient.h"
#include "shared/types/components/light.h"
#include "shared/types/components/tilemap.h"
#include "shared/utils/transforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zantu::gfx {
namespace {

double distance(Vector2 a, Vector2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

double distanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // The projection on the segment, clamped to its ends. For (0, 0) to (10, 0), the point (5, 3)
    // gives 0.5 and distance 3, while (14, 3) gives 1.4, is clamped to 1 and is 5 away. A segment
    // of no length is measured as the point a.
    double along = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    along = std::clamp(along, 0.0, 1.0);
    return distance(p, {a.x + dx * along, a.y + dy * along});
}

bool spriteVisibleAt(const RenderObject& object, double localX, double localY, const SpritePickLookup& sprites) {
    if (!sprites)
        return true;
    const SpritePickInfo info = sprites(object);
    // Tested before the fallback below, so a sprite that is not drawn or is almost transparent
    // cannot be hit through its box.
    if (!info.drawable || info.alpha <= 0.001)
        return false;
    // Without an asset or mask the whole box counts as visible. The size test also guards the
    // divisions that follow.
    if (!info.hasAsset || !info.mask || object.width <= 0 || object.height <= 0)
        return true;
    // Converts to fractions of the sprite: with width 100 and anchor 0.5, a localX of 25 gives u =
    // 0.75. Flipping is left to spriteAlphaHit.
    const double u = localX / object.width + object.anchor.x;
    const double v = localY / object.height + object.anchor.y;
    return spriteAlphaHit(*info.mask, u, v, info.flipX, info.flipY);
}

/// A world point in a render object's own frame: relative to its position, turned back by its rotation.
Vector2 toObjectFrame(const RenderObject& object, Vector2 world) {
    const double dx = world.x - object.position.x, dy = world.y - object.position.y;
    if (object.rotation == 0)
        return {dx, dy};
    // A render object's rotation goes straight into cos and sin and so is in radians, unlike the
    // degrees of WorldTransform.
    const double c = std::cos(-object.rotation), s = std::sin(-object.rotation);
    return {dx * c - dy * s, dx * s + dy * c};
}

// The point is turned back instead of the box being turned, so plain comparisons work for rotated
// objects. Points on the edge count as inside.
bool insideBounds(const RenderObject& object, Vector2 world) {
    const Vector2 p = toObjectFrame(object, world);
    const LocalBounds bounds = renderObjectLocalBounds(object);
    return p.x >= bounds.left && p.x <= bounds.right && p.y >= bounds.top && p.y <= bounds.bottom;
}

/// Whether a world point inside the object's bounds lands on something visible of it.
bool hitsObject(const RenderObject& object, Vector2 world, const SceneData& scene, const SpritePickLookup& sprites) {
    const auto [x, y] = toObjectFrame(object, world);
    if (object.kind == WorldRenderKind::Tilemap) {
        const EntityData* entity = scene.findEntity(object.entityId);
        const TilemapComponent* tilemap = entity ? entity->enabledComponent<TilemapComponent>() : nullptr;
        return tilemap && tilemapHasVisibleTileAt(*tilemap, object.scale, {x, y});
    }
    if (object.kind == WorldRenderKind::Sprite)
        return spriteVisibleAt(object, x, y, sprites);
    // Kinds other than tilemap and sprite have no finer test, so being inside the bounds is
    // enough.
    return true;
}

} // namespace

std::optional<std::string> pickEntity(Vec2 screenPoint, std::span<const PickableUI> ui, const EditorOverlayView& view,
                                      const SpritePickLookup& sprites) {
    const PickableUI* top = nullptr;
    for (const PickableUI& element : ui) {
        const UIRect& r = element.rect;
        const bool inside = screenPoint.x >= r.x && screenPoint.x <= r.x + r.width && screenPoint.y >= r.y &&
                            screenPoint.y <= r.y + r.height;
        // With >=, elements of equal zIndex resolve to the later one in the list.
        if (inside && (!top || element.zIndex >= top->zIndex))
            top = &element;
    }
    // A UI hit wins over world objects and comes before the scene check, so it works without a
    // scene.
    if (top)
        return top->entityId;
    if (!view.scene)
        return std::nullopt;

    // Walk from the last-created object down: the cheap box test first, and only for an object under the
    // point the check that it is its entity's primary object, so a pick costs one pass over the objects.
    const Vec2 world = view.screenToWorld.apply(screenPoint);
    for (std::size_t i = view.renderObjects.size(); i-- > 0;) {
        const RenderObject& object = view.renderObjects[i];
        if (!insideBounds(object, {world.x, world.y}))
            continue;
        // Compares addresses, so a primaryObject callback must return pointers into this same
        // renderObjects storage; pointers to copies would make each object fail here.
        if (view.primary(object.entityId) != &object)
            continue;
        // A miss, such as a transparent pixel or an empty tile, lets the search go on to the
        // objects below.
        if (hitsObject(object, {world.x, world.y}, *view.scene, sprites))
            return object.entityId;
    }
    return std::nullopt;
}

std::optional<std::string> pickGizmo(Vec2 screenPoint, const EditorOverlayView& view, const EditorOverlayState& state) {
    if (!view.scene || state.selection.size() != 1 || state.transformTool == "select")
        return std::nullopt;
    const std::string& id = state.selection.front();
    const RenderObject* object = view.primary(id);
    const EntityData* entity = view.scene->findEntity(id);
    if (!object || !entity)
        return std::nullopt;
    // Equals the overlay builder's t, so the tolerances below are in screen units.
    const double r = 1.0 / std::max(view.zoom, 1e-6);
    const Vec2 w = view.screenToWorld.apply(screenPoint);
    const Vector2 pointer{w.x, w.y};
    const Vector2 p = object->position;
    const std::string& tool = state.transformTool;

    if (tool == "move") {
        // Tested before the arrows because a source at the light's centre sits where they start
        // and would otherwise be taken for move-x.
        if (const auto* light = entity->enabledComponent<Light2DComponent>()) {
            const WorldTransform world = resolveWorldTransform(*entity, *view.scene);
            const Vector2 s = normalizedLightSource(light->shape, light->source);
            const Vector2 local = light->shape == "box" ? Vector2{s.x * light->size.x / 2, s.y * light->size.y / 2}
                                                        : Vector2{s.x * light->radius, s.y * light->radius};
            const Vector2 handle = colliderPointToWorld(local, {0, 0}, {world.position, world.rotation, {1, 1}});
            if (distance(pointer, handle) <= 9 * r)
                return "light-source";
        }
        if (distanceToSegment(pointer, p, {p.x + 62 * r, p.y}) <= 7 * r)
            return "move-x";
        if (distanceToSegment(pointer, p, {p.x, p.y - 62 * r}) <= 7 * r)
            return "move-y";
    } else if (tool == "collider") {
        if (const Component* collider = editedCollider(*entity, state.activeColliderId)) {
            const WorldTransform world = resolveWorldTransform(*entity, *view.scene);
            // Takes the first handle within 10 screen units, not the nearest, so the order from
            // colliderHandles settles overlaps.
            for (const OverlayHandle& handle : colliderHandles(*collider, world)) {
                if (distance(pointer, handle.position) <= 10 * r)
                    return handle.name;
            }
        }
    } else if (tool == "rotate") {
        const double radius = std::max(object->width, object->height) / 2 + 24 * r;
        // Accepts a band around the ring: with radius 62 at zoom 2, distances from 58 to 66 count.
        if (std::abs(distance(pointer, p) - radius) <= 8 * r)
            return "rotate";
    } else if (tool == "scale") {
        const LocalBounds bounds = renderObjectLocalBounds(*object);
        const double right = p.x + bounds.right, bottom = p.y + bounds.bottom;
        // On a small object the three reaches overlap, and this order then favours scale-x, then
        // scale-y, over the corner.
        if (distance(pointer, {right, p.y}) <= 9 * r)
            return "scale-x";
        if (distance(pointer, {p.x, bottom}) <= 9 * r)
            return "scale-y";
        if (distance(pointer, {right, bottom}) <= 9 * r)
            return "scale-xy";
    }
    return std::nullopt;
}

} // namespace zantu::gfx
