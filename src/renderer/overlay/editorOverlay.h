#pragma once

#include "renderer/draw/Canvas.h"
#include "renderer/gfx/Geometry.h"
#include "renderer/overlay/colliderOutlines.h"
#include "renderer/overlay/spriteAlphaMask.h"
#include "renderer/scene/renderObjects.h"
#include "shared/utils/uiLayout.h"
#include "shared/types/scene.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::gfx {

/// One piece of the editor overlay, in world units (the overlay shares the world's camera).
struct OverlayShape {
    Shape shape;
    ShapeStyle style;
    float alpha = 1.0f;
};

/// What the overlay shows: the selected entities, the transform tool ("select", "move", "rotate", "scale" or
/// "collider") and the collider being edited.
struct EditorOverlayState {
    std::vector<std::string> selection;
    std::string transformTool = "move";
    std::optional<std::string> activeColliderId;
};

/// What the renderer last drew, as the overlay and picking need it.
struct EditorOverlayView {
    const SceneData* scene = nullptr;
    std::span<const RenderObject> renderObjects;
    /// The UI rectangles in screen units; a selected UI entity without world drawables is outlined there.
    const UIRects* uiRects = nullptr;
    /// Screen units to world units.
    Affine2D screenToWorld;
    double zoom = 1;
    bool editorGuides = true;
    /// Shortcuts a renderer may fill from its own indices; without them the scene and the render objects are
    /// searched. The scene positions of the entities with an enabled Camera2D and a Transform, in scene order:
    const std::vector<std::size_t>* cameraEntities = nullptr;
    /// and an entity's primary render object (as `primaryRenderObject` finds it).
    std::function<const RenderObject*(std::string_view entityId)> primaryObject;

    /// The entity's primary render object, through `primaryObject` when it is set.
    const RenderObject* primary(std::string_view entityId) const;
};

/// The overlay colours.
namespace overlayColors {
inline constexpr const char* kSelection = "#B7F18F";
inline constexpr const char* kAxisX = "#E4776F";
inline constexpr const char* kAxisY = "#8ECB75";
inline constexpr const char* kSolid = "#E5AD66";
inline constexpr const char* kTrigger = "#86AFC2";
inline constexpr const char* kTileGrid = "#769181";
inline constexpr const char* kParticle = "#D08FE0";
inline constexpr const char* kLight = "#FFE08A";
} // namespace overlayColors

/// The entity's primary render object: its first sprite, else its first tilemap, else its first of any
/// kind; null without one.
const RenderObject* primaryRenderObject(std::span<const RenderObject> objects, std::string_view entityId);

/// A render object's local bounds: its stored ones, else (0, 0, w, h) for "top-left" origins, else the box
/// around its anchor.
LocalBounds renderObjectLocalBounds(const RenderObject& object);

/// Builds the overlay: editor guides (with guides on), a selection box per selected entity, then the
/// transform gizmo when exactly one entity is selected.
std::vector<OverlayShape> buildEditorOverlay(const EditorOverlayView& view, const EditorOverlayState& state);

/// The collider the collider tool edits on an entity: its enabled collider with the active id, or its first
/// enabled collider when none is active (or the active one is not on this entity); null without colliders.
const Component* editedCollider(const EntityData& entity, const std::optional<std::string>& activeColliderId);

} // namespace zantu::gfx
