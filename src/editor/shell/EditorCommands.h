#pragma once

#include "editor/store/EditorState.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QKeyEvent;

namespace zantu::editor {

/// What a command's enabled test looks at.
struct CommandContext {
    const EditorState& state;
    /// The editor workspace shows (not the launcher or the recovery screen).
    bool editorShown = false;
    /// The keyboard focus is in a text field (see isTextField).
    bool inField = false;
    /// "editing", "playing" or "paused": the Game Preview's with the desktop bridge, else the store's.
    std::string runtimeMode = "editing";
    bool withBridge = false;
};

/// How a command's keys meet text fields and the keys' own handling.
enum class KeyRule {
    /// A focused text field keeps the key (its own undo, copy, deletion or typing); elsewhere the key is the
    /// command's alone.
    FieldKeeps,
    /// Like FieldKeeps, but the key also keeps its default handling (the single-letter tool keys, Escape).
    FieldKeepsAndPassOn,
    /// The command runs wherever the focus is (Save, the palette).
    Anywhere,
};

/// One editor command, declared once. The table makes one QAction of it, which the menus (desktop and
/// in-window), the toolbar (QToolButton::setDefaultAction), context menus and the keyboard shortcuts dialog
/// share; its shortcut texts come from the key sequences in the platform's own notation.
struct EditorCommand {
    /// The command id, the same as the desktop menu's ("undo", "save-project").
    std::string id;
    QString text;
    /// A theme icon name, or empty.
    QString icon;
    /// The default keys; the first is the one menus show.
    QList<QKeySequence> keys;
    KeyRule keyRule = KeyRule::FieldKeeps;
    /// Whether the key matches with any modifiers held (F frames the scene with or without them).
    bool anyModifiers = false;
    /// Whether the action shows an on/off state (tools, grid, snapping, pause).
    bool checkable = false;
    /// Whether the command may run; always when empty.
    std::function<bool(const CommandContext&)> enabled;
    /// Whether it shows as on (checkable commands).
    std::function<bool(const CommandContext&)> checked;
    /// Runs it.
    std::function<void()> run;
};

/// The editor's command table: the QActions made from EditorCommand rows, kept current from one place
/// (refresh), and the key lookup the shell's key handling uses.
class EditorCommands : public QObject {
public:
    /// Makes one QAction per command, owned by `owner`.
    EditorCommands(std::vector<EditorCommand> commands, QObject* owner);

    /// The action of a command id; null for an unknown id.
    QAction* action(const std::string& id) const;
    /// The command of an id; null for an unknown id.
    const EditorCommand* command(const std::string& id) const;
    /// Every command in table order.
    const std::vector<EditorCommand>& commands() const { return m_commands; }

    /// Sets every action's enabled and checked state for a context.
    void refresh(const CommandContext& context);
    /// Runs a command by id when it is enabled now; whether it ran.
    bool trigger(const std::string& id);

    /// The command whose keys match a key press, or null.
    const EditorCommand* commandForKey(const QKeyEvent& key) const;

    /// A command's keys as the platform writes them ("Ctrl+Z"; several joined by " / ").
    QString keyText(const std::string& id) const;

private:
    std::vector<EditorCommand> m_commands;
    std::map<std::string, QAction*, std::less<>> m_actions;
};

/// The tooltip of a command's action: its text, then its first key in brackets ("Move (W)").
QString commandToolTip(const QString& text, const QList<QKeySequence>& keys);

} // namespace zantu::editor
