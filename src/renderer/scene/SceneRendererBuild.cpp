// The full render: forgets the tree and builds every world drawable of a scene again.

#include "renderer/scene/SceneRenderer_private.h"

#include "engine/assets/projectFonts.h"
#include "engine/assets/spriteSlicing.h"
#include "renderer/scene/lightGradient.h"
#include "renderer/scene/sceneRendererMath.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/light.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/utils/base64.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zantu::gfx {

namespace {

// Multiplies degrees into radians: world rotations are kept in degrees, drawables and render
// objects in radians, so 90 becomes about 1.5708.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

/// The size a particle of scale 1 is drawn at when its emitter has no texture.
constexpr float kPlainParticleSize = 16.0f;

// Maps NaN and infinities to layer 0. A NaN compares false with everything, so as a sort key it
// would break the strict ordering `std::stable_sort` requires in `rebuild`.
double finiteLayer(double layer) {
    return std::isfinite(layer) ? layer : 0.0;
}

/// The placeholder colour of a tile without a tileset: #42584A plus (index mod 5) × #071003, channel by channel.
Color placeholderTileColor(int tile) {
    // Expects a tile index of 0 or more; `buildTilemap` skips negative ones first. Index 7 gives
    // step 2, so the colour is #507850. Step 4 gives #5E9856, the brightest, so no channel passes
    // 255.
    const int step = tile % 5;
    return Color::fromBytes(0x42 + 0x07 * step, 0x58 + 0x10 * step, 0x4a + 0x03 * step);
}

} // namespace

// Builds the value that `setAssets` keeps per asset id: the source plus the sprite records dumped
// as JSON text.
AssetSignature assetSignatureOf(const AssetData& asset) {
    AssetSignature signature;
    signature.src = asset.src;
    if (asset.spriteFrame) {
        signature.records = toJson(*asset.spriteFrame).dump();
    }
    // Added even when both records are absent, so a frame without import settings ("{...}|")
    // cannot read the same as import settings without a frame ("|{...}").
    signature.records += '|';
    if (asset.spriteImport) {
        signature.records += toJson(*asset.spriteImport).dump();
    }
    return signature;
}

// Keeps a copy of the scene. The assignment comes first because the cache index of the original is
// then handed to that copy, and what was known about the previous scene's camera entities is
// dropped.
void SceneRenderer::Impl::rememberScene(const SceneData& scene) {
    lastScene = scene;
    lastScene->cache.setIndex(scene.cache.index());
    cameraEntitiesKnown = false;
}

// Replaces the asset list and both lookups together. `assetsById` holds raw pointers taken from
// the entries of `assets`, and `buildSprite` stores such a pointer in its drawable, so `rebuild`
// follows this with `clearTree` before building anew.
void SceneRenderer::Impl::setAssets(std::span<const AssetPtr> newAssets) {
    assets.assign(newAssets.begin(), newAssets.end());
    assetsById.clear();
    assetSignatures.clear();
    for (const auto& asset : assets) {
        // `emplace` leaves an existing key alone: when two assets share an id, the first one in
        // the list is found by lookups.
        assetsById.emplace(asset->id, asset.get());
        assetSignatures.emplace(asset->id, assetSignatureOf(*asset));
    }
}

// Empties the drawables together with everything that points at or describes them. `objects`,
// `objectDrawables` and `objectEntity` run in parallel, and `layers` holds raw pointers into the
// drawable containers, so clearing just some of them would leave dangling pointers or mismatched
// indices. Light textures and registered fonts stay, so the next build can reuse them.
void SceneRenderer::Impl::clearTree() {
    objects.clear();
    objectDrawables.clear();
    entityKinds.clear();
    objectEntity.clear();
    objectsOfStale = true;
    identityBase.valid = false;
    layers.clear();
    sprites.clear();
    texts.clear();
    tilemaps.clear();
    emitters.clear();
    lights.clear();
    uiClock = 0;
    uiDisplays.clear();
    ui.reset();
}

