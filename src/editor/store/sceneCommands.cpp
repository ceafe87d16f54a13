// Scene list commands and the active scene's settings.

#include "editor/store/storeInternals.h"
#include "shared/utils/id.h"

#include <algorithm>
#include <cmath>

namespace zantu::editor {

namespace {

/// The project with another scene list and active scene.
ProjectPtr withScenes(const ProjectData& project, std::vector<ScenePtr> scenes, std::string activeSceneId) {
    // The copy shares its scene records with the passed project, so a scene must be replaced by a
    // new record and not written in place.
    auto next = std::make_shared<ProjectData>(project);
    next->scenes = std::move(scenes);
    next->activeSceneId = std::move(activeSceneId);
    return next;
}

/// A name without the white space around it.
std::string trimmedName(std::string_view name) {
    // A name of white space alone has no first character to keep; returning here keeps npos out of
    // the length sum below.
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = name.find_last_not_of(" \t\r\n");
    // For "  Hi " first is 2 and last is 3, so the length is 3 - 2 + 1 = 2.
    return std::string(name.substr(first, last - first + 1));
}

} // namespace

void EditorStore::createScene() {
    const ProjectData& project = *m_state->project;
    // The number is the scene count after the addition: a project with two scenes gets "Scene 3".
    ScenePtr scene = Scene::create("Scene " + std::to_string(project.scenes.size() + 1));
    std::vector<ScenePtr> scenes = project.scenes;
    scenes.push_back(scene);
    EditorState next = draft();
    next.project = withScenes(project, std::move(scenes), scene->id);
    // The selection holds entity ids, which mean something only within one scene, so it is emptied
    // when the active scene changes.
    next.selectedIds = makeSelection({});
    commitEdit(std::move(next));
}

void EditorStore::duplicateActiveScene() {
    const ProjectData& project = *m_state->project;
    const ScenePtr active = m_state->activeScene();
    // Entity ids are unique per scene only, so the copy keeps them; records stay shared.
    auto copy = std::make_shared<SceneData>(*active);
    // The copy needs an id of its own because withScene replaces every slot whose id matches; with
    // a shared id, an edit to one scene would overwrite the other.
    copy->id = "scene_" + randomUuid();
    copy->name = active->name + " Copy";
    // The entities are the same as in the source, so its index is handed on to the copy.
    copy->cache.setIndex(active->cache.index());
    std::vector<ScenePtr> scenes = project.scenes;
    scenes.push_back(copy);
    EditorState next = draft();
    next.project = withScenes(project, std::move(scenes), copy->id);
    next.selectedIds = makeSelection({});
    commitEdit(std::move(next));
}

void EditorStore::deleteActiveScene() {
    const ProjectData& project = *m_state->project;
    // Refusing the last scene also means that, with distinct ids, scenes.front() below has an
    // element to return.
    if (project.scenes.size() <= 1) {
        addConsole(ConsoleLevel::Warning, "A project must contain at least one scene");
        return;
    }
    std::vector<ScenePtr> scenes = project.scenes;
    std::erase_if(scenes, [&](const ScenePtr& scene) { return scene->id == project.activeSceneId; });
    if (scenes.size() == project.scenes.size()) {
        // No scene is active: there is nothing to delete.
        return;
    }
    // The id is copied out first because the list is moved away in the call that also needs it.
    const std::string first = scenes.front()->id;
    EditorState next = draft();
    next.project = withScenes(project, std::move(scenes), first);
    next.selectedIds = makeSelection({});
    next.activeColliderId.reset();
    commitEdit(std::move(next));
}

void EditorStore::setActiveScene(std::string_view sceneId) {
    const ProjectData& project = *m_state->project;
    EditorState next = draft();
    // Choosing the scene that is already active keeps the same project pointer, but still clears
    // the selection and the active collider.
    if (project.activeSceneId != sceneId) {
        auto changed = std::make_shared<ProjectData>(project);
        changed->activeSceneId = std::string(sceneId);
        next.project = std::move(changed);
    }
    next.selectedIds = makeSelection({});
    next.activeColliderId.reset();
    // Looking at another scene is not an edit: no undo step, and the save state stays as it is.
    m_pendingHistoryKey.clear();
    // This goes straight to commit, so the pending key that commitEdit would have set or cleared
    // is cleared by hand above.
    commit(std::move(next), false);
}

void EditorStore::renameScene(std::string_view sceneId, std::string_view name) {
    const ProjectData& project = *m_state->project;
    const std::string trimmed = trimmedName(name);
    if (trimmed.empty()) {
        return;
    }
    std::vector<ScenePtr> scenes = project.scenes;
    bool renamed = false;
    for (ScenePtr& scene : scenes) {
        // A scene that already bears the trimmed name does not count as renamed, so confirming an
        // unchanged name leaves no undo step.
        if (scene->id == sceneId && scene->name != trimmed) {
            // The record is still held by the current state, so the new name goes into a copy that
            // takes over the slot.
            auto copy = std::make_shared<SceneData>(*scene);
            copy->name = trimmed;
            copy->cache.setIndex(scene->cache.index());
            scene = std::move(copy);
            renamed = true;
        }
    }
    if (!renamed) {
        return;
    }
    EditorState next = draft();
    next.project = withScenes(project, std::move(scenes), project.activeSceneId);
    commitEdit(std::move(next));
}

void EditorStore::reorderScenes(std::size_t fromIndex, std::size_t toIndex) {
    const ProjectData& project = *m_state->project;
    // Both indexes must name existing scenes; anything else, or a move onto itself, leaves the
    // project alone.
    if (fromIndex == toIndex || fromIndex >= project.scenes.size() || toIndex >= project.scenes.size()) {
        return;
    }
    std::vector<ScenePtr> scenes = project.scenes;
    ScenePtr moved = scenes[fromIndex];
    scenes.erase(scenes.begin() + static_cast<std::ptrdiff_t>(fromIndex));
    // toIndex is the final position, counted after the removal: moving 0 to 2 in A B C D first
    // leaves B C D, then gives B C A D. The bounds check keeps it at or before the end of the
    // shortened list.
    scenes.insert(scenes.begin() + static_cast<std::ptrdiff_t>(toIndex), std::move(moved));
    EditorState next = draft();
    next.project = withScenes(project, std::move(scenes), project.activeSceneId);
    commitEdit(std::move(next));
}

void EditorStore::updateSceneAmbientLight(const SceneAmbientUpdate& update) {
    const ScenePtr active = m_state->activeScene();
    SceneSettings settings = active->settings.value_or(SceneSettings{});
    if (update.ambientColor) {
        settings.ambientColor = *update.ambientColor;
    }
    if (update.ambientIntensity) {
        settings.ambientIntensity = *update.ambientIntensity;
    }
    // The clamp covers the stored intensity too, even when only the colour is updated. A
    // non-finite value becomes 0, and 1.5 becomes 1.
    settings.ambientIntensity =
        std::isfinite(settings.ambientIntensity) ? std::clamp(settings.ambientIntensity, 0.0, 1.0) : 0.0;
    auto scene = std::make_shared<SceneData>(*active);
    scene->settings = std::move(settings);
    scene->cache.setIndex(active->cache.index());
    EditorState next = draft();
    next.project = withScene(*m_state->project, scene);
    // The shared key folds a quick run of ambient changes into one undo step.
    commitEdit(std::move(next), "scene:ambient");
}

} // namespace zantu::editor
