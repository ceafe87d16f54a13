#pragma once

#include "editor/store/ScriptEditorStore.h"
#include "editor/store/StoreSelectors.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTabBar;
class QTimer;
class QToolButton;

namespace zantu::scripts {
class ScriptLanguageService;
struct ScriptSource;
struct ScriptPlace;
} // namespace zantu::scripts

namespace zantu::editor {

class CodeEditor;

/// The script workspace that takes the centre stage while a script is active: the tab bar, the toolbar
/// (" Scene", the script's path, " Save "), the code editor, the Problems list and the status bar. It shows the
/// script editor store and changes it only through its operations.
class ScriptWorkspacePanel final : public QWidget {
public:
    ScriptWorkspacePanel(EditorStore& editor, ScriptEditorStore& scripts, QWidget* parent = nullptr);
    ~ScriptWorkspacePanel() override;

    /// The language service behind problems while typing, completions, quick info, F12 and Shift+F12 (none:
    /// only saves report problems). It must outlive the panel.
    void setLanguageService(scripts::ScriptLanguageService* service);

    CodeEditor* editor() const { return m_editor; }
    QTabBar* tabBar() const { return m_tabs; }
    QListWidget* problemList() const { return m_problemList; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* sceneButton() const { return m_scene; }
    QLabel* statusProblems() const { return m_statusProblems; }
    /// What "Create TypeScript Script" in the tab row does.
    std::function<void()> onCreateScript;
    /// Asks for fresh problems at once (tests; normally a short pause after typing does).
    void requestProblems();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh(const ScriptEditorState& state);
    void refreshTabs(const ScriptEditorState& state);
    void refreshProblems(const ScriptEditorState& state);
    void followNavigation(const ScriptEditorState& state);
    QString tabText(const std::string& assetId) const;
    /// The project's scripts as the language service sees them: open ones as typed.
    std::vector<scripts::ScriptSource> currentSources() const;
    /// Opens a place the language service named (a script of the project; engine files are not shown).
    void openPlace(const scripts::ScriptPlace& place);
    void connectLanguage();
    /// Puts the new texts of a rename into the scripts' drafts.
    void applyEdits(const std::vector<scripts::ScriptSource>& edits);

    EditorStore& m_store;
    ScriptEditorStore& m_scripts;
    QTabBar* m_tabs = nullptr;
    QToolButton* m_reopen = nullptr;
    QPushButton* m_scene = nullptr;
    QLabel* m_path = nullptr;
    QPushButton* m_save = nullptr;
    CodeEditor* m_editor = nullptr;
    QLabel* m_problemsTitle = nullptr;
    QListWidget* m_problemList = nullptr;
    QLabel* m_statusProblems = nullptr;
    QLabel* m_statusKeys = nullptr;
    QTimer* m_problemTimer = nullptr;
    scripts::ScriptLanguageService* m_language = nullptr;
    std::uint64_t m_problemRequest = 0;
    std::uint64_t m_lastNavigation = 0;
    std::vector<std::string> m_tabIds;
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> m_checkedDrafts;
    EditorStore::Unsubscribe m_subscription;
    ScopedSubscription m_projectSubscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zantu::editor
