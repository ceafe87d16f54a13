/*
 * Forwards the renderer's public calls to its Impl, which holds the scene state, and decides when
 * the existing drawables can be patched and when they must be rebuilt. The update calls try a
 * patch and return false when it cannot be done; the caller then has to call render, as resize
 * does here. Entering and leaving the runtime swaps the editor's camera, grid and guides around a
 * running game. The helpers at the top turn components into drawing styles and into strings that
 * change when the component's look does.
 */
#include "renderer/scene/SceneRenderer.h"

#include "renderer/scene/SceneRenderer_private.h"
#include "renderer/scene/sceneRendererMath.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace zantu::gfx {

namespace {

// An explicit resolution wins over the device ratio, and either ends up between 0.5 and 2: a ratio
// of 3 gives 2, and NaN gives 1.
float initialResolution(const SceneRendererOptions& options) {
    const float requested = options.resolution.value_or(std::min(options.devicePixelRatio, 2.0f));
    return std::clamp(std::isfinite(requested) ? requested : 1.0f, 0.5f, 2.0f);
}

// Keeps zero, negative and non-finite sizes away from the screen size; each axis is corrected on
// its own.
Vec2 atLeastOne(Vec2 size) {
    return {std::max(1.0f, std::isfinite(size.x) ? size.x : 1.0f),
            std::max(1.0f, std::isfinite(size.y) ? size.y : 1.0f)};
}

} // namespace

Color parseTint(const std::string& text) {
    return parseHexColor(text).value_or(Color::white());
}

TextStyle textStyleOf(const TextRendererComponent& component) {
    TextStyle style;
    // An unknown alignment reads as left.
    style.align = component.align == "center"  ? TextAlign::Center
                  : component.align == "right" ? TextAlign::Right
                                               : TextAlign::Left;
    style.fill = parseTint(component.fill);
    style.fontFamily = component.fontFamily;
    // A size that is zero, negative or not finite falls back to 32.
    style.fontSize =
        static_cast<float>(std::isfinite(component.fontSize) && component.fontSize > 0 ? component.fontSize : 32.0);
    style.fontWeight = component.fontWeight == "bold" ? FontWeight::Bold : FontWeight::Normal;
    style.letterSpacing = static_cast<float>(std::isfinite(component.letterSpacing) ? component.letterSpacing : 0.0);
    style.lineHeight = component.lineHeight > 0 ? static_cast<float>(component.lineHeight) : 0.0f;
    // Without a positive width the stroke colour is not even parsed, and the style keeps its
    // default stroke.
    if (component.strokeWidth > 0) {
        style.stroke = parseTint(component.stroke);
        style.strokeWidth = static_cast<float>(component.strokeWidth);
    }
    style.whiteSpace = WhiteSpace::PreLine;
    style.wordWrap = component.wordWrap;
    style.wordWrapWidth = static_cast<float>(component.wordWrapWidth);
    return style;
}

// Lists the fields textStyleOf reads, so equal strings mean equal styles. A field added there must
// be added here too, or a change to it goes unnoticed.
std::string textStyleSignature(const TextRendererComponent& component) {
    Json style = {
        {"align", component.align},
        {"fill", component.fill},
        {"fontFamily", component.fontFamily},
        {"fontSize", component.fontSize},
        {"fontWeight", component.fontWeight},
        {"letterSpacing", component.letterSpacing},
        {"whiteSpace", "pre-line"},
        {"wordWrap", component.wordWrap},
        {"wordWrapWidth", component.wordWrapWidth},
    };
    // Line height and stroke are written only when textStyleOf would use them: a new stroke colour
    // at width 0 leaves the string as it was.
    if (component.lineHeight > 0) {
        style["lineHeight"] = component.lineHeight;
    }
    if (component.strokeWidth > 0) {
        style["stroke"] = {{"color", component.stroke}, {"width", component.strokeWidth}};
    }
    return style.dump();
}

// Covers the grid, the tileset and everything toJson writes for each layer. The parts are told
// apart by position, so a map without a tileset writes null to hold the place.
std::string tilemapSignature(const TilemapComponent& tilemap) {
    Json layers = Json::array();
    for (const auto& layer : tilemap.layers) {
        layers.push_back(toJson(layer));
    }
    const Json signature = Json::array({tilemap.columns,
                                        tilemap.rows,
                                        {tilemap.tileSize.x, tilemap.tileSize.y},
                                        tilemap.tilesetAssetId ? Json(*tilemap.tilesetAssetId) : Json(nullptr),
                                        tilemap.tilesetColumns,
                                        std::move(layers)});
    return signature.dump();
}