// Brings the registered fonts in line with the asset list in two passes: the first registers new
// or changed fonts, the second removes those whose asset is gone. `fonts` remembers the source and
// family per asset id between renders.
void SceneRenderer::Impl::registerFonts() {
    std::unordered_set<std::string> present;
    for (const auto& asset : assets) {
        if (asset->type != AssetType::Font) {
            continue;
        }
        present.insert(asset->id);
        const auto registered = fonts.find(asset->id);
        // An unchanged source is neither decoded nor registered again, which also covers a font
        // that failed earlier.
        if (registered != fonts.end() && registered->second.src == asset->src) {
            continue;
        }
        const std::string family = projectFontFamily(*asset);
        // Remembered even when it fails, so a broken font is reported once rather than on every render.
        fonts[asset->id] = {asset->src, family};
        // An exception from decoding or registering ends up in the handler, which drops the family
        // and warns; the loop then goes on with the next font, so one bad font does not stop the
        // render.
        try {
            const DataUrl data = parseDataUrl(asset->src.str());
            text->fonts().registerFont(family, std::vector<std::uint8_t>(data.bytes.begin(), data.bytes.end()));
        } catch (const std::exception&) {
            text->fonts().unregisterFont(family);
            if (options.warn) {
                options.warn("Unable to load font asset " + asset->name);
            }
        }
    }
    // `erase` returns the following iterator, so the loop advances by hand just for the entries it
    // keeps. An asset that is still in the project but no longer a font is missing from `present`
    // and is removed too.
    for (auto it = fonts.begin(); it != fonts.end();) {
        if (present.contains(it->first)) {
            ++it;
            continue;
        }
        text->fonts().unregisterFont(it->second.family);
        it = fonts.erase(it);
    }
}

// Gathers what a build needs to know about the scene without touching the tree. `world` and
// `hasTransform` are indexed by entity position, while `uiRects` and `particleLayers` are looked
// up by entity id. The primary camera holds pointers into the scene, so a frame must not outlive
// the scene it came from.
SceneFrame SceneRenderer::Impl::computeFrame(const SceneData& scene) const {
    SceneFrame frame;
    frame.world = resolveWorldTransforms(scene);
    frame.hasTransform.resize(scene.entities.size());
    for (std::size_t i = 0; i < scene.entities.size(); ++i) {
        const EntityData& entity = *scene.entities[i];
        frame.hasTransform[i] = entity.enabledComponent<TransformComponent>() != nullptr;
        // The first enabled entity with an enabled primary camera wins; later primary cameras are
        // ignored.
        if (!frame.primaryCamera && entity.enabled) {
            if (const auto* camera = entity.enabledComponent<Camera2DComponent>(); camera && camera->primary) {
                frame.primaryCamera = PrimaryCamera{i, &entity, camera};
            }
        }
    }
    frame.uiRects = resolveUIRects(scene, {screenSize.x, screenSize.y});
    frame.particleLayers = resolveParticleSortingLayers(scene);
    return frame;
}

// Finds the draw lists of a sorting layer, creating empty ones on first use. Non-finite layers
// share the lists of layer 0.
WorldOrder& SceneRenderer::Impl::worldOrder(double sortingLayer) {
    return layers[finiteLayer(sortingLayer)];
}

// Registers a built drawable in the parallel lists and in its sorting layer. The pointer is kept
// while further drawables are added, so the containers that own them must not move their elements
// as they grow. `kind` must match the real type behind `drawable`, since the type is lost in the
// `void*`.
void SceneRenderer::Impl::addObject(RenderObject object, void* drawable, WorldRenderKind kind, double layer) {
    // Reads the entity id before `object` is moved away below. Kinds are combined as bits because
    // one entity can own several drawables, such as a sprite and a light.
    entityKinds[object.entityId] |= kindBit(kind);
    // Takes the entity index from `buildingEntity`, which `rebuild` sets before calling the build
    // methods.
    objectEntity.push_back(buildingEntity);
    objects.push_back(std::move(object));
    objectDrawables.push_back(drawable);
    // Lights go to their own list within the layer, apart from the other objects.
    if (kind == WorldRenderKind::Light) {
        worldOrder(layer).lights.push_back(static_cast<LightDrawable*>(drawable));
    } else {
        worldOrder(layer).objects.push_back({kind, drawable});
    }
}

