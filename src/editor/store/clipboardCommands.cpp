// Copy and paste of entity subtrees. The clipboard holds prefabs made from the copied subtrees; pasting
// instantiates them, so a paste gets fresh ids and every entity reference inside the copy follows it.

#include "editor/store/storeInternals.h"
#include "engine/components/remapEntityReferences.h"
#include "engine/prefabs/Prefab.h"
#include "shared/types/components/transform.h"

#include <algorithm>
#include <unordered_set>

namespace zantu::editor {

namespace {

/// The selected ids without a selected ancestor, in selection order.
std::vector<std::string> copiedRoots(const SceneData& scene, const Selection& selected) {
    const std::unordered_set<std::string> chosen(selected.begin(), selected.end());
    std::vector<std::string> roots;
    for (const std::string& id : selected) {
        const EntityData* entity = scene.findEntity(id);
        // Skips ids that are no longer in the scene and repeated ids, so no subtree is copied
        // twice.
        if (!entity || std::find(roots.begin(), roots.end(), id) != roots.end()) {
            continue;
        }
        bool underSelected = false;
        // Ends the walk if the parent links form a loop: the second insert of an id fails.
        std::unordered_set<std::string> seen;
        for (const EntityData* parent = entity->parentId ? scene.findEntity(*entity->parentId) : nullptr;
             parent && seen.insert(parent->id).second;
             parent = parent->parentId ? scene.findEntity(*parent->parentId) : nullptr) {
            // Checks the whole chain, not just the direct parent. With A over B over C and only A
            // and C selected, C's walk passes B and reaches A, so A is the only root and brings C
            // along.
            underSelected = underSelected || chosen.contains(parent->id);
        }
        if (!underSelected) {
            roots.push_back(id);
        }
    }
    return roots;
}

} // namespace

void EditorStore::copySelection() {
    const ScenePtr active = m_state->activeScene();
    std::vector<PrefabPtr> copied;
    for (const std::string& root : copiedRoots(*active, *m_state->selectedIds)) {
        copied.push_back(createPrefab(*active, root, "Clipboard"));
    }
    // Replaced even when nothing was copied, so copying with an empty selection clears the
    // clipboard and the next paste returns at once.
    m_clipboard = std::move(copied);
    // Makes the first paste land 32 units off the original on both axes, the second 64, and so on
    // until the next copy.
    m_pasteCount = 1;
    if (!m_clipboard.empty()) {
        addConsole(ConsoleLevel::Info, countText(m_clipboard.size(), "object") + " copied", "Edit");
    }
}

void EditorStore::pasteClipboard(const std::optional<std::string>& parentId) {
    if (m_clipboard.empty()) {
        return;
    }
    const double offset = m_pasteCount * 32.0;
    const ScriptPropertyKinds kinds = scriptPropertyKindsOf(m_state->project->assets);
    // Each prefab is instantiated into the scene the previous one produced, so all roots end up in
    // one scene.
    ScenePtr scene = m_state->activeScene();
    Selection pasted;
    for (const PrefabPtr& prefab : m_clipboard) {
        // Stays nullopt when the root has no Transform.
        std::optional<Vector2> position;
        const EntityData* root = prefab->findEntity(prefab->rootEntityId);
        if (const TransformComponent* transform = root ? root->transform() : nullptr) {
            position = Vector2{transform->position.x + offset, transform->position.y + offset};
        }
        PrefabInstance instance = zantu::instantiatePrefab(scene, *prefab, position, kinds);
        scene = std::move(instance.scene);
        pasted.push_back(std::move(instance.rootId));
    }

    Scene editor(scene);
    // A parent that is not in the scene is ignored, and the pasted roots stay where instantiation
    // put them.
    if (parentId && editor.data().findEntity(*parentId)) {
        for (const std::string& id : pasted) {
            // A pasted root keeps its local Transform under the parent.
            editor.reparent(id, parentId);
        }
    }
    // Pasted entities are plain copies, not prefab instances: drop the links to the clipboard's prefabs.
    std::unordered_set<std::string> clipboardIds;
    for (const PrefabPtr& prefab : m_clipboard) {
        clipboardIds.insert(prefab->id);
    }
    ScenePtr edited = editor.serialize();
    auto unlinked = std::make_shared<SceneData>(*edited);
    for (std::size_t i = 0; i < unlinked->entities.size(); ++i) {
        const EntityPtr& entity = unlinked->entities[i];
        if (entity->prefab && clipboardIds.contains(entity->prefab->prefabId)) {
            // Entities are shared with other scene snapshots, so the link is cleared on a copy
            // that then takes the same slot.
            auto copy = std::make_shared<EntityData>(*entity);
            copy->prefab.reset();
            unlinked->entities.set(i, std::move(copy));
        }
    }
    // The loop changed no id and no position in the list, so the index of the serialized scene
    // still fits.
    unlinked->cache.setIndex(edited->cache.index());

    ++m_pasteCount;
    EditorState next = draft();
    next.project = withScene(*m_state->project, unlinked);
    // Counted before the next line moves the list away.
    const std::size_t count = pasted.size();
    next.selectedIds = makeSelection(std::move(pasted));
    // Written into the pending state, so the message and the pasted entities arrive in one commit.
    appendConsole(next, ConsoleLevel::Info, countText(count, "object") + " pasted", "Edit");
    commitEdit(std::move(next));
}

} // namespace zantu::editor
