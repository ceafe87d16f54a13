#pragma once

// The inside of SceneRenderer, shared by its source files (building, patching and drawing).

#include "renderer/draw/Canvas.h"
#include "renderer/scene/ParticleSimulation.h"
#include "renderer/scene/SceneRenderer.h"
#include "renderer/scene/TextureCache.h"
#include "renderer/text/TextEngine.h"
#include "runtime/ui/UILayerModel.h"
#include "shared/types/components/transform.h"
#include "shared/utils/transforms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zantu {
struct Camera2DComponent;
struct EntityData;
struct Light2DComponent;
struct SpriteRendererComponent;
struct TextRendererComponent;
struct TilemapComponent;
} // namespace zantu

namespace zantu::gfx {

/// A textured quad of the world: a sprite, a light or a particle.
struct SpriteDrawable {
    TextureRegion region;
    /// Whether the texture is filtered with nearest sampling, and its opaque bounds (see CachedTexture).
    bool nearest = false;
    std::optional<Rect> opaqueFraction;
    std::optional<std::string> assetId;
    /// The asset record behind `assetId` (owned by the renderer's asset list), looked up once per change.
    const AssetData* asset = nullptr;
    /// The tint as written and as parsed, so an unchanged tint is not parsed every frame.
    std::string tintText;
    Vec2 position;
    float rotation = 0.0f;
    /// The drawn size (positive) and the mirroring per axis (1 or −1).
    Vec2 size;
    Vec2 sign{1.0f, 1.0f};
    Vec2 anchor{0.5f, 0.5f};
    Color tint = Color::white();
    float alpha = 1.0f;
    BlendMode blend = BlendMode::Normal;
    bool roundPixels = false;
    /// 0 draws the sprite as it is; up to 1 blends its silhouette to white.
    float hitFlash = 0.0f;
};

struct TextDrawable {
    TextLayout layout;
    bool laidOut = false;
    std::string text;
    std::string styleSignature;
    Vec2 position;
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    Vec2 anchor{0.5f, 0.5f};
    float alpha = 1.0f;
};

struct TileSprite {
    TextureRegion region;
    Vec2 position;
};

struct TilePlaceholder {
    Rect rect;
    Color color;
};

struct TilemapLayerDrawable {
    float alpha = 1.0f;
    std::vector<TileSprite> tiles;
    std::vector<TilePlaceholder> placeholders;
};

struct TilemapDrawable {
    Vec2 position;
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    Vec2 tileSize;
    std::vector<TilemapLayerDrawable> layers;
    std::string signature;
    /// The box of the painted cells of the visible layers before scaling (the whole map when none is
    /// painted); scaled by the entity's scale it gives the render object's local bounds.
    Rect paintedBox;
};

/// A tilemap's painted box under a scale, with left <= right and top <= bottom.
inline Rect scaledTilemapBox(const Rect& box, Vector2 scale) {
    const double x1 = box.x * scale.x, x2 = box.right() * scale.x;
    const double y1 = box.y * scale.y, y2 = box.bottom() * scale.y;
    return {static_cast<float>(std::min(x1, x2)), static_cast<float>(std::min(y1, y2)),
            static_cast<float>(std::abs(x2 - x1)), static_cast<float>(std::abs(y2 - y1))};
}

struct EmitterDrawable {
    ParticleEmitterState state;
    TextureRegion texture;
    /// The size a particle of scale 1 is drawn at.
    Vec2 particleSize;
};

struct LightDrawable {
    SpriteDrawable sprite;
};

/// One drawable in an objects container, in drawing order.
struct WorldItem {
    WorldRenderKind kind = WorldRenderKind::Sprite;
    void* drawable = nullptr;
};

/// The drawables of one sorting layer: objects, then the lights above them.
struct WorldOrder {
    std::vector<WorldItem> objects;
    std::vector<LightDrawable*> lights;
};

/// The drawable of one UI element: a button (flat or textured), an image or a text.
struct UIDisplay {
    runtime::UIDisplayKind kind = runtime::UIDisplayKind::Image;
    /// Buttons and images: the texture asked for and whether a real texture (not the white one) was found.
    std::optional<std::string> assetId;
    bool textured = false;
    TextureRegion region;
    bool nearest = false;
    /// Texts.
    TextLayout layout;
    bool laidOut = false;
    std::string text;
    std::string styleSignature;
};

/// What an editor patch compares an asset by: its picture and its frame and import records.
struct AssetSignature {
    SharedText src;
    std::string records;
    bool operator==(const AssetSignature& other) const {
        return (src.sharesWith(other.src) || src == other.src) && records == other.records;
    }
};

/// The signature of an asset as it is now.
AssetSignature assetSignatureOf(const AssetData& asset);

/// Bits of the render object kinds one entity has, to compare a scene with the tree without building keys.
using KindMask = std::uint8_t;
inline KindMask kindBit(WorldRenderKind kind) {
    return static_cast<KindMask>(1u << static_cast<unsigned>(kind));
}

/// Where the primary camera is and what it authored.
struct PrimaryCamera {
    std::size_t index = 0;
    const EntityData* entity = nullptr;
    const Camera2DComponent* camera = nullptr;
};

/// Per-frame facts about a scene shared by building and patching.
struct SceneFrame {
    std::vector<WorldTransform> world;
    /// Whether an entity's world transform counts (its Transform exists and is enabled).
    std::vector<bool> hasTransform;
    UIRects uiRects;
    std::unordered_map<std::string, double> particleLayers;
    std::optional<PrimaryCamera> primaryCamera;
};

/// Where the primary camera wants to be: its follow target's world position (else its own), kept inside its
/// bounds when they are on. Needs a primary camera.
Vector2 gameplayCameraGoal(const SceneFrame& frame, const SceneData& scene);

struct SceneRenderer::Impl {
    Impl(GraphicsDevice& device, SceneRendererOptions options);