// Gives null both for a missing id and for an id that no current asset has.
const AssetData* SceneRenderer::Impl::findAsset(const std::optional<std::string>& assetId) const {
    if (!assetId) {
        return nullptr;
    }
    const auto found = assetsById.find(*assetId);
    return found == assetsById.end() ? nullptr : found->second;
}

// Gives null without an id or a matching asset; otherwise the texture cache decides. The result
// may be marked as a placeholder, which tilemaps and emitters handle separately.
const CachedTexture* SceneRenderer::Impl::textureFor(const std::optional<std::string>& assetId) {
    if (!assetId) {
        return nullptr;
    }
    const auto found = assetsById.find(*assetId);
    if (found == assetsById.end()) {
        return nullptr;
    }
    // Lets the cache look up further assets by id while loading this one.
    return textures.load(*found->second, [this](std::string_view id) -> const AssetData* {
        const auto asset = assetsById.find(std::string(id));
        return asset == assetsById.end() ? nullptr : asset->second;
    });
}

// Lights with the same shape, falloff bucket and source bucket share one gradient texture. The
// reference names the map slot itself, so a texture created on a miss is stored for the next
// caller.
std::shared_ptr<Texture> SceneRenderer::Impl::lightTexture(const std::string& shape, double falloffBucket,
                                                           Vector2 sourceBucket) {
    const std::string key = lightGradientKey(shape, falloffBucket, sourceBucket);
    auto& texture = lightTextures[key];
    if (!texture) {
        texture = device.createTexture(makeLightGradientImage(shape, falloffBucket, sourceBucket),
                                       {FilterMode::Linear, AddressMode::ClampToEdge});
    }
    return texture;
}

