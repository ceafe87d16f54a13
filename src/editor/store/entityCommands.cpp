// Selection and the entity commands of the active scene.

#include "editor/store/storeInternals.h"
#include "engine/assets/assetCommands.h"
#include "engine/components/factories.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace zantu::editor {

namespace {

// Each command takes a copy of the state from draft(), replaces the parts it changes and hands the
// copy back, through commit for selection changes and commitEdit for scene edits. Scene changes
// run in a lambda inside editActiveScene, whose result becomes the draft's project, so the
// project, selection and console line of one command arrive together. Commands that create
// entities carry the new entity out of that lambda to select it and return its id. The order of
// the selection matters, because its first id counts as the primary one.
bool contains(const Selection& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

/// The selected ids that have no selected ancestor, in selection order: the roots of the selected subtrees.
std::vector<std::string> selectionRoots(const SceneData& scene, const Selection& selected) {
    // A set, because every step up every parent chain asks whether that ancestor is selected.
    const std::unordered_set<std::string> chosen(selected.begin(), selected.end());
    std::vector<std::string> roots;
    for (const std::string& id : selected) {
        // An id can stay selected after its entity has left the scene; such ids are dropped.
        const EntityData* entity = scene.findEntity(id);
        if (!entity) {
            continue;
        }
        bool underSelected = false;
        std::unordered_set<std::string> seen;
        // Walks up to the top of the hierarchy. A parent id that resolves to nothing ends the
        // walk, and so does a parent met twice, so a cycle in the parent links cannot loop
        // forever.
        for (const EntityData* parent = entity->parentId ? scene.findEntity(*entity->parentId) : nullptr;
             parent && seen.insert(parent->id).second;
             parent = parent->parentId ? scene.findEntity(*parent->parentId) : nullptr) {
            // With A above B above C and the selection {C, A}, the walk from C passes B and stops
            // at A, so C is left out and the result is {A}.
            if (chosen.contains(parent->id)) {
                underSelected = true;
                break;
            }
        }
        // The search in roots keeps an id that is listed twice in the selection from being
        // returned twice.
        if (!underSelected && std::find(roots.begin(), roots.end(), id) == roots.end()) {
            roots.push_back(id);
        }
    }
    return roots;
}

/// The file name without its extension (the last dot and what follows).
std::string withoutExtension(const std::string& name) {
    // Only the last dot counts: "tree.old.png" becomes "tree.old". A name without a dot is
    // returned as it is, and ".png" becomes empty.
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// ---- Selection -------------------------------------------------------------------------------------------

void EditorStore::selectEntity(const std::optional<std::string>& entityId, bool additive) {
    EditorState next = draft();
    // Refers to the list the draft holds, so no branch may read it after replacing selectedIds.
    const Selection& current = *next.selectedIds;
    // No id means clear everything, whatever additive says.
    if (!entityId) {
        next.selectedIds = makeSelection({});
        next.activeColliderId.reset();
    } else if (additive) {
        // Additive selection toggles. From [A, B], toggling A leaves [B] and makes B the primary
        // one, while toggling C gives [A, B, C] and keeps A primary.
        Selection ids = current;
        if (contains(ids, *entityId)) {
            std::erase(ids, *entityId);
        } else {
            ids.push_back(*entityId);
        }
        next.selectedIds = makeSelection(std::move(ids));
    } else {
        // The collider being edited belongs to the primary selection; it survives only re-selecting it.
        if (current.empty() || current.front() != *entityId) {
            next.activeColliderId.reset();
        }
        next.selectedIds = makeSelection({*entityId});
    }
    commit(std::move(next));
}

void EditorStore::selectEntities(const std::vector<std::string>& entityIds, bool additive) {
    // Repeated ids are dropped and the first occurrence keeps its place, so the first id requested
    // becomes the primary one when the selection is replaced.
    Selection unique;
    for (const std::string& id : entityIds) {
        if (!contains(unique, id)) {
            unique.push_back(id);
        }
    }
    EditorState next = draft();
    if (!additive) {
        next.selectedIds = makeSelection(std::move(unique));
    } else {
        Selection ids = *next.selectedIds;
        // The group toggles as a whole: it is removed only if every id is already selected,
        // otherwise the absent ones are added. From [A, B, C], the request [B, C] leaves [A],
        // while [C, D] gives [A, B, C, D].
        const bool allSelected =
            !unique.empty() &&
            std::all_of(unique.begin(), unique.end(), [&](const std::string& id) { return contains(ids, id); });
        if (allSelected) {
            std::erase_if(ids, [&](const std::string& id) { return contains(unique, id); });
        } else {
            for (const std::string& id : unique) {
                if (!contains(ids, id)) {
                    ids.push_back(id);
                }
            }
        }
        next.selectedIds = makeSelection(std::move(ids));
    }
    // Unlike selectEntity, this drops the collider being edited even if the primary selection
    // stays the same.
    next.activeColliderId.reset();
    commit(std::move(next));
}

// ---- Entity edits ----------------------------------------------------------------------------------------

void EditorStore::updateEntity(std::string_view entityId, const EntityUpdate& update) {
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) { scene.updateEntity(entityId, update); });
    // The key names only the entity, so updates to different fields of one entity share it.
    commitEdit(std::move(next), "entity:" + std::string(entityId));
}

void EditorStore::updateComponent(std::string_view entityId, ComponentPtr component) {
    // The key must be built before the lambda below moves the component away. A component without
    // an id is keyed by its type instead. The component must not be null, as it is read here at
    // once.
    const std::string key = "component:" + std::string(entityId) + ":" +
                            (component->id.empty() ? std::string(component->type()) : component->id);
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) { scene.updateComponent(entityId, std::move(component)); });
    commitEdit(std::move(next), key);
}