    // Set up.
    GraphicsDevice& device;
    SceneRendererOptions options;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<TextEngine> text;
    TextureCache textures;
    Vec2 screenSize{1.0f, 1.0f};
    float resolution = 1.0f;

    // Camera and mode.
    RenderCamera camera;
    std::optional<RenderCamera> savedEditorCamera;
    bool editorGuides = true;
    bool gridVisible = true;
    std::optional<std::string> gameSceneId;

    // The last inputs.
    std::optional<SceneData> lastScene;
    std::vector<AssetPtr> assets;
    std::unordered_map<std::string, const AssetData*> assetsById;
    std::vector<std::string> selection;
    std::string transformTool = "move";
    std::unordered_map<std::string, AssetSignature> assetSignatures;

    // The tree.
    std::uint64_t renderVersion = 0;
    std::vector<RenderObject> objects;
    std::vector<void*> objectDrawables;
    std::unordered_map<std::string, KindMask> entityKinds;
    /// The scene position of each render object's entity (parallel to `objects`), noted while building, and
    /// per scene position the indices of its render objects (`objectsOf`, made when first needed).
    std::vector<std::size_t> objectEntity;
    std::size_t buildingEntity = 0;
    mutable std::vector<std::size_t> objectsOfStart;
    mutable std::vector<std::size_t> objectsOfList;
    mutable std::vector<std::size_t> particleObjects;
    mutable bool objectsOfStale = true;
    /// The scene positions of `lastScene`'s entities with an enabled Camera2D and a Transform (the overlay
    /// frames them), found when first needed and kept up to date by identity patches.
    mutable std::vector<std::size_t> cameraEntities;
    mutable bool cameraEntitiesKnown = false;
    std::map<double, WorldOrder> layers;
    std::deque<SpriteDrawable> sprites;
    std::deque<TextDrawable> texts;
    std::deque<TilemapDrawable> tilemaps;
    std::deque<EmitterDrawable> emitters;
    std::deque<LightDrawable> lights;
    std::unordered_map<std::string, std::shared_ptr<Texture>> lightTextures;
    std::array<std::shared_ptr<SceneLayer>, 3> extraLayers;

    // The editor overlay, made again when the tree, the zoom or the active collider changed.
    std::optional<std::string> activeCollider;
    std::uint64_t activeColliderVersion = 0;
    struct OverlayCache {
        int fullRenders = -1;
        int patches = -1;
        float zoom = 0.0f;
        std::uint64_t activeColliderVersion = 0;
        std::vector<OverlayShape> shapes;
    };
    mutable OverlayCache overlay;
    EditorOverlayView overlayView() const;
    const std::vector<OverlayShape>& editorOverlay() const;
    void drawEditorOverlay(Canvas& canvas, const Affine2D& worldToScreen) const;

    // Ambient light.
    bool ambientOn = false;
    ColorMatrixFilter ambientFilter;

    // Fonts: asset id → the source they were registered from and their family.
    struct RegisteredFont {
        SharedText src;
        std::string family;
    };
    std::unordered_map<std::string, RegisteredFont> fonts;

    // UI state kept for the UI layer.
    std::optional<std::string> uiFocus;
    bool uiFocusPressed = false;
    double uiClock = 0;
    runtime::UILayerModel ui;
    std::unordered_map<std::string, UIDisplay> uiDisplays;

    ParticleRandom random;
    SceneRendererStats stats;
    int presentationLocks = 0;

    /// Keeps the scene as `lastScene`, with the entity index the scene already has (a copy starts without
    /// one, and the overlay and picking look entities up in it).
    void rememberScene(const SceneData& scene);

