/*
 * Derives what rendering needs to know from scene and project data without drawing: which
 * drawables exist and under which keys, which layer they sort in, and which assets a scene can
 * show. Every function only reads its arguments and keeps nothing between calls. Keys, particle
 * layers and asset ids come from enabled components, whereas entitySortKey asks for components
 * without that filter. A change to what counts as drawable may therefore have to be made in
 * several of these functions.
 */
#include "renderer/scene/renderObjects.h"

#include "shared/types/components/animator.h"
#include "shared/types/components/light.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/script.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/types/components/ui_button.h"
#include "shared/types/project.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zantu::gfx {

namespace {

bool hasEnabledTransform(const EntityData& entity) {
    return entity.enabledComponent<TransformComponent>() != nullptr;
}

/// The largest layer among an entity's enabled drawing components, when it has one.
std::optional<double> enabledDrawingLayer(const EntityData& entity) {
    std::optional<double> layer;
    const auto take = [&](const auto* component) {
        if (component) {
            // Starts from the first layer found rather than from 0, so a single component on layer
            // -5 gives -5.
            layer = layer ? std::max(*layer, component->sortingLayer) : component->sortingLayer;
        }
    };
    take(entity.enabledComponent<SpriteRendererComponent>());
    take(entity.enabledComponent<TextRendererComponent>());
    take(entity.enabledComponent<TilemapComponent>());
    take(entity.enabledComponent<ParticleEmitterComponent>());
    return layer;
}

} // namespace

