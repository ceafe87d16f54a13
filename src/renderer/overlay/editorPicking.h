#pragma once

#include "renderer/overlay/editorOverlay.h"
#include "renderer/overlay/spriteAlphaMask.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace zantu::gfx {

/// A UI element as picking sees it: its screen rectangle and its place in the UI's z order.
struct PickableUI {
    std::string entityId;
    UIRect rect;
    double zIndex = 0;
};

/// How a sprite render object looks for picking: its drawable's alpha and flips, and its picture's alpha
/// mask (null when the picture's pixels cannot be read).
struct SpritePickInfo {
    bool drawable = false;
    double alpha = 1;
    bool flipX = false;
    bool flipY = false;
    bool hasAsset = false;
    const SpriteAlphaMask* mask = nullptr;
};

/// Tells picking about a sprite render object's drawable.
using SpritePickLookup = std::function<SpritePickInfo(const RenderObject& object)>;

/// The entity under a screen point: the topmost UI element whose rectangle holds the point (edges
/// inclusive; on equal z the later one), else the last-created primary render object whose local bounds
/// hold the point, a tilemap only on a painted cell and a sprite only on a visible pixel. Null for none.
std::optional<std::string> pickEntity(Vec2 screenPoint, std::span<const PickableUI> ui, const EditorOverlayView& view,
                                      const SpritePickLookup& sprites);

/// The gizmo handle under a screen point for the single selected entity and the tool, with the editor's
/// tolerances in screen pixels (move 7, light source 9, collider 10, rotate 8, scale 9); null for none.
std::optional<std::string> pickGizmo(Vec2 screenPoint, const EditorOverlayView& view, const EditorOverlayState& state);

} // namespace zantu::gfx