void EditorStore::removeComponent(std::string_view entityId, std::string_view type,
                                  const std::optional<std::string>& componentId) {
    // The Transform cannot be removed, since moving and placing entities work by replacing it. The
    // request ends before a draft is made, so nothing is committed.
    if (type == "Transform") {
        return;
    }
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) {
        scene.removeComponent(entityId, type,
                              componentId ? std::optional<std::string_view>(*componentId) : std::nullopt);
    });
    commitEdit(std::move(next), "component:remove:" + std::string(entityId) + ":" + std::string(type));
}

void EditorStore::addScriptComponent(std::string_view entityId, const std::optional<std::string>& scriptAssetId) {
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) { scene.updateComponent(entityId, createScript(scriptAssetId)); });
    commitEdit(std::move(next), "script:add:" + std::string(entityId));
}

void EditorStore::removeScriptComponent(std::string_view entityId, std::string_view componentId) {
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) { scene.removeComponent(entityId, "Script", componentId); });
    commitEdit(std::move(next), "script:remove:" + std::string(entityId) + ":" + std::string(componentId));
}

void EditorStore::moveScriptComponent(std::string_view entityId, std::string_view componentId, int direction) {
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) { scene.moveScriptComponent(entityId, componentId, direction); });
    commitEdit(std::move(next), "script:move:" + std::string(entityId) + ":" + std::string(componentId));
}

void EditorStore::moveEntity(std::string_view entityId, Vector2 position) {
    const ScenePtr active = m_state->activeScene();
    const EntityData* entity = active->findEntity(entityId);
    const TransformComponent* transform = entity ? entity->transform() : nullptr;
    // An unknown entity or one without a transform is ignored, and no edit is committed.
    if (!transform) {
        return;
    }
    // The current scene is read-only here, so the change goes into a clone, which replaces the old
    // component. Everything but the position carries over.
    auto moved = std::static_pointer_cast<TransformComponent>(transform->clone());
    moved->position = snapped(position);
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) { scene.updateComponent(entityId, std::move(moved)); });
    commitEdit(std::move(next), "move:" + std::string(entityId));
}

std::string EditorStore::createEmptyEntity(const std::optional<std::string>& parentId) {
    EntityPtr made;
    EditorState next = draft();
    // made is filled inside the lambda, so it may be read only once editActiveScene has returned.
    next.project = editActiveScene([&](Scene& scene) { made = scene.createEntity("Game Object", parentId); });
    next.selectedIds = makeSelection({made->id});
    appendConsole(next, ConsoleLevel::Info, made->name + " added to scene", "Hierarchy");
    commitEdit(std::move(next));
    return made->id;
}

