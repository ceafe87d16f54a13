#pragma once

#include "editor/store/EditorHost.h"
#include "editor/store/EditorState.h"
#include "engine/animation/animationCommands.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/assetCommands.h"
#include "engine/core/Scene.h"
#include "shared/types/animation.h"
#include "shared/types/vector2.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::editor {

class RecoverySnapshots;

/// Milliseconds since the epoch; the store's clock (undo coalescing, console times).
using StoreClock = std::function<std::int64_t()>;

/// How a store is set up.
struct EditorStoreOptions {
    /// The local workspace (required; MemoryStorage for a store without a disk).
    EditorStorage* storage = nullptr;
    /// The desktop host; null: local saves only, no reimport.
    EditorHost* host = nullptr;
    /// Storage for the crash-recovery snapshot, written from a worker thread (for the desktop editor: a
    /// second connection to the same key-value database). Null: no recovery snapshots.
    EditorStorage* recoveryStorage = nullptr;
    /// Quiet time after the last change before the recovery snapshot is written.
    std::chrono::milliseconds recoveryDelay{2000};
    /// The clock; the system clock when empty.
    StoreClock clock = {};
    /// Compiles imported script assets (the compiler lives above this layer); scripts stay uncompiled
    /// when empty.
    ScriptAssetCompiler compileScript = {};
};

/// Changes to a scene's ambient light; unset members keep their values.
struct SceneAmbientUpdate {
    std::optional<std::string> ambientColor = std::nullopt;
    std::optional<double> ambientIntensity = std::nullopt;
};

/// Changes to the project's audio mixer; unset members keep their values.
struct AudioMixerUpdate {
    std::optional<double> masterVolume = std::nullopt;
    std::optional<double> music = std::nullopt;
    std::optional<double> sfx = std::nullopt;
    std::optional<double> ui = std::nullopt;
    std::optional<bool> muted = std::nullopt;
};

/// One undo step: a project value and the selection that went with it.
struct HistorySnapshot {
    ProjectPtr project;
    SelectionPtr selectedIds;
};

class EditorStore;

/// One undo step for everything changed while it lives: a drag, a slider move, a paint stroke, a drop that
/// makes several entities. Guards nest; only the outermost one closes the step, so a gesture may call code
/// that opens its own. Moving a guard moves the step; destroying it or calling close() ends it. A guard
/// outliving a project replacement (which clears the history) ends nothing.
class [[nodiscard]] HistoryTransaction {
public:
    HistoryTransaction(HistoryTransaction&& other) noexcept;
    HistoryTransaction& operator=(HistoryTransaction&& other) noexcept;
    HistoryTransaction(const HistoryTransaction&) = delete;
    HistoryTransaction& operator=(const HistoryTransaction&) = delete;
    ~HistoryTransaction();

    /// Ends this guard's part now; the step is recorded when it was the outermost one.
    void close();

private:
    friend class EditorStore;
    explicit HistoryTransaction(EditorStore& store);

    EditorStore* m_store = nullptr;
    std::weak_ptr<int> m_alive;
    std::uint64_t m_generation = 0;
};

/// The editor's single state store: the open project, the state the panels share, and every editing
/// command. A command never changes a value in place; it sets a new state whose changed parts are new
/// pointers, records the previous project in the undo history and tells every subscriber.
///
/// Not thread-safe: use it from one thread (the UI thread). Host answers must arrive on that thread.
class EditorStore {
public:
    /// Called after every change with the new and the previous state.
    using Listener = std::function<void(const EditorState& next, const EditorState& previous)>;
    /// Removes the listener it was returned for; safe to call twice or after the store is gone.
    using Unsubscribe = std::function<void()>;
    /// Answers an asynchronous command (true: done).
    using Completion = std::function<void(bool)>;

    /// The history limit and the coalescing window of same-key changes.
    static constexpr std::size_t kHistoryLimit = 100;
    static constexpr std::int64_t kCoalesceWindowMs = 500;
    /// The console keeps this many entries.
    static constexpr std::size_t kConsoleLimit = 300;

    /// Loads the local workspace, or starts from the starter project when there is none or it fails.
    explicit EditorStore(EditorStoreOptions options);
    ~EditorStore();
    EditorStore(const EditorStore&) = delete;
    EditorStore& operator=(const EditorStore&) = delete;

