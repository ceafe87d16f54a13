// The editor's command table: every menu item, toolbar button and shortcut, declared once.

#include "editor/shell/EditorShell.h"

#include "editor/sceneview/SceneView.h"
#include "editor/sceneview/SceneViewPanel.h"
#include "editor/shell/EditorWorkspace.h"
#include "editor/shell/SceneTabStrip.h"
#include "editor/shell/ShellDialogs.h"
#include "editor/shell/shortcuts.h"
#include "editor/scriptworkspace/ScriptWorkspace.h"

#include <QAction>
#include <QStackedWidget>

namespace zantu::editor {

namespace {

using Context = CommandContext;

bool shown(const Context& c) {
    return c.editorShown;
}
// Store undo and redo need this stricter test, so they are off during play even when the history
// has entries.
bool storeEditing(const Context& c) {
    return c.editorShown && c.state.playMode == PlayMode::Editing;
}
// A null selection pointer and an empty selection both count as nothing selected.
bool hasSelection(const Context& c) {
    return c.editorShown && c.state.selectedIds && !c.state.selectedIds->empty();
}

QKeySequence keys(const char* text) {
    return QKeySequence(QString::fromLatin1(text));
}

/// A help entry: the documentation at an entry (empty: the start page) or with a search query.
struct HelpEntry {
    const char* id;
    const char* text;
    const char* entry;
    const char* query;
};

// Entry and query are passed on together: "examples-help" leaves the entry empty and searches for
// "example", while "engine-classes" opens "Entity" with no query.
constexpr HelpEntry kHelp[] = {
    {"scripting-api", "Scripting API", "", ""},         {"engine-classes", "Engine Classes", "Entity", ""},
    {"components-help", "Components", "Transform", ""}, {"events-help", "Events", "Script.onCollisionEnter", ""},
    {"examples-help", "Examples", "", "example"},
};

} // namespace

// Builds the whole table in one pass and returns it by value. The run callbacks capture this, so
// the shell must outlive the commands. Enabled and checked tests mostly read the context that
// refreshCommands passes in, whereas run callbacks read live state when triggered. Commands that
// also have to work from the launcher, such as "open-project", set no enabled test. Ids must stay
// in step with the menu tables and with the lookup of "play" in refreshCommands.
std::vector<EditorCommand> EditorShell::makeCommands() {
    const Vector2 spawn{0, 80};
    // Makes the tool entries alike. The third value is the icon, so a tool's icon name equals its
    // command id.
    const auto tool = [this](const char* id, const char* text, const char* key, TransformTool value) {
        EditorCommand command{id, QString::fromLatin1(text), QString::fromLatin1(id)};
        // A null key leaves the command without a shortcut, as for "tool-collider".
        if (key != nullptr) {
            command.keys = {keys(key)};
        }
        // The tool keys are plain letters that a text field needs for typing, so they cannot use
        // the Anywhere rule.
        command.keyRule = KeyRule::FieldKeepsAndPassOn;
        command.checkable = true;
        command.enabled = shown;
        // The tool is captured by value because the callback outlives this call. Each entry
        // compares its own tool with the current one, so at most one of them is checked.
        command.checked = [value](const Context& c) { return c.state.transformTool == value; };
        command.run = [this, value] { m_store.setTransformTool(value); };
        return command;
    };

    std::vector<EditorCommand> table;
    const auto add = [&table](EditorCommand command) { table.push_back(std::move(command)); };

    // File.
    add({.id = "new-project",
         .text = "New Project…",
         .keys = QKeySequence::keyBindings(QKeySequence::New),
         .keyRule = KeyRule::Anywhere,
         .run = [this] { openTemplateChooser(); }});
    // One command serves both the launcher and the open editor; which one applies is decided when
    // it runs, not when the table is built.
    add({.id = "open-project",
         .text = "Open Project File…",
         .keys = QKeySequence::keyBindings(QKeySequence::Open),
         .keyRule = KeyRule::Anywhere,
         .run = [this] { m_editorShown ? openProjectFromMenu() : openProjectFromLauncher(); }});
    add({.id = "save-project",
         .text = "Save Project File",
         .keys = {keys("Ctrl+S")},
         .keyRule = KeyRule::Anywhere,
         .enabled = shown,
         .run = [this] {
             // The field edit in progress is committed before saving, so that the save can include
             // it. The other save commands, the build and Play keep the same order.
             commitTypedField();
             // With a script in front, Save saves that script (which writes the project file too).
             if (m_scripts && m_scripts->store().workspaceShown()) {
                 m_scripts->store().saveScript();
             } else {
                 m_store.saveDesktopProject(false);
             }
         }});
    add({.id = "save-project-as",
         .text = "Save Project As…",
         .keys = {keys("Ctrl+Shift+S")},
         .keyRule = KeyRule::Anywhere,
         .enabled = shown,
         .run = [this] {
             commitTypedField();
             // Passing true where "save-project" passes false separates the two store calls. This
             // command also ignores whether a script is in front.
             m_store.saveDesktopProject(true);
         }});
    add({.id = "save-local", .text = "Save Locally", .enabled = shown, .run = [this] {
             commitTypedField();
             m_store.saveProject();
         }});
    add({.id = "open-local", .text = "Open Local Save", .run = [this] {
             if (!m_editorShown) {
                 openLocalFromLauncher();
                 return;
             }
             // Loading is handed over as a callback, so whenWorkIsSafe controls when it runs. The
             // launcher case has already returned above.
             whenWorkIsSafe([this] { m_store.loadSavedProject(); });
         }});
    add({.id = "export-project", .text = "Export Project…", .enabled = shown, .run = [this] { exportProject(); }});
    add({.id = "import-project", .text = "Import Project…", .run = [this] { importProject(); }});
    add({.id = "build-project",
         .text = "Build Project…",
         .keys = {keys("Ctrl+Shift+B")},
         .keyRule = KeyRule::Anywhere,
         .enabled = shown,
         .run = [this] {
             commitTypedField();
             runHook(m_options.hooks.openBuildWindow, "The build window");
         }});

    // Edit. With the focus in a text field the menu items act on the field; its keys stay the field's.
    add({.id = "undo",
         .text = "Undo",
         .icon = "undo",
         .keys = {keys("Ctrl+Z")},
         .enabled =
             [](const Context& c) { return c.editorShown && (c.inField || (storeEditing(c) && c.state.canUndo)); },
         .run = [this] { textFieldOr("undo", [this] { m_store.undo(); }); }});
    // Two conditions can enable this. During play, a focused text field keeps it available for the
    // field's own redo; with the focus elsewhere it is off, even if canRedo is true.
    add({.id = "redo",
         .text = "Redo",
         .icon = "redo",
         .keys = {keys("Ctrl+Shift+Z"), keys("Ctrl+Y")},
         .enabled =
             [](const Context& c) { return c.editorShown && (c.inField || (storeEditing(c) && c.state.canRedo)); },
         .run = [this] { textFieldOr("redo", [this] { m_store.redo(); }); }});
    add({.id = "copy",
         .text = "Copy",
         .keys = {keys("Ctrl+C")},
         .enabled = [](const Context& c) { return c.editorShown && (c.inField || hasSelection(c)); },
         .run = [this] { textFieldOr("copy", [this] { m_store.copySelection(); }); }});
    // The clipboard is not part of the context, so this enabled test captures this and asks the
    // store directly.
    add({.id = "paste",
         .text = "Paste",
         .keys = {keys("Ctrl+V")},
         .enabled = [this](const Context& c) { return c.editorShown && (c.inField || !m_store.clipboard().empty()); },
         .run = [this] { textFieldOr("paste", [this] { m_store.pasteClipboard(); }); }});

    // Scene.
    add({.id = "new-scene", .text = "New Scene", .enabled = shown, .run = [this] { m_store.createScene(); }});
    add({.id = "duplicate-scene", .text = "Duplicate Scene", .enabled = shown, .run = [this] {
             m_store.duplicateActiveScene();
         }});
    add({.id = "rename-scene", .text = "Rename Scene…", .enabled = shown, .run = [this] {
             // This only starts editing the name in the active scene's tab, so it needs the
             // workspace that owns the tab strip.
             if (m_workspace != nullptr) {
                 m_workspace->sceneTabs()->startRename(m_store.getState().project->activeSceneId);
             }
         }});
    // The last scene cannot be deleted: the command is off with one scene and on with two.
    add({.id = "delete-scene",
         .text = "Delete Scene",
         .enabled = [](const Context& c) { return c.editorShown && c.state.project->scenes.size() > 1; },
         .run = [this] { m_store.deleteActiveScene(); }});

    // GameObject.
    add({.id = "create-sprite", .text = "Empty Sprite", .enabled = shown, .run = [this, spawn] {
             m_store.createSpriteEntity(std::nullopt, spawn);
         }});
    add({.id = "create-text", .text = "Text", .enabled = shown, .run = [this, spawn] {
             m_store.createTextEntity("Text", spawn);
         }});
    add({.id = "duplicate-selection",
         .text = "Duplicate Selection",
         .icon = "duplicate",
         .keys = {keys("Ctrl+D")},
         .enabled = hasSelection,
         .run = [this] { m_store.duplicateSelection(); }});
    add({.id = "delete-selection",
         .text = "Delete Selection",
         .icon = "delete",
         .keys = {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)},
         .enabled = hasSelection,
         .run = [this] { m_store.deleteSelection(); }});

