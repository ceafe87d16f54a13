#pragma once

#include "editor/store/EditorStore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::editor {

/// One problem the code editor reports for a script. Lines and columns count from 1; columns count UTF-16
/// code units, as TypeScript does.
struct ScriptProblem {
    std::string assetId;
    std::string message;
    /// "error", "warning" or "info".
    std::string severity = "error";
    int startLine = 1;
    int startColumn = 1;
    int endLine = 1;
    int endColumn = 1;
    std::optional<std::string> code = std::nullopt;
    friend bool operator==(const ScriptProblem&, const ScriptProblem&) = default;
};
using ScriptProblems = std::vector<ScriptProblem>;

/// A pending "go to line" for the pane that shows the script.
struct ScriptNavigationRequest {
    std::string assetId;
    int line = 1;
    int column = 1;
    std::uint64_t requestId = 0;
    friend bool operator==(const ScriptNavigationRequest&, const ScriptNavigationRequest&) = default;
};

/// How a split shows its second pane.
enum class SplitDirection { Vertical, Horizontal };

/// What the script workspace shows: open tabs, the active script, drafts, problems. Drafts are shared texts, so
/// copying the state copies pointers only.
struct ScriptEditorState {
    std::vector<std::string> openAssetIds;
    std::optional<std::string> activeAssetId;
    /// Newest first, at most ScriptEditorStore::kRecentlyClosedLimit.
    std::vector<std::string> recentlyClosedAssetIds;
    std::optional<std::string> splitAssetId;
    SplitDirection splitDirection = SplitDirection::Vertical;
    bool vimModeEnabled = false;
    /// The editor text of every script opened since start, saved or not.
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> drafts;
    /// The latest problems per script.
    std::map<std::string, ScriptProblems, std::less<>> problems;
    std::optional<ScriptNavigationRequest> navigationRequest;
    bool quickOpenOpen = false;
};

/// The session fields of a ScriptEditorState, stored across restarts.
struct ScriptEditorSession {
    std::vector<std::string> openAssetIds;
    std::optional<std::string> activeAssetId;
    std::vector<std::string> recentlyClosedAssetIds;
    std::optional<std::string> splitAssetId;
    SplitDirection splitDirection = SplitDirection::Vertical;
    bool vimModeEnabled = false;
    friend bool operator==(const ScriptEditorSession&, const ScriptEditorSession&) = default;
};

/// Reads a stored session record. Unreadable text gives the defaults; each field is taken only when it has the
/// right type (lists keep only their texts, `splitDirection` counts only "horizontal", `vimModeEnabled` only
/// true).
ScriptEditorSession readScriptEditorSession(std::string_view text);
/// Writes a session record as JSON.
std::string writeScriptEditorSession(const ScriptEditorSession& session);

/// A new script's file name and source, made from what the user typed and a template.
struct NewScriptSource {
    std::string fileName;
    std::string sourceText;
};

/// What the workspace store needs from the script compiler, which lives in a layer above the store. Every
/// answer must arrive on the store's thread (the UI thread); an answer may come from inside the call.
struct ScriptToolchain {
    /// Compiles a script asset (its `sourceText` is set): answers the asset with the compiler's fields.
    std::function<void(AssetPtr asset, std::function<void(AssetPtr)> done)> compile;
    /// Type-checks a script's text among the project's other scripts: answers that script's problems.
    std::function<void(ProjectPtr project, AssetPtr script, std::string text, std::function<void(ScriptProblems)> done)>
        checkTypes;
    /// Names a new script and makes its source from a template (an unknown template: the empty one).
    std::function<NewScriptSource(std::string_view typedName, std::string_view templateId)> newScript;
};

/// The script workspace's store: tabs, drafts, problems, navigation and the session record, over the editor
/// store that holds the project. Saving and creating compile through the toolchain and write the project
/// through the editor store. Not thread-safe: use it from the UI thread.
class ScriptEditorStore {
public:
    using Listener = std::function<void(const ScriptEditorState&)>;
    using Completion = std::function<void(bool)>;

    /// The storage key of the session record.
    static constexpr std::string_view kSessionKey = "zantu.script-editor.session.v1";
    static constexpr std::size_t kRecentlyClosedLimit = 12;
    /// The console source of the workspace's messages.
    static constexpr std::string_view kConsoleSource = "Script Editor";

