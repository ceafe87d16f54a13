#pragma once

#include "editor/launcher/LauncherView.h"
#include "editor/launcher/TemplateChooser.h"
#include "editor/sceneview/PlaySurface.h"
#include "editor/shell/EditorBridge.h"
#include "editor/shell/EditorCommands.h"
#include "editor/store/EditorStore.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QMenuBar;
class QStackedWidget;

namespace zantu::scripts {
class ScriptCompiler;
} // namespace zantu::scripts

namespace zantu::editor {

class EditorCommands;
class EditorWorkspace;
class ScriptWorkspace;
class KeyboardShortcutsDialog;
class RecoveryScreen;

/// Windows and panels that other parts of the editor provide. A missing hook makes its menu item say, in the
/// console, that the feature is not part of this build.
struct ShellHooks {
    std::function<void()> openBuildWindow;
    std::function<void()> openMcpSetup;
    /// Opens the scripting help at an entry (empty: the start page) or with a search query.
    std::function<void(const std::string& entry, const std::string& query)> openDocumentation;
    std::function<void()> openCommandPalette;
    std::function<void()> openQuickOpen;
    /// Frames every entity in the scene view.
    std::function<void()> frameAll;
};

/// The file pickers the shell uses where a browser would download or upload (tests answer them directly).
struct ShellFileChoosers {
    /// Where to export the project, offered `defaultName`; none when cancelled.
    std::function<std::optional<std::string>(const std::string& defaultName)> exportPath;
    /// A project file to import or open without the desktop bridge; none when cancelled.
    std::function<std::optional<std::string>()> projectPath;
};

/// The answer to "Save changes to {project}?".
enum class SaveChoice { Save, DontSave, Cancel };

/// The questions the shell asks before work could be lost (tests answer them directly; the defaults are
/// message boxes).
struct ShellQuestions {
    /// "Save changes to {project}?" with Save, Don't Save and Cancel.
    std::function<SaveChoice(const std::string& projectName)> saveChanges;
    /// Whether to bring back the unsaved changes of a project about to be opened from its file (true) or to
    /// open the file and drop them (false).
    std::function<bool(const std::string& projectName)> recoverChanges;
};

/// What the shell works with.
struct ShellOptions {
    EditorStore* store = nullptr;
    /// The local workspace's storage (the launcher's local entry).
    EditorStorage* storage = nullptr;
    /// The desktop bridge; null runs the editor without the desktop program.
    EditorBridge* bridge = nullptr;
    /// Makes a template's project (the template chooser runs it off the UI thread).
    TemplateChooser::Creator createProject;
    ShellHooks hooks;
    /// Defaults to the system's file dialogs.
    ShellFileChoosers files;
    /// Defaults to message boxes.
    ShellQuestions questions;
    /// Starts a game inside the scene view for Play without the desktop bridge; none leaves Play unavailable there.
    PlaySurfaceFactory playSurfaces;
    /// Compiles saved and new scripts for the script workspace (which makes its own when none is given).
    std::shared_ptr<scripts::ScriptCompiler> scriptCompiler;
    /// Without the desktop bridge: reads the project file named on the command line, which `start` opens (a file
    /// result {path, project}); throws the reason it cannot be read.
    std::function<Json()> startProject;
};

/// The editor window's content: the menu bar (with the project name and the save state at its right), then the
/// project launcher until a project is opened or created, and the editor workspace from then on. Every menu
/// item, toolbar button and shortcut is a command of its one table (EditorCommands); it drives Play, Pause and
/// Stop, keeps the window title and the save indicator current, asks before unsaved work would be replaced or
/// closed, and shows the recovery screen when drawing the interface fails.
class EditorShell : public QWidget {
public:
    /// The menu bar's height.
    static constexpr int kMenuBarHeight = 34;
    /// The smallest size the shell works at.
    static constexpr int kMinimumWidth = 860;
    static constexpr int kMinimumHeight = 560;

    explicit EditorShell(ShellOptions options, QWidget* parent = nullptr);
    ~EditorShell() override;

    /// Runs the launcher's start: the local entry, the recovery offer and, with the bridge, the recent list, the
    /// project named on the command line and later opens from the system.
    void start();

    /// Puts a widget in the menu bar's right-hand area, before the project name (the assistant's live button).
    void addMenuBarWidget(QWidget* widget);

    /// Whether the workspace shows (it stays once shown).
    bool isEditorShown() const { return m_editorShown; }

    /// What a menu item does: with the bridge the id goes to the bridge's menu listeners (as the application
    /// menu does), without it straight to handleMenuCommand.
    void runMenuItem(const std::string& commandId);
    /// Runs a menu command id as the launcher or the workspace understands it.
    void handleMenuCommand(const std::string& commandId);
    /// The command table (its actions are what menus, toolbar and shortcuts share).
    EditorCommands* commands() const { return m_commands; }