// Turns the tile layers into positioned texture regions or coloured placeholder cells, in unscaled
// tilemap units, and measures the area they cover for the selection box.
void SceneRenderer::Impl::buildTilemap(const EntityData& entity, const TilemapComponent& tilemap,
                                       const WorldTransform& world) {
    TilemapDrawable& drawable = tilemaps.emplace_back();
    drawable.position = {static_cast<float>(world.position.x), static_cast<float>(world.position.y)};
    drawable.rotation = static_cast<float>(world.rotation * kDegrees);
    drawable.scale = {static_cast<float>(world.scale.x), static_cast<float>(world.scale.y)};
    const Vec2 tile{static_cast<float>(tilemap.tileSize.x), static_cast<float>(tilemap.tileSize.y)};
    drawable.tileSize = tile;
    drawable.signature = tilemapSignature(tilemap);

    std::optional<Rect> painted;
    // Grows `painted` to hold another cell. The right and bottom edges are worked out before x and
    // y move, because they depend on them. Cells {0,0,16,16} and {32,16,16,16} give {0,0,48,32}.
    const auto include = [&](Rect cell) {
        if (!painted) {
            painted = cell;
            return;
        }
        const float right = std::max(painted->right(), cell.right());
        const float bottom = std::max(painted->bottom(), cell.bottom());
        painted->x = std::min(painted->x, cell.x);
        painted->y = std::min(painted->y, cell.y);
        painted->width = right - painted->x;
        painted->height = bottom - painted->y;
    };
    // At least one column, because the cell index is divided by it below. Negative row counts
    // become 0 and yield no cells.
    const int columns = std::max(1, tilemap.columns);
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(std::max(0, tilemap.rows));
    for (const auto& layer : tilemap.layers) {
        if (!layer.enabled) {
            continue;
        }
        // A layer's own tileset takes precedence over the one of the whole tilemap. An id that is
        // unknown or not an image counts as no tileset, so the layer falls back to coloured cells.
        const std::optional<std::string>& tilesetId =
            layer.tilesetAssetId ? layer.tilesetAssetId : tilemap.tilesetAssetId;
        const AssetData* tileset = nullptr;
        if (tilesetId) {
            const auto found = assetsById.find(*tilesetId);
            if (found != assetsById.end() && found->second->type == AssetType::Image) {
                tileset = found->second;
            }
        }
        const CachedTexture* texture = tileset ? textureFor(tilesetId) : nullptr;
        // A placeholder has no real tiles to cut out, so it is treated like a missing texture and
        // the cells are drawn in plain colours.
        if (texture && texture->placeholder) {
            texture = nullptr;
        }
        std::vector<SpriteFrameRect> frames;
        if (texture) {
            frames = tilemapTilesetFrames(tileset, assets, tilemap.tileSize, tilemap.tilesetColumns);
        }
        TilemapLayerDrawable& out = drawable.layers.emplace_back();
        out.alpha = static_cast<float>(layer.opacity);
        // A tile list shorter than the grid leaves the remaining cells empty; entries beyond the
        // grid are ignored.
        const std::size_t count = std::min(cells, layer.tiles.size());
        for (std::size_t i = 0; i < count; ++i) {
            const int index = layer.tiles[i];
            // Negative indices mark empty cells: they draw nothing and do not widen the box.
            if (index < 0) {
                continue;
            }
            // Cells run row by row from the top left. With 4 columns and 16×16 tiles, cell 6 lies
            // in column 2 of row 1, at x 32 and y 16.
            const float x = static_cast<float>(i % columns) * tile.x;
            const float y = static_cast<float>(i / columns) * tile.y;
            if (layer.opacity > 0) {
                include({x, y, tile.x, tile.y}); // a see-through layer does not widen the selection
            }
            if (!texture) {
                // One unit short on both sides, which leaves a thin gap between neighbouring
                // cells.
                out.placeholders.push_back({{x, y, tile.x - 1.0f, tile.y - 1.0f}, placeholderTileColor(index)});
                continue;
            }
            // The cell was already counted in `painted` above, so an index past the tileset widens
            // the selection box although it draws nothing.
            if (static_cast<std::size_t>(index) >= frames.size()) {
                continue; // beyond the tileset: nothing
            }
            const SpriteFrameRect& rect = frames[static_cast<std::size_t>(index)];
            TextureRegion region;
            region.texture = texture->region.texture;
            region.frame = {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
                            static_cast<float>(rect.height)};
            out.tiles.push_back({std::move(region), {x, y}});
        }
    }

    RenderObject object;
    object.entityId = entity.id;
    object.kind = WorldRenderKind::Tilemap;
    object.origin = "top-left";
    object.assetId = tilemap.tilesetAssetId;
    object.position = world.position;
    object.width = columns * tilemap.tileSize.x;
    object.height = std::max(0, tilemap.rows) * tilemap.tileSize.y;
    object.rotation = world.rotation * kDegrees;
    object.sortingLayer = tilemap.sortingLayer;
    object.scale = world.scale;
    // Without a painted cell the box is the whole grid, so an empty tilemap still has bounds.
    // `paintedBox` stays unscaled; the world scale goes into `localBounds`.
    drawable.paintedBox =
        painted.value_or(Rect{0.0f, 0.0f, static_cast<float>(object.width), static_cast<float>(object.height)});
    object.localBounds = scaledTilemapBox(drawable.paintedBox, world.scale);
    addObject(std::move(object), &drawable, WorldRenderKind::Tilemap, tilemap.sortingLayer);
}