    /// Restores the session record from `storage` against the editor store's current project.
    ScriptEditorStore(EditorStore& editor, EditorStorage& storage, ScriptToolchain toolchain);
    ~ScriptEditorStore();
    ScriptEditorStore(const ScriptEditorStore&) = delete;
    ScriptEditorStore& operator=(const ScriptEditorStore&) = delete;

    const ScriptEditorState& state() const { return m_state; }
    /// Calls `listener` after every change; the returned function ends the subscription.
    [[nodiscard]] EditorStore::Unsubscribe subscribe(Listener listener);

    /// Opens a script asset's tab (appended when not open), makes it active and creates its draft.
    void openScript(std::string_view assetId);
    /// Closes a tab; the tab now at its place (else the last) becomes active. The draft stays.
    void closeScript(std::string_view assetId);
    /// Moves a tab; ignored when the indexes are equal or out of range.
    void reorderTabs(std::size_t from, std::size_t to);
    /// Opens the newest recently closed script that still exists.
    void reopenClosedScript();
    /// Sets a script's editor text.
    void updateDraft(std::string_view assetId, std::string text);
    /// Saves a script (the active one when none is given): type-checks the exact text, compiles it, writes it
    /// into the project and saves the project. Returns false when there is no such script; `done` then runs
    /// with false too, and otherwise with whether it was saved and compiled without diagnostics.
    bool saveScript(std::optional<std::string> assetId = std::nullopt, Completion done = {});
    /// Creates a script from a template and opens it; answers the new asset's id through `done` (none when the
    /// name is taken or the project changed meanwhile). Returns the id it will have, or none when refused.
    std::optional<std::string> createScript(std::string_view typedName, std::string_view templateId,
                                            std::function<void(std::optional<std::string>)> done = {},
                                            std::optional<std::string> folderId = std::nullopt);
    /// Replaces a script's problems.
    void setProblems(std::string_view assetId, ScriptProblems problems);
    /// Opens a script and asks its pane to show a line and column.
    void navigateTo(std::string_view assetId, int line = 1, int column = 1);
    void requestQuickOpen();
    void closeQuickOpen();
    /// Shows a second pane: the first open tab other than the active one, else the active one.
    void openSplit(SplitDirection direction);
    void setSplitAsset(std::optional<std::string> assetId);
    void closeSplit();
    void setVimModeEnabled(bool enabled);
    /// Shows the scene again: no active script, no split; tabs stay open.
    void showScene();

    /// The draft of a script, or null.
    std::shared_ptr<const std::string> draft(std::string_view assetId) const;
    /// Whether a script's tab has unsaved text: its draft differs from its source, or its last save failed, or
    /// it was deleted outside the editor with unsaved text.
    bool isUnsaved(std::string_view assetId) const;
    /// Whether any script has unsaved text (the shell's save state).
    bool hasUnsavedDrafts() const;
    /// The name a tab shows: the asset's name, or the remembered name of a script deleted from outside.
    std::string scriptName(std::string_view assetId) const;
    /// Whether the workspace shows: the active script is open.
    bool workspaceShown() const { return m_state.activeAssetId.has_value(); }

private:
    void changed(bool sessionChanged);
    void writeSession();
    void restoreSession();
    void followProject(const ProjectPtr& next, const ProjectPtr& previous);
    AssetPtr scriptAsset(std::string_view assetId) const;
    void finishSave(const std::string& assetId, AssetPtr before, std::string text, ScriptProblems typeErrors,
                    Completion done);
    void writeCompiled(const std::string& assetId, const AssetPtr& before, const AssetPtr& compiled, Completion done);
    void console(ConsoleLevel level, std::string message);

    EditorStore& m_editor;
    EditorStorage& m_storage;
    ScriptToolchain m_toolchain;
    ScriptEditorState m_state;
    std::uint64_t m_lastRequestId = 0;
    /// Scripts whose last save did not reach the disk: they stay unsaved until a save works.
    std::set<std::string, std::less<>> m_failedSaves;
    /// Scripts deleted outside the editor while their tab held unsaved text: id to name.
    std::map<std::string, std::string, std::less<>> m_orphans;
    std::map<std::uint64_t, Listener> m_listeners;
    std::uint64_t m_nextListener = 0;
    EditorStore::Unsubscribe m_projectSubscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

/// A script asset with a new source text: `sourceText`, its "data:" address and its UTF-8 size.
AssetPtr withScriptSource(const AssetData& asset, std::string text);

} // namespace zantu::editor