    // ---- The observable container --------------------------------------------------------------------

    /// The current state.
    const EditorState& getState() const { return *m_state; }
    /// The current state as a shared value (stays valid after later changes).
    EditorStatePtr stateValue() const { return m_state; }
    /// Merges a partial state; a changed `project` is recorded in the undo history under the pending key.
    void setState(const EditorStatePatch& patch);
    /// setState with the patch a function makes from the current state.
    void setState(const std::function<EditorStatePatch(const EditorState&)>& makePatch);
    /// Adds a listener called after every change.
    [[nodiscard]] Unsubscribe subscribe(Listener listener);

    /// Connects or disconnects the desktop host (the bridge is installed after the store is made).
    void setHost(EditorHost* host);
    /// Whether a desktop host is connected.
    bool hasHost() const { return m_host != nullptr; }
    /// The connected host, or null.
    EditorHost* host() const { return m_host; }

    // ---- Selection (no project change) ---------------------------------------------------------------

    /// Selects one entity (null clears); `additive` toggles it in the selection.
    void selectEntity(const std::optional<std::string>& entityId, bool additive = false);
    /// Selects several entities; `additive` adds the missing ones, or removes them all when all are selected.
    void selectEntities(const std::vector<std::string>& entityIds, bool additive = false);

    // ---- Entities (active scene) ---------------------------------------------------------------------

    void updateEntity(std::string_view entityId, const EntityUpdate& update);
    /// Replaces the component of its type (scripts and colliders: of its id), or appends it.
    void updateComponent(std::string_view entityId, ComponentPtr component);
    /// Removes a component (ignored for Transform).
    void removeComponent(std::string_view entityId, std::string_view type,
                         const std::optional<std::string>& componentId = std::nullopt);
    void addScriptComponent(std::string_view entityId, const std::optional<std::string>& scriptAssetId = std::nullopt);
    void removeScriptComponent(std::string_view entityId, std::string_view componentId);
    /// Swaps a script with the previous (-1) or next (1) one.
    void moveScriptComponent(std::string_view entityId, std::string_view componentId, int direction);
    /// Moves an entity's Transform to a position, snapped to the grid when snapping is on.
    void moveEntity(std::string_view entityId, Vector2 position);
    /// Creates "Game Object" under a parent (top level for none) and selects it; returns its id.
    std::string createEmptyEntity(const std::optional<std::string>& parentId = std::nullopt);
    /// Creates a top-level sprite entity showing an asset (none: a plain 96×96 sprite); returns its id.
    std::string createSpriteEntity(const std::optional<std::string>& assetId, Vector2 position);
    /// Creates a "Text" entity; returns its id.
    std::string createTextEntity(const std::string& text, Vector2 position,
                                 const std::optional<std::string>& parentId = std::nullopt);
    /// Duplicates the selected subtrees, offset by (32, 32), and selects the copies.
    void duplicateSelection();
    /// Deletes the selected entities with their subtrees.
    void deleteSelection();
    /// Moves an entity under a new parent (none: top level); failures go to the console.
    void reparentEntity(std::string_view entityId, const std::optional<std::string>& parentId);

    // ---- Clipboard -----------------------------------------------------------------------------------

    /// Copies the selected subtrees to the clipboard.
    void copySelection();
    /// Pastes the clipboard into the active scene, each paste 32 pixels further; under a parent when given.
    void pasteClipboard(const std::optional<std::string>& parentId = std::nullopt);
    /// The clipboard's prefabs (deep copies, kept across project replacement).
    const std::vector<PrefabPtr>& clipboard() const { return m_clipboard; }

    // ---- Scenes --------------------------------------------------------------------------------------

    void createScene();
    void duplicateActiveScene();
    void deleteActiveScene();
    /// Shows another scene; not an undo step and not an unsaved change.
    void setActiveScene(std::string_view sceneId);
    /// Renames a scene (trimmed; a blank name changes nothing).
    void renameScene(std::string_view sceneId, std::string_view name);
    void reorderScenes(std::size_t fromIndex, std::size_t toIndex);
    void updateSceneAmbientLight(const SceneAmbientUpdate& update);

    // ---- Project settings ----------------------------------------------------------------------------

