/*
 * Carries the steps the store's commands share. A command takes a draft, gives it a new project
 * built by copying, and hands it to commitEdit, which settles the history key before committing.
 * Scene edits run on a Scene made from the active record, and its serialized result replaces the
 * slot with the same id. Replacing the whole project takes another path: it wipes the history
 * first and commits without going through commitEdit.
 */
#include "editor/store/RecoverySnapshots.h"
#include "editor/store/storeInternals.h"

#include <cmath>

namespace zantu::editor {

ConsoleLevel consoleLevelFromName(std::string_view level) {
    if (level == "warning") {
        return ConsoleLevel::Warning;
    }
    if (level == "error") {
        return ConsoleLevel::Error;
    }
    // Unknown level names count as information.
    return ConsoleLevel::Info;
}

void EditorStore::commitEdit(EditorState next, std::string historyKey) {
    // The key belongs to this change only: a command that changed nothing leaves no key behind for
    // whatever changes the project next.
    if (next.project != m_state->project) {
        // The test compares pointers, not contents: a newly built project counts as a change even
        // if it equals the old one. Commands therefore hand back the current pointer when they
        // change nothing.
        m_pendingHistoryKey = std::move(historyKey);
    } else {
        m_pendingHistoryKey.clear();
    }
    commit(std::move(next));
}

ProjectPtr EditorStore::editActiveScene(const std::function<void(Scene&)>& edit) const {
    Scene scene(m_state->activeScene());
    edit(scene);
    return withScene(*m_state->project, scene.serialize());
}

ProjectPtr EditorStore::withScene(const ProjectData& project, const ScenePtr& scene) {
    auto next = std::make_shared<ProjectData>(project);
    for (ScenePtr& slot : next->scenes) {
        // If no scene has this id, the result is a plain copy of the project.
        if (slot->id == scene->id) {
            slot = scene;
        }
    }
    return next;
}

Vector2 EditorStore::snapped(Vector2 position) const {
    const double grid = m_state->project->settings.gridSize;
    const auto snap = [&](double value) {
        // Adding 0 turns a rounded -0 into 0, so a snapped coordinate is never written as "-0".
        if (m_state->snapEnabled && std::isfinite(grid) && grid > 0) {
            // With a grid of 32, 50 / 32 = 1.5625 rounds to 2 and gives 64.
            return std::round(value / grid) * grid + 0.0;
        }
        // Without a usable grid, positions are still rounded to one decimal: 3.14159 becomes 3.1.
        return std::round(value * 10) / 10 + 0.0;
    };
    return {snap(position.x), snap(position.y)};
}

void EditorStore::applyAssetEdit(const AssetEdit& edit) {
    EditorState next = draft();
    next.project = edit.project;
    if (edit.console) {
        appendConsole(next, consoleLevelFromName(edit.console->level), edit.console->message, edit.console->source);
    }
    commitEdit(std::move(next), edit.historyKey);
}

std::optional<std::string> EditorStore::applyAnimationResult(const AnimationCommandResult& result) {
    EditorState next = draft();
    next.project = result.project;
    for (const AnimationConsoleEntry& line : result.console) {
        appendConsole(next, consoleLevelFromName(line.level), line.message, line.source);
    }
    if (result.previewClipId) {
        next.animationPreview = AnimationPreview{*result.previewClipId, 0, false};
    }
    // A result that names no controller leaves the current one active.
    if (result.activeAnimatorControllerId) {
        next.activeAnimatorControllerId = result.activeAnimatorControllerId;
    }
    commitEdit(std::move(next), result.historyKey);
    return result.id;
}

void EditorStore::resetProject(ProjectPtr project, std::string consoleMessage) {
    // The old steps must go before the new project is committed, or undo could bring back the
    // replaced one. Clearing also ends an open transaction and raises the generation, which marks
    // guards from before as outdated.
    m_history->clear();
    m_pendingHistoryKey.clear();
    EditorState next = draft();
    next.project = std::move(project);
    next.selectedIds = makeSelection({});
    next.activeColliderId.reset();
    next.canUndo = false;
    next.canRedo = false;
    next.isDirty = false;
    appendConsole(next, ConsoleLevel::Info, std::move(consoleMessage));
    commit(std::move(next), false);
}

} // namespace zantu::editor