    // Window and the application.
    add({.id = "keyboard-shortcuts", .text = "Keyboard Shortcuts", .run = [this] { m_shortcuts->open(); }});
    add({.id = "minimize", .text = "Minimize", .keys = {keys("Ctrl+M")}, .keyRule = KeyRule::Anywhere, .run = [this] {
             window()->showMinimized();
         }});
    add({.id = "close-window",
         .text = "Close Window",
         .keys = QKeySequence::keyBindings(QKeySequence::Close),
         .keyRule = KeyRule::Anywhere,
         .run = [this] {
             // With a script in front, the key closes its tab, as in any code editor.
             if (m_scripts && m_scripts->store().workspaceShown()) {
                 // Relies on an active asset id being set whenever the script workspace is shown.
                 m_scripts->store().closeScript(*m_scripts->store().state().activeAssetId);
             } else {
                 window()->close();
             }
         }});
    // Quit closes the window instead of ending the application directly, so it takes the same
    // route as closing the window. Unlike "close-window", it does not stop at a script tab.
    add({.id = "quit",
         .text = "Quit",
         .keys = QKeySequence::keyBindings(QKeySequence::Quit),
         .keyRule = KeyRule::Anywhere,
         .run = [this] { window()->close(); }});

    // Help.
    for (const HelpEntry& help : kHelp) {
        // The entry is captured by copy, so the callback does not depend on the loop variable; its
        // pointers refer to string literals.
        add({.id = help.id, .text = QString::fromLatin1(help.text), .run = [this, help] {
                 if (m_options.hooks.openDocumentation) {
                     m_options.hooks.openDocumentation(help.entry, help.query);
                 } else {
                     // The documentation hook takes two arguments and cannot go through runHook
                     // itself. Passing an empty hook reuses runHook's console message.
                     runHook({}, "The scripting help");
                 }
             }});
    }
    add({.id = "mcp-setup", .text = "MCP Server Setup", .run = [this] {
             runHook(m_options.hooks.openMcpSetup, "MCP setup");
         }});

