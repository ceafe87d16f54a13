#pragma once

#include "renderer/gfx/Color.h"
#include "renderer/gfx/Geometry.h"
#include "renderer/gl/Texture.h"
#include "renderer/overlay/editorOverlay.h"
#include "renderer/overlay/editorPicking.h"
#include "renderer/scene/renderObjects.h"
#include "runtime/ui/UILayerModel.h"
#include "shared/types/assets.h"
#include "shared/types/scene.h"
#include "shared/utils/uiLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace zantu::gfx {

class Canvas;
class GraphicsDevice;

/// How a renderer is set up once, for its whole life.
struct SceneRendererOptions {
    /// A fixed drawing size in logical pixels (a game's viewport). Without one the renderer follows the size
    /// its host reports through `resize`.
    std::optional<Vec2> logicalSize;
    /// Device pixels per logical pixel; when absent, the device pixel ratio capped at 2. Clamped to 0.5..2.
    std::optional<float> resolution;
    float devicePixelRatio = 1.0f;
    /// Seed of particle spawning; the same seed and frames give the same particles.
    std::uint64_t particleSeed = 1;
    /// Where warnings go (the host console), e.g. "Unable to load font asset Title.ttf".
    std::function<void(const std::string& message)> warn;
};

/// The view of the world: the world point shown at the centre of the screen and the zoom.
struct RenderCamera {
    Vec2 position{0.0f, 80.0f};
    float zoom = 0.85f;
    friend bool operator==(const RenderCamera&, const RenderCamera&) = default;
};

/// What a layer above or below the world is told when it is built, patched or drawn.
struct SceneLayerContext {
    const SceneData& scene;
    /// UI rectangles of the scene at the current screen size.
    const UIRects& uiRects;
    Vec2 screenSize;
    float resolution = 1.0f;
    RenderCamera camera;
    /// World units to screen units.
    Affine2D worldToScreen;
    bool editorGuides = true;
    double uiClock = 0;
};

/// A layer the renderer draws at a fixed place of its tree but does not build itself: the editor's grid
/// (inside the world, under the ambient light), the UI layer (screen pixels, above the world) and the
/// editor's overlays (topmost).
class SceneLayer {
public:
    virtual ~SceneLayer() = default;
    /// A full render rebuilt the world.
    virtual void rebuild(const SceneLayerContext& context) { (void)context; }
    /// A frame's patch; false asks the host for a full render.
    virtual bool patch(const SceneLayerContext& context, double dt) {
        (void)context;
        (void)dt;
        return true;
    }
    /// Draws the layer. Grid layers draw in world units; the others in screen units.
    virtual void draw(Canvas& canvas, const SceneLayerContext& context) = 0;
};

/// Where a `SceneLayer` is drawn.
enum class SceneLayerSlot { Grid, UI, Overlay };

/// Counters for tests, benchmarks and status lines.
struct SceneRendererStats {
    int fullRenders = 0;
    int patches = 0;
    int failedPatches = 0;
    int lightTextures = 0;
    /// Of the last `draw`: GL draw calls and colour-matrix passes.
    int drawCalls = 0;
    int filterPasses = 0;
};

/// Turns a scene into a retained tree of world drawables (sprites, text, tilemaps, particles and lights in
/// sorting-layer containers under a camera) and keeps it in step with the scene frame after frame: `render`
/// rebuilds everything, `updateRuntimeScene` and `updateEditorScene` patch the existing drawables and answer
/// false when only a rebuild can show the change. `draw` paints the tree into a frame target. It never
/// changes the scene.
///
/// All calls come from one thread with the device's GL context current; destroy the renderer before the
/// device. A host draws a frame with `draw(FrameTarget::hostFramebuffer(fbo, width, height, resolution))`
/// after painting its background colour (the renderer's own background is transparent).
class SceneRenderer {
public:
    SceneRenderer(GraphicsDevice& device, SceneRendererOptions options = {});
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    /// Destroys every drawable, texture and registered font.
    ~SceneRenderer();

    /// The host's drawing area changed (logical pixels); ignored with a fixed logical size or a change under
    /// half a pixel. Patches the last scene again, falling back to a full render.
    void resize(Vec2 hostSize);
    Vec2 screenSize() const;
    float resolution() const;