std::string EditorStore::createSpriteEntity(const std::optional<std::string>& assetId, Vector2 position) {
    const AssetData* asset = assetId ? findAsset(*m_state->project, *assetId) : nullptr;
    // The size used when there is no asset, or when its width or height is absent or not positive.
    Vector2 size{96, 96};
    if (asset && asset->width && asset->height && *asset->width > 0 && *asset->height > 0) {
        // Fits the longer side into 180 and keeps the proportions, but never enlarges. 720 by 360
        // gives the scale 0.25 and 180 by 90; 100 by 50 would give 1.8, is capped at 1 and stays
        // as it is.
        const double scale = std::min(1.0, 180.0 / std::max(*asset->width, *asset->height));
        size = {std::round(*asset->width * scale), std::round(*asset->height * scale)};
    }
    // The renderer gets the requested asset id even if no such asset was found; only the size and
    // the name then fall back.
    auto sprite = createSpriteRenderer(assetId, size);
    if (asset) {
        sprite->tint = "#fefefe";
    }
    const std::string name = asset ? withoutExtension(asset->name) : "Sprite";
    const Vector2 at = snapped(position);
    EntityPtr made;
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) {
        made = scene.createEntity(name, std::nullopt, {sprite});
        // The entity comes with its own transform, so the position is set by replacing that with a
        // changed clone. Doing it in the same lambda makes creation and placement one edit.
        auto transform = std::static_pointer_cast<TransformComponent>(made->transform()->clone());
        transform->position = at;
        scene.updateComponent(made->id, std::move(transform));
    });
    next.selectedIds = makeSelection({made->id});
    appendConsole(next, ConsoleLevel::Info, name + " added to scene", "Hierarchy");
    commitEdit(std::move(next));
    return made->id;
}

std::string EditorStore::createTextEntity(const std::string& text, Vector2 position,
                                          const std::optional<std::string>& parentId) {
    const Vector2 at = snapped(position);
    EntityPtr made;
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) {
        // The given text goes to the renderer only; the entity itself is named "Text" whatever it
        // shows.
        made = scene.createEntity("Text", parentId, {createTextRenderer(text)});
        auto transform = std::static_pointer_cast<TransformComponent>(made->transform()->clone());
        transform->position = at;
        scene.updateComponent(made->id, std::move(transform));
    });
    next.selectedIds = makeSelection({made->id});
    appendConsole(next, ConsoleLevel::Info, "Text added to scene", "Hierarchy");
    commitEdit(std::move(next));
    return made->id;
}

void EditorStore::duplicateSelection() {
    if (m_state->selectedIds->empty()) {
        return;
    }
    const ScenePtr active = m_state->activeScene();
    // Copying only the roots keeps a child from being copied twice, once within its parent's
    // subtree and once by itself.
    const std::vector<std::string> roots = selectionRoots(*active, *m_state->selectedIds);
    // Reached when none of the selected ids exists in the scene any more.
    if (roots.empty()) {
        return;
    }
    Selection copies;
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) {
        for (const std::string& root : roots) {
            EntityPtr copy = scene.duplicate(root);
            if (const TransformComponent* transform = copy->transform()) {
                auto moved = std::static_pointer_cast<TransformComponent>(transform->clone());
                // Shifts only the root of each copy, so that it does not cover its original: (100,
                // 40) becomes (132, 72). The result is not snapped.
                moved->position = {moved->position.x + 32, moved->position.y + 32};
                scene.updateComponent(copy->id, std::move(moved));
            }
            // Collected in the order of the roots, so the copy of the first root becomes the
            // primary selection.
            copies.push_back(copy->id);
        }
    });
    next.selectedIds = makeSelection(std::move(copies));
    commitEdit(std::move(next));
}

void EditorStore::deleteSelection() {
    // Refers to the list of the current state, not the draft's. It stays valid through the loop
    // because the state is replaced only at the end.
    const Selection& selected = *m_state->selectedIds;
    if (selected.empty()) {
        return;
    }
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& scene) {
        for (const std::string& id : selected) {
            // An entity inside a subtree deleted earlier in this loop is gone already.
            if (scene.data().findEntity(id)) {
                scene.deleteEntity(id);
            }
        }
    });
    next.selectedIds = makeSelection({});
    next.activeColliderId.reset();
    commitEdit(std::move(next));
}

void EditorStore::reparentEntity(std::string_view entityId, const std::optional<std::string>& parentId) {
    EditorState next = draft();
    try {
        next.project = editActiveScene([&](Scene& scene) { scene.reparent(entityId, parentId); });
    } catch (const std::exception& error) {
        // A refused move starts again from a fresh draft, so the project stays as it was and only
        // the console line is added.
        next = draft();
        // An exception with an empty message gets the fallback text, so the console line is not
        // blank.
        appendConsole(next, ConsoleLevel::Error, *error.what() ? error.what() : "Unable to reparent entity");
    }
    commitEdit(std::move(next));
}

} // namespace zantu::editor