    /// Runs `proceed` once unsaved work is safe: at once when there is none, else after "Save changes to
    /// {project}?" is answered Save (and the save worked) or Don't Save; never after Cancel.
    void whenWorkIsSafe(std::function<void()> proceed);
    /// Commits the text field being typed into (its editing finishes as if the focus left), so Save, Play,
    /// Build and a scene switch take what the user typed.
    void commitTypedField();

    /// Play, Pause and Stop of the runtime mode (the Game Preview with the bridge, else in-editor play).
    void play();
    void pause();
    void stop();

    /// Opens the template chooser.
    void openTemplateChooser();
    /// Shows the recovery screen with an error's message.
    void showRecovery(const QString& message);
    /// Reports a failure that escaped an event handler: to the console (level error, source "Editor"), and
    /// when the interface failed to draw, with the recovery screen too.
    void reportFailure(const std::string& message, bool whileDrawing);
    /// Rebuilds the workspace's widgets from the local workspace (the recovery screen's "Reload editor").
    void reloadEditor();

    /// The runtime mode: "editing", "playing" or "paused".
    std::string runtimeMode() const;
    /// The window title the shell wants.
    QString titleText() const;
    /// The save indicator's text.
    QString saveStateText() const;

    LauncherView* launcher() const { return m_launcher; }
    EditorWorkspace* workspace() const { return m_workspace; }
    TemplateChooser* templateChooser() const { return m_templates; }
    RecoveryScreen* recoveryScreen() const { return m_recovery; }
    QMenuBar* menuBar() const { return m_menuBar; }
    KeyboardShortcutsDialog* shortcutsDialog() const { return m_shortcuts; }
    /// The script workspace (null until the workspace is built).
    ScriptWorkspace* scriptWorkspace() const { return m_scripts.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenuBar();
    std::vector<EditorCommand> makeCommands();
    void refreshCommands();
    bool handleKey(QObject* watched, QKeyEvent* key, bool shortcutOverride);
    bool closeRequested();
    void buildWorkspace();
    void showEditor();
    void onStoreChanged(const EditorState& state);
    void refreshFrame(const EditorState& state);

    // Launcher steps.
    void loadRecentProjects();
    void openProjectFromLauncher();
    void openRecentEntry(const RecentProjectEntry& entry);
    void openLocalFromLauncher();
    void openWithPath(const Json& project, const std::string& path);
    void setLauncherError(const std::string& error);
    void listenForOpenedProjects();

    /// Opens a project that replaces the open one (after whenWorkIsSafe); `unsaved` keeps it marked unsaved
    /// (a project that exists in no file yet).
    void openReplacing(ProjectPtr project, bool unsaved, const std::string& openedFrom);

    // Workspace commands.
    void openProjectFromMenu();
    void exportProject();
    void importProject();
    void runHook(const std::function<void()>& hook, const char* feature);
    /// Runs a text field's own slot ("undo", "copy") when the focus is in one; else the store command.
    void textFieldOr(const char* slot, const std::function<void()>& storeCommand);

    ShellOptions m_options;
    EditorStore& m_store;
    EditorBridge* m_bridge;
    bool m_editorShown = false;

    QMenuBar* m_menuBar = nullptr;
    EditorCommands* m_commands = nullptr;
    QMetaObject::Connection m_focusConnection;
    /// The window the close question watches.
    QWidget* m_watchedWindow = nullptr;
    /// Set once the user allowed the window to close with unsaved work.
    bool m_closeAllowed = false;
    /// Answers an open-project reply from the bridge: opens the project, or shows the launcher's error.
    std::function<void(HostReply)> openedProjectHandler();

    QWidget* m_menuRight = nullptr;
    QHBoxLayout* m_menuRightLayout = nullptr;
    QLabel* m_projectChip = nullptr;
    QLabel* m_saveIndicator = nullptr;
    QStackedWidget* m_stack = nullptr;
    LauncherView* m_launcher = nullptr;
    EditorWorkspace* m_workspace = nullptr;
    RecoveryScreen* m_recovery = nullptr;
    TemplateChooser* m_templates = nullptr;
    KeyboardShortcutsDialog* m_shortcuts = nullptr;

    std::vector<RecentProjectEntry> m_localEntries;
    std::optional<std::string> m_openingPath;
    EditorStore::Unsubscribe m_storeSubscription;
    std::vector<EditorBridge::Unsubscribe> m_bridgeSubscriptions;
    EditorBridge::Unsubscribe m_openedSubscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_lastDirty = false;
    std::unique_ptr<ScriptWorkspace> m_scripts;
    /// Whether the project or a script draft has unsaved changes.
    bool hasUnsavedChanges(const EditorState& state) const;
    /// Saves every unsaved script text, then the project; `done` says whether everything was written.
    void saveEverything(std::function<void(bool)> done);
};

/// The file name a project is exported under: its name trimmed and lower-cased, every run of characters other
/// than a–z and 0–9 made one "-", no "-" at either end ("game" when nothing is left), then ".zantu".
std::string exportFileName(std::string_view projectName);

} // namespace zantu::editor