    // Building (SceneRendererBuild.cpp).
    void rebuild(const SceneData& scene, std::span<const AssetPtr> assets, const std::vector<std::string>& selected,
                 bool guides, const std::string& tool, const std::unordered_set<std::string>* preload);
    void clearTree();
    void setAssets(std::span<const AssetPtr> newAssets);
    void registerFonts();
    SceneFrame computeFrame(const SceneData& scene) const;
    WorldOrder& worldOrder(double sortingLayer);
    void addObject(RenderObject object, void* drawable, WorldRenderKind kind, double layer);
    void buildTilemap(const EntityData& entity, const TilemapComponent& tilemap, const WorldTransform& world);
    void buildSprite(const EntityData& entity, const SpriteRendererComponent& sprite, const WorldTransform& world,
                     Vector2 display);
    void buildText(const EntityData& entity, const TextRendererComponent& component, const WorldTransform& world,
                   Vector2 display);
    void buildEmitter(const EntityData& entity, const SceneFrame& frame, const WorldTransform& world);
    void buildLight(const EntityData& entity, const Light2DComponent& light, const WorldTransform& world,
                    Vector2 display);
    const CachedTexture* textureFor(const std::optional<std::string>& assetId);
    const AssetData* findAsset(const std::optional<std::string>& assetId) const;
    std::shared_ptr<Texture> lightTexture(const std::string& shape, double falloffBucket, Vector2 sourceBucket);
    void applyAmbient(const SceneData& scene);
    void resetGameplayCamera(const SceneFrame& frame, const SceneData& scene);
    SceneLayerContext layerContext(const SceneData& scene, const UIRects& rects) const;

    // Patching (SceneRendererPatch.cpp).
    bool patchRuntime(const SceneData& scene, double dt, bool validate, bool applyCamera);
    /// What the tree was last made or patched from in the editor, for `patchByIdentity`: the UI rectangles,
    /// and the screen size, resolution and zoom everything was styled at. Not valid after a runtime patch (a
    /// running game changes its records in place), a failed patch or a change of the tree outside a render.
    UIRects lastUIRects;
    struct IdentityBase {
        bool valid = false;
        Vec2 screenSize;
        float resolution = 0.0f;
        float zoom = 0.0f;
    } identityBase;
    void noteIdentityBase();
    /// The editor's patch when only some entity records were replaced: patches the render objects of the
    /// replaced entities and their descendants (and every emitter, as a full patch does) and nothing else.
    /// Answers nullopt when it cannot tell (the entity list changed, UI entities changed, the view changed...),
    /// and the full patch has to run; otherwise whether the patch succeeded.
    std::optional<bool> patchByIdentity(const SceneData& scene);
    /// The render objects of the entity at a scene position; rebuilt from the scene when stale.
    std::span<const std::size_t> objectsOf(std::size_t entityIndex, std::size_t entityCount) const;
    /// The primary render object of an entity of `lastScene` (as `primaryRenderObject` finds it).
    const RenderObject* primaryObjectOf(std::string_view entityId) const;
    void indexObjectsBy(const SceneData& scene);
    template <typename Display, typename ParticleLayer>
    bool patchObject(std::size_t i, const EntityData& entity, const WorldTransform& world, double dt, bool validate,
                     const Display& display, const ParticleLayer& particleLayer);
    bool sameObjectSet(const SceneData& scene, const UIRects& rects) const;
    void updateGameplayCamera(const SceneFrame& frame, const SceneData& scene, double dt);
    Vector2 displayPosition(const SceneData& scene, const SceneFrame& frame, std::size_t index) const;
    void setSpriteTexture(SpriteDrawable& drawable, const CachedTexture* texture) const;
    void styleSprite(SpriteDrawable& drawable, RenderObject& object, const SpriteRendererComponent& sprite,
                     const WorldTransform& world, Vector2 display);
    void styleText(TextDrawable& drawable, RenderObject& object, const TextRendererComponent& component,
                   const WorldTransform& world, Vector2 display);
    void styleLight(SpriteDrawable& drawable, RenderObject& object, const Light2DComponent& light,
                    const WorldTransform& world, Vector2 display);

    // The UI layer (SceneRendererUI.cpp).
    void rebuildUI(const SceneData& scene, const UIRects& rects);
    bool patchUI(const SceneData& scene, const UIRects& rects, double dt);
    /// Brings a display in step with its element; false when a texture it needs is not loaded and `mayLoad`
    /// is off (only a full render loads).
    bool syncUIDisplay(UIDisplay& display, const runtime::UIElement& element, bool mayLoad);
    void drawUI(Canvas& canvas) const;

    // Drawing (SceneRendererDraw.cpp).
    void drawFrame(const FrameTarget& target, std::optional<Color> clear);
    Affine2D worldToScreen() const;
};

/// A colour from a hex text; white when unreadable.
Color parseTint(const std::string& text);

/// The text style a TextRenderer asks for, and its signature.
TextStyle textStyleOf(const TextRendererComponent& component);
std::string textStyleSignature(const TextRendererComponent& component);

/// The signature a tilemap's painted content is compared by.
std::string tilemapSignature(const TilemapComponent& tilemap);

} // namespace zantu::gfx