// Fills in the texture and asset before `styleSprite` is handed the drawable, then registers it.
// It passes on the display position along with the world transform.
void SceneRenderer::Impl::buildSprite(const EntityData& entity, const SpriteRendererComponent& sprite,
                                      const WorldTransform& world, Vector2 display) {
    SpriteDrawable& drawable = sprites.emplace_back();
    RenderObject object;
    object.entityId = entity.id;
    object.kind = WorldRenderKind::Sprite;
    setSpriteTexture(drawable, textureFor(sprite.assetId));
    drawable.assetId = sprite.assetId;
    drawable.asset = findAsset(sprite.assetId);
    styleSprite(drawable, object, sprite, world, display);
    addObject(std::move(object), &drawable, WorldRenderKind::Sprite, sprite.sortingLayer);
}

void SceneRenderer::Impl::buildText(const EntityData& entity, const TextRendererComponent& component,
                                    const WorldTransform& world, Vector2 display) {
    TextDrawable& drawable = texts.emplace_back();
    RenderObject object;
    object.entityId = entity.id;
    object.kind = WorldRenderKind::Text;
    styleText(drawable, object, component, world, display);
    addObject(std::move(object), &drawable, WorldRenderKind::Text, component.sortingLayer);
}

// The entity must have an enabled particle emitter: the pointer is used without a check, and
// `rebuild` tests for it before calling.
void SceneRenderer::Impl::buildEmitter(const EntityData& entity, const SceneFrame& frame, const WorldTransform& world) {
    const auto* emitter = entity.enabledComponent<ParticleEmitterComponent>();
    EmitterDrawable& drawable = emitters.emplace_back();
    const CachedTexture* texture = textureFor(emitter->assetId);
    if (texture) {
        drawable.texture = texture->region;
        // A placeholder keeps its texture but is drawn at the plain particle size; a real texture
        // sets the size from its region.
        drawable.particleSize =
            texture->placeholder ? Vec2{kPlainParticleSize, kPlainParticleSize} : texture->region.size();
    } else {
        drawable.texture = TextureRegion::whole(device.whiteTexture());
        drawable.particleSize = {kPlainParticleSize, kPlainParticleSize};
    }
    const auto layer = frame.particleLayers.find(entity.id);
    RenderObject object;
    object.entityId = entity.id;
    object.kind = WorldRenderKind::Particle;
    object.assetId = emitter->assetId;
    object.position = world.position;
    object.width = 32;
    object.height = 32;
    object.rotation = world.rotation * kDegrees;
    // The layer resolved for the whole scene takes precedence over the emitter's own setting,
    // which serves when the entity has no entry.
    object.sortingLayer = layer == frame.particleLayers.end() ? emitter->sortingLayer : layer->second;
    // Copied out first so that the call below does not read from an object being moved in the same
    // argument list.
    const double sortingLayer = object.sortingLayer;
    addObject(std::move(object), &drawable, WorldRenderKind::Particle, sortingLayer);
}

// Picks a shared gradient texture from the rounded light settings and records the shape and
// buckets used in the render object. The light's remaining look comes from `styleLight`.
void SceneRenderer::Impl::buildLight(const EntityData& entity, const Light2DComponent& light,
                                     const WorldTransform& world, Vector2 display) {
    LightDrawable& drawable = lights.emplace_back();
    // Anything but "box" is treated as a circle, including unknown names.
    const std::string shape = light.shape == "box" ? "box" : "circle";
    const double falloff = lightFalloffBucket(light.falloff);
    const Vector2 source = lightSourceBucket(shape, light.source);
    drawable.sprite.region = TextureRegion::whole(lightTexture(shape, falloff, source));
    drawable.sprite.blend = BlendMode::Additive;
    RenderObject object;
    object.entityId = entity.id;
    object.kind = WorldRenderKind::Light;
    object.falloffBucket = falloff;
    object.lightShape = shape;
    object.lightSourceBucket = source;
    styleLight(drawable.sprite, object, light, world, display);
    addObject(std::move(object), &drawable, WorldRenderKind::Light, light.sortingLayer);
}

