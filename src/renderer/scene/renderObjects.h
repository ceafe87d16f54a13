#pragma once

#include "renderer/gfx/Geometry.h"
#include "shared/types/vector2.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zantu {
struct EntityData;
struct ProjectData;
struct SceneData;
} // namespace zantu

namespace zantu::gfx {

/// What kind of world drawable a render object stands for.
enum class WorldRenderKind { Sprite, Text, Tilemap, Particle, Light };

/// The name of a kind as it appears in render object keys: "sprite", "text", "tilemap", "particle", "light".
std::string_view worldRenderKindName(WorldRenderKind kind);

/// A world drawable as the patch path and the editor's picking see it. Positions are the entity's world
/// position, never the camera-adjusted one.
struct RenderObject {
    std::string entityId;
    WorldRenderKind kind = WorldRenderKind::Sprite;
    /// "center", or "top-left" for tilemaps.
    std::string origin = "center";
    /// Sprites and text: the pivot as a fraction of the size.
    Vector2 anchor{0.5, 0.5};
    /// The texture asset, the tileset of a tilemap, or none.
    std::optional<std::string> assetId;
    Vector2 position;
    /// Drawn size in world units (32 × 32 for particle emitters).
    double width = 0;
    double height = 0;
    /// Radians.
    double rotation = 0;
    double sortingLayer = 0;
    /// Tilemaps only.
    Vector2 scale{1, 1};
    /// Tilemaps (painted content) and sprites whose texture has an alpha mask (opaque pixels), in local units
    /// relative to the drawable's origin before rotation and scale.
    std::optional<Rect> localBounds;
    /// Text only: the style serialised as JSON.
    std::string textStyleSignature;
    /// Lights only.
    double falloffBucket = 0;
    std::string lightShape;
    Vector2 lightSourceBucket;

    friend bool operator==(const RenderObject&, const RenderObject&) = default;
};

/// "{entityId}:{kind}".
std::string sceneRenderObjectKey(std::string_view entityId, WorldRenderKind kind);

/// The keys of the render objects a full render of this scene would create: for every enabled entity with an
/// enabled Transform, "tilemap" for an enabled Tilemap; unless it is a UI entity, "sprite" for an enabled
/// SpriteRenderer and "text" for an enabled TextRenderer; "particle" for an enabled ParticleEmitter and
/// "light" for an enabled Light2D.
std::unordered_set<std::string> sceneRenderObjectKeys(const SceneData& scene,
                                                      const std::unordered_set<std::string>& uiEntityIds);

/// The sorting layer each enabled emitter draws in: its own `sortingLayer`, unless an enabled ancestor carries
/// an enabled SpriteRenderer, TextRenderer, Tilemap or ParticleEmitter; then the nearest such ancestor's
/// largest `sortingLayer` among those components (an emitter under a character draws in its layer).
std::unordered_map<std::string, double> resolveParticleSortingLayers(const SceneData& scene);
/// The same for one entity with an enabled emitter.
double resolveParticleSortingLayer(const SceneData& scene, const EntityData& entity);

/// The sort key of an entity in the world: the largest `sortingLayer` among its SpriteRenderer, TextRenderer,
/// ParticleEmitter, Tilemap and Light2D (0 standing for each missing one).
double entitySortKey(const EntityData& entity);

/// The asset ids one scene can display, so a game can load them before its first frame: the enabled
/// components' sprite, particle, button, font and tileset assets, script properties naming an asset, the
/// frames of the clips its animators can play, and the source image of every sprite frame among them.
std::unordered_set<std::string> collectSceneVisualAssetIds(const ProjectData& project, const SceneData& scene);

} // namespace zantu::gfx
