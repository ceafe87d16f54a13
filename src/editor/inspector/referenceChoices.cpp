/*
 * Builds pairs of callbacks for reference pickers: one lists the choices, the other turns a stored
 * id into its label. Both capture the store by reference and read its current state on each call,
 * so a source built once follows later edits and scene switches, and the store must outlive it.
 * Within a source both callbacks apply the same filter, so an id the list would leave out gets no
 * label either.
 */
#include "editor/inspector/referenceChoices.h"

#include "shared/types/assets.h"
#include "shared/types/prefab.h"
#include "shared/types/project.h"

#include <algorithm>

namespace zantu::editor {
namespace {

ScenePtr activeSceneOf(const EditorStore& store) {
    return store.getState().findActiveScene();
}

// An empty list means every type but scripts, so a caller that wants scripts has to name that
// type.
bool acceptsAsset(const AssetData& asset, const std::vector<std::string_view>& types) {
    if (types.empty())
        return asset.type != AssetType::Script;
    return std::find(types.begin(), types.end(), asset.type) != types.end();
}

} // namespace

ReferenceSource entityReferences(EditorStore& store, std::string excludedId, std::string requiredComponent) {
    // Captures copies, because the callbacks run after this function's parameters are gone. A
    // required component replaces the id test instead of adding to it.
    const auto offered = [excludedId, requiredComponent](const EntityData& entity) {
        return requiredComponent.empty() ? entity.id != excludedId : entity.hasComponent(requiredComponent);
    };
    ReferenceSource source;
    source.choices = [&store, offered] {
        std::vector<ReferenceChoice> choices;
        if (const ScenePtr scene = activeSceneOf(store)) {
            choices.reserve(scene->entities.size());
            for (const EntityPtr& entity : scene->entities) {
                if (offered(*entity))
                    choices.push_back({entity->id, QString::fromStdString(entity->name)});
            }
        }
        return choices;
    };
    source.labelOf = [&store, offered](const std::string& id) -> std::optional<QString> {
        const ScenePtr scene = activeSceneOf(store);
        const EntityData* entity = scene ? scene->findEntity(id) : nullptr;
        // No active scene, an unknown id and an entity that lost its required component all end
        // the same way: no label.
        if (!entity || !offered(*entity))
            return std::nullopt;
        return QString::fromStdString(entity->name);
    };
    return source;
}

ReferenceSource prefabReferences(EditorStore& store) {
    ReferenceSource source;
    source.choices = [&store] {
        std::vector<ReferenceChoice> choices;
        for (const PrefabPtr& prefab : store.getState().project->prefabs)
            choices.push_back({prefab->id, QString::fromStdString(prefab->name)});
        return choices;
    };
    source.labelOf = [&store](const std::string& id) -> std::optional<QString> {
        for (const PrefabPtr& prefab : store.getState().project->prefabs) {
            if (prefab->id == id)
                return QString::fromStdString(prefab->name);
        }
        return std::nullopt;
    };
    return source;
}

// Each callback holds its own copy of the list, but the elements are views, so the text they point
// to must live as long as the source.
ReferenceSource assetReferences(EditorStore& store, std::vector<std::string_view> types) {
    ReferenceSource source;
    source.choices = [&store, types] {
        std::vector<ReferenceChoice> choices;
        for (const AssetPtr& asset : store.getState().project->assets) {
            if (asset && acceptsAsset(*asset, types))
                choices.push_back({asset->id, QString::fromStdString(asset->name)});
        }
        return choices;
    };
    source.labelOf = [&store, types](const std::string& id) -> std::optional<QString> {
        for (const AssetPtr& asset : store.getState().project->assets) {
            // The first asset with this id settles the answer: if its type is not accepted, the
            // search ends without a label.
            if (asset && asset->id == id)
                return acceptsAsset(*asset, types) ? std::optional(QString::fromStdString(asset->name)) : std::nullopt;
        }
        return std::nullopt;
    };
    return source;
}

// `entityId` matters for the entity kind alone, where it keeps that entity out of its own list.
ReferenceSource scriptReferenceSource(EditorStore& store, std::string_view kind, const std::string& entityId) {
    if (kind == "entity")
        return entityReferences(store, entityId);
    if (kind == "prefab")
        return prefabReferences(store);
    if (kind == "texture")
        return assetReferences(store, {AssetType::Image, AssetType::Spritesheet});
    if (kind == "audio")
        return assetReferences(store, {AssetType::Audio});
    if (kind == "asset")
        return assetReferences(store, {});
    return {};
}

} // namespace zantu::editor