// Prepares the colour matrix that tints the world. Missing settings give intensity 0 and thus an
// identity matrix; an unreadable colour counts as black.
void SceneRenderer::Impl::applyAmbient(const SceneData& scene) {
    const double intensity = scene.settings ? scene.settings->ambientIntensity : 0.0;
    const double t = std::isfinite(intensity) ? std::clamp(intensity, 0.0, 1.0) : 0.0;
    const Color color =
        scene.settings ? parseHexColor(scene.settings->ambientColor).value_or(Color::black()) : Color::black();
    ambientOn = shouldApplyAmbientFilter(intensity);
    // Blends from white at intensity 0 to the ambient colour at 1. A channel of 0.2 at intensity
    // 0.5 gives 1 - 0.5 + 0.1 = 0.6, so that channel is drawn at 60 %.
    const auto channel = [t](float c) { return static_cast<float>(1.0 - t + c * t); };
    // Four rows of five values, for red, green, blue and alpha. Just the diagonal is set, so
    // channels do not mix and alpha is unchanged.
    ambientFilter.matrix = {
        channel(color.r), 0, 0, 0, 0, 0, channel(color.g), 0, 0, 0, 0, 0, channel(color.b), 0, 0, 0, 0, 0, 1, 0};
    ambientFilter.mix = 1.0f;
}

// Finds the world point the gameplay camera should look at. The frame must have a primary camera.
// With no follow target, or one that is not in the scene, it is the camera entity's own position.
Vector2 gameplayCameraGoal(const SceneFrame& frame, const SceneData& scene) {
    const Camera2DComponent& component = *frame.primaryCamera->camera;
    std::optional<std::size_t> target;
    if (component.followTargetId) {
        target = scene.indexOf(*component.followTargetId);
    }
    if (!target) {
        target = frame.primaryCamera->index;
    }
    Vector2 position = frame.world[*target].position;
    if (component.bounds.enabled) {
        // `std::clamp` is undefined when the upper limit is below the lower, so the upper one is
        // raised to match. Bounds with min 100 and max 50 pin the camera at 100. The limits apply
        // to the view's centre, not its edges.
        position.x =
            std::clamp(position.x, component.bounds.min.x, std::max(component.bounds.min.x, component.bounds.max.x));
        position.y =
            std::clamp(position.y, component.bounds.min.y, std::max(component.bounds.min.y, component.bounds.max.y));
    }
    return position;
}

// Puts the camera straight onto its goal. A scene without a primary camera is shown from the
// origin at zoom 1.
void SceneRenderer::Impl::resetGameplayCamera(const SceneFrame& frame, const SceneData& scene) {
    if (!frame.primaryCamera) {
        camera = {{0.0f, 0.0f}, 1.0f};
        return;
    }
    const Camera2DComponent& component = *frame.primaryCamera->camera;
    const Vector2 position = gameplayCameraGoal(frame, scene);
    camera.position = {static_cast<float>(position.x), static_cast<float>(position.y)};
    // NaN would pass through `std::clamp`, so non-finite zooms become 1 first. A zoom of 0 ends up
    // as 0.15, which keeps the scale above zero.
    camera.zoom = static_cast<float>(std::clamp(std::isfinite(component.zoom) ? component.zoom : 1.0, 0.15, 4.0));
}

// The context refers to the scene and rectangles rather than copying them, so it is meant for use
// during the call. Camera and screen size are values of this moment, so it must be made after the
// camera is settled.
SceneLayerContext SceneRenderer::Impl::layerContext(const SceneData& scene, const UIRects& rects) const {
    return SceneLayerContext{scene, rects, screenSize, resolution, camera, worldToScreen(), editorGuides, uiClock};
}

