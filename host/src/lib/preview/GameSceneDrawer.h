#pragma once

#include "renderer/draw/Canvas.h"
#include "renderer/gl/GraphicsDevice.h"
#include "runtime/ui/UILayerModel.h"
#include "shared/types/project.h"
#include "shared/types/vector2.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zantu::host {

/// Draws a running game's scene for a game window: the one place where the windows meet the scene renderer.
/// Every call is made with the game view's GL context current.
class GameSceneDrawer {
public:
    virtual ~GameSceneDrawer() = default;

    /// Rebuilds everything drawn from the scene (a scene load, or a change a patch cannot follow).
    /// Throws with the message to show when it fails.
    virtual void fullRender(const SceneData& scene) = 0;

    /// Follows one frame's changes of the scene; false asks for a full render instead.
    virtual bool patch(const SceneData& scene, double deltaSeconds) = 0;

    /// Draws the current picture into a target whose drawing units are the game's logical pixels.
    virtual void draw(gfx::Canvas& canvas, const gfx::FrameTarget& target) = 0;

    /// The UI button that has keyboard or gamepad focus (or none), and whether it is being submitted.
    virtual void setUIFocus(const std::optional<std::string>& entityId, bool submitting) {
        (void)entityId;
        (void)submitting;
    }

    /// A pointer event over the game in logical pixels, for the UI layer's buttons.
    virtual void uiPointer(runtime::UIPointerPhase phase, Vector2 position, int pointerId, bool touch) {
        (void)phase;
        (void)position;
        (void)pointerId;
        (void)touch;
    }

    /// Whether the pointer rests on a UI element that asks for a pointing-hand cursor.
    virtual bool wantsPointerCursor() const { return false; }
};

/// What a drawer is made from.
struct GameSceneDrawerSetup {
    gfx::GraphicsDevice& device;
    const ProjectData& project;
    /// The game's logical size (its viewport).
    Vector2 logicalSize;
    /// Receives the UI button interactions the drawer sees (entity id, "click", "pointerenter"...).
    std::function<void(const std::string& entityId, const std::string& type)> onUIEvent;
    /// Device pixels per logical pixel of the target the drawer draws into.
    float resolution = 1.0f;
    /// Receives the renderer's warnings ("Unable to load font asset Title.ttf").
    std::function<void(const std::string& message)> warn;
};

/// Makes the drawer of one game run.
using GameSceneDrawerFactory = std::function<std::unique_ptr<GameSceneDrawer>(const GameSceneDrawerSetup&)>;

/// The drawer the game windows use: the scene renderer in game mode.
GameSceneDrawerFactory defaultGameSceneDrawerFactory();

/// A drawer over the scene renderer, drawing at the game's logical size at the setup's resolution (the game view
/// scales the picture to its window).
std::unique_ptr<GameSceneDrawer> makeSceneRendererDrawer(const GameSceneDrawerSetup& setup);

} // namespace zantu::host