// The initialisers read the member options, because options_ has been moved from by then. Members
// are initialised in declaration order, so options must stay declared ahead of textures,
// resolution and random.
SceneRenderer::Impl::Impl(GraphicsDevice& device_, SceneRendererOptions options_)
    : device(device_), options(std::move(options_)), canvas(std::make_unique<Canvas>(device_)),
      text(std::make_unique<TextEngine>(device_)), textures(device_, options.warn),
      resolution(initialResolution(options)), random(options.particleSeed) {
    // Without a fixed logical size the screen is 1 by 1 until the first resize.
    screenSize = atLeastOne(options.logicalSize.value_or(Vec2{1.0f, 1.0f}));
}

SceneRenderer::SceneRenderer(GraphicsDevice& device, SceneRendererOptions options)
    : m_impl(std::make_unique<Impl>(device, std::move(options))) {
    // The handler looks up onUIEvent when an event arrives, so it may be set or replaced after
    // construction. While the editor's guides are on, events are dropped.
    m_impl->ui.onEvent = [this](const std::string& entityId, const std::string& type) {
        if (!m_impl->editorGuides && onUIEvent) {
            onUIEvent(entityId, type);
        }
    };
}

SceneRenderer::~SceneRenderer() {
    destroy();
}

void SceneRenderer::resize(Vec2 hostSize) {
    Impl& s = *m_impl;
    // A fixed logical size does not follow the host.
    if (s.options.logicalSize) {
        return;
    }
    const Vec2 size = atLeastOne(hostSize);
    // Compared with the last accepted size, so changes below half a pixel are skipped but still
    // add up: from 800, 800.3 is ignored and 800.6 is taken.
    if (std::abs(size.x - s.screenSize.x) < 0.5f && std::abs(size.y - s.screenSize.y) < 0.5f) {
        return;
    }
    s.screenSize = size;
    // Before the first scene there is nothing to redraw; the stored size is enough.
    if (!s.lastScene) {
        return;
    }
    // A copy, because the calls below take the scene by reference while they work on the state
    // that holds the original. The asset list is copied before render for the same reason.
    const SceneData scene = *s.lastScene;
    try {
        // The editor path receives the renderer's own asset list, so it finds the assets
        // unchanged. The runtime path uses a delta of 0, so no time passes.
        const bool patched = s.editorGuides ? updateEditorScene(scene, s.assets, s.selection, s.transformTool)
                                            : updateRuntimeScene(scene, 0.0);
        if (!patched) {
            const std::vector<AssetPtr> assets = s.assets;
            render(scene, assets, s.selection, s.editorGuides, s.transformTool);
        }
    } catch (const std::exception& error) {
        // A failed redraw is reported, not thrown, and the new size stays in force.
        if (s.options.warn) {
            s.options.warn(std::string("[Zantu] Viewport resize render failed: ") + error.what());
        }
    }
}

Vec2 SceneRenderer::screenSize() const {
    return m_impl->screenSize;
}

float SceneRenderer::resolution() const {
    return m_impl->resolution;
}

void SceneRenderer::render(const SceneData& scene, std::span<const AssetPtr> assets,
                           const std::vector<std::string>& selectedEntityIds, bool editorGuides,
                           const std::string& transformTool, const std::unordered_set<std::string>* preload) {
    Impl& s = *m_impl;
    // A count, not a flag, so nested calls add up. It must fall on the throwing path as well, or
    // it would stay raised after a failed rebuild.
    ++s.presentationLocks;
    try {
        s.rebuild(scene, assets, selectedEntityIds, editorGuides, transformTool, preload);
    } catch (...) {
        --s.presentationLocks;
        throw;
    }
    --s.presentationLocks;
}

bool SceneRenderer::updateRuntimeScene(const SceneData& scene, double dt, bool validateStaticContent,
                                       bool applyGameplayCamera) {
    // A running game changes its records in place: the next editor patch cannot go by identity.
    m_impl->identityBase.valid = false;
    const bool patched = m_impl->patchRuntime(scene, dt, validateStaticContent, applyGameplayCamera);
    ++(patched ? m_impl->stats.patches : m_impl->stats.failedPatches);
    return patched;
}

