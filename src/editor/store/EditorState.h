#pragma once

#include "shared/types/project.h"
#include "shared/utils/json.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::editor {

/// Play mode inside the editor's scene view.
enum class PlayMode { Editing, Playing, Paused };
/// The tilemap painting tool.
enum class TilemapTool { Paint, Erase, Rectangle };
/// The scene view's manipulation tool.
enum class TransformTool { Select, Move, Rotate, Scale, Collider };
/// The level of a console entry.
enum class ConsoleLevel { Info, Warning, Error };

/// The word of a play mode ("editing", "playing", "paused").
std::string_view playModeName(PlayMode mode);
/// The word of a tilemap tool ("paint", "erase", "rectangle").
std::string_view tilemapToolName(TilemapTool tool);
/// The word of a transform tool ("select", "move", "rotate", "scale", "collider").
std::string_view transformToolName(TransformTool tool);
/// The word of a console level ("info", "warning", "error").
std::string_view consoleLevelName(ConsoleLevel level);

/// Where in a script a console entry points, so the console can open the script there.
struct ConsoleLocation {
    std::string assetId;
    std::string file;
    int line = 0;
    int column = 0;
    std::optional<std::string> method;
    std::optional<std::string> stack;
    friend bool operator==(const ConsoleLocation&, const ConsoleLocation&) = default;
};

/// One line of the editor console.
struct ConsoleEntry {
    /// A random UUID.
    std::string id;
    ConsoleLevel level = ConsoleLevel::Info;
    std::string message;
    /// Milliseconds since the epoch.
    std::int64_t timestamp = 0;
    /// The short name of the area the entry comes from ("Hierarchy", "Edit", "Assets"...); empty for none.
    std::string source;
    std::optional<ConsoleLocation> location;
};
using ConsoleEntryPtr = std::shared_ptr<const ConsoleEntry>;
/// The console's entries, oldest first.
using ConsoleEntries = std::vector<ConsoleEntryPtr>;

/// The clip shown in the animation timeline.
struct AnimationPreview {
    std::string clipId;
    double time = 0;
    bool playing = false;
    friend bool operator==(const AnimationPreview&, const AnimationPreview&) = default;
};

/// A running animator as the inspector's "Runtime Debug" card shows it during play.
struct AnimatorDebugState {
    std::string stateName;
    std::optional<std::string> stateId;
    std::optional<std::string> clipId;
    int frame = 0;
    double normalizedTime = 0;
    double speed = 1;
    /// Parameter name to value (bool or number).
    Json parameters = Json::object();
};
/// Entity id to its animator's state.
using AnimatorDebugMap = std::map<std::string, AnimatorDebugState, std::less<>>;

/// The selected entity ids, primary selection first.
using Selection = std::vector<std::string>;
using SelectionPtr = std::shared_ptr<const Selection>;

/// Everything the editor's panels share. Large values are immutable and shared (`project`, `selectedIds`,
/// `consoleEntries`, `animatorDebug`): a new state value holds new pointers only for what changed, so a
/// panel tells a change by comparing pointers. Never null.
struct EditorState {
    /// The open project.
    ProjectPtr project;
    SelectionPtr selectedIds;
    /// The hierarchy's filter text.
    std::string searchQuery;
    bool gridVisible = true;
    bool snapEnabled = true;
    PlayMode playMode = PlayMode::Editing;
    /// The Game Preview window's state as the host reports it: "editing" while closed, else "playing",
    /// "paused"...
    std::string desktopPlayMode = "editing";
    bool previewTouchControls = false;
    bool editingTouchControlsLayout = false;
    std::optional<AnimationPreview> animationPreview;
    std::optional<std::string> activeAnimatorControllerId;
    std::shared_ptr<const AnimatorDebugMap> animatorDebug;
    TilemapTool tilemapTool = TilemapTool::Paint;
    int selectedTile = 0;
    bool tilemapEditing = false;
    std::shared_ptr<const ConsoleEntries> consoleEntries;
    TransformTool transformTool = TransformTool::Move;
    std::optional<std::string> activeColliderId;
    bool canUndo = false;
    bool canRedo = false;
    bool isDirty = false;

    /// The active scene. Throws std::runtime_error "Active scene was not found" when `activeSceneId` names
    /// no scene of the project.
    ScenePtr activeScene() const;
    /// The active scene, or null when `activeSceneId` names no scene (for panels, which then show nothing).
    ScenePtr findActiveScene() const;
    /// The first selected entity id, or nothing.
    std::optional<std::string> primarySelection() const;
};
using EditorStatePtr = std::shared_ptr<const EditorState>;

/// A partial state for EditorStore::setState: every field that is set replaces the state's field.
struct EditorStatePatch {
    std::optional<ProjectPtr> project = std::nullopt;
    std::optional<SelectionPtr> selectedIds = std::nullopt;
    std::optional<std::string> searchQuery = std::nullopt;
    std::optional<bool> gridVisible = std::nullopt;
    std::optional<bool> snapEnabled = std::nullopt;
    std::optional<PlayMode> playMode = std::nullopt;
    std::optional<std::string> desktopPlayMode = std::nullopt;
    std::optional<bool> previewTouchControls = std::nullopt;
    std::optional<bool> editingTouchControlsLayout = std::nullopt;
    std::optional<std::optional<AnimationPreview>> animationPreview = std::nullopt;
    std::optional<std::optional<std::string>> activeAnimatorControllerId = std::nullopt;
    std::optional<std::shared_ptr<const AnimatorDebugMap>> animatorDebug = std::nullopt;
    std::optional<TilemapTool> tilemapTool = std::nullopt;
    std::optional<int> selectedTile = std::nullopt;
    std::optional<bool> tilemapEditing = std::nullopt;
    std::optional<std::shared_ptr<const ConsoleEntries>> consoleEntries = std::nullopt;
    std::optional<TransformTool> transformTool = std::nullopt;
    std::optional<std::optional<std::string>> activeColliderId = std::nullopt;
    std::optional<bool> canUndo = std::nullopt;
    std::optional<bool> canRedo = std::nullopt;
    std::optional<bool> isDirty = std::nullopt;

    /// Writes every set field into a state.
    void applyTo(EditorState& state) const;
};

/// A selection value holding these ids.
SelectionPtr makeSelection(Selection ids);

} // namespace zantu::editor
