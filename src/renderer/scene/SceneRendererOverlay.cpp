// The editor's overlay and picking over the tree the renderer last built.
#include "renderer/draw/Canvas.h"
#include "renderer/scene/SceneRenderer.h"
#include "renderer/scene/SceneRenderer_private.h"
#include "shared/types/components/camera.h"

#include <algorithm>
#include <bit>

namespace zantu::gfx {

// The view borrows from the renderer: it points at the scene and the camera list, and its lookup
// captures this. Use it within the call that asked for it, before the scene changes. Without a
// rendered scene it points at an empty one and gets no camera list.
EditorOverlayView SceneRenderer::Impl::overlayView() const {
    static const SceneData empty;
    EditorOverlayView view;
    view.scene = lastScene ? &*lastScene : &empty;
    view.renderObjects = objects;
    view.screenToWorld = worldToScreen().inverted();
    view.zoom = camera.zoom;
    view.editorGuides = editorGuides;
    if (lastScene) {
        // The camera list is built on first use and kept while the flag stands. Indices are
        // appended in ascending order, which patchByIdentity relies on for its binary search.
        if (!cameraEntitiesKnown) {
            cameraEntities.clear();
            for (std::size_t i = 0; i < lastScene->entities.size(); ++i) {
                const EntityData& entity = *lastScene->entities[i];
                // The camera has to be enabled, while the transform only has to exist.
                if (entity.enabledComponent<Camera2DComponent>() && entity.component<TransformComponent>()) {
                    cameraEntities.push_back(i);
                }
            }
            cameraEntitiesKnown = true;
        }
        view.cameraEntities = &cameraEntities;
    }
    view.primaryObject = [this](std::string_view entityId) { return primaryObjectOf(entityId); };
    return view;
}

// A sprite wins over everything else, then the first tilemap, then whichever object is listed
// first. An entity with a text and a tilemap yields the tilemap; one with a text and a light
// yields the earlier of the two.
const RenderObject* SceneRenderer::Impl::primaryObjectOf(std::string_view entityId) const {
    // Through the index of objects by entity when it still matches the scene; else by the search.
    if (lastScene) {
        if (const auto index = lastScene->indexOf(entityId)) {
            const auto known = entityKinds.find(std::string(entityId));
            const KindMask built = known == entityKinds.end() ? 0 : known->second;
            const std::span<const std::size_t> listed = objectsOf(*index, lastScene->entities.size());
            // An entity has at most one object per kind, so the number of bits in its mask is the
            // number of objects to expect: a sprite and a light make two. Checking the ids as well
            // catches an index built for another order of entities. A known entity without
            // drawables passes with an empty list and yields null.
            if (listed.size() == static_cast<std::size_t>(std::popcount(static_cast<unsigned>(built))) &&
                std::all_of(listed.begin(), listed.end(),
                            [&](std::size_t object) { return objects[object].entityId == entityId; })) {
                const RenderObject* first = nullptr;
                const RenderObject* tilemap = nullptr;
                for (const std::size_t object : listed) {
                    const RenderObject& candidate = objects[object];
                    if (candidate.kind == WorldRenderKind::Sprite) {
                        return &candidate;
                    }
                    if (!tilemap && candidate.kind == WorldRenderKind::Tilemap) {
                        tilemap = &candidate;
                    }
                    if (!first) {
                        first = &candidate;
                    }
                }
                return tilemap ? tilemap : first;
            }
        }
    }
    return primaryRenderObject(objects, entityId);
}

// The shapes are kept until a render, a patch, the zoom or the active collider version moves on.
// Selection, tool and guides are not compared, so a change to those shows once one of the compared
// values changes.
const std::vector<OverlayShape>& SceneRenderer::Impl::editorOverlay() const {
    const float zoom = camera.zoom;
    if (overlay.fullRenders == stats.fullRenders && overlay.patches == stats.patches && overlay.zoom == zoom &&
        overlay.activeColliderVersion == activeColliderVersion) {
        return overlay.shapes;
    }
    // The keys are stored before the early return below, so an empty overlay is cached as well.
    overlay.fullRenders = stats.fullRenders;
    overlay.patches = stats.patches;
    overlay.zoom = zoom;
    overlay.activeColliderVersion = activeColliderVersion;
    if (!editorGuides && selection.empty()) {
        overlay.shapes.clear();
        return overlay.shapes;
    }
    EditorOverlayView view = overlayView();
    UIRects uiRects;
    if (lastScene) {
        // Selected UI entities without world drawables are outlined around their UI rectangle.
        for (const std::string& id : selection) {
            // UI layout is resolved once at most, and only if some selected entity has no world
            // object.
            if (!primaryObjectOf(id)) {
                uiRects = resolveUIRects(*lastScene, {screenSize.x, screenSize.y});
                break;
            }
        }
    }
    // The view holds a pointer to this local, which therefore has to outlive the call to
    // buildEditorOverlay.
    view.uiRects = &uiRects;
    overlay.shapes = buildEditorOverlay(view, {selection, transformTool, activeCollider});
    return overlay.shapes;
}

// The shapes are kept in world coordinates and mapped here with the same transform as the objects
// of the frame, so panning needs no rebuild by itself.
void SceneRenderer::Impl::drawEditorOverlay(Canvas& canvas, const Affine2D& worldToScreen) const {
    for (const OverlayShape& shape : editorOverlay()) {
        canvas.drawShape(shape.shape, shape.style, worldToScreen, shape.alpha);
    }
}

const std::vector<std::string>& SceneRenderer::selection() const {
    return m_impl->selection;
}

const std::string& SceneRenderer::transformTool() const {
    return m_impl->transformTool;
}

// The version rises even if the same id is set again. That costs one rebuild, but lets
// editorOverlay compare a number instead of a string.
void SceneRenderer::setActiveCollider(std::optional<std::string> colliderId) {
    m_impl->activeCollider = std::move(colliderId);
    ++m_impl->activeColliderVersion;
}

const std::optional<std::string>& SceneRenderer::activeCollider() const {
    return m_impl->activeCollider;
}

const std::vector<OverlayShape>& SceneRenderer::editorOverlay() const {
    return m_impl->editorOverlay();
}

// The picking itself works on the overlay view; the callback adds what only the drawables know
// about a sprite, such as its alpha, mirroring and alpha mask. Objects that are not sprites get
// the default info.
std::optional<std::string> SceneRenderer::pick(Vec2 screenPoint, std::span<const PickableUI> ui) const {
    const Impl& s = *m_impl;
    const EditorOverlayView view = s.overlayView();
    const auto sprites = [&s](const RenderObject& object) {
        SpritePickInfo info;
        // The index comes from the object's address, so the callback has to be given references
        // into objects, not copies. objectDrawables runs parallel to that list.
        const auto index = static_cast<std::size_t>(&object - s.objects.data());
        if (object.kind != WorldRenderKind::Sprite || index >= s.objectDrawables.size())
            return info;
        const auto* sprite = static_cast<const SpriteDrawable*>(s.objectDrawables[index]);
        if (!sprite)
            return info;
        info.drawable = true;
        info.alpha = sprite->alpha;
        // The sign already combines the component's flip with a negative world scale, so a flipped
        // sprite under a mirrored parent reads as not flipped.
        info.flipX = sprite->sign.x < 0;
        info.flipY = sprite->sign.y < 0;
        info.hasAsset = sprite->assetId.has_value();
        if (info.hasAsset)
            info.mask = s.textures.alphaMask(*sprite->assetId).get();
        return info;
    };
    return pickEntity(screenPoint, ui, view, sprites);
}

// The selection, tool and collider are the same three that editorOverlay builds its shapes from.
// The gfx:: prefix is needed because the member's name hides the free function.
std::optional<std::string> SceneRenderer::pickGizmo(Vec2 screenPoint) const {
    const Impl& s = *m_impl;
    return gfx::pickGizmo(screenPoint, s.overlayView(), {s.selection, s.transformTool, s.activeCollider});
}

} // namespace zantu::gfx