// Runs the full render in a fixed order: remember the input, compute the frame, settle the camera,
// clear the tree, load textures and fonts, build the drawables, then the UI and extra layers.
void SceneRenderer::Impl::rebuild(const SceneData& scene, std::span<const AssetPtr> newAssets,
                                  const std::vector<std::string>& selected, bool guides, const std::string& tool,
                                  const std::unordered_set<std::string>* preload) {
    const std::uint64_t version = ++renderVersion;
    rememberScene(scene);
    setAssets(newAssets);
    selection = selected;
    editorGuides = guides;
    transformTool = tool;

    SceneFrame frame = computeFrame(scene);
    // In game mode the camera is reset just when the scene id changes, so rebuilding the same
    // scene during play does not make the view jump.
    if (!guides && gameSceneId != scene.id) {
        gameSceneId = scene.id;
        resetGameplayCamera(frame, scene);
    }
    clearTree();

    for (const auto& asset : assets) {
        // A null `preload` loads every image and sprite frame now. Those left out are loaded when
        // a build step below asks for them.
        if ((asset->type == AssetType::Image || asset->type == AssetType::SpriteFrame) &&
            (!preload || preload->contains(asset->id))) {
            textureFor(asset->id);
        }
    }
    // Comes before the build loop so that the project's fonts are registered by the time texts are
    // styled.
    registerFonts();
    // Registering fonts can call the host's `warn`, and a render started from there raises
    // `renderVersion`. This older call then stops instead of adding its drawables to the newer
    // tree.
    if (version != renderVersion) {
        return; // a newer render took over
    }

    std::vector<std::size_t> order;
    // Indexed by entity position, not by place in `order`, so the comparison can look keys up
    // directly.
    std::vector<double> keys(scene.entities.size(), 0.0);
    for (std::size_t i = 0; i < scene.entities.size(); ++i) {
        if (scene.entities[i]->enabled) {
            order.push_back(i);
            keys[i] = finiteLayer(entitySortKey(*scene.entities[i]));
        }
    }
    // Stable, so entities with equal keys keep their scene order: keys 2, 0, 2 give the order 1,
    // 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    for (const std::size_t index : order) {
        const EntityData& entity = *scene.entities[index];
        const WorldTransform& world = frame.world[index];
        // An entity without an enabled transform gets no world drawables at all, whatever other
        // components it has.
        if (!frame.hasTransform[index]) {
            continue;
        }
        buildingEntity = index;
        // Within one entity the order is tilemap, sprite, text, particles, light, and objects
        // sharing a sorting layer are listed in that order.
        if (const auto* tilemap = entity.enabledComponent<TilemapComponent>()) {
            buildTilemap(entity, *tilemap, world);
        }
        const Vector2 display = displayPosition(scene, frame, index);
        // An entity with a UI rectangle gets no sprite or text in the world; its tilemap,
        // particles and light are still built.
        if (!frame.uiRects.contains(entity.id)) {
            if (const auto* sprite = entity.enabledComponent<SpriteRendererComponent>()) {
                buildSprite(entity, *sprite, world, display);
            }
            if (const auto* component = entity.enabledComponent<TextRendererComponent>()) {
                buildText(entity, *component, world, display);
            }
        }
        if (entity.enabledComponent<ParticleEmitterComponent>()) {
            buildEmitter(entity, frame, world);
        }
        if (const auto* light = entity.enabledComponent<Light2DComponent>()) {
            buildLight(entity, *light, world, display);
        }
    }

    applyAmbient(scene);
    rebuildUI(scene, frame.uiRects);
    // Copied rather than moved, because the layer context below still refers to the frame's
    // rectangles.
    lastUIRects = frame.uiRects;
    if (guides) {
        noteIdentityBase();
    }
    const SceneLayerContext context = layerContext(scene, frame.uiRects);
    // Runs last so the layers see the finished tree's scene, camera and UI rectangles. Empty slots
    // are null and skipped.
    for (const auto& layer : extraLayers) {
        if (layer) {
            layer->rebuild(context);
        }
    }
    // A render that gave way to a newer one returns earlier and is not counted.
    ++stats.fullRenders;
}

} // namespace zantu::gfx