// Patches the scene for the editor only if fonts and used assets still match what the drawables
// were made from. The checks run from cheap to costly, and a mismatch returns false before
// anything is changed. Selection, tool and asset list are taken over only after a successful
// patch.
bool SceneRenderer::updateEditorScene(const SceneData& scene, std::span<const AssetPtr> assets,
                                      const std::vector<std::string>& selectedEntityIds,
                                      const std::string& transformTool) {
    Impl& s = *m_impl;
    std::size_t fontCount = 0;
    for (const auto& asset : assets) {
        if (asset->type != AssetType::Font) {
            continue;
        }
        ++fontCount;
        const auto registered = s.fonts.find(asset->id);
        // A new font or a changed source cannot be patched in.
        if (registered == s.fonts.end() || !(registered->second.src == asset->src)) {
            return false;
        }
    }
    // Catches removed fonts, which the loop cannot see: with three registered and two of them
    // still listed, both pass the loop but the counts differ.
    if (fontCount != s.fonts.size()) {
        return false;
    }
    // The store hands out the same asset records until one changes: then nothing the drawables were made
    // from changed, and the per-object comparison below is not needed.
    const bool sameAssets =
        std::equal(assets.begin(), assets.end(), s.assets.begin(), s.assets.end(),
                   [](const AssetPtr& a, const AssetPtr& b) { return a.get() == b.get(); });
    // The keys view the ids inside the asset records, which the caller's list keeps alive during
    // this call.
    std::unordered_map<std::string_view, const AssetData*> byId;
    for (const auto& asset : sameAssets ? std::span<const AssetPtr>() : assets) {
        byId.emplace(asset->id, asset.get());
    }
    for (const auto& object : sameAssets ? std::span<const RenderObject>() : std::span<const RenderObject>(s.objects)) {
        if (!object.assetId) {
            continue;
        }
        const auto known = s.assetSignatures.find(*object.assetId);
        const auto now = byId.find(*object.assetId);
        const bool wasThere = known != s.assetSignatures.end();
        const bool isThere = now != byId.end();
        // An asset that appeared or vanished needs a rebuild. One missing both before and now is
        // no change.
        if (wasThere != isThere) {
            return false;
        }
        if (isThere) {
            // Compares content, not addresses, so a new record with the same signature still
            // allows a patch.
            if (!(assetSignatureOf(*now->second) == known->second)) {
                return false;
            }
        }
    }
    // Set ahead of the patch, so the guides stay on even when this returns false.
    s.editorGuides = true;
    // Three outcomes: true is patched, false is a failure that needs a rebuild, and an empty
    // result means identity could not settle it, so the full comparison below runs with a delta of
    // 0 and without the gameplay camera.
    std::optional<bool> patched = sameAssets ? s.patchByIdentity(scene) : std::nullopt;
    if (!patched) {
        s.identityBase.valid = false;
        patched = s.patchRuntime(scene, 0.0, true, false);
    }
    ++(*patched ? s.stats.patches : s.stats.failedPatches);
    if (!*patched) {
        s.identityBase.valid = false;
        return false;
    }
    // Noted only after success, so the next identity check starts from a scene the drawables
    // really show.
    s.noteIdentityBase();
    if (!sameAssets) {
        s.setAssets(assets);
        for (auto& sprite : s.sprites) {
            sprite.asset = s.findAsset(sprite.assetId); // the new list may hold new records of the same assets
        }
    }
    s.selection = selectedEntityIds;
    s.transformTool = transformTool;
    return true;
}

void SceneRenderer::enterRuntime() {
    Impl& s = *m_impl;
    // Saved only once: a second call during a running game would otherwise overwrite the editor's
    // camera with the game's.
    if (!s.savedEditorCamera) {
        s.savedEditorCamera = s.camera;
    }
    s.gridVisible = false;
}

