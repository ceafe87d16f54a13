#include "editor/assets/AssetBrowserPanel.h"
#include "editor/console/ConsolePanel.h"
#include "editor/inputmap/InputMapPanel.h"
#include "editor/hierarchy/HierarchyPanel.h"
#include "editor/inspector/InspectorPanel.h"
#include "editor/inspector/handWrittenRows.h"
#include "editor/sceneview/SceneView.h"
#include "editor/scriptworkspace/ScriptWorkspace.h"
#include "editor/sceneview/SceneViewPanel.h"
#include "editor/shell/WorkspaceLayout.h"

#include <QGuiApplication>
#include "editor/shell/EditorShell.h"

#include "editor/launcher/projectPreview.h"
#include "editor/launcher/untitledRename.h"
#include "editor/shell/BottomDock.h"
#include "editor/dialogue/DialogueEditor.h"
#include "editor/tilemap/TilemapPanel.h"
#include "editor/shell/EditorWorkspace.h"
#include "editor/shell/ShellDialogs.h"
#include "editor/shell/menuCommands.h"
#include "editor/shell/shortcuts.h"
#include "editor/theme/theme.h"
#include "engine/project/ProjectStorage.h"
#include "shared/utils/file.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cctype>
#include <filesystem>
#include <map>

namespace zantu::editor {

namespace {

/// The shell whose window answers the inspector's requests (the last one to build its workspace).
EditorShell* g_inspectorRequestsOwner = nullptr;

constexpr const char* kUnsavedTip = "This project has changes that have not been saved";
constexpr const char* kSavedTip = "All project changes are saved";

std::string messageOr(const std::string& message, const char* fallback) {
    return message.empty() ? std::string(fallback) : message;
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

ShellFileChoosers systemFileChoosers(QWidget* owner) {
    ShellFileChoosers files;
    files.exportPath = [owner](const std::string& defaultName) -> std::optional<std::string> {
        const QString chosen =
            QFileDialog::getSaveFileName(owner, QStringLiteral("Export Project"), QString::fromStdString(defaultName),
                                         QStringLiteral("Zantu Project (*.zantu)"));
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

/// A project document read from a file the user picked, normalised.
ProjectPtr readProjectFile(const std::string& path) {
    return ProjectStorage::parse(readFile(path));
}

} // namespace

std::string exportFileName(std::string_view projectName) {
    std::string name;
    bool dash = false;
    for (const char c : projectName) {
        const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            if (dash && !name.empty()) {
                name.push_back('-');
            }
            dash = false;
            name.push_back(lower);
        } else {
            dash = true;
        }
    }
    return (name.empty() ? std::string("game") : name) + ".zantu";
}

EditorShell::EditorShell(ShellOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_store(*m_options.store), m_bridge(m_options.bridge) {
    setObjectName(QStringLiteral("editorShell"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    if (!m_options.files.exportPath || !m_options.files.projectPath) {
        const ShellFileChoosers system = systemFileChoosers(this);
        if (!m_options.files.exportPath) {
            m_options.files.exportPath = system.exportPath;
        }
        if (!m_options.files.projectPath) {
            m_options.files.projectPath = system.projectPath;
        }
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
        ProjectPtr snapshot = m_store.recoverySnapshot();
        if (!snapshot) {
            m_launcher->setRecoveryOffer(std::nullopt);
            setLauncherError("The unsaved changes could not be read");
            return;
        }
        m_store.replaceProject(snapshot);
        // The snapshot was never saved: the editor shows it as unsaved until the user saves.
        EditorStatePatch unsaved;
        unsaved.isDirty = true;
        m_store.setState(unsaved);
        m_store.addConsole(ConsoleLevel::Info, "Recovered unsaved changes of " + snapshot->name, "Editor");
        showEditor();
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

    m_templates = new TemplateChooser(this, m_options.createProject, [this](ProjectPtr project) {
        m_store.replaceProject(std::move(project));
        showEditor();
    });
    m_shortcuts = new KeyboardShortcutsDialog(this);

    m_storeSubscription =
        m_store.subscribe([this](const EditorState& next, const EditorState&) { onStoreChanged(next); });
    if (m_bridge != nullptr) {
        m_bridgeSubscriptions.push_back(
            m_bridge->onMenuCommand([this](const std::string& commandId) { handleMenuCommand(commandId); }));
        m_bridgeSubscriptions.push_back(m_bridge->onGamePreviewState(
            [this](const std::string& state) { m_store.setDesktopPlayMode(state == "closed" ? "editing" : state); }));
    }
    qApp->installEventFilter(this);
    refreshFrame(m_store.getState());
}

EditorShell::~EditorShell() {
    *m_alive = false;
    if (g_inspectorRequestsOwner == this) {
        g_inspectorRequestsOwner = nullptr;
        inspectorRequests().showAnimationPanel = nullptr;
        inspectorRequests().openDialogueEditor = nullptr;
    }
    qApp->removeEventFilter(this);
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

void EditorShell::buildMenuBar() {
    // One row: the brand (without the bridge), the menus, and the project name with the save state at the right.
    // The right side is a sibling of the menu bar rather than its corner widget, so it follows its texts' widths.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("menuRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setFixedHeight(kMenuBarHeight);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    static_cast<QVBoxLayout*>(layout())->addWidget(row);
    m_menuBar = new QMenuBar(row);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setNativeMenuBar(false);
    const bool desktop = m_bridge != nullptr;
    if (desktop) {
        QMenu* app = m_menuBar->addMenu(QStringLiteral("Zantu"));
        QAction* quit = app->addAction(QStringLiteral("Quit"));
        connect(quit, &QAction::triggered, this, [this] { window()->close(); });
        quit->setShortcut(QKeySequence::Quit);
        quit->setMenuRole(QAction::QuitRole);
    } else {
        auto* brand = new QLabel(QStringLiteral("ZANTU"), row);
        brand->setObjectName(QStringLiteral("brandMark"));
        rowLayout->addWidget(brand);
    }
    const auto entries = desktop ? desktopMenu() : inWindowMenu();
    // Keys the shortcut table decides on (with its text-field and play-mode rules) are only shown in the menu;
    // the others are the menu's own accelerators.
    const auto tableKey = [](std::string_view accelerator) {
        return accelerator == "Ctrl+Z" || accelerator == "Ctrl+Shift+Z" || accelerator == "Ctrl+C" ||
               accelerator == "Ctrl+V" || accelerator == "Ctrl+D" || accelerator == "Ctrl+S" ||
               accelerator == "Backspace";
    };
    for (const std::string_view group : menuGroups()) {
        QMenu* menu = m_menuBar->addMenu(QString::fromUtf8(group.data(), static_cast<int>(group.size())));
        menu->setObjectName(QStringLiteral("menu") + QString::fromUtf8(group.data(), static_cast<int>(group.size())));
        menu->setToolTipsVisible(true);
        for (const MenuEntry& entry : entries) {
            if (entry.menu != group) {
                continue;
            }
            if (entry.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            const std::string id(entry.id);
            QAction* action =
                menu->addAction(QString::fromUtf8(entry.label.data(), static_cast<int>(entry.label.size())));
            action->setObjectName(QString::fromStdString(id));
            if (!entry.accelerator.empty()) {
                action->setShortcut(QKeySequence(
                    QString::fromUtf8(entry.accelerator.data(), static_cast<int>(entry.accelerator.size()))));
                action->setShortcutContext(tableKey(entry.accelerator) ? Qt::WidgetShortcut : Qt::WindowShortcut);
            }
            connect(action, &QAction::triggered, this, [this, id] { runMenuItem(id); });
        }
        if (desktop && group == "Window") {
            menu->addSeparator();
            QAction* minimize =
                menu->addAction(QStringLiteral("Minimize"), this, [this] { window()->showMinimized(); });
            minimize->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
            QAction* close = menu->addAction(QStringLiteral("Close Window"));
            connect(close, &QAction::triggered, this, [this] { window()->close(); });
            close->setShortcut(QKeySequence::Close);
            close->setShortcutContext(Qt::WidgetShortcut);
        }
        if (!desktop && group == "Edit") {
            // Undo and Redo are disabled when there is nothing to undo or redo.
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                const EditorState& state = m_store.getState();
                if (QAction* undo = menu->findChild<QAction*>(QStringLiteral("undo"))) {
                    undo->setEnabled(state.canUndo);
                }
                if (QAction* redo = menu->findChild<QAction*>(QStringLiteral("redo"))) {
                    redo->setEnabled(state.canRedo);
                }
            });
        }
    }

    rowLayout->addWidget(m_menuBar, 1);
    m_menuRight = new QWidget(row);
    m_menuRight->setObjectName(QStringLiteral("menuRight"));
    auto* right = new QHBoxLayout(m_menuRight);
    right->setContentsMargins(0, 0, 10, 0);
    right->setSpacing(8);
    right->setAlignment(Qt::AlignVCenter);
    m_menuRight->setFixedHeight(kMenuBarHeight - 1);
    m_projectChip = new QLabel(m_menuRight);
    m_projectChip->setObjectName(QStringLiteral("projectChip"));
    m_saveIndicator = new QLabel(m_menuRight);
    m_saveIndicator->setObjectName(QStringLiteral("saveIndicator"));
    m_menuRightLayout = right;
    right->addWidget(m_projectChip);
    right->addWidget(m_saveIndicator);
    rowLayout->addWidget(m_menuRight);
    m_menuRight->hide();
}

void EditorShell::start() {
    m_localEntries.clear();
    ProjectStorage local(*m_options.storage);
    if (const ProjectPtr project = local.load()) {
        RecentProjectEntry entry;
        entry.path = RecentProjectEntry::kLocalWorkspacePath;
        if (!project->id.empty()) {
            entry.projectId = project->id;
        }
        entry.name = project->name;
        try {
            entry.preview = buildProjectPreview(writeProject(*project));
        } catch (const std::exception&) {
            entry.preview = nullptr;
        }
        m_localEntries.push_back(std::move(entry));
    }
    m_launcher->setEntries(m_localEntries);
    if (const ProjectPtr snapshot = m_store.recoverySnapshot()) {
        m_launcher->setRecoveryOffer(RecoveryOffer{snapshot->name, std::nullopt});
    }
    if (m_bridge == nullptr) {
        if (m_options.startProject) {
            try {
                const Json file = m_options.startProject();
                openWithPath(file.value("project", Json()), file.value("path", std::string()));
            } catch (const std::exception& error) {
                setLauncherError(messageOr(error.what(), "Project file could not be opened"));
            }
        }
        return;
    }
    loadRecentProjects();
    m_bridge->consumeOpenedProject(openedProjectHandler());
    listenForOpenedProjects();
}

void EditorShell::listenForOpenedProjects() {
    m_openedSubscription = m_bridge->onProjectFileOpened([this](const Json& fileResult) {
        if (!m_editorShown && fileResult.is_object()) {
            openWithPath(fileResult.value("project", Json()), fileResult.value("path", std::string()));
        }
    });
}

void EditorShell::loadRecentProjects() {
    m_launcher->setLoading(true);
    const std::weak_ptr<bool> alive = m_alive;
    m_bridge->getRecentProjects([this, alive](HostReply reply) {
        if (alive.expired()) {
            return;
        }
        if (reply.status == HostReply::Status::Done) {
            m_launcher->setEntries(mergeRecentProjects(m_localEntries, recentEntriesFromJson(reply.value)));
        } else {
            m_launcher->setEntries(m_localEntries);
            setLauncherError(messageOr(reply.error, "Recent projects could not be loaded"));
        }
    });
}

void EditorShell::setLauncherError(const std::string& error) {
    m_launcher->setError(QString::fromStdString(error));
}

void EditorShell::openProjectFromLauncher() {
    setLauncherError({});
    if (m_bridge == nullptr) {
        const std::optional<std::string> path = m_options.files.projectPath();
        if (!path) {
            return;
        }
        try {
            openWithPath(writeProject(*readProjectFile(*path)), fileNameOf(*path));
        } catch (const std::exception& error) {
            setLauncherError(messageOr(error.what(), "Project file could not be opened"));
        }
        return;
    }
    m_bridge->openProjectFile(openedProjectHandler());
}

void EditorShell::openRecentEntry(const RecentProjectEntry& entry) {
    if (m_openingPath) {
        return;
    }
    m_openingPath = entry.path;
    m_launcher->setOpeningPath(m_openingPath);
    setLauncherError({});
    const auto finish = [this](const std::optional<std::string>& error) {
        m_openingPath.reset();
        m_launcher->setOpeningPath(std::nullopt);
        if (error) {
            setLauncherError(*error);
        }
    };
    if (entry.isLocal()) {
        ProjectStorage local(*m_options.storage);
        const ProjectPtr project = local.load();
        if (!project) {
            finish("The local workspace could not be loaded");
            return;
        }
        finish(std::nullopt);
        openWithPath(writeProject(*project), "local storage");
        return;
    }
    if (m_bridge == nullptr) {
        finish("Recent project files require the desktop app");
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_bridge->openRecentProject(entry.path, [this, alive, finish](HostReply reply) {
        if (alive.expired()) {
            return;
        }
        if (reply.status == HostReply::Status::Done && reply.value.is_object()) {
            finish(std::nullopt);
            openWithPath(reply.value.value("project", Json()), reply.value.value("path", std::string()));
        } else {
            finish(messageOr(reply.error, "Recent project could not be opened"));
        }
    });
}

void EditorShell::openLocalFromLauncher() {
    ProjectStorage local(*m_options.storage);
    const ProjectPtr project = local.load();
    if (!project) {
        setLauncherError("No local project has been saved yet");
        return;
    }
    openWithPath(writeProject(*project), "local storage");
}

void EditorShell::openWithPath(const Json& project, const std::string& path) {
    ProjectPtr opened;
    try {
        // Everything that enters the editor passes project loading, whatever it went through before.
        opened = ProjectStorage::parseDocument(withUntitledRename(project, path));
    } catch (const std::exception& error) {
        const std::string message = messageOr(error.what(), "Project file could not be opened");
        if (m_editorShown) {
            m_store.addConsole(ConsoleLevel::Error, message, "Desktop");
        } else {
            setLauncherError(message);
        }
        return;
    }
    m_store.replaceProject(opened);
    if (!path.empty()) {
        m_store.addConsole(ConsoleLevel::Info, "Project opened from " + path, "Desktop");
    }
    setLauncherError({});
    showEditor();
}

void EditorShell::showEditor() {
    if (m_workspace == nullptr) {
        buildWorkspace();
    }
    if (!m_editorShown) {
        m_editorShown = true;
        // A project opened by the system from now on would replace the user's work unasked.
        if (m_openedSubscription) {
            m_openedSubscription();
            m_openedSubscription = nullptr;
        }
    }
    m_stack->setCurrentWidget(m_workspace);
    refreshFrame(m_store.getState());
}

void EditorShell::buildWorkspace() {
    WorkspaceActions actions;
    ToolbarActions& toolbar = actions.toolbar;
    toolbar.setTool = [this](TransformTool tool) { m_store.setTransformTool(tool); };
    toolbar.undo = [this] { m_store.undo(); };
    toolbar.redo = [this] { m_store.redo(); };
    toolbar.toggleGrid = [this] { m_store.setGridVisible(!m_store.getState().gridVisible); };
    toolbar.toggleSnap = [this] { m_store.setSnapEnabled(!m_store.getState().snapEnabled); };
    toolbar.frameAll = [this] {
        if (auto* panel = m_workspace ? dynamic_cast<SceneViewPanel*>(m_workspace->sceneView()) : nullptr) {
            panel->view().frameAll();
            return;
        }
        runHook(m_options.hooks.frameAll, "Framing the scene view");
    };
    toolbar.play = [this] { play(); };
    toolbar.pause = [this] { pause(); };
    toolbar.stop = [this] { stop(); };
    SceneTabActions& scenes = actions.scenes;
    scenes.activate = [this](const std::string& id) { m_store.setActiveScene(id); };
    scenes.reorder = [this](std::size_t from, std::size_t to) { m_store.reorderScenes(from, to); };
    scenes.create = [this] { m_store.createScene(); };
    scenes.duplicate = [this] { m_store.duplicateActiveScene(); };
    scenes.remove = [this] { m_store.deleteActiveScene(); };
    EditorStore& store = m_store;
    actions.hierarchy = [&store](QWidget* parent) { return new HierarchyPanel(store, parent); };
    actions.inspector = [&store](QWidget* parent) { return new InspectorPanel(store, parent); };
    actions.sceneView = [this, &store, playSurfaces = m_options.playSurfaces](QWidget* parent) -> QWidget* {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            return new EmptyDock(QStringLiteral("Scene View"),
                                 QStringLiteral("The scene view needs a display with OpenGL."), parent);
        }
        auto* panel = new SceneViewPanel(store, playSurfaces, parent);
        if (m_bridge != nullptr) {
            EditorBridge* bridge = m_bridge;
            // Failures do not matter: the flag is read again when the next Game Preview opens.
            panel->setPreviewTouchControlsForwarder(
                [bridge](bool visible) { bridge->setGamePreviewTouchControls(visible, [](const HostReply&) {}); });
        }
        return panel;
    };
    m_workspace = new EditorWorkspace(std::move(actions), m_stack);
    // The script workspace shares the centre stage with the scene view and opens scripts for the inspector and
    // the console's script locations.
    if (m_options.storage != nullptr) {
        m_scripts = std::make_unique<ScriptWorkspace>(store, *m_options.storage, *m_workspace, m_options.scriptCompiler);
        m_scripts->onUnsavedChanged = [this] { refreshFrame(m_store.getState()); };
    }
    m_workspace->bottomDock()->setPanelFactory(QStringLiteral("Console"), [this, &store](QWidget* parent) {
        auto* panel = new ConsolePanel(store, parent);
        if (m_scripts) {
            panel->setOpenLocation([this](const ConsoleLocation& location) {
                m_scripts->store().navigateTo(location.assetId, location.line, location.column);
            });
        }
        return panel;
    });
    m_workspace->bottomDock()->setPanelFactory(QStringLiteral("Input Map"),
                                               [&store](QWidget* parent) { return new InputMapPanel(store, parent); });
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
    // Tilemap tab and dialogue editor.
    m_workspace->bottomDock()->setPanelFactory(QStringLiteral("Tilemap"),
                                               [&store](QWidget* parent) { return new TilemapPanel(store, parent); });
    inspectorRequests().openDialogueEditor = [this](const std::string& id) { DialogueEditor::open(m_store, this, id); };
    // "Open Animator Controller" and "Create Animator Controller" bring the Animation tab forward.
    g_inspectorRequestsOwner = this;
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

void EditorShell::refreshFrame(const EditorState& state) {
    const bool unsaved = hasUnsavedChanges(state);
    m_saveIndicator->setText(unsaved ? QStringLiteral("● Unsaved changes") : QStringLiteral("Saved"));
    m_saveIndicator->setAccessibleName(unsaved ? QStringLiteral("Unsaved changes") : QStringLiteral("Saved"));
    m_saveIndicator->setToolTip(QString::fromLatin1(unsaved ? kUnsavedTip : kSavedTip));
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
    return (hasUnsavedChanges(state) ? QStringLiteral("● ") : QString()) + name + QStringLiteral(" — Zantu");
}

bool EditorShell::hasUnsavedChanges(const EditorState& state) const {
    return state.isDirty || (m_scripts && m_scripts->store().hasUnsavedDrafts());
}

QString EditorShell::saveStateText() const {
    return m_saveIndicator->accessibleName();
}

std::string EditorShell::runtimeMode() const {
    const EditorState& state = m_store.getState();
    return m_bridge != nullptr ? state.desktopPlayMode : std::string(playModeName(state.playMode));
}

void EditorShell::runMenuItem(const std::string& commandId) {
    if (m_bridge != nullptr) {
        m_bridge->forwardMenuCommand(commandId);
    } else {
        handleMenuCommand(commandId);
    }
}

void EditorShell::handleMenuCommand(const std::string& commandId) {
    if (m_editorShown) {
        handleWorkspaceCommand(commandId);
        return;
    }
    // The launcher understands three commands; the rest wait for the workspace.
    if (commandId == "new-project") {
        openTemplateChooser();
    } else if (commandId == "open-project") {
        openProjectFromLauncher();
    } else if (commandId == "open-local") {
        openLocalFromLauncher();
    } else if (commandId == "keyboard-shortcuts") {
        m_shortcuts->open();
    }
}

void EditorShell::handleWorkspaceCommand(const std::string& id) {
    const Vector2 spawn{0, 80};
    if (id == "new-project") {
        openTemplateChooser();
    } else if (id == "open-project") {
        openProjectFromMenu();
    } else if (id == "save-project") {
        if (m_scripts && m_scripts->store().workspaceShown()) {
            m_scripts->store().saveScript();
        } else {
            m_store.saveDesktopProject(false);
        }
    } else if (id == "save-project-as") {
        m_store.saveDesktopProject(true);
    } else if (id == "save-local") {
        m_store.saveProject();
    } else if (id == "open-local") {
        m_store.loadSavedProject();
    } else if (id == "export-project") {
        exportProject();
    } else if (id == "import-project") {
        importProject();
    } else if (id == "build-project") {
        runHook(m_options.hooks.openBuildWindow, "The build window");
    } else if (id == "undo") {
        textFieldOr("undo", [this] { m_store.undo(); });
    } else if (id == "redo") {
        textFieldOr("redo", [this] { m_store.redo(); });
    } else if (id == "copy") {
        textFieldOr("copy", [this] { m_store.copySelection(); });
    } else if (id == "paste") {
        textFieldOr("paste", [this] { m_store.pasteClipboard(); });
    } else if (id == "new-scene") {
        m_store.createScene();
    } else if (id == "duplicate-scene") {
        m_store.duplicateActiveScene();
    } else if (id == "delete-scene") {
        m_store.deleteActiveScene();
    } else if (id == "create-sprite") {
        m_store.createSpriteEntity(std::nullopt, spawn);
    } else if (id == "create-text") {
        m_store.createTextEntity("Text", spawn);
    } else if (id == "duplicate-selection") {
        m_store.duplicateSelection();
    } else if (id == "delete-selection") {
        m_store.deleteSelection();
    } else if (id == "keyboard-shortcuts") {
        m_shortcuts->open();
    } else if (id == "mcp-setup") {
        runHook(m_options.hooks.openMcpSetup, "MCP setup");
    } else {
        static const std::map<std::string, std::pair<std::string, std::string>, std::less<>> kHelp{
            {"scripting-api", {"", ""}},
            {"engine-classes", {"Entity", ""}},
            {"components-help", {"Transform", ""}},
            {"events-help", {"Script.onCollisionEnter", ""}},
            {"examples-help", {"", "example"}},
        };
        if (const auto help = kHelp.find(id); help != kHelp.end()) {
            if (m_options.hooks.openDocumentation) {
                m_options.hooks.openDocumentation(help->second.first, help->second.second);
            } else {
                runHook({}, "The scripting help");
            }
        }
    }
}

void EditorShell::runHook(const std::function<void()>& hook, const char* feature) {
    if (hook) {
        hook();
        return;
    }
    m_store.addConsole(ConsoleLevel::Info, std::string(feature) + " is not part of this build yet", "Editor");
}

void EditorShell::textFieldOr(const char* slot, const std::function<void()>& storeCommand) {
    QWidget* focus = window()->focusWidget();
    if (isTextField(focus)) {
        QMetaObject::invokeMethod(focus, slot);
        return;
    }
    storeCommand();
}

void EditorShell::openProjectFromMenu() {
    if (m_bridge == nullptr) {
        importProject();
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_bridge->openProjectFile([this, alive](HostReply reply) {
        if (alive.expired() || reply.status == HostReply::Status::Cancelled) {
            return;
        }
        if (reply.status == HostReply::Status::Failed || !reply.value.is_object()) {
            if (reply.status == HostReply::Status::Failed) {
                m_store.addConsole(ConsoleLevel::Error, messageOr(reply.error, "Project file could not be opened"),
                                   "Desktop");
            }
            return;
        }
        openWithPath(reply.value.value("project", Json()), reply.value.value("path", std::string()));
    });
}

void EditorShell::exportProject() {
    const ProjectPtr project = m_store.getState().project;
    const std::optional<std::string> path = m_options.files.exportPath(exportFileName(project->name));
    if (!path) {
        return;
    }
    try {
        writeFileAtomically(*path, writeJson(writeProject(*project)));
        m_store.addConsole(ConsoleLevel::Info, "Project file exported", "Editor");
    } catch (const std::exception& error) {
        m_store.addConsole(ConsoleLevel::Error, messageOr(error.what(), "Project export failed"), "Editor");
    }
}

void EditorShell::importProject() {
    const std::optional<std::string> path = m_options.files.projectPath();
    if (!path) {
        return;
    }
    ProjectPtr imported;
    try {
        const Json document = writeProject(*readProjectFile(*path));
        imported = ProjectStorage::parseDocument(withUntitledRename(document, fileNameOf(*path)));
    } catch (const std::exception& error) {
        m_store.addConsole(ConsoleLevel::Error, messageOr(error.what(), "Project import failed"), "Editor");
        return;
    }
    m_store.replaceProject(imported);
    showEditor();
}

void EditorShell::openTemplateChooser() {
    m_templates->start();
}

void EditorShell::play() {
    const std::string mode = runtimeMode();
    if (mode == "playing") {
        return;
    }
    if (m_bridge == nullptr) {
        m_store.startPlay();
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    const auto failed = [this, alive](const HostReply& reply) {
        if (alive.expired() || reply.status != HostReply::Status::Failed) {
            return;
        }
        m_store.addConsole(ConsoleLevel::Error, messageOr(reply.error, "Game Preview could not be opened"), "Preview");
        m_store.setDesktopPlayMode("editing");
    };
    if (mode == "paused") {
        m_bridge->setGamePreviewPaused(false, failed);
    } else {
        m_bridge->openGamePreview(m_store.getState().project, failed);
    }
}

void EditorShell::pause() {
    if (m_bridge == nullptr) {
        m_store.pausePlay();
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_bridge->setGamePreviewPaused(true, [this, alive](const HostReply& reply) {
        if (!alive.expired() && reply.status == HostReply::Status::Failed) {
            m_store.addConsole(ConsoleLevel::Error, messageOr(reply.error, "Game Preview could not be paused"),
                               "Preview");
        }
    });
}

void EditorShell::stop() {
    if (m_bridge == nullptr) {
        m_store.stopPlay();
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_bridge->closeGamePreview([this, alive](const HostReply& reply) {
        if (!alive.expired() && reply.status == HostReply::Status::Failed) {
            m_store.addConsole(ConsoleLevel::Error, messageOr(reply.error, "Game Preview could not be closed"),
                               "Preview");
        }
    });
}

void EditorShell::showRecovery(const QString& message) {
    m_templates->close();
    m_shortcuts->close();
    m_recovery->setError(message);
    m_stack->setCurrentWidget(m_recovery);
    m_menuRight->hide();
}

void EditorShell::reloadEditor() {
    // The workspace's widgets are rebuilt from scratch; pane sizes and the bottom tab start over.
    if (m_workspace != nullptr) {
        m_stack->removeWidget(m_workspace);
        m_workspace->deleteLater();
        m_workspace = nullptr;
    }
    m_store.loadSavedProject();
    showEditor();
}

bool EditorShell::runShortcut(QKeyEvent* key, bool perform) {
    const EditorState& state = m_store.getState();
    ShortcutContext context;
    context.inField = isTextField(window()->focusWidget());
    context.storeEditing = state.playMode == PlayMode::Editing;
    context.runtimeEditing = runtimeMode() == "editing";
    context.scriptActive = m_scripts && m_scripts->store().workspaceShown();
    const ShortcutDecision decision = resolveShortcut(key->key(), key->modifiers(), context);
    if (!perform || decision.action == ShortcutAction::None) {
        return decision.suppressDefault;
    }
    // The action runs whatever happens to the key; the single-letter keys and Escape keep their default too.
    switch (decision.action) {
    case ShortcutAction::Undo:
        m_store.undo();
        break;
    case ShortcutAction::Redo:
        m_store.redo();
        break;
    case ShortcutAction::Save:
        if (context.scriptActive) {
            m_scripts->store().saveScript();
        } else {
            m_store.saveDesktopProject(false);
        }
        break;
    case ShortcutAction::SaveAs:
        m_store.saveDesktopProject(true);
        break;
    case ShortcutAction::QuickOpen:
        runHook(m_options.hooks.openQuickOpen, "Quick open");
        break;
    case ShortcutAction::CommandPalette:
        runHook(m_options.hooks.openCommandPalette, "The command palette");
        break;
    case ShortcutAction::Copy:
        m_store.copySelection();
        break;
    case ShortcutAction::Paste:
        m_store.pasteClipboard();
        break;
    case ShortcutAction::Duplicate:
        m_store.duplicateSelection();
        break;
    case ShortcutAction::Delete:
        m_store.deleteSelection();
        break;
    case ShortcutAction::FrameAll:
        if (m_options.hooks.frameAll) {
            m_options.hooks.frameAll();
        }
        break;
    case ShortcutAction::ToolSelect:
        m_store.setTransformTool(TransformTool::Select);
        break;
    case ShortcutAction::ToolMove:
        m_store.setTransformTool(TransformTool::Move);
        break;
    case ShortcutAction::ToolRotate:
        m_store.setTransformTool(TransformTool::Rotate);
        break;
    case ShortcutAction::ToolScale:
        m_store.setTransformTool(TransformTool::Scale);
        break;
    case ShortcutAction::ToggleGrid:
        m_store.setGridVisible(!state.gridVisible);
        break;
    case ShortcutAction::Play:
        play();
        break;
    case ShortcutAction::Pause:
        pause();
        break;
    case ShortcutAction::Stop:
        stop();
        break;
    case ShortcutAction::CloseScript:
        if (context.scriptActive) {
            m_scripts->store().closeScript(*m_scripts->store().state().activeAssetId);
        }
        break;
    case ShortcutAction::None:
        break;
    }
    return decision.suppressDefault;
}

bool EditorShell::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !m_editorShown ||
        m_stack->currentWidget() != m_workspace || m_templates->isVisible() || m_shortcuts->isVisible()) {
        return QWidget::eventFilter(watched, event);
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // The window's focus widget, not the application's: a key that reaches this window is for its focus widget.
    QWidget* focus = window()->focusWidget();
    // A key event travels up the parents when ignored; the table decides once, where it first arrives.
    const QWidget* target = focus != nullptr ? focus : window();
    if (widget == nullptr || widget != target || widget->window() != window()) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Keys the table handles are kept from the menus' accelerators and the widgets' own shortcuts.
        const ShortcutContext probe{isTextField(focus), true, true, false};
        if (resolveShortcut(key->key(), key->modifiers(), probe).action != ShortcutAction::None) {
            event->accept();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (runShortcut(key, true)) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zantu::editor

namespace zantu::editor {

std::function<void(HostReply)> EditorShell::openedProjectHandler() {
    return [this, alive = std::weak_ptr<bool>(m_alive)](HostReply reply) {
        if (alive.expired()) {
            return;
        }
        if (reply.status == HostReply::Status::Failed) {
            setLauncherError(messageOr(reply.error, "Project file could not be opened"));
        } else if (reply.status == HostReply::Status::Done && reply.value.is_object()) {
            openWithPath(reply.value.value("project", Json()), reply.value.value("path", std::string()));
        }
    };
}

void EditorShell::addMenuBarWidget(QWidget* widget) {
    widget->setParent(m_menuRight);
    m_menuRightLayout->insertWidget(0, widget);
}

} // namespace zantu::editor