std::string_view worldRenderKindName(WorldRenderKind kind) {
    switch (kind) {
    case WorldRenderKind::Sprite:
        return "sprite";
    case WorldRenderKind::Text:
        return "text";
    case WorldRenderKind::Tilemap:
        return "tilemap";
    case WorldRenderKind::Particle:
        return "particle";
    case WorldRenderKind::Light:
        return "light";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "sprite";
}

std::string sceneRenderObjectKey(std::string_view entityId, WorldRenderKind kind) {
    // Entity "player" with a light gives "player:light". The kind keeps apart the several
    // drawables one entity may have.
    std::string key(entityId);
    key += ':';
    key += worldRenderKindName(kind);
    return key;
}

std::unordered_set<std::string> sceneRenderObjectKeys(const SceneData& scene,
                                                      const std::unordered_set<std::string>& uiEntityIds) {
    std::unordered_set<std::string> keys;
    for (const auto& entity : scene.entities) {
        if (!entity->enabled || !hasEnabledTransform(*entity)) {
            continue;
        }
        if (entity->enabledComponent<TilemapComponent>()) {
            keys.insert(sceneRenderObjectKey(entity->id, WorldRenderKind::Tilemap));
        }
        // The UI exclusion covers sprites and text alone; a UI entity still gets its tilemap,
        // particle and light keys.
        if (!uiEntityIds.contains(entity->id)) {
            if (entity->enabledComponent<SpriteRendererComponent>()) {
                keys.insert(sceneRenderObjectKey(entity->id, WorldRenderKind::Sprite));
            }
            if (entity->enabledComponent<TextRendererComponent>()) {
                keys.insert(sceneRenderObjectKey(entity->id, WorldRenderKind::Text));
            }
        }
        if (entity->enabledComponent<ParticleEmitterComponent>()) {
            keys.insert(sceneRenderObjectKey(entity->id, WorldRenderKind::Particle));
        }
        if (entity->enabledComponent<Light2DComponent>()) {
            keys.insert(sceneRenderObjectKey(entity->id, WorldRenderKind::Light));
        }
    }
    return keys;
}

// Walks up the parents and stops at the first enabled one that has a drawing layer, which replaces
// the emitter's own layer even when it is smaller. With an emitter on layer 9, a parent that draws
// nothing and a grandparent with a sprite on 5 and text on 7, the result is 7.
double resolveParticleSortingLayer(const SceneData& scene, const EntityData& entity) {
    const auto* emitter = entity.enabledComponent<ParticleEmitterComponent>();
    double layer = emitter ? emitter->sortingLayer : 0.0;
    // Guards against a loop of parents: if A's parent is B and B's parent is A, the second insert
    // of A fails, the walk ends and the emitter's own layer stands. The views borrow the entities'
    // ids, so the scene must not change during the walk.
    std::unordered_set<std::string_view> seen{entity.id};
    const EntityData* current = &entity;
    while (current->parentId) {
        const EntityData* parent = scene.findEntity(*current->parentId);
        if (!parent || !seen.insert(parent->id).second) {
            break;
        }
        // A disabled parent, or one without a drawing layer, is passed over and the search goes on
        // above it.
        if (parent->enabled) {
            if (const auto parentLayer = enabledDrawingLayer(*parent)) {
                layer = *parentLayer;
                break;
            }
        }
        current = parent;
    }
    return layer;
}

std::unordered_map<std::string, double> resolveParticleSortingLayers(const SceneData& scene) {
    std::unordered_map<std::string, double> layers;
    for (const auto& entity : scene.entities) {
        if (entity->enabledComponent<ParticleEmitterComponent>()) {
            layers.emplace(entity->id, resolveParticleSortingLayer(scene, *entity));
        }
    }
    return layers;
}

double entitySortKey(const EntityData& entity) {
    // A missing component takes part in the maximum as 0, so the key is below 0 only when all five
    // components are present with negative layers. A sprite on -3 alone gives 0.
    const auto layerOf = [&](const auto* component) { return component ? component->sortingLayer : 0.0; };
    return std::max({layerOf(entity.component<SpriteRendererComponent>()),
                     layerOf(entity.component<TextRendererComponent>()),
                     layerOf(entity.component<ParticleEmitterComponent>()),
                     layerOf(entity.component<TilemapComponent>()), layerOf(entity.component<Light2DComponent>())});
}

// Works in three steps that must keep their order: enabled components give asset ids and clip ids,
// the clips then add the pictures they show, and last the sprite frames gathered so far add their
// source images.
std::unordered_set<std::string> collectSceneVisualAssetIds(const ProjectData& project, const SceneData& scene) {
    // The keys are views into the project's own id strings, valid while the project stays
    // unchanged. If two assets share an id, the first one is kept.
    std::unordered_map<std::string_view, const AssetData*> assets;
    for (const auto& asset : project.assets) {
        assets.emplace(asset->id, asset.get());
    }
    std::unordered_set<std::string> ids;
    std::unordered_set<std::string> clipIds;
    // Drops absent and empty ids but does not check that the asset exists, so the result can hold
    // ids the project lacks.
    const auto add = [&](const std::optional<std::string>& id) {
        if (id && !id->empty()) {
            ids.insert(*id);
        }
    };
    for (const auto& entity : scene.entities) {
        if (!entity->enabled) {
            continue;
        }
        for (const auto& component : entity->components) {
            if (!component->enabled) {
                continue;
            }
            if (const auto* sprite = componentAs<SpriteRendererComponent>(component.get())) {
                add(sprite->assetId);
            } else if (const auto* emitter = componentAs<ParticleEmitterComponent>(component.get())) {
                add(emitter->assetId);
            } else if (const auto* button = componentAs<UIButtonComponent>(component.get())) {
                add(button->assetId);
            } else if (const auto* text = componentAs<TextRendererComponent>(component.get())) {
                add(text->fontAssetId);
            } else if (const auto* tilemap = componentAs<TilemapComponent>(component.get())) {
                add(tilemap->tilesetAssetId);
                for (const auto& layer : tilemap->layers) {
                    add(layer.tilesetAssetId);
                }
            } else if (const auto* script = componentAs<ScriptComponent>(component.get())) {
                for (const auto& [name, value] : script->properties) {
                    // A script property may hold any text, so a string counts only when it matches
                    // the id of a project asset.
                    if (value.is_string() && assets.contains(value.get_ref<const std::string&>())) {
                        ids.insert(value.get<std::string>());
                    }
                }
            } else if (const auto* animator = componentAs<AnimatorComponent>(component.get())) {
                // Clips come from three places: the animator's own list, its default clip and
                // every state of its controller. States are taken whether or not a transition
                // leads to them.
                clipIds.insert(animator->clipIds.begin(), animator->clipIds.end());
                if (animator->defaultClipId) {
                    clipIds.insert(*animator->defaultClipId);
                }
                if (animator->controllerId) {
                    for (const auto& controller : project.animatorControllers) {
                        if (controller->id != *animator->controllerId) {
                            continue;
                        }
                        for (const auto& state : controller->states) {
                            if (state.clipId) {
                                clipIds.insert(*state.clipId);
                            }
                        }
                    }
                }
            }
        }
    }
    for (const auto& clip : project.animations) {
        if (!clipIds.contains(clip->id)) {
            continue;
        }
        if (clip->frames) {
            for (const auto& frame : *clip->frames) {
                add(frame.spriteAssetId);
            }
        }
        for (const auto& track : clip->tracks) {
            // Among the tracks, only those that animate the sprite's asset can bring in new
            // pictures. Keyframe values can be of several types, and those that are not strings
            // are skipped.
            if (track.property != "sprite.assetId") {
                continue;
            }
            for (const auto& key : track.keyframes) {
                if (const auto* text = std::get_if<std::string>(&key.value)) {
                    add(*text);
                }
            }
        }
    }
    // Collected in a separate list first, because inserting into ids while looping over it could
    // rehash the set and invalidate the iterator.
    std::vector<std::string> sources;
    for (const auto& id : ids) {
        const auto found = assets.find(id);
        // Ids unknown to the project are passed over here but stay in the result. Sources are
        // followed one level only, as the ids added below are not examined again.
        if (found != assets.end() && found->second->type == AssetType::SpriteFrame && found->second->spriteFrame) {
            sources.push_back(found->second->spriteFrame->sourceAssetId);
        }
    }
    for (auto& source : sources) {
        if (!source.empty()) {
            ids.insert(std::move(source));
        }
    }
    return ids;
}

} // namespace zantu::gfx