// Undoes enterRuntime and drops what the game left behind: particles, light objects, the UI clock
// and the UI's state. Without a saved camera the current one stays.
void SceneRenderer::exitRuntime() {
    Impl& s = *m_impl;
    if (s.savedEditorCamera) {
        s.camera = *s.savedEditorCamera;
        s.savedEditorCamera.reset();
    }
    s.editorGuides = true;
    s.gridVisible = true;
    s.gameSceneId.reset();
    for (auto& emitter : s.emitters) {
        emitter.state.clear();
    }
    // Light drawables go; so do their render objects, so the next patch asks for the rebuild that makes them
    // again instead of reaching for a destroyed drawable.
    for (auto& [layer, order] : s.layers) {
        order.lights.clear();
    }
    // Walks backwards so that erasing does not shift entries still to be visited. The three lists
    // run in parallel and must lose the same index together.
    for (std::size_t i = s.objects.size(); i-- > 0;) {
        if (s.objects[i].kind != WorldRenderKind::Light) {
            continue;
        }
        const auto kinds = s.entityKinds.find(s.objects[i].entityId);
        // Clears the light bit and removes the entry only when no other kind is left: an entity
        // with a sprite and a light keeps its sprite bit. For a second light of the same entity
        // the entry may already be gone.
        if (kinds != s.entityKinds.end() &&
            (kinds->second &= static_cast<KindMask>(~kindBit(WorldRenderKind::Light))) == 0) {
            s.entityKinds.erase(kinds);
        }
        s.objects.erase(s.objects.begin() + static_cast<std::ptrdiff_t>(i));
        s.objectDrawables.erase(s.objectDrawables.begin() + static_cast<std::ptrdiff_t>(i));
        s.objectEntity.erase(s.objectEntity.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The remaining objects have moved to new positions, so what was derived from the old list is
    // marked out of date.
    s.objectsOfStale = true;
    s.identityBase.valid = false;
    s.lights.clear();
    s.uiClock = 0;
    s.ui.reset();
}

void SceneRenderer::setUIFocus(std::optional<std::string> entityId, bool pressed) {
    // The layer gets the id before it is moved into uiFocus; the other way round it would see a
    // moved-from value.
    m_impl->ui.setFocus(entityId, pressed);
    m_impl->uiFocus = std::move(entityId);
    m_impl->uiFocusPressed = pressed;
}

void SceneRenderer::uiPointer(runtime::UIPointerPhase phase, Vec2 point, int pointerId, bool touch) {
    if (m_impl->editorGuides) {
        return; // the editor's guides own the pointer
    }
    m_impl->ui.pointer(phase, {point.x, point.y}, pointerId, touch);
}

bool SceneRenderer::uiWantsPointerCursor() const {
    return !m_impl->editorGuides && m_impl->ui.wantsPointerCursor();
}

const runtime::UILayerModel& SceneRenderer::uiLayer() const {
    return m_impl->ui;
}

const std::optional<std::string>& SceneRenderer::uiFocus() const {
    return m_impl->uiFocus;
}

bool SceneRenderer::uiFocusPressed() const {
    return m_impl->uiFocusPressed;
}

void SceneRenderer::setLayer(SceneLayerSlot slot, std::shared_ptr<SceneLayer> layer) {
    // Replaces whatever held the slot; a null pointer empties it. The renderer shares ownership,
    // so the layer lives at least until it is replaced.
    m_impl->extraLayers[static_cast<std::size_t>(slot)] = std::move(layer);
}

void SceneRenderer::draw(const FrameTarget& target, std::optional<Color> clear) {
    m_impl->drawFrame(target, clear);
}

RenderCamera SceneRenderer::camera() const {
    return m_impl->camera;
}

void SceneRenderer::setCamera(RenderCamera camera) {
    // Changes only the current camera. If set during a game, it is overwritten by the saved editor
    // camera in exitRuntime.
    m_impl->camera = camera;
}

Affine2D SceneRenderer::worldToScreen() const {
    return m_impl->worldToScreen();
}

const std::vector<RenderObject>& SceneRenderer::renderObjects() const {
    // A reference to the live list, not a snapshot: exitRuntime, for one, erases entries from it.
    return m_impl->objects;
}

bool SceneRenderer::editorGuides() const {
    return m_impl->editorGuides;
}

const SceneRendererStats& SceneRenderer::stats() const {
    // This number is read from the container on demand, while the patch counters grow as updates
    // happen.
    m_impl->stats.lightTextures = static_cast<int>(m_impl->lightTextures.size());
    return m_impl->stats;
}

void SceneRenderer::reseedParticles(std::uint64_t seed) {
    // Affects only later spawns; live particles keep the values they drew.
    m_impl->random.reseed(seed);
}

// Releases the scene's contents but keeps the Impl, so the destructor can run it again after an
// explicit call. With lastScene gone, a later resize only records the size.
void SceneRenderer::destroy() {
    Impl& s = *m_impl;
    ++s.renderVersion;
    s.clearTree();
    s.textures.clear();
    s.lightTextures.clear();
    // Must come before the map is cleared, because the family names to unregister are read from
    // it.
    for (const auto& [id, font] : s.fonts) {
        s.text->fonts().unregisterFont(font.family);
    }
    s.fonts.clear();
    s.lastScene.reset();
    s.assets.clear();
    s.assetsById.clear();
    s.assetSignatures.clear();
}

} // namespace zantu::gfx