    // Workspace keys and the toolbar.
    add({.id = "quick-open",
         .text = "Quick Open Script",
         .keys = {keys("Ctrl+P")},
         .keyRule = KeyRule::Anywhere,
         .enabled = shown,
         .run = [this] { runHook(m_options.hooks.openQuickOpen, "Quick open"); }});
    add({.id = "command-palette",
         .text = "Command Palette",
         .keys = {keys("Ctrl+K")},
         .keyRule = KeyRule::Anywhere,
         .enabled = shown,
         .run = [this] { runHook(m_options.hooks.openCommandPalette, "The command palette"); }});
    add(tool("tool-select", "Select", "Q", TransformTool::Select));
    add(tool("tool-move", "Move", "W", TransformTool::Move));
    add(tool("tool-rotate", "Rotate", "E", TransformTool::Rotate));
    add(tool("tool-scale", "Scale", "R", TransformTool::Scale));
    add(tool("tool-collider", "Edit Collider", nullptr, TransformTool::Collider));
    // The new value is the opposite of the store's current one, not of the action's check mark, so
    // the store stays the single source of the state. Snapping works the same way.
    add({.id = "toggle-grid",
         .text = "Toggle grid",
         .icon = "grid",
         .keys = {keys("G")},
         .keyRule = KeyRule::FieldKeepsAndPassOn,
         .checkable = true,
         .enabled = shown,
         .checked = [](const Context& c) { return c.state.gridVisible; },
         .run = [this] { m_store.setGridVisible(!m_store.getState().gridVisible); }});
    add({.id = "toggle-snap",
         .text = "Toggle grid snapping",
         .icon = "snap",
         .checkable = true,
         .enabled = shown,
         .checked = [](const Context& c) { return c.state.snapEnabled; },
         .run = [this] { m_store.setSnapEnabled(!m_store.getState().snapEnabled); }});
    add({.id = "frame-all",
         .text = "Frame all",
         .icon = "frame-all",
         .keys = {keys("F")},
         .keyRule = KeyRule::FieldKeepsAndPassOn,
         .anyModifiers = true,
         .enabled = shown,
         .run = [this] {
             // A missing workspace and a scene view of another type both yield null here and fall
             // through to the hook.
             if (auto* panel = m_workspace ? dynamic_cast<SceneViewPanel*>(m_workspace->sceneView()) : nullptr) {
                 panel->view().frameAll();
                 return;
             }
             runHook(m_options.hooks.frameAll, "Framing the scene view");
         }});
    // Enabled in every mode except "playing", so it also covers "paused", where refreshCommands
    // renames it to Resume.
    add({.id = "play",
         .text = "Play",
         .icon = "play",
         .keys = {QKeySequence(Qt::Key_F6)},
         .enabled = [](const Context& c) { return c.editorShown && c.runtimeMode != "playing"; },
         .run =
             [this] {
                 commitTypedField();
                 play();
             }});
    // Enabled and checked never hold together: once paused, the command shows as checked but is
    // disabled, and Play is the way to continue.
    add({.id = "pause",
         .text = "Pause",
         .icon = "pause",
         .keys = {QKeySequence(Qt::Key_F7)},
         .checkable = true,
         .enabled = [](const Context& c) { return c.editorShown && c.runtimeMode == "playing"; },
         .checked = [](const Context& c) { return c.runtimeMode == "paused"; },
         .run = [this] { pause(); }});
    // Available while playing and while paused. Escape is also useful inside text fields, hence
    // the rule that leaves the key to the field.
    add({.id = "stop",
         .text = "Stop",
         .icon = "stop",
         .keys = {QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_Escape)},
         .keyRule = KeyRule::FieldKeepsAndPassOn,
         .enabled = [](const Context& c) { return c.editorShown && c.runtimeMode != "editing"; },
         .run = [this] { stop(); }});
    return table;
}