    /// `Default` followed by the given names, trimmed, without blanks and repeats.
    void updateProjectLayers(const std::vector<std::string>& layerNames);
    /// Sets whether two layers collide (both matrix entries).
    void updateCollisionPair(const std::string& layerA, const std::string& layerB, bool collide);
    void updateAudioMixerSettings(const AudioMixerUpdate& update);

    // ---- Input map -----------------------------------------------------------------------------------

    void updateInputBinding(std::string_view actionName, std::size_t bindingIndex, const InputBinding& binding);
    /// Appends an action with one empty key binding when the name passes actionNameError; returns whether it did.
    bool createInputAction(std::string_view name);
    void removeInputAction(std::string_view name);
    /// Appends the default binding of a kind ("key", "mouse", "gamepad-button", "gamepad-axis", "touch").
    void addInputBinding(std::string_view actionName, std::string_view kind);
    void removeInputBinding(std::string_view actionName, std::size_t bindingIndex);
    /// Overlays the given keys (a JSON object: `enabled`, `stick`, `buttons`) on the touch layout.
    void updateTouchControls(const Json& partial);

    // ---- Assets --------------------------------------------------------------------------------------

    /// Imports files into a folder; returns the new assets (empty on failure, which goes to the console).
    std::vector<AssetPtr> importAssets(std::span<const AssetFile> files,
                                       const std::optional<std::string>& folderId = std::nullopt);
    std::string createAssetFolder(std::string_view name = "New Folder",
                                  const std::optional<std::string>& parentId = std::nullopt);
    void renameAssetFolder(std::string_view folderId, std::string_view name);
    void moveAssetFolder(std::string_view folderId, const std::optional<std::string>& parentId);
    void deleteAssetFolder(std::string_view folderId);
    void moveAssetsToFolder(std::span<const std::string> assetIds, const std::optional<std::string>& folderId);
    void deleteAsset(std::string_view assetId);
    void deleteAssets(std::span<const std::string> assetIds);
    void updateSpriteImport(std::string_view imageId, const SpriteImportSettings& settings);
    void sliceSpriteAsset(std::string_view imageId, std::span<const SpriteFrameData> frames);
    /// Gives a sprite-frame asset the fields of a partial asset record (JSON object).
    void updateSpriteFrame(std::string_view assetId, const Json& partial);
    std::optional<std::string> duplicateSpriteFrame(std::string_view assetId);
    std::string createPhysicsMaterial();
    /// Merges a partial material (JSON object) into a physics material asset.
    void updatePhysicsMaterial(std::string_view assetId, const Json& partial);
    /// Replaces the project's asset records with these (a recorded change).
    void refreshExternalAssets(std::vector<AssetPtr> assets);
    /// Asks the host to re-read the external asset files; `done` gets whether it worked.
    void reimportExternalAssets(Completion done = {});

    // ---- Prefabs -------------------------------------------------------------------------------------

    /// Makes a prefab of the first selected entity's subtree; null (with a console line) when it cannot.
    PrefabPtr createPrefabFromSelection();
    /// Places a copy of a prefab into the active scene and selects it; its root id, or nothing.
    std::optional<std::string> instantiatePrefab(std::string_view prefabId,
                                                 std::optional<Vector2> position = std::nullopt);
    void deletePrefab(std::string_view prefabId);
    /// Renames a prefab (trimmed; a blank name changes nothing). Instances keep their own names.
    void renamePrefab(std::string_view prefabId, std::string_view name);

    // ---- Animation clips and controllers --------------------------------------------------------------
    // The target entity of a new clip or controller is the argument, else the first selected entity.

    std::string createAnimationClip(const std::optional<std::string>& entityId = std::nullopt);
    std::optional<std::string> createSpriteAnimationClip(const std::vector<std::string>& frameAssetIds,
                                                         const std::optional<std::string>& entityId = std::nullopt);
    std::vector<std::string> createAnimationsFromNamingPattern(const std::vector<std::string>& assetIds);
    void updateAnimationClip(std::string_view clipId, const Json& changes);
    std::optional<std::string> addSpriteAnimationFrame(std::string_view clipId, std::string_view spriteAssetId,
                                                       std::optional<std::ptrdiff_t> index = std::nullopt);
    void updateSpriteAnimationFrame(std::string_view clipId, std::string_view frameId, std::optional<double> duration);
    void moveSpriteAnimationFrame(std::string_view clipId, std::ptrdiff_t fromIndex, std::ptrdiff_t toIndex);
    void removeSpriteAnimationFrame(std::string_view clipId, std::string_view frameId);
    std::optional<std::string> addAnimationEvent(std::string_view clipId, double time,
                                                 const std::optional<std::string>& frameId = std::nullopt);
    void updateAnimationEvent(std::string_view clipId, std::string_view eventId, const Json& changes);
    void removeAnimationEvent(std::string_view clipId, std::string_view eventId);
    std::optional<std::string> addAnimationKeyframe(std::string_view clipId, std::string_view property, double time,
                                                    const AnimationValue& value);
    void deleteAnimationKeyframe(std::string_view clipId, std::string_view trackId, std::string_view keyId);