    /// Rebuilds the whole tree from a scene and the project's assets. `editorGuides` off draws as the game
    /// sees it. With `preload` only those image and sprite-frame assets are loaded up front; others load
    /// when first drawn.
    void render(const SceneData& scene, std::span<const AssetPtr> assets,
                const std::vector<std::string>& selectedEntityIds = {}, bool editorGuides = true,
                const std::string& transformTool = "move", const std::unordered_set<std::string>* preload = nullptr);

    /// The per-frame patch of a running game: moves, restyles and animates the existing drawables, steps
    /// particles by `dt` seconds and, when asked, the gameplay camera. False when the scene changed in a way
    /// a patch cannot show (a drawable appeared or vanished, a sorting layer changed, a texture is not
    /// loaded yet...): the host then calls `render`. Part of the tree may already be patched by then.
    bool updateRuntimeScene(const SceneData& scene, double dt, bool validateStaticContent = false,
                            bool applyGameplayCamera = true);

    /// The editor's patch after an edit: false when assets or fonts changed in a way that needs a rebuild.
    bool updateEditorScene(const SceneData& scene, std::span<const AssetPtr> assets,
                           const std::vector<std::string>& selectedEntityIds, const std::string& transformTool);

    /// Game mode on: keeps the editor camera to restore later (once) and hides the grid.
    void enterRuntime();
    /// Back to the editor: restores its camera, turns guides on and drops every particle and light.
    void exitRuntime();

    /// The keyboard or gamepad focus the UI layer shows.
    void setUIFocus(std::optional<std::string> entityId, bool pressed);
    const std::optional<std::string>& uiFocus() const;
    bool uiFocusPressed() const;

    /// A pointer event over the game surface in screen (logical) pixels: UI buttons and hover elements react
    /// while the game runs (editor guides off) and report through `onUIEvent`.
    void uiPointer(runtime::UIPointerPhase phase, Vec2 point, int pointerId = 1, bool touch = false);
    /// Whether the pointer is over a UI element that asks for a pointing-hand cursor.
    bool uiWantsPointerCursor() const;
    /// The UI layer's elements and interaction state as last computed.
    const runtime::UILayerModel& uiLayer() const;

    /// Set by the game host to forward UI button interactions (entity id, event type); never called while
    /// editor guides are on.
    std::function<void(const std::string& entityId, const std::string& eventType)> onUIEvent;

    /// Installs the layer drawn at a slot (replacing the previous one); null removes it.
    void setLayer(SceneLayerSlot slot, std::shared_ptr<SceneLayer> layer);

    /// Draws the tree into a target, cleared to `clear` first (transparent by default).
    void draw(const FrameTarget& target, std::optional<Color> clear = Color::transparent());

    /// The camera used now (the editor's in editor mode, the gameplay camera in game mode).
    RenderCamera camera() const;
    void setCamera(RenderCamera camera);

    /// Maps a world point to screen units and back with the current camera.
    Affine2D worldToScreen() const;

    /// Every world drawable of the last render, in creation order.
    const std::vector<RenderObject>& renderObjects() const;

    bool editorGuides() const;
    const SceneRendererStats& stats() const;

    /// The selection and transform tool of the last editor render or patch.
    const std::vector<std::string>& selection() const;
    const std::string& transformTool() const;

    /// The collider whose edit handles the collider tool shows (all colliders' when none); redraws the
    /// overlay.
    void setActiveCollider(std::optional<std::string> colliderId);
    const std::optional<std::string>& activeCollider() const;

    /// The editor overlay as it is drawn now, in world units: guides, selection boxes and the gizmo. Made
    /// again after every render and patch and when the zoom or the active collider changes.
    const std::vector<OverlayShape>& editorOverlay() const;

    /// The entity under a screen point: the topmost of `ui` holding it, else the last-drawn world object
    /// there, passing through transparent sprite pixels and tilemap gaps. Null for none.
    std::optional<std::string> pick(Vec2 screenPoint, std::span<const PickableUI> ui = {}) const;

    /// The gizmo handle of the active tool under a screen point, or null.
    std::optional<std::string> pickGizmo(Vec2 screenPoint) const;

    /// Re-seeds particle spawning.
    void reseedParticles(std::uint64_t seed);

    /// Releases everything; the renderer stays usable and starts empty. Called by the destructor.
    void destroy();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zantu::gfx
