#pragma once

#include "editor/scriptworkspace/ScriptWorkspacePanel.h"
#include "editor/store/ScriptEditorStore.h"
#include "editor/store/StoreSelectors.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace zantu::scripts {
class ScriptCompiler;
class ScriptLanguageService;
} // namespace zantu::scripts

namespace zantu::editor {

class EditorWorkspace;

/// The script compiler as the workspace store uses it: compiling and type-checking on the compiler's worker,
/// answers posted back to the thread of `context` (dropped when it is gone), and new scripts from the templates.
/// `compilerOf` gives the compiler when it is first needed.
ScriptToolchain makeScriptToolchain(std::function<scripts::ScriptCompiler&()> compilerOf, QObject* context);

/// The script workspace inside the editor workspace: its store, the language checks as the user types, and the
/// panel that takes the centre stage from the scene tabs and scene view while a script is active. Also makes the
/// inspector's "Open Script" open scripts.
class ScriptWorkspace final : public QObject {
public:
    /// `compiler` compiles saves and new scripts (made here when null); `storage` keeps the session record.
    ScriptWorkspace(EditorStore& store, EditorStorage& storage, EditorWorkspace& workspace,
                    std::shared_ptr<scripts::ScriptCompiler> compiler);
    ~ScriptWorkspace() override;

    ScriptEditorStore& store() { return *m_scripts; }
    ScriptWorkspacePanel* panel() const { return m_panel; }
    /// Opens the Create TypeScript Script dialog; the new script goes into `folderId` (none: the root).
    void openCreateDialog(std::optional<std::string> folderId = std::nullopt);
    /// Called when whether any script has unsaved text flips (the shell's save state and title).
    std::function<void()> onUnsavedChanged;

private:
    void swapCentreStage();
    void startLanguageService();

    EditorStore& m_store;
    EditorWorkspace& m_workspace;
    std::shared_ptr<scripts::ScriptCompiler> m_compiler;
    std::unique_ptr<scripts::ScriptLanguageService> m_language;
    std::unique_ptr<ScriptEditorStore> m_scripts;
    QPointer<ScriptWorkspacePanel> m_panel;
    EditorStore::Unsubscribe m_subscription;
    bool m_lastUnsaved = false;
};

} // namespace zantu::editor
