// Prefab commands: saving a subtree as a prefab, placing copies of it, deleting it.

#include "editor/store/storeInternals.h"
#include "engine/components/remapEntityReferences.h"
#include "engine/prefabs/Prefab.h"

namespace zantu::editor {

// Prefab commands build a changed copy of the current project and commit it as an edit. Creating
// turns the primary selection into a stored prefab; instantiating goes the other way, building a
// new scene from a stored prefab and selecting the root of the copy. Creation reports failure with
// null and a console line, while the commands that take a prefab id quietly ignore one they cannot
// find.
PrefabPtr EditorStore::createPrefabFromSelection() {
    const std::optional<std::string> selected = m_state->primarySelection();
    if (!selected) {
        addConsole(ConsoleLevel::Warning, "Select an object before creating a prefab", "Prefab");
        return nullptr;
    }
    PrefabPtr prefab;
    try {
        // Runs before any draft is made, so a failure adds only a console line.
        prefab = createPrefab(*m_state->activeScene(), *selected);
    } catch (const std::exception& error) {
        addConsole(ConsoleLevel::Error, *error.what() ? error.what() : "Prefab creation failed", "Prefab");
        return nullptr;
    }
    EditorState next = draft();
    next.project = withPrefabAdded(*m_state->project, prefab);
    appendConsole(next, ConsoleLevel::Info, "Prefab " + prefab->name + " created", "Prefab");
    commitEdit(std::move(next));
    return prefab;
}

std::optional<std::string> EditorStore::instantiatePrefab(std::string_view prefabId, std::optional<Vector2> position) {
    const PrefabData* prefab = findPrefab(*m_state->project, prefabId);
    if (!prefab) {
        return std::nullopt;
    }
    // The qualifier selects the free function over this method of the same name. It returns a
    // whole scene, which withScene then puts into the project.
    const PrefabInstance instance = zantu::instantiatePrefab(m_state->activeScene(), *prefab, position,
                                                             scriptPropertyKindsOf(m_state->project->assets));
    EditorState next = draft();
    next.project = withScene(*m_state->project, instance.scene);
    next.selectedIds = makeSelection({instance.rootId});
    next.activeColliderId.reset();
    // prefab points into the current project, so its name is read before the commit replaces that
    // project.
    appendConsole(next, ConsoleLevel::Info, prefab->name + " instantiated", "Prefab");
    commitEdit(std::move(next));
    return instance.rootId;
}

void EditorStore::deletePrefab(std::string_view prefabId) {
    if (!findPrefab(*m_state->project, prefabId)) {
        return;
    }
    EditorState next = draft();
    next.project = withPrefabDeleted(*m_state->project, prefabId);
    commitEdit(std::move(next));
}

void EditorStore::renamePrefab(std::string_view prefabId, std::string_view name) {
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return;
    }
    // For "  Tree " the first kept index is 2 and the last is 5, so 4 characters are taken.
    const std::string trimmed(name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1));
    // Copies the list of pointers, not the prefabs, which stay shared with the current project.
    // The one renamed is therefore copied before its name is changed.
    auto project = std::make_shared<ProjectData>(*m_state->project);
    bool renamed = false;
    for (PrefabPtr& prefab : project->prefabs) {
        // A name equal to the present one does not count as a change, so no edit is committed for
        // it.
        if (prefab->id == prefabId && prefab->name != trimmed) {
            auto copy = std::make_shared<PrefabData>(*prefab);
            copy->name = trimmed;
            prefab = std::move(copy);
            renamed = true;
        }
    }
    if (!renamed) {
        return;
    }
    EditorState next = draft();
    next.project = std::move(project);
    commitEdit(std::move(next));
}

} // namespace zantu::editor
