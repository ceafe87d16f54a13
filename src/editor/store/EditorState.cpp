/*
 * Turns the editor's enums into words, answers lookups on a state value, and writes partial
 * updates into one. The lookups only read, and they return a null, an empty optional or an
 * exception when there is nothing to find. A patch changes just the fields it has set.
 */
#include "editor/store/EditorState.h"

#include <stdexcept>

namespace zantu::editor {

std::string_view playModeName(PlayMode mode) {
    // The switch has no default label, so compilers can warn when a new enumerator is left out. A
    // value matching no case falls through to the word after the switch.
    switch (mode) {
    case PlayMode::Playing:
        return "playing";
    case PlayMode::Paused:
        return "paused";
    case PlayMode::Editing:
        break;
    }
    return "editing";
}

std::string_view tilemapToolName(TilemapTool tool) {
    switch (tool) {
    case TilemapTool::Erase:
        return "erase";
    case TilemapTool::Rectangle:
        return "rectangle";
    case TilemapTool::Paint:
        break;
    }
    return "paint";
}

std::string_view transformToolName(TransformTool tool) {
    switch (tool) {
    case TransformTool::Select:
        return "select";
    case TransformTool::Rotate:
        return "rotate";
    case TransformTool::Scale:
        return "scale";
    case TransformTool::Collider:
        return "collider";
    case TransformTool::Move:
        break;
    }
    return "move";
}

std::string_view consoleLevelName(ConsoleLevel level) {
    switch (level) {
    case ConsoleLevel::Warning:
        return "warning";
    case ConsoleLevel::Error:
        return "error";
    case ConsoleLevel::Info:
        break;
    }
    return "info";
}

// Null covers both a missing project and an id that matches no scene; activeScene() turns either
// into an exception.
ScenePtr EditorState::findActiveScene() const {
    if (project) {
        for (const ScenePtr& scene : project->scenes) {
            if (scene->id == project->activeSceneId) {
                return scene;
            }
        }
    }
    return nullptr;
}

ScenePtr EditorState::activeScene() const {
    if (ScenePtr scene = findActiveScene()) {
        return scene;
    }
    throw std::runtime_error("Active scene was not found");
}

std::optional<std::string> EditorState::primarySelection() const {
    if (!selectedIds || selectedIds->empty()) {
        return std::nullopt;
    }
    return selectedIds->front();
}

void EditorStatePatch::applyTo(EditorState& state) const {
    // Only the outer optional is tested. For a field that is itself optional, such as
    // activeColliderId, a patch holding an empty inner value clears the state's field, while an
    // unset patch field leaves it alone.
    const auto apply = [](auto& field, const auto& value) {
        if (value) {
            field = *value;
        }
    };
    // Each patch field needs its own line here; a field added to the struct alone would be dropped
    // without an error.
    apply(state.project, project);
    apply(state.selectedIds, selectedIds);
    apply(state.searchQuery, searchQuery);
    apply(state.gridVisible, gridVisible);
    apply(state.snapEnabled, snapEnabled);
    apply(state.playMode, playMode);
    apply(state.desktopPlayMode, desktopPlayMode);
    apply(state.previewTouchControls, previewTouchControls);
    apply(state.editingTouchControlsLayout, editingTouchControlsLayout);
    apply(state.animationPreview, animationPreview);
    apply(state.activeAnimatorControllerId, activeAnimatorControllerId);
    apply(state.animatorDebug, animatorDebug);
    apply(state.tilemapTool, tilemapTool);
    apply(state.selectedTile, selectedTile);
    apply(state.tilemapEditing, tilemapEditing);
    apply(state.consoleEntries, consoleEntries);
    apply(state.transformTool, transformTool);
    apply(state.activeColliderId, activeColliderId);
    apply(state.canUndo, canUndo);
    apply(state.canRedo, canRedo);
    apply(state.isDirty, isDirty);
}

SelectionPtr makeSelection(Selection ids) {
    // Each call makes a new object, so a selection with the same ids still looks changed to a
    // panel that compares pointers.
    return std::make_shared<const Selection>(std::move(ids));
}

} // namespace zantu::editor
