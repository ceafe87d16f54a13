/*
 * Turns a list of commands into QActions and resolves ids and key presses back to commands. Menu
 * clicks and trigger both end in the command's run handler. refresh copies the state of a context
 * into the actions, and trigger relies on the enabled flag it left, so refresh must follow state
 * changes. commandForKey only finds a command; running it is up to the caller.
 */
#include "editor/shell/EditorCommands.h"

#include "editor/theme/theme.h"

#include <QAction>
#include <QKeyEvent>

namespace zantu::editor {

QString commandToolTip(const QString& text, const QList<QKeySequence>& keys) {
    if (keys.isEmpty()) {
        return text;
    }
    // Only the first key is named: "Save" with Ctrl+S and F2 gives "Save (Ctrl+S)" where the
    // platform writes keys that way.
    return QStringLiteral("%1 (%2)").arg(text, keys.front().toString(QKeySequence::NativeText));
}

EditorCommands::EditorCommands(std::vector<EditorCommand> commands, QObject* owner)
    : QObject(owner), m_commands(std::move(commands)) {
    for (const EditorCommand& command : m_commands) {
        auto* action = new QAction(command.text, this);
        action->setObjectName(QString::fromStdString(command.id));
        if (!command.icon.isEmpty()) {
            action->setIcon(theme::icon(command.icon));
        }
        // The keys are shown in menus and tooltips; the shell's key handling applies them (with the text
        // field and play rules), so the action's own shortcut never fires: it lives on no focusable widget.
        action->setShortcuts(command.keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setToolTip(commandToolTip(command.text, command.keys));
        action->setCheckable(command.checkable);
        const std::string id = command.id;
        connect(action, &QAction::triggered, this, [this, id] {
            if (const EditorCommand* found = this->command(id); found != nullptr && found->run) {
                found->run();
            }
        });
        // Ids must be unique: emplace keeps the first action for an id, and refresh would then
        // apply the conditions of both commands to it.
        m_actions.emplace(command.id, action);
    }
}

QAction* EditorCommands::action(const std::string& id) const {
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

// The result points into m_commands, so it holds only while that vector is unchanged.
const EditorCommand* EditorCommands::command(const std::string& id) const {
    for (const EditorCommand& command : m_commands) {
        if (command.id == id) {
            return &command;
        }
    }
    return nullptr;
}

void EditorCommands::refresh(const CommandContext& context) {
    for (const EditorCommand& command : m_commands) {
        QAction* action = m_actions.at(command.id);
        // A command without an enabled condition is always available. The setChecked below emits
        // toggled but not triggered, so refreshing never runs a handler.
        action->setEnabled(!command.enabled || command.enabled(context));
        if (command.checkable && command.checked) {
            action->setChecked(command.checked(context));
        }
    }
}

bool EditorCommands::trigger(const std::string& id) {
    QAction* action = this->action(id);
    if (action == nullptr || !action->isEnabled()) {
        return false;
    }
    // trigger() would flip a checkable action before the state says what it is; the handler decides.
    if (const EditorCommand* found = command(id); found != nullptr && found->run) {
        found->run();
    }
    // True means the command exists and is enabled, even when it has no run handler.
    return true;
}

const EditorCommand* EditorCommands::commandForKey(const QKeyEvent& key) const {
    const int code = key.key();
    // Pressing a modifier alone arrives as a key event of its own and must not count as a
    // shortcut.
    if (code == 0 || code == Qt::Key_unknown || code == Qt::Key_Control || code == Qt::Key_Shift ||
        code == Qt::Key_Alt || code == Qt::Key_Meta) {
        return nullptr;
    }
    // Keypad keys are the same keys to the editor.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const QKeySequence pressed(QKeyCombination(modifiers, static_cast<Qt::Key>(code)));
    for (const EditorCommand& command : m_commands) {
        for (const QKeySequence& sequence : command.keys) {
            if (sequence.isEmpty()) {
                continue;
            }
            // The first match in list order wins. With anyModifiers only the key is compared, so a
            // command on S also takes Ctrl+S, ahead of any later command bound to exactly that.
            if (sequence == pressed || (command.anyModifiers && sequence[0].key() == static_cast<Qt::Key>(code))) {
                return &command;
            }
        }
    }
    return nullptr;
}

QString EditorCommands::keyText(const std::string& id) const {
    const EditorCommand* found = command(id);
    if (found == nullptr) {
        return {};
    }
    QStringList texts;
    // Unlike the tooltip, this lists every key, such as "Ctrl+Y / Ctrl+Shift+Z"; a command without
    // keys gives an empty text, as does an unknown id.
    for (const QKeySequence& sequence : found->keys) {
        texts << sequence.toString(QKeySequence::NativeText);
    }
    return texts.join(QStringLiteral(" / "));
}

} // namespace zantu::editor