// Takes a snapshot of the editor's state and updates the actions from it. Enabled states, check
// marks and the Play text are only as recent as the last call, so it has to run after changes that
// affect them.
void EditorShell::refreshCommands() {
    if (m_commands == nullptr) {
        return;
    }
    // The context's editorShown is stricter than m_editorShown: the workspace must also be the
    // current page of the stack. Commands that use the shown test are therefore off while another
    // page is in front.
    const CommandContext context{m_store.getState(), m_editorShown && m_stack->currentWidget() == m_workspace,
                                 isTextField(window()->focusWidget()), runtimeMode(), m_bridge != nullptr};
    m_commands->refresh(context);
    QAction* play = m_commands->action("play");
    const QString text = context.runtimeMode == "paused" ? QStringLiteral("Resume") : QStringLiteral("Play");
    // Setting the text only on a real change avoids needless change signals from the action. The
    // tooltip contains the text, so the two are updated together.
    if (play->text() != text) {
        play->setText(text);
        play->setToolTip(commandToolTip(text, play->shortcuts()));
    }
}

// Runs an optional hook supplied through the options. An empty one leaves a console line instead
// of doing nothing, for example "MCP setup is not part of this build yet".
void EditorShell::runHook(const std::function<void()>& hook, const char* feature) {
    if (hook) {
        hook();
        return;
    }
    m_store.addConsole(ConsoleLevel::Info, std::string(feature) + " is not part of this build yet", "Editor");
}

void EditorShell::textFieldOr(const char* slot, const std::function<void()>& storeCommand) {
    // The window remembers its focus widget while an open menu holds the keyboard, so a menu item
    // still reaches the field. The same test sets inField in refreshCommands, which keeps the
    // enabled state in line with what happens here.
    QWidget* focus = window()->focusWidget();
    if (isTextField(focus)) {
        // Calling the slot by name serves different kinds of text widget without casts. The name
        // must match a slot exactly, since it is looked up at run time.
        QMetaObject::invokeMethod(focus, slot);
        return;
    }
    storeCommand();
}

} // namespace zantu::editor