    std::optional<std::string> createAnimatorController(const std::optional<std::string>& entityId = std::nullopt);
    void updateAnimatorController(std::string_view controllerId, const Json& changes);
    std::optional<std::string> addAnimatorState(std::string_view controllerId,
                                                const std::optional<std::string>& clipId);
    void updateAnimatorState(std::string_view controllerId, std::string_view stateId, const Json& changes);
    void removeAnimatorState(std::string_view controllerId, std::string_view stateId);
    std::optional<std::string> addAnimatorParameter(std::string_view controllerId);
    void updateAnimatorParameter(std::string_view controllerId, std::string_view parameterId, const Json& changes);
    void removeAnimatorParameter(std::string_view controllerId, std::string_view parameterId);
    std::optional<std::string> addAnimatorTransition(std::string_view controllerId,
                                                     const std::optional<std::string>& fromStateId,
                                                     std::string_view toStateId);
    void updateAnimatorTransition(std::string_view controllerId, std::string_view transitionId, const Json& changes);
    void removeAnimatorTransition(std::string_view controllerId, std::string_view transitionId);

    // ---- Tilemaps (a painting gesture is grouped by a history transaction the caller opens) ------------

    void setTilemapTool(TilemapTool tool);
    void setSelectedTile(int tile);
    void setTilemapEditing(bool editing);
    /// Paints (or erases) the cell under a world point on the active layer of an entity's Tilemap.
    void paintTileAt(std::string_view entityId, Vector2 worldPoint);
    /// Paints (or erases) every cell on the line between two world points, so a fast stroke, whose pointer
    /// skips cells between two moves, leaves no holes.
    void paintTileLine(std::string_view entityId, Vector2 worldFrom, Vector2 worldTo);
    /// Fills the cells of the rectangle spanned by two world points with the selected tile.
    void fillTileRect(std::string_view entityId, Vector2 worldPointA, Vector2 worldPointB);
    void addTilemapLayer(std::string_view entityId);
    /// Copies the given fields (a JSON object of layer keys) onto a layer; enabled autotile re-evaluates it.
    void updateTilemapLayer(std::string_view entityId, std::string_view layerId, const Json& partial);
    void setActiveTilemapLayer(std::string_view entityId, std::string_view layerId);

    // ---- Editor state (no project change, no history) ------------------------------------------------

    void setSearchQuery(std::string query);
    void setGridVisible(bool visible);
    void setSnapEnabled(bool enabled);
    void setTransformTool(TransformTool tool);
    void setActiveCollider(std::optional<std::string> colliderId);
    void setPreviewTouchControls(bool visible);
    void setEditingTouchControlsLayout(bool editing);
    void setDesktopPlayMode(std::string mode);
    void setAnimationPreview(std::optional<AnimationPreview> preview);
    void setActiveAnimatorController(std::optional<std::string> controllerId);
    void setAnimatorDebug(std::shared_ptr<const AnimatorDebugMap> debug);

    // ---- History -------------------------------------------------------------------------------------

    void undo();
    void redo();
    /// Opens a transaction: every change until the guard (and every guard opened inside it) ends becomes one
    /// undo step.
    [[nodiscard]] HistoryTransaction transaction();
    /// Whether a transaction is open.
    bool inHistoryTransaction() const;
    /// Sets the key the next recorded project change carries (commands do this themselves).
    void setPendingHistoryKey(std::string key);

    // ---- Play mode inside the editor -----------------------------------------------------------------

    void startPlay();
    void pausePlay();
    void stopPlay();

    // ---- Console -------------------------------------------------------------------------------------

