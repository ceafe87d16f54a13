/*
 * Builds the editor window's content and decides what it shows: the launcher, the workspace (built
 * on first need) or the recovery screen, all pages of one stack. Store changes, focus changes and
 * script drafts lead back to refreshFrame or refreshCommands, which derive the title, save state
 * and command states anew. Menu items and keys end in the same command table, keys by way of an
 * event filter on the whole application. Work that would replace the project or close the window
 * goes through whenWorkIsSafe, which may run its continuation later, once a save has finished.
 */
#include "editor/shell/EditorShell.h"

#include "editor/assets/AssetBrowserPanel.h"
#include "editor/console/ConsolePanel.h"
#include "editor/dialogue/DialogueEditor.h"
#include "editor/hierarchy/HierarchyPanel.h"
#include "editor/inputmap/InputMapPanel.h"
#include "editor/inspector/InspectorPanel.h"
#include "editor/inspector/handWrittenRows.h"
#include "editor/prefabs/PrefabsPanel.h"
#include "editor/sceneview/SceneView.h"
#include "editor/sceneview/SceneViewPanel.h"
#include "editor/shell/BottomDock.h"
#include "editor/shell/EditorWorkspace.h"
#include "editor/shell/ShellDialogs.h"
#include "editor/shell/WorkspaceLayout.h"
#include "editor/shell/shellSupport.h"
#include "editor/shell/shortcuts.h"
#include "editor/scriptworkspace/ScriptWorkspace.h"
#include "editor/tilemap/TilemapPanel.h"
#include "editor/theme/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <map>

namespace zantu::editor {

namespace {

/// The shell whose window answers the inspector's requests (the last one to build its workspace).
EditorShell* g_inspectorRequestsOwner = nullptr;

// Both tips must stay within Latin-1, because refreshFrame converts them with QString::fromLatin1;
// a character such as the "●" of the indicator text would come out garbled.
constexpr const char* kUnsavedTip = "This project has changes that have not been saved";
constexpr const char* kSavedTip = "All project changes are saved";

// The pickers keep only the owner pointer, so they may be called as long as that widget lives.
// Both block in a modal dialog until the user answers.
ShellFileChoosers systemFileChoosers(QWidget* owner) {
    ShellFileChoosers files;
    files.exportPath = [owner](const std::string& defaultName) -> std::optional<std::string> {
        const QString chosen =
            QFileDialog::getSaveFileName(owner, QStringLiteral("Export Project"), QString::fromStdString(defaultName),
                                         QStringLiteral("Zantu Project (*.zantu)"));
        // Qt returns an empty string when the dialog is cancelled, so empty becomes "no path" here
        // and callers never see an empty one.
        return chosen.isEmpty() ? std::nullopt : std::optional(chosen.toStdString());
    };
    files.projectPath = [owner]() -> std::optional<std::string> {
        const QString chosen =
            QFileDialog::getOpenFileName(owner, QStringLiteral("Open Zantu Project"), {},
                                         QStringLiteral("Zantu Project (*.zantu *.zantu.json *.json);;All files (*)"));
        return chosen.isEmpty() ? std::nullopt : std::optional(chosen.toStdString());
    };
    return files;
}

// Blocks until answered. The buttons belong to the box, so the clicked one is compared by pointer
// while the box is still in scope.
SaveChoice askToSave(QWidget* parent, const std::string& projectName) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Zantu"),
                    QStringLiteral("Save changes to %1?").arg(QString::fromStdString(projectName)),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("Your changes will be lost if you don't save them."));
    QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Escape and the box's close button count as Cancel, so dismissing the question never throws
    // work away.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) {
        return SaveChoice::Save;
    }
    return box.clickedButton() == discard ? SaveChoice::DontSave : SaveChoice::Cancel;
}

// True brings the kept changes back, false opens the saved file. Neither button has the reject
// role and no escape button is set, so Escape does nothing and the user has to pick one.
bool askToRecover(QWidget* parent, const std::string& projectName) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zantu"),
                    QStringLiteral("Recover unsaved changes to %1?").arg(QString::fromStdString(projectName)),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(
        QStringLiteral("Zantu kept changes to this project that were never saved. Opening the saved file instead "
                       "discards them."));
    QPushButton* recover = box.addButton(QStringLiteral("Recover"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Open Saved File"), QMessageBox::DestructiveRole);
    box.setDefaultButton(recover);
    box.exec();
    return box.clickedButton() == recover;
}

} // namespace

// m_options is declared before m_store and m_bridge, so it already holds the moved options when
// they are read from it. The store pointer must not be null, while the bridge may be. Both are
// borrowed and have to outlive the shell, whose destructor still calls their unsubscribe
// functions.
EditorShell::EditorShell(ShellOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_store(*m_options.store), m_bridge(m_options.bridge) {
    setObjectName(QStringLiteral("editorShell"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Each picker is filled in by itself, so a caller may supply one and still get the system
    // dialog for the other.
    if (!m_options.files.exportPath || !m_options.files.projectPath) {
        const ShellFileChoosers system = systemFileChoosers(this);
        if (!m_options.files.exportPath) {
            m_options.files.exportPath = system.exportPath;
        }
        if (!m_options.files.projectPath) {
            m_options.files.projectPath = system.projectPath;
        }
    }
    if (!m_options.questions.saveChanges) {
        m_options.questions.saveChanges = [this](const std::string& name) { return askToSave(this, name); };
    }
    if (!m_options.questions.recoverChanges) {
        m_options.questions.recoverChanges = [this](const std::string& name) { return askToRecover(this, name); };
    }
    m_commands = new EditorCommands(makeCommands(), this);
    // The actions live on the shell, which never takes the focus: their keys are applied by handleKey.
    for (const EditorCommand& command : m_commands->commands()) {
        addAction(m_commands->action(command.id));
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenuBar();

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    LauncherActions launcherActions;
    launcherActions.newProject = [this] { openTemplateChooser(); };
    launcherActions.openProject = [this] { openProjectFromLauncher(); };
    launcherActions.openEntry = [this](const RecentProjectEntry& entry) { openRecentEntry(entry); };
    launcherActions.recover = [this] {
        // The offer can outlast a readable snapshot. If none comes back, the offer is withdrawn so
        // the user isn't led to the same failure again, and the launcher stays up with the error.
        ProjectPtr snapshot = m_store.recoverySnapshot();
        if (!snapshot) {
            m_launcher->setRecoveryOffer(std::nullopt);
            setLauncherError("The unsaved changes could not be read");
            return;
        }
        // The snapshot was never saved: the editor shows it as unsaved until the user saves.
        const std::string name = snapshot->name;
        // The name was copied first because the snapshot is moved away here and the console line
        // below still needs it.
        openReplacing(std::move(snapshot), true, {});
        m_store.addConsole(ConsoleLevel::Info, "Recovered unsaved changes of " + name, "Editor");
    };
    launcherActions.dismissRecovery = [this] {
        m_store.discardRecoverySnapshot();
        m_launcher->setRecoveryOffer(std::nullopt);
    };
    m_launcher = new LauncherView(std::move(launcherActions), m_stack);
    m_stack->addWidget(m_launcher);
    m_recovery = new RecoveryScreen([this] { reloadEditor(); }, m_stack);
    m_stack->addWidget(m_recovery);
    m_stack->setCurrentWidget(m_launcher);

    // The project is moved out of the inner lambda when it runs, so that lambda is mutable and
    // good for one call. After Cancel it is dropped unrun, and the new project with it.
    m_templates = new TemplateChooser(this, m_options.createProject, [this](ProjectPtr project) {
        // A new project exists in no file yet: it stays unsaved until the user saves it.
        whenWorkIsSafe([this, project = std::move(project)]() mutable { openReplacing(std::move(project), true, {}); });
    });
    m_shortcuts = new KeyboardShortcutsDialog(this, shortcutRows(*m_commands));

    // The callback captures the shell, so the returned unsubscribe function is kept for the
    // destructor.
    m_storeSubscription =
        m_store.subscribe([this](const EditorState& next, const EditorState&) { onStoreChanged(next); });
    if (m_bridge != nullptr) {
        m_bridgeSubscriptions.push_back(
            m_bridge->onMenuCommand([this](const std::string& commandId) { handleMenuCommand(commandId); }));
        // The preview's "closed" is the store's "editing"; other states, such as "playing", pass
        // through unchanged.
        m_bridgeSubscriptions.push_back(m_bridge->onGamePreviewState(
            [this](const std::string& state) { m_store.setDesktopPlayMode(state == "closed" ? "editing" : state); }));
    }
    // On the application object the filter sees events before their receivers do, for every window
    // of the program, so handleKey and eventFilter must first sort out which ones concern this
    // shell.
    qApp->installEventFilter(this);
    // Enabled tests may depend on whether a text field has the focus, which changes without any
    // store change.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { refreshCommands(); });
    // refreshFrame uses the save indicator, project chip and right-hand area without null checks,
    // so this first call has to come after buildMenuBar.
    refreshFrame(m_store.getState());
}

// Child widgets are deleted by the base class destructor, after this body and after the members
// are gone. Everything outside that could still call into the shell is therefore cut off here
// first.
EditorShell::~EditorShell() {
    *m_alive = false;
    // With two shells, the one that built its workspace last owns the global callbacks. An older
    // shell that goes away must leave them alone, or the newer one's inspector buttons would stop
    // working.
    if (g_inspectorRequestsOwner == this) {
        g_inspectorRequestsOwner = nullptr;
        inspectorRequests().showAnimationPanel = nullptr;
        inspectorRequests().openDialogueEditor = nullptr;
    }
    qApp->removeEventFilter(this);
    // The widgets below go after this body; a focus change while they do must not reach the commands.
    disconnect(m_focusConnection);
    m_commands = nullptr;
    if (m_storeSubscription) {
        m_storeSubscription();
    }
    for (const auto& unsubscribe : m_bridgeSubscriptions) {
        unsubscribe();
    }
    if (m_openedSubscription) {
        m_openedSubscription();
    }
}

// The workspace is built on the first call, and again after reloadEditor has cleared the pointer.
// m_editorShown is set before refreshFrame because the title and the visibility of the menu bar's
// right side are read from it.
void EditorShell::showEditor() {
    if (m_workspace == nullptr) {
        buildWorkspace();
    }
    m_editorShown = true;
    m_stack->setCurrentWidget(m_workspace);
    refreshFrame(m_store.getState());
}

void EditorShell::buildWorkspace() {
    WorkspaceActions actions;
    actions.toolbar = [this](const std::string& id) { return m_commands->action(id); };
    SceneTabActions& scenes = actions.scenes;
    scenes.activate = [this](const std::string& id) {
        // The edit is finished while the scene it was typed in is still the active one.
        commitTypedField();
        m_store.setActiveScene(id);
    };
    scenes.rename = [this](const std::string& id, const std::string& name) { m_store.renameScene(id, name); };
    scenes.reorder = [this](std::size_t from, std::size_t to) { m_store.reorderScenes(from, to); };
    scenes.create = [this] { m_store.createScene(); };
    scenes.duplicate = [this] { m_store.duplicateActiveScene(); };
    scenes.remove = [this] { m_store.deleteActiveScene(); };
    // Capturing this reference by reference binds to the store itself and not to the local name,
    // so the panel factories below stay valid after this method returns.
    EditorStore& store = m_store;
    actions.hierarchy = [&store](QWidget* parent) { return new HierarchyPanel(store, parent); };
    actions.inspector = [&store](QWidget* parent) -> QWidget* {
        // The panel's title stays put while the cards under it scroll.
        auto* dock = new QWidget(parent);
        dock->setObjectName(QStringLiteral("inspectorDock"));
        dock->setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(dock);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* title = new QLabel(QStringLiteral("Inspector"), dock);
        title->setObjectName(QStringLiteral("panelTitle"));
        title->setContentsMargins(12, 8, 12, 6);
        layout->addWidget(title);
        layout->addWidget(new InspectorPanel(store, dock), 1);
        return dock;
    };
    actions.sceneView = [this, &store, playSurfaces = m_options.playSurfaces](QWidget* parent) -> QWidget* {
        // Qt's offscreen platform, typical of runs without a display, gets a placeholder in place
        // of the OpenGL view, so the rest of the workspace can still be built there.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            return new EmptyDock(QStringLiteral("Scene View"),
                                 QStringLiteral("The scene view needs a display with OpenGL."), parent);
        }
        auto* panel = new SceneViewPanel(store, playSurfaces, parent);
        if (m_bridge != nullptr) {
            // The forwarder holds the bridge pointer itself and not the shell, so it depends only
            // on the bridge outliving the panel.
            EditorBridge* bridge = m_bridge;
            // Failures do not matter: the flag is read again when the next Game Preview opens.
            panel->setPreviewTouchControlsForwarder(
                [bridge](bool visible) { bridge->setGamePreviewTouchControls(visible, [](const HostReply&) {}); });
        }
        return panel;
    };
    m_workspace = new EditorWorkspace(std::move(actions), m_stack);
    // The script workspace shares the centre stage with the scene view and opens scripts for the inspector, the
    // asset browser and the console's script locations.
    if (m_options.storage != nullptr) {
        m_scripts = std::make_unique<ScriptWorkspace>(store, *m_options.storage, *m_workspace, m_options.scriptCompiler);
        // Script drafts are held outside EditorState, so typing in a script need not notify the
        // store's subscribers. Without this hook the save indicator and title could go stale.
        m_scripts->onUnsavedChanged = [this] { refreshFrame(m_store.getState()); };
    }
    m_workspace->bottomDock()->setPanelFactory(QStringLiteral("Console"), [this, &store](QWidget* parent) {
        auto* panel = new ConsolePanel(store, parent);
        // Without storage there is no script workspace, and the console is then left without a
        // handler for opening locations. The asset browser below leaves out its script hooks for
        // the same reason.
        if (m_scripts) {
            panel->setOpenLocation([this](const ConsoleLocation& location) {
                m_scripts->store().navigateTo(location.assetId, location.line, location.column);
            });
        }
        return panel;
    });
    m_workspace->bottomDock()->setPanelFactory(QStringLiteral("Project / Assets"), [this, &store](QWidget* parent) {
        auto* panel = new AssetBrowserPanel(store, parent);
        AssetBrowserHooks hooks;
        hooks.openAnimation = [this] { m_workspace->bottomDock()->selectTab(QStringLiteral("Animation")); };
        if (m_scripts) {
            hooks.openScript = [this](const std::string& assetId) { m_scripts->store().openScript(assetId); };
            hooks.createScript = [this](const std::optional<std::string>& folderId) {
                m_scripts->openCreateDialog(folderId);
            };
        }
        panel->setHooks(std::move(hooks));
        return panel;
    });
    m_workspace->bottomDock()->setPanelFactory(QStringLiteral("Tilemap"),
                                               [&store](QWidget* parent) { return new TilemapPanel(store, parent); });
    m_workspace->bottomDock()->setPanelFactory(QStringLiteral("Input Map"),
                                               [&store](QWidget* parent) { return new InputMapPanel(store, parent); });
    m_workspace->bottomDock()->setPanelFactory(
        QStringLiteral("Prefabs"), [&store](QWidget* parent) { return new PrefabsPanel(store, {}, parent); });
    // "Edit Dialogue…" opens the dialogue editor; "Open Animator Controller" and "Create Animator Controller"
    // bring the Animation tab forward.
    g_inspectorRequestsOwner = this;
    // These callbacks are global and capture this shell. Building another shell's workspace
    // redirects the requests to that one.
    inspectorRequests().openDialogueEditor = [this](const std::string& id) { DialogueEditor::open(m_store, this, id); };
    inspectorRequests().showAnimationPanel = [this] {
        if (m_workspace != nullptr) {
            m_workspace->bottomDock()->selectTab(QStringLiteral("Animation"));
        }
    };
    m_stack->addWidget(m_workspace);
}

void EditorShell::onStoreChanged(const EditorState& state) {
    refreshFrame(state);
}

// Derives everything from the given state and the current drafts, so it can be called at any time
// and repeated without harm. It runs on every store change, so costly steps belong behind a change
// test like the one for the save state.
void EditorShell::refreshFrame(const EditorState& state) {
    refreshCommands();
    const bool unsaved = hasUnsavedChanges(state);
    m_saveIndicator->setText(unsaved ? QStringLiteral("● Unsaved changes") : QStringLiteral("Saved"));
    // The accessible name leaves out the "●", which a screen reader might read aloud.
    m_saveIndicator->setAccessibleName(unsaved ? QStringLiteral("Unsaved changes") : QStringLiteral("Saved"));
    m_saveIndicator->setToolTip(QString::fromLatin1(unsaved ? kUnsavedTip : kSavedTip));
    // Qt doesn't re-evaluate style sheet rules when a dynamic property changes, so the label is
    // unpolished and polished again. Doing this and the accessibility announcement only when the
    // flag flips avoids repeating both on each store change.
    if (unsaved != m_lastDirty) {
        m_lastDirty = unsaved;
        m_saveIndicator->setProperty("unsaved", unsaved);
        m_saveIndicator->style()->unpolish(m_saveIndicator);
        m_saveIndicator->style()->polish(m_saveIndicator);
        QAccessibleEvent announce(m_saveIndicator, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&announce);
    }
    const QString name = state.project ? QString::fromStdString(state.project->name) : QString();
    m_projectChip->setText(name);
    m_projectChip->setToolTip(name);
    m_menuRight->setVisible(m_editorShown);
    if (m_workspace != nullptr) {
        m_workspace->setState(state, runtimeMode(), m_bridge != nullptr);
    }
    // window() returns the shell itself when it has no parent window. The title is then left
    // alone, and eventFilter skips the close question in the same case.
    if (window() != nullptr && window() != this) {
        window()->setWindowTitle(titleText());
    }
}

QString EditorShell::titleText() const {
    if (!m_editorShown) {
        return QStringLiteral("Zantu");
    }
    const EditorState& state = m_store.getState();
    const QString name = state.project ? QString::fromStdString(state.project->name) : QString();
    // A project named "Game" gives "● Game — Zantu" with unsaved changes and "Game — Zantu"
    // without.
    return (hasUnsavedChanges(state) ? QStringLiteral("● ") : QString()) + name + QStringLiteral(" — Zantu");
}

// A script draft counts even when the project itself is clean. Without a script workspace only the
// store's flag matters.
bool EditorShell::hasUnsavedChanges(const EditorState& state) const {
    return state.isDirty || (m_scripts && m_scripts->store().hasUnsavedDrafts());
}

void EditorShell::saveEverything(std::function<void(bool)> done) {
    // Unsaved script texts first, one at a time (each save writes the project file), then the project itself.
    if (m_scripts) {
        const ScriptEditorState& scripts = m_scripts->store().state();
        for (const auto& [assetId, draft] : scripts.drafts) {
            if (!m_scripts->store().isUnsaved(assetId)) {
                continue;
            }
            // The save may finish after the shell is gone. The shell holds the only lasting strong
            // reference, so an expired pointer tells the callback not to touch `this`.
            const std::weak_ptr<bool> alive = m_alive;
            const bool started = m_scripts->store().saveScript(assetId, [this, alive, done](bool) mutable {
                if (alive.expired()) {
                    return;
                }
                // A script whose save failed stays unsaved, so the question can be asked again.
                if (m_scripts->store().hasUnsavedDrafts()) {
                    done(false);
                    return;
                }
                saveEverything(std::move(done));
            });
            if (started) {
                // The callback takes over from here. Going on would start the project save while
                // the script's save is still under way.
                return;
            }
        }
    }
    // With a clean store `done` is called before this method returns, so callers can't count on it
    // coming later.
    if (!m_store.getState().isDirty) {
        done(true);
        return;
    }
    m_store.saveDesktopProject(false, std::move(done));
}

QString EditorShell::saveStateText() const {
    // Read from the accessible name, so the text comes without the "●".
    return m_saveIndicator->accessibleName();
}

void EditorShell::runMenuItem(const std::string& commandId) {
    if (m_bridge != nullptr) {
        // The id comes back through the onMenuCommand subscription made in the constructor, which
        // calls handleMenuCommand.
        m_bridge->forwardMenuCommand(commandId);
    } else {
        handleMenuCommand(commandId);
    }
}

void EditorShell::handleMenuCommand(const std::string& commandId) {
    // The launcher understands only some commands; the others are disabled until the workspace shows.
    refreshCommands();
    // trigger runs only what is enabled now, which is why the states are refreshed just before it.
    // Whether the command ran is not reported to the caller.
    m_commands->trigger(commandId);
}

// m_editorShown stays as it was, so closing the window from the recovery screen still asks about
// unsaved work. While this screen is up, handleKey leaves the main window's keys alone.
void EditorShell::showRecovery(const QString& message) {
    m_templates->close();
    m_shortcuts->close();
    m_recovery->setError(message);
    m_stack->setCurrentWidget(m_recovery);
    m_menuRight->hide();
    refreshCommands();
}

void EditorShell::reportFailure(const std::string& message, bool whileDrawing) {
    m_store.addConsole(ConsoleLevel::Error, message, "Editor");
    if (whileDrawing) {
        showRecovery(QString::fromStdString(message));
    }
}

void EditorShell::reloadEditor() {
    // The workspace's widgets are rebuilt from scratch; pane sizes and the bottom tab start over. The project
    // in the store is kept as it is, unsaved edits included: only the interface failed.
    if (m_workspace != nullptr) {
        m_stack->removeWidget(m_workspace);
        // Deletion waits for the event loop, so code of the old workspace that is still on the
        // call stack can finish. The pointer is cleared at once, because showEditor builds a new
        // workspace only when it is null.
        m_workspace->deleteLater();
        m_workspace = nullptr;
    }
    showEditor();
}

void EditorShell::commitTypedField() {
    // The window remembers its focus widget even while another window is active, so a field is
    // also found when the request comes from elsewhere.
    QWidget* focus = window() != nullptr ? window()->focusWidget() : nullptr;
    if (!isTextField(focus)) {
        return;
    }
    // Leaving the field is what commits it (line edits and spin boxes finish their editing on focus out);
    // the focus comes straight back, so typing can go on.
    const QPointer<QWidget> field = focus;
    focus->clearFocus();
    // Finishing the edit can make a panel rebuild itself and delete or hide the field. The
    // QPointer turns null on deletion, and a hidden field doesn't get the focus back.
    if (field && field->isVisible()) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

void EditorShell::whenWorkIsSafe(std::function<void()> proceed) {
    const EditorState& state = m_store.getState();
    // While the launcher shows, the user has opened nothing yet, so there is nothing to ask about.
    if (!m_editorShown || !hasUnsavedChanges(state)) {
        proceed();
        return;
    }
    // Committed before the question, so that Save includes the text still in the field. The state
    // is read again afterwards because the commit may have changed it.
    commitTypedField();
    switch (m_options.questions.saveChanges(m_store.getState().project->name)) {
    case SaveChoice::Cancel:
        return;
    case SaveChoice::DontSave:
        // The user gave these edits up: their recovery snapshot goes with them.
        m_store.discardRecoverySnapshot();
        proceed();
        return;
    case SaveChoice::Save:
        break;
    }
    const std::weak_ptr<bool> alive = m_alive;
    // If the save fails, `proceed` is dropped and the open project stays as it is.
    saveEverything([alive, proceed = std::move(proceed)](bool saved) {
        if (!alive.expired() && saved) {
            proceed();
        }
    });
}

// Replaces the project without asking, so callers must have settled unsaved work first. An empty
// openedFrom means the project came from no file, and no console line is written.
void EditorShell::openReplacing(ProjectPtr project, bool unsaved, const std::string& openedFrom) {
    m_store.replaceProject(std::move(project));
    if (unsaved) {
        // Set after the replacement so that the mark belongs to the new project.
        m_store.setState(EditorStatePatch{.isDirty = true});
    }
    if (!openedFrom.empty()) {
        m_store.addConsole(ConsoleLevel::Info, "Project opened from " + openedFrom, "Desktop");
    }
    setLauncherError({});
    showEditor();
}

// Answers for the current close event only. With unsaved work that event is refused whatever the
// user replies; once the work is settled, a second close is queued and m_closeAllowed lets it
// through. The flag is needed after Don't Save, which leaves the store marked unsaved, so the
// question would otherwise come up again.
bool EditorShell::closeRequested() {
    if (m_closeAllowed || !m_editorShown || !hasUnsavedChanges(m_store.getState())) {
        return true;
    }
    whenWorkIsSafe([this] {
        m_closeAllowed = true;
        // Closed after the question (and the save) are done, outside the close event that asked.
        QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
    });
    return false;
}

// Qt may offer a key twice: first as a ShortcutOverride, where accepting it claims the key, then
// as the KeyPress that runs the command. The result says whether the event is to be swallowed.
bool EditorShell::handleKey(QObject* watched, QKeyEvent* key, bool shortcutOverride) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // An application-wide filter also sees events for objects that are not widgets, such as
    // QWindow; those are passed on.
    if (widget == nullptr) {
        return false;
    }
    QWidget* top = widget->window();
    // The play keys also act while the Game Preview window has the focus.
    const bool preview = top != window() && top->property("zantuPlayControls").toBool();
    if (top != window() && !preview) {
        return false;
    }
    // The window's focus widget, not the application's: a key that reaches a window is for its focus widget.
    QWidget* focus = top->focusWidget();
    // A key event travels up the parents when ignored; the table decides once, where it first arrives.
    if (widget != (focus != nullptr ? focus : top)) {
        return false;
    }
    // Dialogs over the workspace keep their keys.
    if (!preview && (m_templates->isVisible() || m_shortcuts->isVisible() || m_stack->currentWidget() == m_recovery)) {
        return false;
    }
    const EditorCommand* command = m_commands->commandForKey(*key);
    if (command == nullptr) {
        return false;
    }
    // With the preview focused only the three play commands apply; every other key stays with the
    // game.
    if (preview && command->id != "play" && command->id != "pause" && command->id != "stop") {
        return false;
    }
    const bool inField = !preview && isTextField(focus);
    // In a text field, Ctrl+Z under FieldKeeps stops here and undoes typing, while an Anywhere
    // command goes on.
    if (inField && command->keyRule != KeyRule::Anywhere) {
        return false;
    }
    refreshCommands();
    // Read after the refresh, so the decision rests on the present state and not on the last store
    // or focus change.
    const bool enabled = m_commands->action(command->id)->isEnabled();
    // A key the table owns is kept from the widget, even when the command cannot run now (Ctrl+Z while
    // playing), except keys that keep their default handling.
    const bool owned = enabled || (m_editorShown && command->keyRule != KeyRule::FieldKeepsAndPassOn);
    if (shortcutOverride) {
        // Accepting the override keeps the key from other shortcuts; the press then comes back here.
        if (owned || enabled) {
            key->accept();
        }
        return false;
    }
    if (enabled) {
        m_commands->trigger(command->id);
    }
    // Ctrl+Z while playing is disabled but owned, so the press is swallowed and nothing runs. An
    // enabled FieldKeepsAndPassOn key runs its command and returns false, so the widget gets the
    // key as well.
    return owned && command->keyRule != KeyRule::FieldKeepsAndPassOn;
}

bool EditorShell::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Close && watched == window() && watched != this) {
        if (!closeRequested()) {
            // Ignoring the event tells Qt that the close was refused, and returning true keeps it
            // from the window's own close handling.
            event->ignore();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        // Both event types are delivered as QKeyEvent, which makes the static cast valid.
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(watched, key, type == QEvent::ShortcutOverride)) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zantu::editor