    void addConsole(ConsoleLevel level, std::string message, std::string source = {},
                    std::optional<ConsoleLocation> location = std::nullopt);
    void clearConsole();

    // ---- Persistence ---------------------------------------------------------------------------------

    /// Writes the project to the local workspace; returns whether it worked.
    bool saveProject();
    /// Saves through the desktop host (locally without one); `done` gets whether it worked (false when
    /// cancelled). A save asked for while another runs waits for it and then saves the newer project.
    void saveDesktopProject(bool saveAs = false, Completion done = {});
    /// Whether a desktop save is under way.
    bool desktopSaveInProgress() const;
    /// Loads the local workspace, resetting the history; returns whether there was one.
    bool loadSavedProject();
    /// Opens another project (new, opened, imported or changed by the assistant), resetting the history.
    void replaceProject(ProjectPtr project);

    // ---- Crash recovery ------------------------------------------------------------------------------

    /// The recovery snapshot left by a session that ended without saving, normalised; null when there is
    /// none or it cannot be read.
    ProjectPtr recoverySnapshot() const;
    /// Removes the recovery snapshot (the user declined it, or the project was saved).
    void discardRecoverySnapshot();
    /// Waits until the recovery worker has written or removed everything asked of it so far (tests, exit).
    void flushRecoverySnapshots();

private:
    friend class HistoryTransaction;
    struct History;
    struct Listeners;
    struct SaveQueue;

    // Core (EditorStore.cpp).
    /// The transaction guard's two ends; a nested begin only counts, the last end records the step.
    std::uint64_t beginHistoryTransaction();
    void endHistoryTransaction(std::uint64_t generation);
    void commit(EditorState next, bool record = true);
    void notify(const EditorStatePtr& next, const EditorStatePtr& previous);
    void recordChange(const EditorState& previous, EditorState& next);
    void refreshHistoryFlags(EditorState& state) const;
    /// Makes an undo or redo snapshot the current project and selection (not recorded).
    void restoreSnapshot(HistorySnapshot snapshot);
    std::int64_t now() const;

    // Helpers shared by the command files (storeSupport.cpp).
    /// A copy of the current state to change and commit.
    EditorState draft() const { return *m_state; }
    /// Commits a state whose project may have changed, recorded under a history key (empty: no key).
    void commitEdit(EditorState next, std::string historyKey = {});
    /// The project with the active scene built by an edit through Scene; throws what Scene throws.
    ProjectPtr editActiveScene(const std::function<void(Scene&)>& edit) const;
    /// The project with its active scene replaced.
    static ProjectPtr withScene(const ProjectData& project, const ScenePtr& scene);
    Vector2 snapped(Vector2 position) const;
    void appendConsole(EditorState& state, ConsoleLevel level, std::string message, std::string source = {},
                       std::optional<ConsoleLocation> location = std::nullopt) const;
    void applyAssetEdit(const AssetEdit& edit);
    std::optional<std::string> applyAnimationResult(const AnimationCommandResult& result);
    void resetProject(ProjectPtr project, std::string consoleMessage);

    // Desktop save and reimport (persistenceCommands.cpp).
    void startNextDesktopSave();
    void finishDesktopSave(const ProjectPtr& saved, const HostReply& reply, const Completion& done);
    void writeLocalCopyAfterDesktopSave(EditorState& next, const std::string& path);

    EditorStoreOptions m_options;
    EditorHost* m_host = nullptr;
    std::unique_ptr<ProjectStorage> m_projectStorage;
    EditorStatePtr m_state;
    std::shared_ptr<Listeners> m_listeners;
    std::unique_ptr<History> m_history;
    std::string m_pendingHistoryKey;
    std::vector<PrefabPtr> m_clipboard;
    int m_pasteCount = 1;
    std::unique_ptr<SaveQueue> m_saves;
    std::unique_ptr<RecoverySnapshots> m_recovery;
    /// The project as last saved or opened (null when the open project never was): undoing back to it shows
    /// the project as saved again.
    ProjectPtr m_cleanProject;
    /// Lets host answers that arrive after the store is gone find out.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

/// The action name test of the input map: trims the name and answers the message that refuses it ("Enter
/// an action name.", the character rule, or "Action “{name}” already exists."), or nothing when accepted.
std::optional<std::string> actionNameError(std::string_view name, const InputConfiguration& input);

} // namespace zantu::editor
